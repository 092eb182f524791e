/*
 * Checks that level data comes out the same whether it is read from the bundled file or fetched
 * from the backend. The file tests parse the text directly and look at counts, themes, play order
 * and refused input. The request tests use a scripted test backend and act as the level server's
 * delegate, running the kit until an answer or a log entry arrives. Feeding the bundled file's
 * text to the backend as its reply lets the two paths be compared level by level.
 */
#include "game/Server/LevelData.hpp"
#include "game/Server/LevelDataFile.hpp"
#include "game/Server/LevelRequest.hpp"

#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Resources.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Read both as the offline file and as the body of the scripted backend reply.
constexpr const char* LEVELS_ASSET = "Levels/dravolk_levels";

std::string AssetText() {
    // A missing asset turns into an empty text, which the reader refuses, so the tests stop at
    // their first assertion on the result.
    return eng::Resources::LoadText(LEVELS_ASSET).value_or("");
}

// What a level builds: its theme and, per stage, each unit's template, health, strength and weapons.
std::vector<std::string> Summary(const std::vector<LevelScriptable>& levels) {
    std::vector<std::string> lines;
    for (const LevelScriptable& entry : levels) {
        // A line has the form "level theme | template:health:strength:slot1:slot2 ...", with a "|"
        // before each chunk and "-" for an empty weapon slot. Comparing such lines also compares
        // the order of levels, chunks and units, and a mismatch is readable in the test output.
        std::string line = entry.level->objectID + " " + entry.level->background_theme_prefab_id;
        for (const auto& chunk : entry.level->chunks) {
            line += " |";
            for (const auto& unit : chunk->units)
                line += " " + unit->unit_template_id + ":" + std::to_string(unit->health) + ":" +
                        std::to_string(unit->strength) + ":" + unit->slot_1_weapon_id.value_or("-") + ":" +
                        unit->slot_2_weapon_id.value_or("-");
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(LevelDataTest, TheOfflineFileHoldsTheLevelsInPlayOrderWithTheirTemplates) {
    eng::test::CleanStatics clean;
    std::string error;
    std::optional<LevelDataSet> set = ReadLevelDataFile(AssetText(), &error);
    ASSERT_TRUE(set) << error;
    // An assertion that ends the test, because the lines below take the front element.
    ASSERT_EQ(set->levels.size(), 20u);
    EXPECT_EQ(set->levels.front().level->objectID, "level_01");
    EXPECT_EQ(set->levels.front().level->chunks.size(), 3u);
    EXPECT_EQ(set->levels.front().level->chunks[0]->units.size(), 3u);
    EXPECT_EQ(set->levels.front().level->chunks[0]->units[0]->slot_1_weapon_id, "wt_club");
    // A unit without a second weapon has no value here, rather than an empty id.
    EXPECT_FALSE(set->levels.front().level->chunks[0]->units[0]->slot_2_weapon_id);
    std::set<std::string> themes;
    for (const LevelScriptable& entry : set->levels) {
        themes.insert(entry.level->background_theme_prefab_id);
        EXPECT_GE(entry.level->chunks.size(), 3u);
        EXPECT_LE(entry.level->chunks.size(), 4u);
        for (const auto& chunk : entry.level->chunks) {
            EXPECT_GE(chunk->units.size(), 3u);
            EXPECT_LE(chunk->units.size(), 20u);
        }
    }
    // Equality of the sets demands that each of the three themes is used at least once and that no
    // other appears.
    EXPECT_EQ(themes, (std::set<std::string>{"grass", "snow", "sand"}));
    EXPECT_EQ(set->units.size(), 4u);
    EXPECT_GE(set->weapons.size(), 8u);
}

TEST(LevelDataTest, TheOrderListDecidesThePlayOrderAndBadTextIsRefused) {
    eng::test::CleanStatics clean;
    // The plain "order" list says a, b while "ordered_level_ids" starts with b, so the result
    // shows which list counts. Level "b" has no "chunks" field and is still accepted.
    const std::string text =
        R"({"hits": {"a": {"object_type": "dravolk_level", "object_id": "a", "chunks": []},
        "b": {"object_type": "dravolk_level", "object_id": "b"}}, "order": ["a", "b"],
        "helper_objects": {"o": {"object_type": "level_order", "ordered_level_ids": ["b", "missing", "a"]}}})";
    std::optional<LevelDataSet> set = ReadLevelDataFile(text, nullptr);
    ASSERT_TRUE(set);
    // Two hits bound the list: "b", then "missing" names no level.
    ASSERT_EQ(set->levels.size(), 1u);
    EXPECT_EQ(set->levels[0].level->objectID, "b");

    // In turn: no text, an array at the top, hits of the wrong type, a document cut short, and a
    // bare null.
    for (const char* bad : {"", "[1, 2]", "{\"hits\": 3}", "{\"hits\": {", "null"}) {
        // A fresh string for each text, so a message found afterwards was set by this very call.
        std::string error;
        EXPECT_FALSE(ReadLevelDataFile(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// The fixture is itself the delegate handed to LevelServer: it stores successful answers in order
// of arrival and counts failures, and the tests wait on these two members.
class LevelRequestTest : public ::testing::Test, public LevelServer::IDelegate {
protected:
    void GetLevelsSuccess(const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& answer) override {
        answers.push_back(answer);
    }
    void GetLevelsFail(const ZVCore::Hashtable&) override { ++failures; }

    std::vector<std::shared_ptr<ZVServer::Server::ResponseObjectHandler>> answers;
    int failures = 0;
};

TEST_F(LevelRequestTest, TheBackendAnswerHoldsTheSameLevelsAsTheOfflineFile) {
    auto backend = eng::test::TestBackend::Start();
    ASSERT_TRUE(backend);
    // The reply carries the text the offline reader gets, so a difference between the summaries
    // must come from how the two paths read it.
    backend->Script("GET", GameRequests::LevelRequest::ENDPOINT,
                    eng::test::TestBackendReply::Resources(AssetText()));
    ZVServer::test::ScratchFolder folder;
    ZVServer::test::KitServerRun run(folder.Path(), backend.get());
    GameRequests::RegisterLevelDataTypes();
    run.RegisterServerArea(nullptr, nullptr);
    const eng::test::TestBackendPlayer player = backend->AddPlayer("p1");
    // The request is made as a player the backend knows: id and creation key are taken over from
    // the one it has just added.
    run.server.GetAuthPlayer().authPlayerId = player.id;
    run.server.GetAuthPlayer().authCreationKey = player.creationKey;

    LevelServer levels(this);
    levels.GetLevels();
    // A failure also ends the wait, so the next assertion reports it at once instead of after a
    // timeout.
    ASSERT_TRUE(run.RunUntil([&] { return !answers.empty() || failures > 0; }));
    ASSERT_EQ(failures, 0);
    const auto& answer = answers.front();
    auto order = answer->GetHelperObject<GameRequests::LevelOrder>();
    ASSERT_TRUE(order);
    // The backend path puts its levels in order here: the number of hits bounds the list, and the
    // lambda looks each id up among the answer's hits.
    const std::vector<LevelScriptable> fromBackend =
        OrderLevels(answer->GetNumHits(), order->orderedLevelIDs,
                    [&](const std::string& id) { return answer->GetHit<GameRequests::Level>(id); });
    const std::optional<LevelDataSet> offline = ReadLevelDataFile(AssetText(), nullptr);
    ASSERT_TRUE(offline);
    EXPECT_EQ(Summary(fromBackend), Summary(offline->levels));
    EXPECT_EQ(answer->GetHelperObjects<GameRequests::UnitTemplate>().size(), offline->units.size());
    EXPECT_EQ(answer->GetHelperObjects<GameRequests::WeaponTemplate>().size(), offline->weapons.size());
    const auto calls = backend->Calls("GET", GameRequests::LevelRequest::ENDPOINT);
    // Fixes the starting point for the cache check below, where the count must still be one.
    ASSERT_EQ(calls.size(), 1u);

    // A second request within 5 s is answered from the cache without a call.
    LevelServer again(this);
    again.GetLevels();
    // The first answer is still stored, so the second request is done when there are two.
    ASSERT_TRUE(run.RunUntil([&] { return answers.size() >= 2; }));
    EXPECT_EQ(backend->Calls("GET", GameRequests::LevelRequest::ENDPOINT).size(), 1u);
}

TEST_F(LevelRequestTest, AFailedRequestIsLoggedAndReachesNoDelegate) {
    auto backend = eng::test::TestBackend::Start();
    ASSERT_TRUE(backend);
    backend->Script("GET", GameRequests::LevelRequest::ENDPOINT, eng::test::TestBackendReply::Status(500));
    ZVServer::test::ScratchFolder folder;
    ZVServer::test::KitServerRun run(folder.Path(), backend.get());
    GameRequests::RegisterLevelDataTypes();
    run.RegisterServerArea(nullptr, nullptr);
    const eng::test::TestBackendPlayer player = backend->AddPlayer("p1");
    run.server.GetAuthPlayer().authPlayerId = player.id;
    run.server.GetAuthPlayer().authCreationKey = player.creationKey;
    // Capturing starts before the request is sent, so the error cannot be logged unseen.
    eng::LogCapture log;
    LevelServer levels(this);
    levels.GetLevels();
    // The log entry is the only sign of the end here, since neither delegate method is called. The
    // wait is given up to 30 seconds.
    ASSERT_TRUE(run.RunUntil([&] { return log.Contains("level request failed", eng::LogLevel::Error); },
                             std::chrono::seconds(30)));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(failures, 0);
}

} // namespace
