/*
 * Checks how the Zorvel wrappers behave when the areas behind them succeed, fail or are missing.
 * The reward ad tests drive ZorvelDetail::ShowRewardAd with a scripted ads area and judge it by
 * three things: the callbacks counted, the popups left on screen and the location the ads area was
 * asked for. Popups are found by scanning live objects, so a test that runs several cases has to
 * close its popups before the next case starts. The remaining tests cover the defaults, the
 * growing offer count on the analytics event and the filling of text placeholders.
 */
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"
#include "kit/ZVCore/Zorvel/RewardAdFlow.hpp"
#include "kit/ZVCore/Zorvel/RewardAdOfferedSchema.hpp"
#include "tests/kit/ZVCore/UI/KitUITest.hpp"

#include "engine/ui/UIText.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVCore/UI/PopUpInfo.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVLocalisation/Localisation/TextManager.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// The body text the popup template is built with. A popup that still reads this was opened without
// its text being replaced, which tells the connection message from the no-ad message.
constexpr const char* TEMPLATE_TEXT = "No connection";

// An ads area whose rewarded video answers with a scripted result: none (the answer is kept for later),
// once, or twice.
class ScriptedAds final : public Umbrella::AdsAccess {
public:
    // While this is empty, ShowRewardAd gives no answer during the call and parks the callback in
    // `pending`.
    std::optional<AdVideoResult> result;
    // Only counts when `result` is set, because the path without a result returns before the
    // second answer.
    bool answerTwice = false;
    std::vector<std::string> shownAt;
    std::function<void(AdVideoResult)> pending;

    bool CanShowInterstitialAd(std::string_view) override { return false; }
    void ShowInterstitialAd(std::string_view, std::function<void()>) override {}
    void ShowRewardAd(std::string_view location, std::function<void(AdVideoResult)> callback) override {
        shownAt.emplace_back(location);
        if (!result) {
            // Moved out of the call so that a test can answer after ShowRewardAd has returned, as
            // a video that ends later would.
            pending = std::move(callback);
            return;
        }
        callback(*result);
        // The second answer is Finished whatever the first was. After a first Failed, a flow that
        // listened twice would count one failure and one success, while the table expects no
        // success.
        if (answerTwice) callback(AdVideoResult::Finished);
    }
    void SetBannerAdsEnabled(bool) override {}
    void SetBannerSizeToRegular() override {}
    void SetBannerSizeToRectangular() override {}
    void SetBannerBackgroundColor(const eng::Colour&) override {}
    std::optional<Hashtable> GetProvidersWaterfallStatus() override { return std::nullopt; }
};

class ZorvelTest : public test::KitUITest {
protected:
    // The popup template goes into the interface that WireCore returns, so both tests of reward
    // ads can open real popups and read their text back.
    void SetUp() override {
        CoreUIInterface& ui = WireCore();
        ui.m_prefabInfoPopUp = eng::Template("Popups/PopUpInfo", []() -> eng::Object& {
            eng::Object& root = eng::Object::Create("PopUpInfo");
            PopUpInfo& popup = root.AddComponent<PopUpInfo>();
            eng::UIText& body = eng::Object::Create("Body", &root).AddComponent<eng::UIText>();
            body.SetText(TEMPLATE_TEXT);
            popup.m_bodyText = body;
            return root;
        });
        Umbrella::InitialiseLocalisationUmbrella(&m_text);
    }

    // The order is whatever the object search yields, which does not matter here: the table
    // expects at most one popup per case, and the other user only counts them.
    static std::vector<std::string> PopupTexts() {
        std::vector<std::string> texts;
        for (PopUpInfo* popup : eng::Object::FindAllOfType<PopUpInfo>())
            texts.push_back(popup->m_bodyText->Text());
        return texts;
    }

    // Fetched through the same localisation area the code under test uses, so the expectation
    // holds whatever text the manager returns for the key.
    static std::string NoAdText() {
        return Umbrella::Localisation()->GetLocalisedString(Zorvel::NO_AD_TO_SHOW_KEY);
    }

    ZVLocalisation::Localisation::TextManager m_text;
};

TEST_F(ZorvelTest, ARewardAdAlwaysAnswersItsCallerUnlessSkipped) {
    const struct {
        const char* name;
        bool offline;
        bool adsArea;
        std::optional<AdVideoResult> result;
        bool answerTwice;
        int successes;
        int failures;
        std::vector<std::string> popups; // "" stands for the template's own text
        // Whether the ads area must have been reached. The offline row has an ads area and a
        // Finished result ready but expects false, so the connection check has to come before the
        // request.
        bool adAsked;
    } cases[] = {
        {"offline", true, true, AdVideoResult::Finished, false, 0, 1, {""}, false},
        {"finished", false, true, AdVideoResult::Finished, false, 1, 0, {}, true},
        {"skipped", false, true, AdVideoResult::Skipped, false, 0, 0, {}, true},
        {"failed", false, true, AdVideoResult::Failed, false, 0, 1, {NoAdText()}, true},
        {"failed for want of internet",
         false,
         true,
         AdVideoResult::FailedNoInternet,
         false,
         0,
         1,
         {""},
         true},
        {"an unknown result", false, true, static_cast<AdVideoResult>(9), false, 0, 1, {NoAdText()}, true},
        {"answered twice", false, true, AdVideoResult::Failed, true, 0, 1, {NoAdText()}, true},
        {"no ads area", false, false, std::nullopt, false, 0, 1, {NoAdText()}, false},
    };
    for (const auto& c : cases) {
        SetAirplaneMode(c.offline);
        ScriptedAds ads;
        ads.result = c.result;
        ads.answerTwice = c.answerTwice;
        int successes = 0;
        int failures = 0;
        // A null ads pointer stands for an absent area. The caller must still hear a failure, or
        // it would wait for ever.
        ZorvelDetail::ShowRewardAd(
            c.adsArea ? &ads : nullptr, "double_reward", [&] { ++successes; }, [&] { ++failures; });
        EXPECT_EQ(successes, c.successes) << c.name;
        EXPECT_EQ(failures, c.failures) << c.name;
        std::vector<std::string> expected;
        // Turns the table's "" into the template text, so the offline row expects one popup
        // reading "No connection" rather than no popup.
        for (const std::string& text : c.popups)
            expected.push_back(text.empty() ? TEMPLATE_TEXT : text);
        EXPECT_EQ(PopupTexts(), expected) << c.name;
        EXPECT_EQ(ads.shownAt,
                  c.adAsked ? std::vector<std::string>{"double_reward"} : std::vector<std::string>{})
            << c.name;
        // Popups outlive the case that opened them, so they are closed and two frames are run to
        // let them go. Otherwise the next row would find them among its own.
        for (PopUpInfo* popup : eng::Object::FindAllOfType<PopUpInfo>())
            popup->Close(true);
        Frames(2);
        // An assertion rather than an expectation: a popup left over would make the following rows
        // fail for the wrong reason.
        ASSERT_TRUE(PopupTexts().empty()) << c.name;
    }
}

TEST_F(ZorvelTest, ARewardAdAnswersWhenItsResultComesLaterAndWithoutCallbacks) {
    SetAirplaneMode(false);
    ScriptedAds ads;
    int successes = 0;
    ZorvelDetail::ShowRewardAd(
        &ads, "extra_unit", [&] { ++successes; }, nullptr);
    EXPECT_EQ(successes, 0);
    // The callback must have been handed over and not answered yet; calling an empty std::function
    // would throw.
    ASSERT_TRUE(ads.pending);
    ads.pending(AdVideoResult::Finished);
    EXPECT_EQ(successes, 1);

    // Absent callbacks are skipped on every path.
    ads.result = AdVideoResult::Failed;
    ZorvelDetail::ShowRewardAd(&ads, "extra_unit", nullptr, nullptr);
    SetAirplaneMode(true);
    Zorvel::ShowRewardAd("extra_unit", nullptr, nullptr);
    // One popup from the Failed answer and one from the offline call. Neither was closed, so both
    // are still found, while the earlier Finished answer opened none.
    EXPECT_EQ(PopupTexts().size(), 2u);
}

TEST_F(ZorvelTest, WrappersWithoutTheirAreaGiveDefaultsAndNeverStrandACaller) {
    EXPECT_EQ(Zorvel::GetGameSettings(), nullptr);
    EXPECT_FALSE(Zorvel::TryToShowSpecialOfferAtLocation("shop"));
    int finished = 0;
    Zorvel::ShowInterstitialAd("before_results", [&] { ++finished; });
    // With no ad to show, the continuation still has to run exactly once, since the game waits for
    // it before moving on.
    EXPECT_EQ(finished, 1);
    Zorvel::EnableBannerAds(true);
    Zorvel::PlaySFX(nullptr);
    Zorvel::PlayOneShotSFX(nullptr);
    Zorvel::TriggerHaptics(HapticType::LIGHT);
    Zorvel::ShowRateUs();
    Zorvel::IncreaseRewardAdOfferedCount();
    Zorvel::RecordNewPlay();

    // No save data behind the core area: reads give the default, writes are dropped.
    EXPECT_EQ(Zorvel::GetInt("soldier_level", 7, "3"), 7);
    EXPECT_EQ(Zorvel::GetString("theme", "desert"), "desert");
    EXPECT_TRUE(Zorvel::GetBool("music_on", true));
    // Called twice on purpose: both calls give 5, because the first result was not stored for the
    // second to build on.
    EXPECT_EQ(Zorvel::IncrementAndSetInt("unowned_key", 5), 5);
    EXPECT_EQ(Zorvel::IncrementAndSetInt("unowned_key", 5), 5);
    EXPECT_TRUE(Zorvel::GetList<int>("levels").empty());
}

TEST_F(ZorvelTest, TheRewardAdOfferCountGrowsOnItsOpenEvent) {
    ZVAnalytics::Analytics::AnalyticsManager analytics;
    Umbrella::InitialiseAnalyticsUmbrella(&analytics);
    Zorvel::IncreaseRewardAdOfferedCount();
    Zorvel::IncreaseRewardAdOfferedCount();
    // Fetches the event that the two calls above counted on. A count of 2 shows that the second
    // call joined the open event instead of starting a new one.
    auto offered = Umbrella::Analytics()->GetOrJoinEvent<ZVAnalytics::Analytics::RewardAdOfferedSchema>();
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->GetEventName(), "ad_reward_offered");
    EXPECT_EQ(offered->GetOfferedCount(), 2);
}

TEST_F(ZorvelTest, LocalisedTextsFillTheirPlaceholders) {
    EXPECT_EQ(Zorvel::GetLocalisedText("Generic.Title"),
              Umbrella::Localisation()->GetLocalisedString("Generic.Title"));
    // Indices 0 to 2 are valid and cover text, a whole number and a fraction; {3} is the first one
    // out of range.
    const std::vector<FormatArg> args = {"first", 2, 2.5f};
    // A width pads the value: {1,3} turns 2 into two spaces and the digit, and {1,-3} puts the
    // spaces after it. Doubled braces give a single literal brace, and a format such as N0 leaves
    // text as it is. Whatever cannot be resolved stays in the output unchanged, including a bad
    // index, a lone brace and an absurdly large width.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"{0}", "first"},
        {"x {1} of {0}", "x 2 of first"},
        {"{2}", "2.5"},
        {"{{0}} {0}", "{0} first"},
        {"[{1,3}] [{1,-3}]", "[  2] [2  ]"},
        {"{0:N0}", "first"},
        {"{3} {-1} {x} {", "{3} {-1} {x} {"},
        {"}", "}"},
        {"{1,99999999}", "{1,99999999}"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatComposite(c.format, args), c.expected) << c.format;

    // The least text manager answers with the key, which has no placeholders: the arguments change nothing.
    EXPECT_EQ(Zorvel::GetLocalisedText("Generic.DoubleButton", {500}),
              FormatComposite(Zorvel::GetLocalisedText("Generic.DoubleButton"), std::vector<FormatArg>{500}));
}

} // namespace
} // namespace ZVCore
