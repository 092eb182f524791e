/*
 * Checks how a save-data bucket is stored, loaded and merged with server data. The stored form is
 * an outer table with version, flag and data, where data is the JSON of the values, gzipped and
 * put into base64; a bare table loads as well. Tests place text in the store or change values,
 * then compare what the bucket and the store hold. Saving depends on change: stored text stays as
 * it is until a value really differs, even when it could not be decoded.
 */
#include "kit/ZVCore/SaveData/BucketBase.hpp"

#include "engine/codec/Gzip.hpp"
#include "engine/codec/Hash.hpp"
#include "engine/core/Log.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Utils/Compression.hpp"
#include "tests/kit/ZVCore/SaveData/SaveDataTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>

namespace ZVCore::test {
namespace {

TEST_F(SaveDataTest, StoredFormIsVersionCompressedFlagAndGzipBase64OfTheTable) {
    auto manager = Start();
    // The second argument is a suffix joined to the key: IDFA_HARD_ANSWERED with "x" is kept as
    // IDFA_HARD_ANSWEREDx, and an empty suffix leaves the key alone.
    manager->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 5);
    manager->SetString(BucketCore::IDFA_HARD_ANSWERED, "x", "yes");
    manager->Save();

    const Hashtable stored = StoredForm(BucketCore::BUCKET_KEY);
    EXPECT_EQ(stored.Count(), 3);
    EXPECT_EQ(Value(*stored.Find("version")), Value("1.3.7.1805"));
    EXPECT_EQ(Value(*stored.Find("compressed")), Value(true));
    ASSERT_NE(stored.Find("data"), nullptr);
    ASSERT_TRUE(stored.Find("data")->IsString());
    const std::optional<std::string> json =
        Compression::DecompressStringGZip(*stored.Find("data")->AsString());
    ASSERT_TRUE(json.has_value());
    const BucketBase& core = *manager->GetBucketByStorageKey(BucketCore::BUCKET_KEY);
    EXPECT_EQ(json, JsonSerializer::JsonEncode(Value(core.GetData())));
    EXPECT_EQ(JsonSerializer::JsonDecode(*json),
              Value(Hashtable{{"PUSH_NOTIFICATION_COUNT", 5}, {"IDFA_HARD_ANSWEREDx", "yes"}}));

    const std::optional<Hashtable> built = core.GetCompressedData();
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(Value(*built), Value(stored));
}

TEST_F(SaveDataTest, BareTableFromAnOlderVersionLoadsAndIsRewrittenCompressedAfterAChange) {
    // The "compressed" entry sits inside the bare table itself, so it is loaded as an ordinary
    // value. After the rewrite it is still among the data as false, while the outer flag is true.
    const std::string bare = R"({"PUSH_NOTIFICATION_COUNT":3,"compressed":false})";
    m_store.SetString(BucketCore::BUCKET_KEY, bare);
    auto manager = Start();
    EXPECT_EQ(manager->GetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 0), 3);

    // Loading is not a change, so this save leaves the bare text untouched.
    manager->Save();
    EXPECT_EQ(m_store.GetString(BucketCore::BUCKET_KEY), bare);

    manager->SetBool(BucketCore::PUSH_NOTIFICATION_ENABLED, "", true);
    manager->Save();
    EXPECT_EQ(Value(*StoredForm(BucketCore::BUCKET_KEY).Find("compressed")), Value(true));
    EXPECT_EQ(StoredTable(BucketCore::BUCKET_KEY),
              Value(Hashtable{
                  {"PUSH_NOTIFICATION_COUNT", 3}, {"compressed", false}, {"PUSH_NOTIFICATION_ENABLED", 1}}));
}

TEST_F(SaveDataTest, UndecodableStoredTextIsReportedAndKeptUntilTheBucketChanges) {
    const std::vector<uint8_t> plain = {'n', 'o', 't', ' ', 'g', 'z'};
    // Valid base64 that is not gzip gets one stage further than broken base64 before it fails. The
    // next text unpacks well but holds an array where a table is needed.
    const std::string notGzip = eng::Base64Encode(plain);
    const std::string notObject = Compressed("[1]");
    const std::string cases[] = {
        "not json at all",
        "[1,2,3]",
        R"("text")",
        R"({"compressed":true,"data":"@@not base64@@"})",
        R"({"compressed":true,"data":")" + notGzip + R"("})",
        Compressed("not json"),
        notObject,
        R"({"compressed":true,"data":5})",
        R"({"compressed":true})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        m_store.DeleteAll();
        m_store.SetString(BucketAds::BUCKET_KEY, text);
        // A good bucket beside the bad one shows that the failure stays within its own bucket.
        m_store.SetString(BucketCore::BUCKET_KEY, Compressed(R"({"PUSH_NOTIFICATION_COUNT":8})"));

        eng::LogCapture log;
        auto manager = Start();
        EXPECT_TRUE(log.Contains("bucket BUCKET_ADS", eng::LogLevel::Error));
        EXPECT_EQ(manager->GetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 0), 8);
        const BucketBase& ads = *manager->GetBucketByStorageKey(BucketAds::BUCKET_KEY);
        EXPECT_TRUE(ads.GetData().Empty());
        EXPECT_EQ(ads.GetUndecodableText(), text);

        // Deleting an absent key is no change, so neither the pause nor the quit overwrites the
        // text. The first real value, set below, replaces it and ends its keeping.
        manager->DeleteKey(BucketAds::CASH, "");
        manager->DoOnApplicationPause(true);
        manager->DoOnApplicationQuit();
        EXPECT_EQ(m_store.GetString(BucketAds::BUCKET_KEY), text);

        manager->SetInt(BucketAds::CASH, "", 10);
        manager->Save();
        EXPECT_EQ(StoredTable(BucketAds::BUCKET_KEY), Value(Hashtable{{"cash", 10}}));
        EXPECT_FALSE(ads.GetUndecodableText().has_value());
    }
}

class BucketServerMergeTest : public SaveDataTest {
protected:
    void SetUp() override {
        SaveDataTest::SetUp();
        m_bucket.AttachStore(m_store);
        m_bucket.SetValue("local", Value(1));
        m_bucket.IgnoreOnServerLoad("ignored");
        // Saving clears the need to save, so a need seen later must come from what the test did.
        m_bucket.SaveToDisk();
    }

    TestBucket m_bucket{"BUCKET_TEST", {}};
};

TEST_F(BucketServerMergeTest, LocalValuesWinIgnoredKeysAreSkippedAndTheRestIsCopied) {
    const Hashtable server = {{"local", 2}, {"remote", "r"}, {"ignored", 4}};
    TestBucket sender("BUCKET_TEST", {});
    for (const auto& [storedKey, value] : server)
        sender.SetValue(storedKey, value);
    const std::optional<Hashtable> compressed = sender.GetCompressedData();
    ASSERT_TRUE(compressed.has_value());

    for (const Hashtable& form : {*compressed, server}) {
        SCOPED_TRACE(testing::PrintToString(Value(form)));
        // The merge of the first form left "remote" behind; if it stayed, the second form could
        // pass without copying anything.
        m_bucket.DeleteKey("remote");
        m_bucket.SaveToDisk();
        m_bucket.m_serverTables.clear();

        m_bucket.HandleServerData(form);
        EXPECT_EQ(Value(m_bucket.GetData()), Value(Hashtable{{"local", 1}, {"remote", "r"}}));
        EXPECT_TRUE(m_bucket.NeedsSaveToDisk());
        ASSERT_EQ(m_bucket.m_serverTables.size(), 1u);
        EXPECT_EQ(Value(m_bucket.m_serverTables.front()), Value(form));
    }

    m_bucket.m_serverTables.clear();
    eng::LogCapture log;
    // Once the flag says compressed, undecodable data rejects the whole table, so the readable
    // remote2 beside it is not merged either.
    m_bucket.HandleServerData(Hashtable{{"compressed", true}, {"data", "@@"}, {"remote2", 1}});
    EXPECT_TRUE(m_bucket.m_serverTables.empty());
    EXPECT_FALSE(m_bucket.GetData().ContainsKey("remote2"));
    EXPECT_TRUE(log.Contains("server data ignored", eng::LogLevel::Warning));
}

TEST_F(BucketServerMergeTest, CompareKeysGreaterKeepsTheGreaterInt) {
    // The greater value wins when both are ints, 5 over 3 giving 5. A missing or non-int value on
    // either side leaves ours as it was, so 5 against nothing stays nothing and 5.5 does not
    // replace 3.
    const struct {
        std::optional<Value> theirs;
        std::optional<Value> ours;
        std::optional<Value> expected;
    } cases[] = {
        {Value(5), Value(3), Value(5)},         {Value(2), Value(3), Value(3)},
        {Value(3), Value(3), Value(3)},         {std::nullopt, Value(3), Value(3)},
        {Value(5), std::nullopt, std::nullopt}, {Value("9"), Value(3), Value(3)},
        {Value(5), Value("3"), Value("3")},     {Value(5.5f), Value(3), Value(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.theirs.value_or(Value())) + " over " +
                     testing::PrintToString(c.ours.value_or(Value())));
        m_bucket.DeleteKey("score_a");
        if (c.ours) m_bucket.SetValue("score_a", *c.ours);
        // Saved before the comparison, so the last check sees a need to save exactly when the
        // merge changed the value: yes for 5 over 3, no for 2 over 3.
        m_bucket.SaveToDisk();
        Hashtable other;
        if (c.theirs) other.Set("score_a", *c.theirs);

        m_bucket.CompareKeysGreater(other, "score_", "a");
        const Value* now = m_bucket.GetValue("score_a");
        EXPECT_EQ(now != nullptr, c.expected.has_value());
        if (now != nullptr && c.expected) {
            EXPECT_EQ(*now, *c.expected);
        }
        EXPECT_EQ(m_bucket.NeedsSaveToDisk(), c.expected != c.ours);
    }
}

} // namespace
} // namespace ZVCore::test
