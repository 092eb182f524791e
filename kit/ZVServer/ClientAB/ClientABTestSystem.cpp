/*
 * Draws a group for each client-side test and keeps the choice in save data, so that a player
 * stays in the same group. One of the Initialise overloads supplies the tests; AssignGroups then
 * draws for those without a saved group and returns the letters of the new draws. The game reads
 * its group back through GetGroupIDFromTestID, which looks only at save data and never draws.
 */
#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"

#include "engine/device/Random.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVServer/ServerInterface.hpp"

#include <utility>

namespace ZVServer::ClientAB {
namespace {

// One key for all tests; the test's backend id is passed along with it to keep their values apart.
constexpr std::string_view AB_TEST_GROUP = ZVCore::BucketClientAB::AB_TEST_GROUP;

} // namespace

// A null interface leaves the present list in place, while the overload below replaces it even
// with null.
void ClientABTestSystem::Initialise(ServerInterface* serverInterface) {
    if (serverInterface) m_clientAB = serverInterface->GetClientAB();
}

void ClientABTestSystem::Initialise(std::shared_ptr<const ClientABTestScriptable> clientAB) {
    m_clientAB = std::move(clientAB);
}

std::optional<ZVCore::Hashtable> ClientABTestSystem::AssignGroups() {
    if (!m_clientAB) return std::nullopt;
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    ZVCore::Hashtable assigned;
    for (const ClientABTest& test : m_clientAB->clientABTests) {
        if (test.brevanID.empty() || !test.assignPlayers) continue;
        // A saved group is final: the test is not drawn again, even if its weights have changed
        // since.
        if (core && !core->GetString(AB_TEST_GROUP, "", test.brevanID).empty()) continue;
        const Pick pick = PickGroup(test, eng::Random::Range(0.0f, TotalWeight(test)));
        // Without a client id nothing is saved, so the test is drawn again on the next call.
        if (core && pick.clientID) core->SetString(AB_TEST_GROUP, *pick.clientID, test.brevanID);
        assigned.Set(test.brevanID, pick.letter);
    }
    if (assigned.Empty()) return std::nullopt;
    return assigned;
}

std::optional<std::string> ClientABTestSystem::GetGroupIDFromTestID(std::string_view testId) const {
    if (testId.empty()) return std::nullopt;
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return std::nullopt;
    std::string saved = core->GetString(AB_TEST_GROUP, "", testId);
    if (saved.empty()) return std::nullopt;
    return saved;
}

// Negative weights are left out, not subtracted: 2, -1 and 3 add up to 5.
float ClientABTestSystem::TotalWeight(const ClientABTest& test) {
    float total = 0.0f;
    for (const ClientABTestGroup& group : test.groups)
        if (group.weight > 0.0f) total += group.weight;
    return total;
}

// With weights 1, 0 and 3 the total is 4: r = 0.5 or 1 gives "A", and r = 2.5 gives "C", because
// the running sum passes from 1 to 4.
ClientABTestSystem::Pick ClientABTestSystem::PickGroup(const ClientABTest& test, float r) {
    // Weights are summed exactly as TotalWeight sums them, so r == total still lands on the last drawable
    // group. Groups without weight are passed over: r == 0 must not pick them.
    float running = 0.0f;
    char letter = 'A';
    for (const ClientABTestGroup& group : test.groups) {
        if (group.weight > 0.0f) {
            running += group.weight;
            if (running >= r) return Pick{group.clientID, std::string(1, letter)};
        }
        // Groups that are passed over still use up a letter, so a letter always marks the group's
        // place in the list.
        ++letter;
    }
    // With no drawable group the letter has moved past the last one: two groups without weight
    // give "C" and no client id.
    return Pick{std::nullopt, std::string(1, letter)};
}

} // namespace ZVServer::ClientAB
