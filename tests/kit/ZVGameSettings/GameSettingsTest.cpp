/*
 * Checks how a remote settings document in JSON becomes a tree of typed sections, and which values
 * the game sees when the input is missing, malformed or out of range. Most tests pass a JSON
 * literal through Parse and compare the resulting fields, getters and IsWellFormed. The range and
 * IsNewer tests set fields directly on objects made in code, so no parsing is involved there. The
 * last test goes through GameSettingsScriptable::Load, which reads its text from a resource
 * override instead. The fixture clears engine statics around each test and drops the overrides
 * afterwards.
 */
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/AttributionSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {
namespace {

using Strings = std::vector<std::string>;

// Every kit section with values that differ from its defaults (numbers of each width, some sent as
// text, nested objects and arrays).
constexpr const char* FULL_DOCUMENT = R"({
  "gameID": "dravolk", "abGroup": "B", "updated_on": 1700000000000,
  "adPlacementProviderWaterfall": {"interstitial": ["orvanta", "xpromo"], "native": []},
  "adSettings": {
    "interstitialGlobalCoolDown": 45000, "regularBannersEnabled": false, "mediatorJsonMaxCount": "2500",
    "interstitialLocationSettings": [
      {"location": "before_results", "canShow": true, "cooldown": 30000, "probability": 0.25,
       "impressionsThreshold": [1, 2.5]},
      "not a location"],
    "playerAdScore": {"maxAdTimeCompensationMs": 9000000000,
                      "coefficients": [{"metric": "session_length", "weight": 0.5, "timeIntervalMs": 60000}]},
    "rewardAdBlockerSettings": {"enabled": true, "overtimeToKill": 200},
    "splashInterstitialSettings": {"startShowingAfterBoots": 3, "showEveryXBoots": 2},
    "waterfallDataSettings": {"android": {"reward": [{"ad_unit": "rv-1", "enable": true}]}},
    "adBreakPopupSettings": {"rewardPercentageRV": 0.1, "backgroundColorHexCode": "#202020"}},
  "adSettingsOrvanta": {"appKeyAndroid": "key-a", "adQuality": true},
  "audioSettings": {"enableMusic": true},
  "analyticsSampling": {"peltoMandatoryEvents": ["install"],
                        "samplingLists": [{"isWhiteList": true, "providers": ["collector"]}]},
  "crossPromotionGlobalSettings": {"maxAdDownloadTime": 7500, "imageBackupDisplayTime": 3000},
  "firehoseSettings": {"enabled": true, "countToSend": 20, "apiEndPoint": "https://events.invalid/"},
  "forceConnectionSettings": {"enabled": true, "showAfterXBoots": 4},
  "gameCoreSettings": {"timeoutOnSubsequentBoots": 600},
  "gdpr": {"enabled": true, "showGDPRReminderEveryX": 5, "interstitialGlobalCoolDownNoConsentMultiplier": 1.5},
  "idfaSettings": {"enabled": false},
  "peltoSettings": {"productCodeForLocaleIOS": "loc"},
  "links": {"appstoreAndroidURL": "https://store.invalid/dravolk"},
  "mutationHistorySettings": {"defaultTimeOut": 30},
  "pushNotificationInfos": [{"timeInMilliSeconds": 86400000, "title": "Push.Title", "messageId": "day1"}],
  "pushNotificationSettings": {"registerForNotifications": true, "playsRequired": 3},
  "ratingsSettings": {"enabled": true, "showAfterXGames": 6},
  "webImageSettings": {"imageCacheTimeout": 86400000},
  "baltorAttributionSettings": {"conversionTable": [0.5, 1]},
  "attrivoAttributionSettings": {"idleThresholdSeconds": 90,
                                 "customEventsSettings": [{"eventName": "level_5", "eventValues": [5, 10]}]},
  "xPromoSettings": {"enableXPromo": true, "systemMemorySize": 3700, "privacyURL": "https://privacy.invalid/"},
  "geoviaSettings": {"geoviaCountries": ["US"], "initialiseGeoviaSDK": true},
  "surveyGameSettings": {"enabled": true, "loopShowAfterXGames": 8}
})";

// Never returns null, so tests may dereference the result at once. JSON whose root is not a table
// skips ParseResponse and yields an untouched GameSettings. Such an object counts as well formed,
// so a typo in a test's literal can make a check for true pass by accident.
std::shared_ptr<GameSettings> Parse(const char* json) {
    ZVCore::Value decoded = ZVServer::Server::JSON::JsonDecode(json);
    auto document = std::make_shared<GameSettings>();
    if (ZVCore::Hashtable* table = decoded.AsHashtable()) document->ParseResponse(*table, true);
    return document;
}

// Statics are reset on both sides of each test, so a test neither sees what ran before it nor
// leaves state behind for whatever runs next in the same process.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override {
        // Drops the overrides installed with SetOverride, so a later test cannot load a document
        // that an earlier one planted.
        eng::Resources::Reset();
        eng::ResetAllStatics();
    }
};

// Pointers to optional sections are checked with ASSERT before they are dereferenced, because a
// missing section is null and an EXPECT would let the test run on into a crash. The values sent
// differ from the defaults, so a field that was never read shows up as a mismatch.
TEST_F(GameSettingsTest, AFullDocumentFillsEveryKitSection) {
    const std::shared_ptr<GameSettings> s = Parse(FULL_DOCUMENT);
    EXPECT_EQ(s->gameID, "dravolk");
    EXPECT_EQ(s->abGroup, "B");
    // This timestamp does not fit in 32 bits, so the check also catches a field or conversion that
    // narrows it.
    EXPECT_EQ(s->updatedOn, 1700000000000);

    ASSERT_TRUE(s->adPlacementProviderWaterfall);
    EXPECT_EQ(s->adPlacementProviderWaterfall->interstitial, (Strings{"orvanta", "xpromo"}));
    EXPECT_FALSE(s->adPlacementProviderWaterfall->native) << "an empty list stays null";

    ASSERT_TRUE(s->adSettings);
    const AdSettings& ads = *s->adSettings;
    // Asked of the root document, which reaches into adSettings for the answer. The same call has
    // to work when that section is null, which the next test covers.
    EXPECT_EQ(s->GetInterstitialGlobalCoolDown(), 45000);
    EXPECT_FALSE(ads.regularBannersEnabled);
    // The document sends this number as the text "2500", so the check covers conversion from a
    // string as well as the getter.
    EXPECT_EQ(ads.GetMediatorJsonMaxCount(), 2500);
    ASSERT_TRUE(ads.interstitialLocationSettings);
    // The second entry is a plain string, yet it still takes up a slot. Indexes in the parsed list
    // therefore match indexes in the JSON.
    ASSERT_EQ(ads.interstitialLocationSettings->size(), 2u);
    const InterstitialLocation& location = *ads.interstitialLocationSettings->at(0);
    EXPECT_EQ(location.location, "before_results");
    EXPECT_TRUE(location.canShow);
    EXPECT_EQ(location.cooldown, 30000);
    EXPECT_FLOAT_EQ(location.probability, 0.25f);
    // The JSON mixes the integer 1 with the fraction 2.5, and both must arrive as floats.
    EXPECT_EQ(location.impressionsThreshold, (std::vector<float>{1.0f, 2.5f}));
    EXPECT_FALSE(ads.interstitialLocationSettings->at(1)->location)
        << "a slot that is no table keeps defaults";
    ASSERT_TRUE(ads.playerAdScore && ads.playerAdScore->coefficients);
    // Nine billion exceeds the 32-bit range, so this value needs a 64-bit field all the way
    // through parsing.
    EXPECT_EQ(ads.playerAdScore->maxAdTimeCompensationMs, 9000000000);
    EXPECT_EQ(ads.playerAdScore->coefficients->at(0)->metric, "session_length");
    EXPECT_EQ(ads.playerAdScore->coefficients->at(0)->timeIntervalMs, 60000);
    ASSERT_TRUE(ads.rewardAdBlockerSettings);
    EXPECT_TRUE(ads.rewardAdBlockerSettings->enabled);
    // The document sends 200 but the getter answers 1000, so the getter, not the raw field, is
    // what applies the lower limit.
    EXPECT_EQ(ads.rewardAdBlockerSettings->GetOvertimeToKill(), 1000);
    ASSERT_TRUE(ads.splashInterstitialSettings);
    EXPECT_EQ(ads.splashInterstitialSettings->startShowingAfterBoots, 3);
    ASSERT_TRUE(ads.waterfallDataSettings && ads.waterfallDataSettings->android);
    // Only the android half was sent. The missing platform stays null instead of becoming an empty
    // object, so readers must test each half separately.
    EXPECT_FALSE(ads.waterfallDataSettings->ios);
    EXPECT_EQ(ads.waterfallDataSettings->android->reward->at(0)->adUnit, "rv-1");
    ASSERT_TRUE(ads.adBreakPopupSettings);
    EXPECT_FLOAT_EQ(ads.adBreakPopupSettings->rewardPercentageRV, 0.1f);
    EXPECT_EQ(ads.adBreakPopupSettings->backgroundColorHexCode, "#202020");

    ASSERT_TRUE(s->adSettingsOrvanta);
    EXPECT_EQ(s->adSettingsOrvanta->appKeyAndroid, "key-a");
    EXPECT_FALSE(s->adSettingsOrvanta->appKeyIos);
    EXPECT_TRUE(s->adSettingsOrvanta->adQuality);

    // Audio, gdpr and ratings sections are dereferenced without an ASSERT because they exist even
    // when the document does not send them, as the next test shows.
    EXPECT_TRUE(s->audioSettings->enableMusic);
    EXPECT_FALSE(s->audioSettings->enableSFX);

    // The member is spelled differently from its JSON key, analyticsSampling. The key is what the
    // document must carry, so renaming one does not rename the other.
    ASSERT_TRUE(s->analitycsSamplingSettings && s->analitycsSamplingSettings->samplingLists);
    EXPECT_EQ(s->analitycsSamplingSettings->peltoMandatoryEvents, (Strings{"install"}));
    EXPECT_TRUE(s->analitycsSamplingSettings->samplingLists->at(0)->isWhiteList);

    ASSERT_TRUE(s->crossPromotionSettings);
    // The value is sent in milliseconds and read in whole seconds: 7500 becomes 7, with the
    // remainder dropped and not rounded up.
    EXPECT_EQ(s->crossPromotionSettings->GetMaxAdDownloadTimeSeconds(), 7);
    // Filled from the key imageBackupDisplayTime, which lacks the member's prefix. Unlike the
    // download time above, it is read raw and stays 3000.
    EXPECT_EQ(s->crossPromotionSettings->ambientImageBackupDisplayTime, 3000);

    ASSERT_TRUE(s->firehoseSettings);
    EXPECT_EQ(s->firehoseSettings->countToSend, 20);
    EXPECT_EQ(s->firehoseSettings->apiEndPoint, "https://events.invalid/");
    EXPECT_FALSE(s->firehoseSettings->streamName);

    ASSERT_TRUE(GameSettingsExtensions::GetForceConnectionSettings(s.get()));
    EXPECT_EQ(s->forceConnectionSettings->showAfterXBoots, 4);
    ASSERT_TRUE(s->gameCoreSettings);
    EXPECT_EQ(s->gameCoreSettings->timeoutOnSubsequentBoots, 600);

    EXPECT_TRUE(s->gdpr->enabled);
    EXPECT_EQ(s->gdpr->showGDPRReminderEveryX, 5);
    EXPECT_FLOAT_EQ(s->gdpr->interstitialGlobalCoolDownNoConsentMultiplier, 1.5f);
    EXPECT_EQ(s->gdpr->euCountries, GDPR::DefaultEUCountries())
        << "a section without the key keeps the codes";

    ASSERT_TRUE(s->idfaSettings);
    EXPECT_FALSE(s->idfaSettings->enabled);
    // The section was sent with enabled alone, so this true is the default surviving a partial
    // section.
    EXPECT_TRUE(s->idfaSettings->softForceAccept);
    ASSERT_TRUE(s->peltoSettings && s->links && s->mutationHistorySettings);
    EXPECT_EQ(s->peltoSettings->productCodeForLocaleIOS, "loc");
    EXPECT_EQ(s->links->appstoreAndroidURL, "https://store.invalid/dravolk");
    EXPECT_EQ(s->mutationHistorySettings->defaultTimeOut, 30);
    // Only defaultTimeOut was sent, so 10 is the default for the key left out.
    EXPECT_EQ(s->mutationHistorySettings->defaultPositiveMutationsCount, 10);

    ASSERT_TRUE(s->pushNotificationInfos);
    EXPECT_EQ(s->pushNotificationInfos->at(0)->timeInMilliSeconds, 86400000);
    EXPECT_EQ(s->pushNotificationInfos->at(0)->messageId, "day1");
    EXPECT_FALSE(s->pushNotificationInfos->at(0)->message);
    ASSERT_TRUE(s->pushNotificationSettings);
    EXPECT_EQ(s->pushNotificationSettings->playsRequired, 3);

    EXPECT_TRUE(RatingExtension::GetRatingEnabled(s->ratingsSettings.get()));
    EXPECT_EQ(s->ratingsSettings->showAfterXGames, 6);
    EXPECT_EQ(s->ratingsSettings->ratingReviewThreshold, 4);

    ASSERT_TRUE(s->webImageSettings);
    // 86400000 milliseconds divided by 1000 gives 86400 seconds, which is one day.
    EXPECT_EQ(s->webImageSettings->GetImageCacheTimeoutSeconds(), 86400);

    ASSERT_TRUE(s->baltorAttributionSettings && s->attrivoAttributionSettings);
    EXPECT_EQ(s->baltorAttributionSettings->conversionTable, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(s->attrivoAttributionSettings->idleThresholdSeconds, 90);
    // The JSON key is customEventsSettings, with an extra s that the member does not have.
    ASSERT_TRUE(s->attrivoAttributionSettings->customEventSettings);
    const CustomEventSettings& custom = *s->attrivoAttributionSettings->customEventSettings->at(0);
    EXPECT_EQ(custom.eventName, "level_5");
    EXPECT_EQ(custom.eventValues, (std::vector<std::int32_t>{5, 10}));

    ASSERT_TRUE(s->xPromoSettings);
    EXPECT_TRUE(s->xPromoSettings->enableXPromo);
    EXPECT_EQ(s->xPromoSettings->systemMemorySize, 3700);
    EXPECT_EQ(s->xPromoSettings->privacyURL, "https://privacy.invalid/");
    ASSERT_TRUE(s->geoviaSettings && s->surveyGameSettings);
    EXPECT_EQ(s->geoviaSettings->geoviaCountries, (Strings{"US"}));
    EXPECT_EQ(s->surveyGameSettings->loopShowAfterXGames, 8);
    EXPECT_FALSE(s->surveyGameSettings->surveyUrl);
    EXPECT_TRUE(s->IsWellFormed());
}

// Pins the defaults that apply when the server sends next to nothing. Changing a default in the
// settings classes must be matched here, since these are the values a game runs with until a
// document overrides them.
TEST_F(GameSettingsTest, ADocumentWithoutSectionsHoldsOnlyTheThreeDefaultSections) {
    const std::shared_ptr<GameSettings> s = Parse(R"({"gameID": "dravolk"})");
    EXPECT_EQ(s->abGroup, "default");
    ASSERT_TRUE(s->audioSettings && s->gdpr && s->ratingsSettings);
    EXPECT_FALSE(s->audioSettings->enableMusic);
    EXPECT_FALSE(s->audioSettings->enableSFX);
    EXPECT_FALSE(s->gdpr->enabled);
    EXPECT_EQ(s->gdpr->showGDPRReminderEveryX, 2);
    EXPECT_FLOAT_EQ(s->gdpr->interstitialGlobalCoolDownNoConsentMultiplier, 1.0f);
    // The count together with the first and last codes catches an entry added, lost or moved at
    // either end, without repeating the whole list. A swap in the middle would go unnoticed.
    ASSERT_EQ(s->gdpr->euCountries.size(), 29u);
    EXPECT_EQ(s->gdpr->euCountries.front(), "GB");
    EXPECT_EQ(s->gdpr->euCountries.back(), "AT");
    EXPECT_FALSE(RatingExtension::GetRatingEnabled(s->ratingsSettings.get()));
    EXPECT_EQ(s->ratingsSettings->showAfterXGames, 2);

    EXPECT_FALSE(s->adSettings);
    // With adSettings null the getter still answers, giving 0, so callers need no null check of
    // their own.
    EXPECT_EQ(s->GetInterstitialGlobalCoolDown(), 0);
    EXPECT_FALSE(s->xPromoSettings || s->idfaSettings || s->links || s->gameCoreSettings ||
                 s->webImageSettings);
    EXPECT_FALSE(s->pushNotificationInfos);
    EXPECT_FALSE(GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(s.get()));
    // The helper accepts a null section and reports ratings as disabled.
    EXPECT_FALSE(RatingExtension::GetRatingEnabled(nullptr));

    // Sections made bare still carry their defaults.
    const std::shared_ptr<GameSettings> bare =
        Parse(R"({"idfaSettings": {}, "gameCoreSettings": {}, "mutationHistorySettings": {}})");
    // An empty table is enough to create the section, which differs from leaving the key out: the
    // section exists and its fields hold their defaults.
    EXPECT_TRUE(bare->idfaSettings->enabled && bare->idfaSettings->showOnOldOS);
    EXPECT_FALSE(bare->idfaSettings->delayGDPRshow);
    EXPECT_EQ(bare->gameCoreSettings->timeoutOnSubsequentBoots, 1000);
    EXPECT_EQ(bare->mutationHistorySettings->defaultPositiveMutationsCount, 10);
}

// Empty tables suffice here because the test is about which keys create which sections, not about
// their contents.
TEST_F(GameSettingsTest, TheGameSectionsSitBesideTheKitSections) {
    const std::shared_ptr<GameSettings> s = Parse(R"({"gameID": "dravolk", "gameplaySettings": {},
        "gameOverVideoRewardButton": {}, "offlineEarningsVideoRewardButton": {}, "economySettings": {},
        "upgrades": {}, "playerLevels": [{}, {}], "formationSettings": {}, "projectPushNotificationSettings": {}})");
    EXPECT_TRUE(s->gameplaySettings && s->gameOverVideoRewardButton && s->offlineEarningsVideoRewardButton);
    EXPECT_TRUE(s->economySettings && s->upgrades && s->formationSettings &&
                s->projectPushNotificationSettings);
    ASSERT_TRUE(s->playerLevels);
    // Two empty tables give two levels; empty elements are not skipped.
    EXPECT_EQ(s->playerLevels->size(), 2u);
    // Both keys describe a video reward button, so this guards against the two members sharing one
    // object, where a change to one would alter the other.
    EXPECT_NE(s->gameOverVideoRewardButton, s->offlineEarningsVideoRewardButton);
    EXPECT_TRUE(s->IsWellFormed());
    // playerLevels must be a list, so a table counts as the wrong kind. That leaves gameID alone,
    // which is not enough to be well formed.
    EXPECT_FALSE(Parse(R"({"gameID": "dravolk", "playerLevels": {"level": 1}})")->IsWellFormed());
    // The comparison is sensitive to order, and upgrades is expected first although the JSON names
    // playerLevels first. Keys that parsed, such as abGroup, are not reported.
    EXPECT_EQ(Parse(R"({"gameID": "dravolk", "abGroup": "a", "playerLevels": {"level": 1}, "upgrades": 3})")
                  ->WrongKindKeys(),
              (std::vector<std::string>{"upgrades", "playerLevels"}));

    const std::shared_ptr<GameSettings> kitOnly = Parse(R"({"gameID": "dravolk"})");
    EXPECT_FALSE(kitOnly->gameplaySettings || kitOnly->upgrades || kitOnly->playerLevels);
}

// Each row builds its object in code, runs one getter and widens the result to 64 bits, so one
// table can hold both counts and yes-or-no answers, the latter as 0 and 1. Zero and negative
// values matter because they can arrive from a remote document and would break a division or a
// limit if used as they are.
TEST_F(GameSettingsTest, RemoteCountsAndDivisorsAreReadSafely) {
    const struct {
        const char* name;
        std::function<std::int64_t()> read;
        std::int64_t expected;
    } cases[] = {
        {"boot interstitial with every 0",
         [] {
             // The interval is left unset, and taking a remainder by 0 is undefined in C++, so the
             // answer must be no before any division happens.
             SplashInterstitialSettings s;
             s.startShowingAfterBoots = 1;
             return s.ShowsOnBoot(4);
         },
         0},
        {"boot interstitial with start 0",
         [] {
             // Boot 4 is a multiple of 2, so the unset start is the only thing that can turn this
             // into a no.
             SplashInterstitialSettings s;
             s.showEveryXBoots = 2;
             return s.ShowsOnBoot(4);
         },
         0},
        {"boot interstitial with negative every",
         [] {
             // In C++ 4 % -2 is 0, so a bare remainder test would say yes here. A negative
             // interval has to be refused explicitly.
             SplashInterstitialSettings s;
             s.startShowingAfterBoots = 1;
             s.showEveryXBoots = -2;
             return s.ShowsOnBoot(4);
         },
         0},
        {"boot interstitial before start",
         [] {
             // Boot 4 fits the interval of 2 but comes before the start at 5, so the start
             // condition alone must hold it back.
             SplashInterstitialSettings s;
             s.startShowingAfterBoots = 5;
             s.showEveryXBoots = 2;
             return s.ShowsOnBoot(4);
         },
         0},
        {"boot interstitial on a multiple",
         [] {
             // Boot 4 is past the start at 3 and divides evenly by 2, so the interstitial shows.
             SplashInterstitialSettings s;
             s.startShowingAfterBoots = 3;
             s.showEveryXBoots = 2;
             return s.ShowsOnBoot(4);
         },
         1},
        {"boot interstitial off a multiple",
         [] {
             // Multiples count from zero and not from the start. Boot 5 is exactly 2 after the
             // start at 3, yet 5 % 2 is 1, so nothing shows.
             SplashInterstitialSettings s;
             s.startShowingAfterBoots = 3;
             s.showEveryXBoots = 2;
             return s.ShowsOnBoot(5);
         },
         0},
        {"auction length 0", [] { return AdSettings().GetMediatorJsonMaxCount(); }, 4000},
        {"auction length negative",
         [] {
             // Negative lengths get the same fallback of 4000 as 0 does, while a positive one such
             // as the 2500 in the full document is returned unchanged.
             AdSettings s;
             s.mediatorJsonMaxCount = -7;
             return s.GetMediatorJsonMaxCount();
         },
         4000},
        {"no-fill cool-down 0", [] { return XPromoSettings().GetXPromoNoFillCooldown(30000); }, 30000},
        {"no-fill cool-down set",
         [] {
             // The argument is the caller's fallback, used when the field is 0. A configured 5000
             // wins even though it is smaller than the 30000 passed in.
             XPromoSettings s;
             s.xPromoNoFillCooldown = 5000;
             return s.GetXPromoNoFillCooldown(30000);
         },
         5000},
        {"blocker overtime 0", [] { return RewardAdBlockerSettings().GetOvertimeToKill(); }, 1000},
        {"blocker overtime set",
         [] {
             // A value above 1000 passes through unchanged, whereas the 200 in the full document
             // is raised to 1000.
             RewardAdBlockerSettings s;
             s.overtimeToKill = 2500;
             return s.GetOvertimeToKill();
         },
         2500},
        {"image cache 0", [] { return WebImageSettings().GetImageCacheTimeoutSeconds(); }, 4320},
        {"image cache negative",
         [] {
             // Integer division would turn -1 into 0 seconds, so expecting 4320 shows that a
             // negative timeout selects the fallback instead of being converted.
             WebImageSettings s;
             s.imageCacheTimeout = -1;
             return s.GetImageCacheTimeoutSeconds();
         },
         4320},
        {"creative download negative",
         [] {
             // Without a lower bound this would come out as -4 seconds; the getter answers 0.
             CrossPromotionSettings s;
             s.maxAdDownloadTime = -4000;
             return s.GetMaxAdDownloadTimeSeconds();
         },
         0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(), c.expected) << c.name;
}

// A document replaces the cached one only if it carries exactly this game's ID and a strictly
// later timestamp. An equal timestamp does not count as newer, and the ID comparison is case
// sensitive.
TEST_F(GameSettingsTest, OnlyADocumentOfThisGameReplacesACachedOne) {
    // The stored document is given no gameID, so the rows depend on the arriving document's ID and
    // on the two timestamps.
    GameSettings stored;
    stored.updatedOn = 100;
    const struct {
        const char* gameId;
        std::int64_t updatedOn;
        bool newer;
    } cases[] = {
        {"dravolk", 200, true}, {"dravolk", 100, false}, {"dravolk", 50, false},
        {"", 200, false},       {"Dravolk", 200, false}, {nullptr, 200, false},
    };
    for (const auto& c : cases) {
        GameSettings arriving;
        // Keeps the null row apart from the empty string row: one leaves gameID as constructed,
        // the other assigns an empty text. Both must be refused.
        if (c.gameId) arriving.gameID = c.gameId;
        arriving.updatedOn = c.updatedOn;
        EXPECT_EQ(arriving.IsNewer(&stored), c.newer)
            << (c.gameId ? c.gameId : "(none)") << " " << c.updatedOn;
    }
    GameSettings ours;
    ours.gameID = "dravolk";
    // With nothing cached, a document with the right ID is accepted even though its timestamp was
    // never set.
    EXPECT_TRUE(ours.IsNewer(nullptr));
}

// A document needs at least one usable key beyond its identity and timestamp. A section counts
// once it is a table, even an empty one, and bad values inside it do not disqualify it. A missing
// or unreadable gameID does not make it malformed, since IsNewer is where the ID is enforced.
TEST_F(GameSettingsTest, ADocumentWithoutAUsableSettingIsNotWellFormed) {
    const struct {
        const char* json;
        bool wellFormed;
    } cases[] = {
        {R"({"gameID": "dravolk", "adSettings": {}})", true},
        {R"({"abGroup": 7})", true}, // numbers read as text
        {R"({"adSettings": {"interstitialGlobalCoolDown": "soon"}})",
         true}, // a bad inner value keeps its default
        {R"({})", false},
        {R"({"object_id": "settings", "object_type": "game", "updated_on": 5})", false},
        {R"({"unknownKey": {"a": 1}})", false},
        {R"({"gameID": "dravolk"})", false},
        // A key of the wrong kind keeps its default; the document stands if anything else in it does.
        {R"({"gameID": "dravolk", "adSettings": 5})", false},
        {R"({"gameID": "dravolk", "adSettings": 5, "abGroup": "b"})", true},
        {R"({"gameID": "dravolk", "audioSettings": [true]})", false},
        {R"({"gameID": "dravolk", "audioSettings": [true], "links": {}})", true},
        {R"({"gameID": "dravolk", "pushNotificationInfos": {"title": "x"}})", false},
        {R"({"gameID": {"id": "dravolk"}, "adSettings": {}})", true},
        {R"({"gameID": "dravolk", "updated_on": "yesterday"})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.json)->IsWellFormed(), c.wellFormed) << c.json;
    // ParseResponse never ran on this object, so the rule about usable keys does not apply to it.
    EXPECT_TRUE(GameSettings().IsWellFormed()) << "a document made in code";
}

TEST_F(GameSettingsTest, TheBakedDocumentIsReadFromItsResource) {
    // The override must be in place before Load runs, since Load reads the text from that path.
    eng::Resources::SetOverride(
        std::string(GameSettingsScriptable::DEFAULT_RESOURCE_PATH),
        std::string_view(R"({"gameID": "dravolk", "audioSettings": {"enableSFX": true}})"));
    const std::shared_ptr<GameSettingsScriptable> asset = GameSettingsScriptable::Load();
    ASSERT_TRUE(asset && asset->gameSettings);
    EXPECT_TRUE(asset->gameSettings->audioSettings->enableSFX);
    // Neither value appears in the JSON above, so a baked document need not spell out its object
    // type and ID.
    EXPECT_EQ(asset->gameSettings->objectType, "game");
    EXPECT_EQ(asset->gameSettings->objectID, "settings");

    // Created ahead of the loads so that it is listening when they report their errors.
    eng::LogCapture log;
    // Four ways to fail: no text, a root that is not a table, JSON cut off midway, and valid JSON
    // whose only key has the wrong kind.
    for (const char* bad : {"", "[1, 2]", "{\"adSettings\": ", "{\"gdpr\": false}"}) {
        eng::Resources::SetOverride("Configs/Broken", std::string_view(bad));
        const std::shared_ptr<GameSettingsScriptable> broken = GameSettingsScriptable::Load("Configs/Broken");
        ASSERT_TRUE(broken);
        // Load signals failure through a null gameSettings inside an asset that itself exists, so
        // callers must test the inner pointer. Parse above differs, as it always hands back a
        // document.
        EXPECT_FALSE(broken->gameSettings) << bad;
    }
    // Checked once after the loop, so it proves that some bad document logged an error naming its
    // path, not that each of them did.
    EXPECT_TRUE(log.Contains("Configs/Broken", eng::LogLevel::Error));
    // A path with no resource behaves like a broken one. The result is dereferenced directly,
    // which relies on Load returning an asset here too.
    EXPECT_FALSE(GameSettingsScriptable::Load("Configs/NoSuchDocument")->gameSettings);
}

} // namespace
} // namespace ZVGameSettings::GameSettings
