/*
 * Drives SaveDataManager against a real key-value store in a scratch folder. Most tests get a
 * manager from Start(), which sits on the fixture's one store, and address values by a data key
 * plus an optional sub-key. The manager finds the bucket that owns the data key, and that bucket
 * holds the value in memory until a write point puts it in the store. A second manager started on
 * the same store therefore shows what was really written and how it decodes. Where the manager's
 * typed getters would hide a detail, the tests go to the bucket itself or decode the stored text
 * with StoredTable.
 */
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataInterface.hpp"
#include "tests/kit/ZVCore/SaveData/SaveDataTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace ZVCore::test {
namespace {

// Writes one value of each type, closes the store, and reads the values back through a second
// store object on the same path, so nothing can be answered from the first manager's buckets or
// the first store's memory.
TEST_F(SaveDataTest, TypedValuesWithSubKeysSurviveAReopenedStore) {
    const std::string path = m_store.Path();
    // This is 9007199254740993, the first positive integer a double cannot hold. If the long
    // passed through a double on its way out or in, it would come back as 9007199254740992 and the
    // comparison below would fail.
    const int64_t pastDoublePrecision = (int64_t{1} << 53) + 1;
    {
        // The manager lives in an inner scope so that it is gone before the store it works on is
        // closed.
        auto manager = Start();
        manager->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 42);
        manager->SetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_3", -7);
        manager->SetLong(BucketUseStats::STATS_INSTALL_TIME, "", pastDoublePrecision);
        manager->SetLong(BucketSpecialOffer::LAST_OFFER_TIME, "offer_1", std::numeric_limits<int64_t>::min());
        // The quotes need escaping inside the JSON text, and the two-byte and four-byte UTF-8
        // sequences must come back byte for byte.
        manager->SetString(BucketGameCore::CURRENT_CLIENT_ID, "", "lvl \"7\" \xC3\xBC \xF0\x9F\x98\x80");
        manager->SetBool(BucketAudio::MUSIC_ENABLED, "", false);
        manager->SetBool(BucketHaptic::HAPTIC_ENABLED, "", true);
        // 0.1f has no exact binary form and is later compared with EXPECT_EQ, so the stored text
        // must carry enough digits to give back the identical float.
        manager->SetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", 0.1f);
        manager->SetFloat(BucketAttribution::ATTR_TOTAL_REVENUE, "usd", -1234.5f);
        manager->Save();
    }
    m_store.Close();

    eng::KeyValueStore reopened;
    ASSERT_TRUE(reopened.Open(path).IsUsable());
    // This manager is built by hand because Start() is tied to the fixture's store, which is
    // closed by now.
    SaveDataManager manager(reopened);
    ASSERT_TRUE(manager.Initialise(nullptr));
    EXPECT_EQ(manager.GetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 0), 42);
    EXPECT_EQ(manager.GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_3", 0), -7);
    // level_4 was never written, so the default 5 must come back; a value kept per data key
    // instead of per sub-key would give -7 here.
    EXPECT_EQ(manager.GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_4", 5), 5);
    EXPECT_EQ(manager.GetLong(BucketUseStats::STATS_INSTALL_TIME, "", 0), pastDoublePrecision);
    EXPECT_EQ(manager.GetLong(BucketSpecialOffer::LAST_OFFER_TIME, "offer_1", 0),
              std::numeric_limits<int64_t>::min());
    EXPECT_EQ(manager.GetString(BucketGameCore::CURRENT_CLIENT_ID, "", "NONE"),
              "lvl \"7\" \xC3\xBC \xF0\x9F\x98\x80");
    // The default is the opposite of the stored value here and in the next check, so an entry that
    // got lost cannot pass by accident.
    EXPECT_FALSE(manager.GetBool(BucketAudio::MUSIC_ENABLED, "", true));
    EXPECT_TRUE(manager.GetBool(BucketHaptic::HAPTIC_ENABLED, "", false));
    EXPECT_EQ(manager.GetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", 0.0f), 0.1f);
    EXPECT_EQ(manager.GetFloat(BucketAttribution::ATTR_TOTAL_REVENUE, "usd", 0.0f), -1234.5f);
    reopened.Close();
}

// Covers numbers whose text may use an exponent, first as the present writer stores them and then
// as older text that is placed in the store by hand.
TEST_F(SaveDataTest, LargeNumbersAndTodaysExponentTextLoadBack) {
    {
        auto manager = Start();
        manager->SetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", 1e20f);
        manager->SetFloat(BucketAttribution::ATTR_TOTAL_REVENUE, "usd", 1e15f);
        // "wide" and "huge" are not data keys, so the manager would find no owner for them.
        // Setting them on the bucket itself gets them into the same stored table.
        BucketBase& core = *manager->GetBucketByStorageKey(BucketCore::BUCKET_KEY);
        core.SetValue("wide", Value(int64_t{1'000'000'000'000'000}));
        core.SetValue("huge", Value(1e300));
        manager->Save();
    }
    auto manager = Start();
    EXPECT_EQ(manager->GetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", 0.0f), 1e20f);
    EXPECT_EQ(manager->GetFloat(BucketAttribution::ATTR_TOTAL_REVENUE, "usd", 0.0f), 1e15f);
    const BucketBase& core = *manager->GetBucketByStorageKey(BucketCore::BUCKET_KEY);
    ASSERT_NE(core.GetValue("wide"), nullptr);
    // The number is 10^15, far beyond 32 bits, and has to compare equal to an int64 value after
    // the reload.
    EXPECT_EQ(*core.GetValue("wide"), Value(int64_t{1'000'000'000'000'000}));
    ASSERT_NE(core.GetValue("huge"), nullptr);
    EXPECT_EQ(core.GetValue("huge")->ToDouble(), 1e300);

    // What the writer gave such numbers until now still reads.
    m_store.SetString(BucketAds::BUCKET_KEY,
                      Compressed(R"({"cash":1E+15, "rate":1E-05, "count":3, "part":0.5})"));
    // The text was replaced behind the first manager's back, so a new manager is started to load
    // it.
    auto next = Start();
    const BucketBase& ads = *next->GetBucketByStorageKey(BucketAds::BUCKET_KEY);
    // A single number the parser rejects would make the whole table undecodable. This check
    // therefore covers "rate" with its negative exponent too, although that entry is not read
    // below.
    EXPECT_FALSE(ads.GetUndecodableText().has_value());
    EXPECT_EQ(ads.GetValue("cash")->ToDouble(), 1e15);
    EXPECT_EQ(next->GetFloat(BucketAds::CASH, "", 0.0f), 1e15f);
    // Exponent text elsewhere in the table must not change how its neighbours read: 3 is still an
    // int and 0.5 still equals a float.
    EXPECT_EQ(*ads.GetValue("count"), Value(3));
    EXPECT_EQ(*ads.GetValue("part"), Value(0.5f));
}

// Were broken bytes replaced instead of refused, "\xFF" and "\xFE" would both turn into the
// replacement character U+FFFD, which is "\xEF\xBF\xBD" in UTF-8. The three counts would then
// share one key and the last write would win.
TEST_F(SaveDataTest, KeysThatAreNotUtf8AreRefusedAndNothingMerges) {
    auto manager = Start();
    eng::LogCapture log;
    manager->SetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "\xFF", 1);
    manager->SetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "\xFE", 2);
    manager->SetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "\xEF\xBF\xBD", 3);
    BucketBase& core = *manager->GetBucketByStorageKey(BucketCore::BUCKET_KEY);
    // One broken key inside a nested table refuses the whole value. The bucket is left without
    // "table" instead of keeping a copy that has only "ok".
    core.SetValue("table", Value(Hashtable{{"ok", 1}, {"bad\x80", 2}}));
    EXPECT_TRUE(log.Contains("not valid UTF-8", eng::LogLevel::Error));
    EXPECT_EQ(core.GetValue("table"), nullptr);
    manager->Save();

    auto next = Start();
    // The default 0 after the reload shows that the count 1 was neither stored nor moved to
    // another key.
    EXPECT_EQ(next->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "\xFF", 0), 0);
    EXPECT_EQ(next->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "\xEF\xBF\xBD", 0), 3)
        << "a written replacement character is a key like any other";
}

// A value is stored under the data key and sub-key joined together, while ownership is decided by
// the data key alone.
TEST_F(SaveDataTest, SubKeyIsAppendedAndTheBucketIsFoundByTheBareDataKey) {
    auto manager = Start();
    manager->SetBool(BucketGDPR::AGREED, std::to_string(7), true);

    // This refers to the bucket's live table, so the count at the end of the test sees whatever
    // the calls in between did to it.
    const Hashtable& gdpr = manager->GetBucketByStorageKey(BucketGDPR::BUCKET_KEY)->GetData();
    EXPECT_EQ(gdpr.Count(), 1);
    // A bool is stored as the int 1, not as a bool value.
    EXPECT_EQ(Value(*gdpr.Find("agreed_7")), Value(1));
    EXPECT_TRUE(manager->GetBool(BucketGDPR::AGREED, "7", false));

    // agreed_7 is a stored key, not a data key: no bucket owns it.
    EXPECT_FALSE(manager->KeyExists("agreed_7"));
    EXPECT_FALSE(manager->GetBool("agreed_7", "", false));
    // Both calls must have no effect. Were the owner looked up by stored key, the first would turn
    // the 1 into 3 and the second would remove it, and the two checks that follow would fail.
    manager->SetInt("agreed_7", "", 3);
    manager->DeleteKey("agreed_7", "");
    EXPECT_EQ(manager->GetInt(BucketGDPR::AGREED, "7", -1), 1);
    EXPECT_EQ(gdpr.Count(), 1);
}

// Places values of different kinds under a key and checks what each typed getter makes of them.
// The values go in through the bucket, because the manager's own setters would choose the encoding
// themselves.
TEST_F(SaveDataTest, StoredValuesReadByTheirEncoding) {
    auto manager = Start();
    // The long key and the bool key used below belong to this same bucket, so one reference serves
    // both tables of cases.
    BucketBase& offers = *manager->GetBucketForKey(BucketSpecialOffer::LAST_OFFER_TIME);
    const std::string_view longKey = BucketSpecialOffer::LAST_OFFER_TIME;

    manager->SetLong(longKey, "", -5);
    EXPECT_EQ(Value(*offers.GetValue(longKey)), Value("-5"));
    // Text is always parsed, and text that is no whole number gives 0, not the default 99.
    // 9223372036854775808 is one more than the largest int64_t, so it counts as unreadable and
    // also gives 0. Spaces around the digits are accepted.
    const struct {
        Value stored;
        int64_t expected;
    } longs[] = {{Value("-5"), -5}, {Value(" 12 "), 12}, {Value("abc"), 0},
                 {Value(""), 0},    {Value("1.5"), 0},   {Value("9223372036854775808"), 0},
                 {Value(7), 99}, // not text: the default
                 {Value(7.0f), 99}};
    for (const auto& c : longs) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        offers.SetValue(std::string(longKey), c.stored);
        EXPECT_EQ(manager->GetLong(longKey, "", 99), c.expected);
    }

    const std::string_view boolKey = BucketSpecialOffer::REPEAT_SHOWN_COUNT;
    // Only a stored int counts, and only 1 is true; anything else reads as the default (none here).
    const struct {
        Value stored;
        // Empty means that the getter must hand back whatever default it was given.
        std::optional<bool> expected;
    } bools[] = {{Value(1), true},           {Value(2), false},          {Value(0), false},
                 {Value(-1), false},         {Value("1"), std::nullopt}, {Value(true), std::nullopt},
                 {Value(1.0f), std::nullopt}};
    for (const auto& c : bools) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        offers.SetValue(std::string(boolKey), c.stored);
        // Both defaults are needed to tell "read as false" from "not read". A stored 2 must give
        // false even when the default is true, while the text "1" must follow the default both
        // times.
        for (const bool defaultValue : {false, true})
            EXPECT_EQ(manager->GetBool(boolKey, "", defaultValue), c.expected.value_or(defaultValue));
    }

    // Another kind is not converted; a float reads any number.
    offers.SetValue(std::string(boolKey), Value("12"));
    EXPECT_EQ(manager->GetInt(boolKey, "", -1), -1);
    offers.SetValue(std::string(boolKey), Value(12));
    EXPECT_EQ(manager->GetString(boolKey, "", "none"), "none");
    EXPECT_EQ(manager->GetFloat(boolKey, "", -1.0f), 12.0f);
}

// Legacy entries lie directly in the store under the full stored key, outside any bucket. They
// serve as a fallback for int, float, string and bool reads.
TEST_F(SaveDataTest, LegacyStoreEntriesAnswerUnderTheStoredKeyAndStay) {
    // The data key and the sub-key are joined with nothing in between, so a separator has to be
    // part of one of them.
    m_store.SetInt("LEVEL_ATTEMPT_COUNTlevel_3", 4);
    m_store.SetInt("LEVEL_ATTEMPT_COUNT", 9);
    m_store.SetFloat("current_level_duration", 2.5f);
    m_store.SetString("CURRENT_CLIENT_ID", "legacy-id");
    m_store.SetInt("RATING_SHOWN", 1);
    m_store.SetString("stats_install_time", "123");
    m_store.SetInt("not_a_data_key", 5);
    auto manager = Start();

    EXPECT_EQ(manager->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_3", -1), 4);
    // The bare entry belongs to the bare key only, never to every sub-key.
    EXPECT_EQ(manager->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_5", -1), -1);
    EXPECT_EQ(manager->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "", -1), 9);
    EXPECT_EQ(manager->GetFloat(BucketGameCore::CURRENT_LEVEL_DURATION, "", 0.0f), 2.5f);
    EXPECT_EQ(manager->GetString(BucketGameCore::CURRENT_CLIENT_ID, "", "NONE"), "legacy-id");
    EXPECT_TRUE(manager->GetBool(BucketRating::RATING_SHOWN, "", false));
    // Longs have no such fallback: the text "123" lies under the right key, and the default still
    // comes back.
    EXPECT_EQ(manager->GetLong(BucketUseStats::STATS_INSTALL_TIME, "", -1), -1);
    // The entry exists in the store, but no bucket owns its key, so it is not consulted.
    EXPECT_EQ(manager->GetInt("not_a_data_key", "", 0), 0);

    // Reading must neither remove a legacy entry nor, as the next loop checks, copy it into a
    // bucket.
    for (const char* key : {"LEVEL_ATTEMPT_COUNTlevel_3", "current_level_duration", "CURRENT_CLIENT_ID",
                            "RATING_SHOWN", "stats_install_time"})
        EXPECT_TRUE(m_store.Has(key)) << key;
    for (const std::unique_ptr<BucketBase>& bucket : manager->GetBuckets())
        EXPECT_TRUE(bucket->GetData().Empty()) << bucket->GetBucketKey();

    // A bucket value hides the legacy entry.
    manager->SetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_3", 6);
    EXPECT_EQ(manager->GetInt(BucketGameCore::LEVEL_ATTEMPT_COUNT, "level_3", -1), 6);
}

// Pausing, quitting and Save are the write points. Each writes the buckets changed since their
// last write and leaves the others alone.
TEST_F(SaveDataTest, WritePointsWriteOnlyChangedBucketsAndFlush) {
    auto manager = Start();
    manager->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 1);
    // Deleting an absent key keeps the earlier change pending.
    manager->DeleteKey(BucketCore::PUSH_NOTIFICATION_ENABLED, "");

    // The argument false means resuming, which is no write point, so the change has to stay in
    // memory.
    manager->DoOnApplicationPause(false);
    EXPECT_FALSE(m_store.Has(BucketCore::BUCKET_KEY));

    manager->DoOnApplicationPause(true);
    EXPECT_EQ(StoredTable(BucketCore::BUCKET_KEY), Value(Hashtable{{"PUSH_NOTIFICATION_COUNT", 1}}));
    // The write must also be flushed: an entry that was only handed to the store would still be
    // pending here.
    EXPECT_FALSE(m_store.HasPendingChanges());
    for (const std::unique_ptr<BucketBase>& bucket : manager->GetBuckets())
        if (bucket->GetBucketKey() != BucketCore::BUCKET_KEY) {
            // An untouched bucket gets no entry at all, not even one with an empty table.
            EXPECT_FALSE(m_store.Has(bucket->GetBucketKey())) << bucket->GetBucketKey();
        }

    // Unchanged since: no write point touches it again.
    m_store.SetString(BucketCore::BUCKET_KEY, "marker");
    // The marker is text no bucket would produce, so any rewrite by these three write points would
    // replace it and show.
    manager->DoOnApplicationPause(true);
    manager->DoOnApplicationQuit();
    manager->Save();
    EXPECT_EQ(m_store.GetString(BucketCore::BUCKET_KEY), "marker");

    // Removing a key that is present does count as a change. The bucket is written again, and
    // since it is now empty its entry holds an empty table; the entry itself is not removed.
    manager->DeleteKey(BucketCore::PUSH_NOTIFICATION_COUNT, "");
    manager->DoOnApplicationQuit();
    EXPECT_EQ(StoredTable(BucketCore::BUCKET_KEY), Value(Hashtable{}));
}

TEST_F(SaveDataTest, DeleteAllClearsEveryBucketAndItsStoredCopy) {
    auto manager = Start();
    manager->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, "", 1);
    manager->SetString(BucketDevice::VENDOR_ID, "", "vendor");
    manager->Save();

    // The stored copies go at once, with no Save in between.
    manager->DeleteAll();
    EXPECT_FALSE(m_store.Has(BucketCore::BUCKET_KEY));
    EXPECT_FALSE(m_store.Has(BucketDevice::BUCKET_KEY));
    EXPECT_EQ(manager->GetString(BucketDevice::VENDOR_ID, "", "none"), "none");
    // Clearing leaves a bucket marked as changed, so the next Save writes it back as an empty
    // table. The entry missing after DeleteAll is therefore there again.
    manager->Save();
    EXPECT_EQ(StoredTable(BucketDevice::BUCKET_KEY), Value(Hashtable{}));
}

// Supplies three awkward or ordinary entries in one go: a bucket whose key the kit already uses, a
// null pointer, and a regular game bucket with a legacy prefix.
class ProjectSaveData : public SaveDataInterface {
public:
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<TestBucket>(std::string(BucketCore::BUCKET_KEY),
                                                       std::vector<std::string>{"game_shadow"}));
        // A null entry has to be skipped without an error; the expected bucket list below has no
        // place for it.
        buckets.push_back(nullptr);
        auto game = std::make_unique<TestBucket>("BUCKET_TEST_GAME", std::vector<std::string>{"game_value"});
        game->m_legacyPrefix = "legacy_";
        buckets.push_back(std::move(game));
    }
};

// A repeated bucket key is only warned about and the later bucket is dropped. Start() expects
// Initialise to succeed, so this case must not count as a configuration error.
TEST_F(SaveDataTest, KitBucketsComeFirstInOrderAndAGameBucketCannotTakeTheirKey) {
    // The delegate is a component, so it needs an engine and an object to live on.
    eng::Engine engine;
    ProjectSaveData& project = eng::Object::Create("save data").AddComponent<ProjectSaveData>();
    eng::LogCapture log;
    auto manager = Start(&project);
    EXPECT_TRUE(log.Contains("second bucket with the key BUCKET_CORE", eng::LogLevel::Warning));

    // The twenty kit buckets in their fixed order, followed by the one game bucket that was
    // accepted.
    const std::vector<std::string_view> expected = {"BUCKET_DEVICE",
                                                    "BUCKET_USE_STATS",
                                                    "BUCKET_DEBUG",
                                                    "BUCKET_GAME_CORE",
                                                    "BUCKET_CORE",
                                                    "BUCKET_ADS",
                                                    "GDPR",
                                                    "BUCKET_PRODUCTS",
                                                    "BUCKET_SPECIAL_OFFER",
                                                    "BUCKET_SERVER",
                                                    "BUCKET_CROSS_PROMOTION",
                                                    "BUCKET_XPROMO",
                                                    "BUCKET_XPROMO_LLE",
                                                    "Audio",
                                                    "BUCKET_RATING",
                                                    "BUCKET_HAPTIC_MANAGER",
                                                    "BUCKET_CLIENT_AB",
                                                    "BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE",
                                                    "BUCKET_ANALYTICS",
                                                    "BUCKET_ATTRIBUTION",
                                                    "BUCKET_TEST_GAME"};
    // The sizes must match before the loop indexes both lists, otherwise a shorter bucket list
    // would be read past its end.
    ASSERT_EQ(manager->GetBuckets().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(manager->GetBuckets()[i]->GetBucketKey(), expected[i]);

    // The dropped bucket's data keys are dropped with it, while the kit's BUCKET_CORE goes on
    // answering for its own.
    EXPECT_FALSE(manager->KeyExists("game_shadow"));
    EXPECT_TRUE(manager->KeyExists("game_value"));
    EXPECT_TRUE(manager->KeyExists(BucketCore::PUSH_NOTIFICATION_COUNT));
    EXPECT_EQ(manager->GetBucketForKey(BucketCore::PUSH_NOTIFICATION_COUNT),
              manager->GetBucketByStorageKey(BucketCore::BUCKET_KEY));
    // These bucket types have keys, but the manager creates no bucket for them.
    for (std::string_view neverCreated : {BucketBank::BUCKET_KEY, BucketMission::BUCKET_KEY,
                                          BucketQuests::BUCKET_KEY, BucketPalette::BUCKET_KEY})
        EXPECT_EQ(manager->GetBucketByStorageKey(neverCreated), nullptr);

    // The game bucket cuts its prefix "legacy_". For "score" it returns nothing, and the manager
    // then hands the key back unchanged.
    EXPECT_EQ(manager->CutLegacyKey("legacy_score"), "score");
    EXPECT_EQ(manager->CutLegacyKey("score"), "score");
}

// Unlike a repeated bucket key, a data key claimed twice makes Initialise return false, because a
// value could then belong to either bucket.
TEST_F(SaveDataTest, DataKeyClaimedByTwoBucketsIsReportedAndStaysWithTheFirst) {
    TestDelegate delegate([](std::vector<std::unique_ptr<BucketBase>>& buckets) {
        buckets.push_back(std::make_unique<TestBucket>(
            "BUCKET_TEST_GAME",
            std::vector<std::string>{"game_value", std::string(BucketDevice::VENDOR_ID)}));
    });
    eng::LogCapture log;
    // Start() would record a failure here, as it expects Initialise to return true.
    SaveDataManager manager(m_store);
    EXPECT_FALSE(manager.Initialise(&delegate));

    ASSERT_EQ(manager.GetConfigurationErrors().size(), 1u);
    const std::string& error = manager.GetConfigurationErrors().front();
    // The message has to name the key and both buckets, so that the clash can be found from the
    // log alone.
    for (const char* part : {"vendor_id", "BUCKET_DEVICE", "BUCKET_TEST_GAME"})
        EXPECT_NE(error.find(part), std::string::npos) << error;
    EXPECT_TRUE(log.Contains(error, eng::LogLevel::Error));

    EXPECT_EQ(manager.GetBucketForKey(BucketDevice::VENDOR_ID)->GetBucketKey(), BucketDevice::BUCKET_KEY);
    // The second bucket loses just the contested key and still owns its other one.
    EXPECT_TRUE(manager.KeyExists("game_value"));
}

// Collections are stored as JSON text under an ordinary string key, which is why GetString can
// show the exact form. The different sub-keys keep them apart under one data key.
TEST_F(SaveDataTest, ListsAndDictionariesRoundTripAsRecordJson) {
    auto manager = Start();
    const std::string_view key = BucketXPromo::CAMPAIGN_INDEX;

    manager->SetList<int32_t>(key, "ints", {3, 1, 2});
    EXPECT_EQ(manager->GetString(key, "ints", ""), R"({"savedList":[3,1,2]})");
    EXPECT_EQ(manager->GetList<int32_t>(key, "ints"), (std::vector<int32_t>{3, 1, 2}));

    // The empty string is a real element and must not be lost on the way.
    const std::vector<std::string> texts = {"a \"quoted\" \xC3\xBC", ""};
    manager->SetList(key, "texts", texts);
    EXPECT_EQ(manager->GetList<std::string>(key, "texts"), texts);
    manager->SetList<float>(key, "floats", {0.1f, -2.5f});
    EXPECT_EQ(manager->GetList<float>(key, "floats"), (std::vector<float>{0.1f, -2.5f}));

    manager->SetDictionary<std::string, int32_t>(key, "dict", {{"b", 2}, {"a", 1}});
    // A dictionary becomes two parallel arrays in the map's sorted order, so "a" comes first
    // although "b" was given first.
    EXPECT_EQ(manager->GetString(key, "dict", ""), R"({"key":["a","b"],"value":[1,2]})");
    EXPECT_EQ((manager->GetDictionary<std::string, int32_t>(key, "dict")),
              (std::map<std::string, int32_t>{{"a", 1}, {"b", 2}}));
    // Keys need not be text: integers, negative ones included, must come back as the same
    // integers.
    const std::map<int32_t, float> byId = {{-1, 1.25f}, {2, 0.5f}};
    manager->SetDictionary(key, "byId", byId);
    EXPECT_EQ((manager->GetDictionary<int32_t, float>(key, "byId")), byId);

    EXPECT_TRUE(manager->GetList<int32_t>(key, "missing").empty());
    EXPECT_TRUE((manager->GetDictionary<std::string, int32_t>(key, "missing").empty()));
    // An unowned data key stores nothing.
    manager->SetList<int32_t>("not_a_data_key", "", {1});
    EXPECT_TRUE(manager->GetList<int32_t>("not_a_data_key", "").empty());
}

TEST_F(SaveDataTest, UnreadableCollectionsGiveWhatCouldBeRead) {
    auto manager = Start();
    const std::string_view key = BucketXPromo::CAMPAIGN_INDEX;
    // In turn: no JSON at all, an element of the wrong type, a savedList that is no array, and an
    // array where an object is needed. Each must give an empty list and a warning.
    for (const char* text : {"garbage", R"({"savedList":["x"]})", R"({"savedList":5})", "[1,2]"}) {
        SCOPED_TRACE(text);
        // A new capture per text makes sure the warning found belongs to this text and not to an
        // earlier one.
        eng::LogCapture log;
        manager->SetString(key, "", text);
        EXPECT_TRUE(manager->GetList<int32_t>(key, "").empty());
        EXPECT_TRUE(log.Contains("collection campaign_index_", eng::LogLevel::Warning));
    }

    // Keys and values are paired by position. In the first case "c" has no value and is dropped.
    // In the second the repeated "a" ends the reading: the first value 1 stays, and "c" with 4 is
    // not read any more. In the third the only value has the wrong type, so nothing is left.
    const struct {
        const char* text;
        std::map<std::string, int32_t> expected;
    } dictionaries[] = {
        {R"({"key":["a","b","c"],"value":[1,2]})", {{"a", 1}, {"b", 2}}},
        {R"({"key":["a","b","a","c"],"value":[1,2,3,4]})", {{"a", 1}, {"b", 2}}},
        {R"({"key":["a"],"value":["x"]})", {}},
    };
    for (const auto& c : dictionaries) {
        SCOPED_TRACE(c.text);
        manager->SetString(key, "", c.text);
        EXPECT_EQ((manager->GetDictionary<std::string, int32_t>(key, "")), c.expected);
    }
}

// JSON has no form for NaN or infinity, so a collection containing one is refused as a whole and
// the earlier text stays.
TEST_F(SaveDataTest, CollectionThatCannotBeWrittenLeavesTheStoredValue) {
    auto manager = Start();
    const std::string_view key = BucketXPromo::CAMPAIGN_INDEX;
    manager->SetList<float>(key, "", {1.0f});
    const std::string before = manager->GetString(key, "", "");

    eng::LogCapture log;
    // The valid 2.0f in front of the NaN must not be stored on its own either.
    manager->SetList<float>(key, "", {2.0f, std::numeric_limits<float>::quiet_NaN()});
    manager->SetDictionary<std::string, float>(key, "", {{"a", std::numeric_limits<float>::infinity()}});
    EXPECT_EQ(manager->GetString(key, "", ""), before);
    EXPECT_TRUE(log.Contains("collection campaign_index_", eng::LogLevel::Warning));

    // A plain non-finite float is refused the same way, so its bucket can still be written.
    manager->SetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", 3.0f);
    manager->SetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", std::numeric_limits<float>::infinity());
    EXPECT_EQ(manager->GetFloat(BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, "", 0.0f), 3.0f);
    // One non-finite value in the table could spoil the text of the whole bucket, so the test goes
    // on to write it and checks that the last good 3.0 is in the store.
    manager->Save();
    const Value ads = StoredTable(BucketAds::BUCKET_KEY);
    ASSERT_TRUE(ads.IsHashtable());
    EXPECT_EQ(ads.AsHashtable()->GetFloat("total_int_impressions_revenue"), 3.0f);
}

} // namespace
} // namespace ZVCore::test
