// Client-side A/B tests: the player's group in each test, drawn once (weighted, through eng::Random) and
// kept in save data, and reported to the backend when the player is created. Needs the core facade (save
// data) and eng_device (random).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/ClientAB/ClientABTest.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVServer {
class ServerInterface;
}

namespace ZVServer::ClientAB {

class ClientABTestSystem {
public:
    // Takes the configuring component's test list; none without the component.
    void Initialise(ServerInterface* serverInterface);
    // The same with the list itself (null for none).
    void Initialise(std::shared_ptr<const ClientABTestScriptable> clientAB);

    // Draws a group for every assignable test that has none saved yet and saves its client id. The
    // drawn tests' group letters ("A" for the first group) by test id; none when no test was drawn.
    [[nodiscard]] std::optional<ZVCore::Hashtable> AssignGroups();
    // The saved client id of the test; none for an empty id or while no group is saved.
    [[nodiscard]] std::optional<std::string> GetGroupIDFromTestID(std::string_view testId) const;

private:
    struct Pick {
        // None when no group could be drawn.
        std::optional<std::string> clientID;
        std::string letter;
    };
    // The group `r` (in [0, total weight]) falls on.
    [[nodiscard]] static Pick PickGroup(const ClientABTest& test, float r);
    // Sum of the drawable weights.
    [[nodiscard]] static float TotalWeight(const ClientABTest& test);

    std::shared_ptr<const ClientABTestScriptable> m_clientAB;
};

} // namespace ZVServer::ClientAB
