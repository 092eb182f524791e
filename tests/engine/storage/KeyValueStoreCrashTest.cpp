#include "engine/storage/KeyValueStore.hpp"

#include "tests/engine/storage/StorageTestSupport.hpp"

#include <gtest/gtest.h>

#include <set>

namespace eng {
namespace {

constexpr int KEYS_PER_ROUND = 48;
constexpr std::size_t VALUE_BYTES = 4096;

std::string ValueFor(int round, int key) {
    std::string value = std::to_string(round) + ":" + std::to_string(key) + ":";
    value.resize(VALUE_BYTES, static_cast<char>('a' + round % 26));
    return value;
}

// Each round rewrites every key (and flips one between set and deleted) in one commit, then reports
// the round. Rounds are large so the kill tends to land inside a commit or a checkpoint.
void WriteRounds(const std::string& path, const test::ReportingChild::Report& report) {
    KeyValueStore store;
    if (!store.Open(path).IsUsable()) return;
    for (int round = 1;; ++round) {
        store.SetInt("round", round);
        for (int key = 0; key < KEYS_PER_ROUND; ++key)
            store.SetString("k" + std::to_string(key), ValueFor(round, key));
        if (round % 2 == 0) {
            store.SetInt("even", round);
        } else {
            store.Delete("even");
        }
        if (!store.Commit()) return;
        report(round);
    }
}

class KeyValueStoreKillTest : public ::testing::TestWithParam<int> {};

TEST_P(KeyValueStoreKillTest, KilledWriterLeavesOneWholeCommitAndLosesNone) {
    test::ScopedTempDir dir;
    const std::string path = dir / "prefs.db";

    test::ReportingChild child(
        [&](const test::ReportingChild::Report& report) { WriteRounds(path, report); });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitForReports(GetParam()));
    const std::optional<std::int64_t> lastReported = child.Kill();
    ASSERT_TRUE(lastReported.has_value());

    KeyValueStore store;
    const KeyValueOpenResult result = store.Open(path);
    ASSERT_EQ(result.status, KeyValueOpenStatus::Opened) << result.message;

    // The commit in flight when the kill came may have landed without being reported.
    const int round = store.GetInt("round");
    EXPECT_GE(round, *lastReported);
    EXPECT_LE(round, *lastReported + 1);
    for (int key = 0; key < KEYS_PER_ROUND; ++key)
        ASSERT_EQ(store.GetString("k" + std::to_string(key)), ValueFor(round, key)) << "key " << key;
    EXPECT_EQ(store.Has("even"), round % 2 == 0);
    if (round % 2 == 0) {
        EXPECT_EQ(store.GetInt("even"), round);
    }
}

// Kill points: right after the first commit, early, and after the log has been checkpointed.
INSTANTIATE_TEST_SUITE_P(KillPoints, KeyValueStoreKillTest, ::testing::Values(1, 4, 40));

} // namespace
} // namespace eng
