/*
 * Checks the weighted draw that puts a player into one group of each A/B test. The fixture backs
 * the system with in-memory save data reached through the core umbrella, and scripts the random
 * numbers so that each outcome is fixed. AssignGroups returns a table from test id to group letter
 * for the newly drawn tests, while the group's own id is saved and read back through
 * GetGroupIDFromTestID. A saved id prevents another draw, so tests that reuse an id must delete
 * its key first.
 */
#include "kit/ZVServer/ClientAB/ClientABTestSystem.hpp"

#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::ClientAB {
namespace {

using ZVCore::Hashtable;
using ZVCore::Value;

constexpr std::string_view AB_TEST_GROUP = ZVCore::BucketClientAB::AB_TEST_GROUP;

// Builds one test whose groups are named by position: weights {1, 3} give "group-0" and "group-1",
// which match the letters A and B.
ClientABTest MakeTest(std::string id, std::vector<float> weights, bool assign = true) {
    ClientABTest test;
    test.brevanID = std::move(id);
    test.assignPlayers = assign;
    for (size_t i = 0; i < weights.size(); ++i)
        test.groups.push_back({"group-" + std::to_string(i), weights[i]});
    return test;
}

class ClientABTestSystemTest : public ::testing::Test {
protected:
    // The order matters: the statics are cleared first, then the save data is initialised and
    // published, because Core() is used by the tests and by Saved.
    ClientABTestSystemTest() {
        eng::ResetAllStatics();
        EXPECT_TRUE(m_saveData.Initialise(nullptr));
        ZVCore::Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
    }
    // A destructor body runs before the members are destroyed, so the statics are reset while
    // m_saveData still exists.
    ~ClientABTestSystemTest() override { eng::ResetAllStatics(); }

    // A system over these tests.
    ClientABTestSystem& With(std::vector<ClientABTest> tests) {
        auto list = std::make_shared<ClientABTestScriptable>();
        list->clientABTests = std::move(tests);
        m_system.Initialise(std::move(list));
        return m_system;
    }

    // The empty default makes a test without a saved group read as "".
    static std::string Saved(std::string_view testId) {
        return ZVCore::Umbrella::Core()->GetString(AB_TEST_GROUP, "", testId);
    }

    // In memory: never opened.
    eng::KeyValueStore m_store;
    // Built from m_store, so it must be declared after it.
    ZVCore::SaveDataManager m_saveData{m_store};
    ClientABTestSystem m_system;
};

TEST_F(ClientABTestSystemTest, TheDrawLandsOnTheFirstGroupWhoseRunningWeightReachesIt) {
    // The letter is the group's position in the list, counting groups that cannot be drawn. With
    // {1, 0, 1} and a draw of 1.5 the running weight is 1 after A, B is skipped, and C brings it
    // to 2. When nothing can be drawn the letter is one past the last group, C for two groups and
    // A for none, and there is no group id.
    const struct {
        const char* name;
        std::vector<float> weights;
        double draw; // the scripted uniform draw in [0, total]
        const char* letter;
        std::optional<std::string> clientID;
    } cases[] = {
        {"lowest draw", {1, 3}, 0.0, "A", "group-0"},
        {"boundary goes to the first group", {1, 3}, 1.0, "A", "group-0"},
        {"just past the boundary", {1, 3}, 1.001, "B", "group-1"},
        {"highest draw", {1, 3}, 4.0, "B", "group-1"},
        {"weight 0 first is never drawn, even at 0", {0, 2}, 0.0, "B", "group-1"},
        {"weight 0 last is never drawn, even at the total", {2, 0}, 2.0, "A", "group-0"},
        {"weight 0 between keeps the letters", {1, 0, 1}, 1.5, "C", "group-2"},
        {"negative weight counts as 0", {-5, 1}, 0.0, "B", "group-1"},
        {"no drawable group", {0, 0}, 0.0, "C", std::nullopt},
        {"no group at all", {}, 0.0, "A", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one save store, so the group saved by the previous row would otherwise
        // suppress this row's draw.
        ZVCore::Umbrella::Core()->DeleteKey(AB_TEST_GROUP, "t");
        eng::Random::Script({c.draw});
        const std::optional<Hashtable> letters = With({MakeTest("t", c.weights)}).AssignGroups();
        // The scripted number is used up even in the rows where no group can be drawn.
        EXPECT_EQ(eng::Random::ScriptedLeft(), 0u);
        ASSERT_TRUE(letters);
        EXPECT_EQ(Value(*letters), Value(Hashtable{{"t", c.letter}}));
        EXPECT_EQ(m_system.GetGroupIDFromTestID("t"), c.clientID);
    }
}

TEST_F(ClientABTestSystemTest, OnlyAssignableTestsWithoutASavedGroupAreDrawn) {
    ZVCore::Umbrella::Core()->SetString(AB_TEST_GROUP, "kept", "saved");
    // Three of the four are passed over: one has a saved group, one has an empty id and one is not
    // assignable. The single scripted number, 2.0, therefore goes to "new", whose running weights
    // 1 and 2 make it B.
    With(
        {MakeTest("saved", {1, 1}), MakeTest("", {1}), MakeTest("off", {1}, false), MakeTest("new", {1, 1})});
    eng::Random::Script({2.0});

    const std::optional<Hashtable> letters = m_system.AssignGroups();
    ASSERT_TRUE(letters);
    EXPECT_EQ(Value(*letters), Value(Hashtable{{"new", "B"}}));
    // "kept" is not the id of a group in this test, and it is still left alone.
    EXPECT_EQ(Saved("saved"), "kept");
    EXPECT_EQ(Saved("off"), "");
    EXPECT_EQ(m_system.GetGroupIDFromTestID("new"), "group-1");

    // Later runs keep every choice and draw nothing.
    eng::Random::Script({0.0});
    // With nothing to draw the answer is nullopt, not an empty table. A draw of 0.0 would have
    // moved "new" to "group-0", so the unchanged id below also shows that no draw took place.
    EXPECT_EQ(m_system.AssignGroups(), std::nullopt);
    EXPECT_EQ(eng::Random::ScriptedLeft(), 1u);
    EXPECT_EQ(m_system.GetGroupIDFromTestID("new"), "group-1");
    EXPECT_EQ(m_system.GetGroupIDFromTestID(""), std::nullopt);
    EXPECT_EQ(m_system.GetGroupIDFromTestID("off"), std::nullopt);
}

TEST_F(ClientABTestSystemTest, WithoutATestListNothingIsDrawn) {
    // The cast selects the overload that takes a server interface; the second call uses the one
    // that takes a shared list. After either null, AssignGroups answers nullopt.
    m_system.Initialise(static_cast<ServerInterface*>(nullptr));
    EXPECT_EQ(m_system.AssignGroups(), std::nullopt);
    m_system.Initialise(std::shared_ptr<const ClientABTestScriptable>());
    EXPECT_EQ(m_system.AssignGroups(), std::nullopt);
}

} // namespace
} // namespace ZVServer::ClientAB
