// The client-side A/B tests as the game configures them: for each test its backend id and its weighted
// groups. Content written as code; the records also read from and write to record JSON. Needs eng_codec.
#pragma once

#include "engine/codec/Record.hpp"

#include <string>
#include <vector>

namespace ZVServer::ClientAB {

struct ClientABTestGroup {
    // The value the game reads for this group.
    std::string clientID;
    // Relative share of players; a group of weight 0 (or less) is never drawn.
    float weight = 0.0f;

    ENG_RECORD(clientID, weight)
};

struct ClientABTest {
    // Players are drawn into this test.
    bool assignPlayers = true;
    // The test's id on the backend.
    std::string brevanID;
    std::vector<ClientABTestGroup> groups;

    ENG_RECORD(assignPlayers, brevanID, groups)
};

struct ClientABTestScriptable {
    std::vector<ClientABTest> clientABTests;

    ENG_RECORD(clientABTests)
};

} // namespace ZVServer::ClientAB
