/*
 * Checks the upgrade system by registering hand-built curves with UpgradeManager and comparing
 * costs, values, levels and payouts with worked numbers. Each test makes its own KeyValueStore and
 * a GameplayKitRun over it; building a second run on the same store stands for a restart, so
 * whatever must survive has to come back through that store. The offline tests go from
 * registration to Configure, which opens the popup, then to a button press and finally to the bank
 * balance. Delays, ads and closing popups advance only while RunFor is stepping the run, so the
 * checks depend on the amounts of time passed to it.
 */
#include "kit/ZVGameplay/Upgrades/OfflineEarningsPopUp.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeButton.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace ZVGameplay {
namespace {

using test::GameplayKitRun;
using UpgradeSettings = UpgradeManager::UpgradeSettings;
using ButtonSettings = UpgradeManager::VideoRewardButtonSettings;
using Pressed = VideoEarningsButtons::ButtonTypePressed;

// The ceiling that an overflowing cost has to stop at instead of wrapping to a negative price.
constexpr std::int64_t INT64_MAX_COST = std::numeric_limits<std::int64_t>::max();

// Builds settings whose cost and value curves share the same shape flags, so one call cannot mix a
// linear cost with an exponential value. With both flags false the curves are linear. No level cap
// is set here; Cap adds one where a test needs it.
std::shared_ptr<UpgradeSettings> Curves(bool exponential, bool quadratic, std::int64_t costInitial,
                                        float costIncrease, float valueInitial, float valueIncrease) {
    auto settings = std::make_shared<UpgradeSettings>();
    settings->cost = std::make_shared<UpgradeSettings::Cost>();
    settings->cost->exponential = exponential;
    settings->cost->quadratic = quadratic;
    settings->cost->initialValue = costInitial;
    settings->cost->increaseValue = costIncrease;
    settings->value = std::make_shared<UpgradeSettings::Value>();
    settings->value->exponential = exponential;
    settings->value->quadratic = quadratic;
    settings->value->initialValue = valueInitial;
    settings->value->increaseValue = valueIncrease;
    return settings;
}

// Adds a level cap to settings the caller already holds. With internal false, upgrading stops at
// maxLevel; with internal true, levels go on rising and only the value stays at what maxLevel
// gives. It changes the shared object in place, so the tests call it before Register.
void Cap(UpgradeSettings& settings, int maxLevel, bool internal) {
    settings.levelCapSettings = std::make_shared<UpgradeSettings::LevelCapSettings>();
    settings.levelCapSettings->isCapped = true;
    settings.levelCapSettings->cappedInternal = internal;
    settings.levelCapSettings->maxLevel = maxLevel;
}

// The curves as the settings describe them, computed here independently.
std::int64_t ExpectedCost(const UpgradeSettings::Cost& cost, int level) {
    // Exponential is asked first, so it wins if both flags are set. The product is computed in
    // float and then cut, not rounded: 100 at 1.15 gives 132.25 for level 2, which costs 132.
    if (cost.exponential)
        return static_cast<std::int64_t>(std::pow(cost.increaseValue, static_cast<float>(level)) *
                                         static_cast<float>(cost.initialValue));
    // The square is taken in int, which would overflow from level 46341 on. The only caller passes
    // levels 0 to 11.
    if (cost.quadratic)
        return static_cast<std::int64_t>(static_cast<float>(level * level) * cost.increaseValue +
                                         static_cast<float>(cost.initialValue));
    // The step is rounded to a whole number before it is multiplied, and nearbyint sends halves to
    // the even neighbour in the default rounding mode. A step of 2.5 becomes 2, so level 2 costs
    // 104 and not 105, while 3.5 becomes 4.
    return cost.initialValue + static_cast<std::int64_t>(std::nearbyint(cost.increaseValue)) * level;
}

// Takes the shapes in the same order as ExpectedCost, but stays in float with no rounding, so a
// linear step of 0.5 counts in full at each level.
float ExpectedValue(const UpgradeSettings::Value& value, int level) {
    const auto l = static_cast<float>(level);
    if (value.exponential) return value.initialValue * std::pow(value.increaseValue, l);
    if (value.quadratic) return value.initialValue + l * l * value.increaseValue;
    return value.initialValue + value.increaseValue * l;
}

// Buys one level at a time and compares every price and value with the formulas above, then asks
// for levels far beyond the cap. The handwritten first costs guard against the manager and the
// formulas here sharing the same mistake.
TEST(UpgradeCurvesTest, BuyingToTheCapFollowsTheCurvesAndFarPastItCostsSaturate) {
    const struct {
        const char* name;
        std::shared_ptr<UpgradeSettings> settings;
        std::vector<std::int64_t> firstCosts;
    } cases[] = {
        {"linear 2.5 steps by 2", Curves(false, false, 100, 2.5f, 1.0f, 0.5f), {100, 102, 104}},
        {"linear 3.5 steps by 4", Curves(false, false, 100, 3.5f, 1.0f, 0.5f), {100, 104, 108}},
        {"exponential 1.15", Curves(true, false, 100, 1.15f, 2.0f, 1.1f), {100, 115, 132, 152}},
        {"quadratic", Curves(false, true, 10, 3.0f, 1.0f, 2.0f), {10, 13, 22, 37}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, because levels are saved under the upgrade's name and all the
        // cases use the same name. With a shared store the second case would start at level 12.
        eng::KeyValueStore store;
        GameplayKitRun run(store, nullptr);
        Cap(*c.settings, 12, false);
        UpgradeManager::Register("Upgrade.Test", c.settings, 0);
        for (std::size_t level = 0; level < c.firstCosts.size(); ++level)
            EXPECT_EQ(UpgradeManager::GetCost("Upgrade.Test", static_cast<int>(level)), c.firstCosts[level]);
        // Ample for twelve levels of any of these curves; the quadratic one, for example, adds up
        // to 1,638. A failed Purchase below therefore cannot be a lack of money.
        run.bank.AddMoney(1'000'000, "none", "collect", {});
        int bought = 0;
        while (!UpgradeManager::IsAtLevelCap("Upgrade.Test")) {
            const int level = UpgradeManager::GetLevel("Upgrade.Test");
            const std::int64_t cost = UpgradeManager::GetCost("Upgrade.Test");
            EXPECT_EQ(cost, ExpectedCost(*c.settings->cost, level)) << "level " << level;
            EXPECT_FLOAT_EQ(UpgradeManager::GetValue("Upgrade.Test"),
                            ExpectedValue(*c.settings->value, level));
            // Paying and levelling are two separate steps: Purchase takes the money from the bank,
            // and Upgrade raises the level without being given a price.
            ASSERT_TRUE(run.bank.Purchase(cost, {}, {}));
            ASSERT_TRUE(UpgradeManager::Upgrade("Upgrade.Test"));
            // Ends the loop if the cap is never reported, which would otherwise leave it running
            // until the money is gone.
            ASSERT_LE(++bought, 12);
        }
        EXPECT_EQ(bought, 12);
        EXPECT_EQ(UpgradeManager::GetLevel("Upgrade.Test"), 12);
        // The level is also read straight from storage, with the upgrade's name as the last
        // argument. The default of -1 tells a level that was never saved apart from a saved zero.
        EXPECT_EQ(ZVCore::Zorvel::GetInt(UpgradeManager::UPGRADE_LEVEL_KEY, -1, "Upgrade.Test"), 12);
        // Far past the cap nothing overflows: costs stay non-negative, values finite.
        for (const int level : {1'000, 100'000, std::numeric_limits<int>::max()}) {
            EXPECT_GE(UpgradeManager::GetCost("Upgrade.Test", level), 0) << level;
            EXPECT_TRUE(std::isfinite(UpgradeManager::GetValue("Upgrade.Test", level))) << level;
        }
    }
}

TEST(UpgradeCurvesTest, ExtremeCurvesSaturateAndEmptyCurvesCostAndGiveNothing) {
    eng::KeyValueStore store;
    GameplayKitRun run(store, nullptr);
    UpgradeManager::Register("Exp", Curves(true, false, 100, 1.15f, 1.0f, 2.0f), 0);
    UpgradeManager::Register("Linear", Curves(false, false, INT64_MAX_COST - 10, 1e30f, 1.0f, 1.0f), 0);
    // The cost falls by 50 a level, so level 3 would come to 100 - 150 = -50 and has to be held at
    // 0.
    UpgradeManager::Register("Falling", Curves(false, false, 100, -50.0f, 1.0f, -1e30f), 0);
    // A negative base flips the sign with each level: level 1 would cost 100 * -3 = -300, which is
    // held at 0.
    UpgradeManager::Register("AlternatingSign", Curves(true, false, 100, -3.0f, 1.0f, -3.0f), 0);
    // 1.15 to the power 10,000 is far beyond both float and int64, so this catches a conversion
    // from infinity, which C++ leaves undefined.
    EXPECT_EQ(UpgradeManager::GetCost("Exp", 10'000), INT64_MAX_COST);
    EXPECT_EQ(UpgradeManager::GetCost("Linear", 1), INT64_MAX_COST);
    EXPECT_EQ(UpgradeManager::GetCost("Falling", 3), 0);
    EXPECT_EQ(UpgradeManager::GetCost("AlternatingSign", 1), 0);
    // 2 to the power 10,000 is infinite in float, so the value has to be limited too and not just
    // the cost.
    EXPECT_TRUE(std::isfinite(UpgradeManager::GetValue("Exp", 10'000)));
    EXPECT_TRUE(std::isfinite(UpgradeManager::GetValue("Falling", 1'000'000)));
    // An odd power keeps the minus sign, and 3 to the power 101 exceeds the float range, so this
    // covers the negative end.
    EXPECT_TRUE(std::isfinite(UpgradeManager::GetValue("AlternatingSign", 101)));

    // Settings without curves: a log line, then nothing costs and nothing is given.
    auto empty = std::make_shared<UpgradeSettings>();
    UpgradeManager::Register("Empty", empty, 3);
    // The starting level of 3 is kept even though there are no curves to apply it to.
    EXPECT_EQ(UpgradeManager::GetLevel("Empty"), 3);
    EXPECT_EQ(UpgradeManager::GetCost("Empty"), 0);
    EXPECT_FLOAT_EQ(UpgradeManager::GetValue("Empty"), 0.0f);
    UpgradeManager::Register("Null", nullptr, 0);
    EXPECT_EQ(UpgradeManager::GetCost("Null"), 0);
    // Unknown names answer empty; a second registration changes nothing.
    EXPECT_EQ(UpgradeManager::GetLevel("Nope"), 0);
    EXPECT_FALSE(UpgradeManager::Upgrade("Nope"));
    UpgradeManager::Register("Exp", Curves(false, false, 1, 1.0f, 1.0f, 1.0f), 0);
    // 152 is level 3 of the first curve, 100 * 1.15^3 cut to a whole number. The second curve
    // would have given 1 + 3 = 4.
    EXPECT_EQ(UpgradeManager::GetCost("Exp", 3), 152);
}

TEST(UpgradeCurvesTest, AnInternalCapHoldsTheEffectWhileTheTextGrowsAndAnExternalOneStopsUpgrading) {
    eng::KeyValueStore store;
    GameplayKitRun run(store, nullptr);
    auto internal = Curves(false, false, 10, 1.0f, 1.0f, 2.0f);
    Cap(*internal, 5, true);
    internal->benefitFormat = "+{0}";
    auto external = Curves(false, false, 10, 1.0f, 1.0f, 2.0f);
    Cap(*external, 5, false);
    // Starts at level 8, already past the internal cap of 5, while the external one starts at 0.
    UpgradeManager::Register("Internal", internal, 8);
    UpgradeManager::Register("External", external, 0);
    // The value stops at level 5, 1 + 2 * 5 = 11, although the level is 8.
    EXPECT_FLOAT_EQ(UpgradeManager::GetValue("Internal"), 11.0f);
    EXPECT_FALSE(UpgradeManager::IsAtLevelCap("Internal"));
    // The text uses the real level: 1 + 2 * 8 = 17, placed into the benefit format.
    EXPECT_EQ(UpgradeManager::GetValueFormatted("Internal"), "+17");
    EXPECT_FALSE(UpgradeManager::IsAtLevelCap("External", 4));
    // The cap counts as reached at maxLevel itself, so 4 can still be upgraded and 5 cannot.
    EXPECT_TRUE(UpgradeManager::IsAtLevelCap("External", 5));
    // The external cap does not limit the cost: 10 + 1 * 1,000,000 is priced in full.
    EXPECT_EQ(UpgradeManager::GetCostFormatted("External", 1'000'000, "#,##0"), "$1,000,010");
}

TEST(UpgradeCurvesTest, LevelsSurviveARestartAndUpgradingRaisesTheEventAndTheLastUpgrade) {
    eng::KeyValueStore store;
    {
        // The inner scope ends the first run before the second is built on the same store, so the
        // two are never alive together.
        GameplayKitRun run(store, nullptr);
        UpgradeManager::Register("Upgrade.Weapon", Curves(false, false, 10, 1.0f, 1.0f, 1.0f), 0);
        std::vector<std::string> heard;
        UpgradeManager::UpgradeUpgraded.Subscribe(
            [&heard](const std::string& name) { heard.push_back(name); });
        // No money is added or spent here, and both forms of the call raise the level and the
        // event.
        UpgradeManager::Upgrade("Upgrade.Weapon");
        UpgradeManager::Upgrade("Upgrade.Weapon", true);
        EXPECT_EQ(heard, (std::vector<std::string>{"Upgrade.Weapon", "Upgrade.Weapon"}));
        EXPECT_EQ(UpgradeManager::GetLastUpgradeType(), "Upgrade.Weapon");
        // Clears the remembered upgrade once it has been granted for a video.
        UpgradeManager::LastUpgradePurchasedForVideo("Upgrade.Weapon");
        EXPECT_EQ(UpgradeManager::GetLastUpgradeType(), "");
    }
    GameplayKitRun run(store, nullptr);
    UpgradeManager::Register("Upgrade.Weapon", Curves(false, false, 10, 1.0f, 1.0f, 1.0f), 0);
    // Registration passes a starting level of 0, but the saved level 2 takes precedence.
    EXPECT_EQ(UpgradeManager::GetLevel("Upgrade.Weapon"), 2);
    // New curves keep the level.
    UpgradeManager::UpdateUpgrade("Upgrade.Weapon", Curves(false, false, 50, 5.0f, 1.0f, 1.0f));
    EXPECT_EQ(UpgradeManager::GetLevel("Upgrade.Weapon"), 2);
    // The new curve is applied to the kept level: 50 + 5 * 2 = 60.
    EXPECT_EQ(UpgradeManager::GetCost("Upgrade.Weapon"), 60);
}

// ---- offline earnings ----

constexpr const char* OFFLINE = "Upgrade.OfflineEarnings";

// The popup template: amount text and the three reward buttons, each a visual object with a button.
void RegisterOfflinePopupTemplate() {
    // The builder runs each time the popup is opened, not at registration. The root's name has to
    // stay the one FindOfflinePopup searches for, or the tests would see no popup.
    eng::Templates::Register(UpgradeManager::OFFLINE_POPUP_PATH, []() -> eng::Object& {
        eng::Object& root = eng::Object::Create("OfflineEarningsPopUp");
        OfflineEarningsPopUp& popup = root.AddComponent<OfflineEarningsPopUp>();
        popup.m_amountUI = eng::Object::Create("Amount", &root).AddComponent<eng::UIText>();
        VideoEarningsButtons& buttons =
            eng::Object::Create("Buttons", &root).AddComponent<VideoEarningsButtons>();
        // All three configs get the same parts, so the popup can switch any of them on or off
        // without finding an empty slot.
        for (auto* config : {&buttons.m_collectButton, &buttons.m_doubleButton, &buttons.m_tripleButton}) {
            eng::Object& visual = eng::Object::Create("Button", &buttons.Owner());
            config->m_visual = visual;
            config->m_button = visual.AddComponent<eng::UIButton>();
            config->m_text = eng::Object::Create("Text", &visual).AddComponent<eng::UIText>();
        }
        popup.m_earningsButtons = buttons;
        return root;
    });
}

// Reward button settings shared by the offline tests and the ignore count test, which changes its
// own copy before use.
std::shared_ptr<ButtonSettings> OfflineButtons() {
    auto buttons = std::make_shared<ButtonSettings>();
    buttons->adLocationDouble = "offline_double";
    buttons->adLocationTriple = "offline_triple";
    buttons->earningsType = "offline_earnings";
    // With a target of 0 the ignore count is high enough from the start, so the triple is offered
    // at once in place of the double.
    buttons->ignoreDoubleTargetShowTriple = 0;
    // The two delays are on different scales. In the timed checks below, 2 shows the collect
    // button between 1.2 and 2.2 seconds, while 1500 shows the video button between 0.9 and 1.2
    // seconds, so it does not wait a full second and a half.
    buttons->collectButtonDelayTime = 2;
    buttons->doubleTripleButtonDelayTime = 1500;
    return buttons;
}

// 10.4 per minute, a window of one minute to two hours.
void RegisterOffline(std::int64_t minMs = 60'000, std::int64_t maxMs = 7'200'000) {
    // The value increase of 0 keeps the rate the same at every level, so payouts depend on the
    // time away alone.
    auto settings = Curves(false, false, 10, 1.0f, 10.4f, 0.0f);
    settings->minTimeAway = minMs;
    settings->maxTimeAway = maxMs;
    UpgradeManager::RegisterOfflineEarnings(OFFLINE, settings, OfflineButtons(), 0);
}

// Returns null when no popup is open. The tests look it up again after each step that may close
// it, since an older pointer would then be dangling.
OfflineEarningsPopUp* FindOfflinePopup() {
    eng::Object* object = eng::Object::Find("OfflineEarningsPopUp");
    return object ? object->GetComponent<OfflineEarningsPopUp>() : nullptr;
}

// Each case leaves the game in one run and returns in a second whose clock is shifted by
// awaySeconds. The rate is rounded to 10 a minute before it is multiplied by whole minutes: 125
// seconds are 2 minutes and pay 20, and three hours are held to 120 minutes and pay 1200, not
// 1248.
TEST(OfflineEarningsTest, PaysPerWholeMinuteAwayUpToTheMaximumOnceAndNeverForAClockThatWentBack) {
    const struct {
        const char* name;
        std::int64_t awaySeconds;
        std::int64_t paid;
    } cases[] = {
        {"no time away", 0, 0},    {"just under the minimum", 59, 0},    {"exactly the minimum", 60, 0},
        {"a normal gap", 125, 20}, {"past the maximum", 3 * 3600, 1200}, {"clock set earlier", -3600, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::KeyValueStore store;
        {
            GameplayKitRun run(store, nullptr);
            RegisterOfflinePopupTemplate();
            RegisterOffline();
            UpgradeManager::Configure(false);
            // A first start has been away for no time at all.
            EXPECT_EQ(FindOfflinePopup(), nullptr);
            // Pausing records the moment of leaving in the store, which the second run measures
            // from.
            ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
        }
        GameplayKitRun run(store, nullptr, GameplayKitRun::EPOCH_MS + c.awaySeconds * 1000);
        // The template and the registration both come before Configure, because Configure may open
        // the popup straight away and needs them by then.
        RegisterOfflinePopupTemplate();
        RegisterOffline();
        UpgradeManager::Configure(false);
        run.RunFor(0.1);
        OfflineEarningsPopUp* popup = FindOfflinePopup();
        // An assertion rather than an expectation, since the block below works on the popup and a
        // payout with no popup has no way to be collected.
        ASSERT_EQ(popup != nullptr, c.paid > 0);
        if (popup) {
            EXPECT_EQ(popup->Amount(), c.paid);
            EXPECT_TRUE(OfflineEarningsPopUp::IsShowing());
            // Pressed twice while the popup is still closing, to show that the second press adds
            // nothing to the balance.
            popup->OnContinueButtonPressed();
            popup->OnContinueButtonPressed();
            run.RunFor(0.5);
            EXPECT_EQ(FindOfflinePopup(), nullptr);
            EXPECT_FALSE(OfflineEarningsPopUp::IsShowing());
        }
        EXPECT_EQ(run.Money(), c.paid);
        // Coming straight back pays nothing more, whatever happened before.
        ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
        ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(false);
        run.RunFor(0.1);
        EXPECT_EQ(FindOfflinePopup(), nullptr);
        EXPECT_EQ(run.Money(), c.paid);
        EXPECT_GE(run.Money(), 0);
    }
}

TEST(OfflineEarningsTest, ABadWindowFallsBackToTheDefaultsAndAmountsNeverOverflow) {
    eng::KeyValueStore store;
    GameplayKitRun run(store, nullptr);
    // Both limits are negative, so neither can be used and each is replaced by its default.
    RegisterOffline(-5, -1);
    EXPECT_FLOAT_EQ(UpgradeManager::GetMinTimeAway(), UpgradeManager::MIN_TIME_AWAY);
    EXPECT_FLOAT_EQ(UpgradeManager::GetMaxTimeAway(), UpgradeManager::MAX_TIME_AWAY);
    // The payout is held to the 32-bit maximum, although the balance itself is 64-bit.
    EXPECT_EQ(OfflineEarningsPopUp::Earnings(7200, 1e30f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(OfflineEarningsPopUp::Earnings(7200, -4.0f), 0);
    // NaN fails every ordered comparison, so a plain range check would let it through to the
    // integer conversion.
    EXPECT_EQ(OfflineEarningsPopUp::Earnings(7200, std::nanf("")), 0);
    EXPECT_EQ(OfflineEarningsPopUp::Earnings(-60, 10.0f), 0);
    // Halves to even: 2.5 per minute pays 2 a minute.
    EXPECT_EQ(OfflineEarningsPopUp::Earnings(180, 2.5f), 6);
}

// ---- the reward buttons over the scripted mediation SDK ----

struct RewardOutcome {
    const char* name;
    bool fill = true;
    // Changes how the scripted ad behaves when shown. Left null, the ad is watched to the end and
    // rewards the player.
    std::function<void(eng::sdk::MediationShowScript&)> show;
    // The multiplier paid (0: nothing paid and the popup stays).
    int paidMultiplier = 0;
};

// Runs the same ten minute absence against each ad outcome. Where the triple pays, the popup must
// be gone; where it does not, the player must still be able to collect the base amount.
TEST(OfflineEarningsTest, ATripleIsPaidOnceWhateverTheAdDoesAndTheCollectButtonStillPays) {
    const RewardOutcome outcomes[] = {
        {"watched", true, nullptr, 3},
        {"closed early", true, [](auto& s) { s.rewarded = false, s.closeAfterSeconds = 0.2; }, 0},
        {"show fails", true, [](auto& s) { s.showFails = true; }, 0},
        {"no fill", false, nullptr, 0},
        {"callbacks twice", true, [](auto& s) { s.duplicateCallbacks = true; }, 3},
    };
    for (const RewardOutcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        eng::KeyValueStore store;
        {
            // This run needs no popup template, since a first start has no time away to pay for.
            GameplayKitRun run(store, nullptr);
            RegisterOffline();
            UpgradeManager::Configure(false);
            ZVCore::CoreEvents::SendHighPriorityOnApplicationPauseEvent(true);
        }
        // 600,000 ms are ten minutes, so the base amount is 10 * 10 = 100.
        GameplayKitRun run(store, nullptr, GameplayKitRun::EPOCH_MS + 600'000);
        if (!outcome.fill) {
            eng::sdk::MediationLoadScript noFill;
            noFill.fill = false;
            // Set before the ads start, so that the first load already comes back empty.
            eng::sdk::MediationSdk::SetDefaultLoad(eng::sdk::MediationAdUnit::RewardedVideo, noFill);
            run.StartAds(false);
        } else {
            run.StartAds();
            GameplayKitRun::ScriptRewarded(outcome.show);
        }
        RegisterOfflinePopupTemplate();
        RegisterOffline();
        UpgradeManager::Configure(false);
        OfflineEarningsPopUp* popup = FindOfflinePopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->Amount(), 100);
        auto* buttons = popup->m_earningsButtons.Get();
        ASSERT_NE(buttons, nullptr);
        // The collect button after 2 s, the triple (the double was ignored often enough) after 1 s.
        run.RunFor(0.9);
        EXPECT_FALSE(buttons->m_tripleButton.IsActive());
        run.RunFor(0.3);
        EXPECT_TRUE(buttons->m_tripleButton.IsActive());
        EXPECT_FALSE(buttons->m_doubleButton.IsActive());
        EXPECT_FALSE(buttons->m_collectButton.IsActive());
        run.RunFor(1.0);
        EXPECT_TRUE(buttons->m_collectButton.IsActive());
        buttons->OnTriplePressed();
        // Leaves time for the ad to show and close, for any repeated callbacks and for the popup
        // to go away.
        run.RunFor(5.0);
        EXPECT_EQ(run.Money(), 100 * outcome.paidMultiplier);
        if (outcome.paidMultiplier > 0) {
            EXPECT_EQ(FindOfflinePopup(), nullptr);
            // The popup is destroyed on this path, and the buttons pointer with it, so the collect
            // checks must be skipped.
            continue;
        }
        // Nothing paid: the popup is still there and collect pays the base once.
        ASSERT_NE(FindOfflinePopup(), nullptr);
        buttons->OnCollectPressed();
        buttons->OnCollectPressed();
        run.RunFor(1.0);
        EXPECT_EQ(run.Money(), 100);
        EXPECT_EQ(FindOfflinePopup(), nullptr);
    }
}

// Drives the buttons without a popup. They get visuals only, with no button or text, so the
// presses are made through the methods directly.
TEST(VideoEarningsButtonsTest, TheIgnoreCountChoosesDoubleOrTripleAndAnOfflineAdPressDoesNothing) {
    eng::KeyValueStore store;
    GameplayKitRun run(store, nullptr);
    auto settings = OfflineButtons();
    settings->ignoreDoubleTargetShowTriple = 2;
    settings->resetDoubleIgnoreCount = true;
    eng::Object& object = eng::Object::Create("Buttons");
    VideoEarningsButtons& buttons = object.AddComponent<VideoEarningsButtons>();
    for (auto* config : {&buttons.m_collectButton, &buttons.m_doubleButton, &buttons.m_tripleButton})
        config->m_visual = eng::Object::Create("Visual", &object);
    std::vector<std::pair<Pressed, int>> completed;
    // Starts a new offer and waits just past the one second after which the video button appears.
    // It uses the same buttons each time, so the ignore count carries on from one offer to the
    // next.
    auto config = [&] {
        buttons.Config(
            50, settings, nullptr,
            [&completed](Pressed pressed, int multiplier) { completed.emplace_back(pressed, multiplier); },
            false, nullptr, 0.0f);
        run.RunFor(1.1);
    };
    // Two collects in a row count two ignored double offers; then the triple shows.
    for (int i = 0; i < 2; ++i) {
        config();
        EXPECT_EQ(buttons.Offering(), Pressed::DOUBLE);
        buttons.OnCollectPressed();
    }
    config();
    EXPECT_EQ(buttons.Offering(), Pressed::TRIPLE);
    EXPECT_EQ(completed,
              (std::vector<std::pair<Pressed, int>>{{Pressed::COLLECT, 1}, {Pressed::COLLECT, 1}}));
    // A collect while the triple is offered resets the count (the settings ask for it).
    buttons.OnCollectPressed();
    EXPECT_EQ(ZVCore::Zorvel::GetInt(VideoEarningsButtons::IGNORE_COUNT_KEY, -1, "offline_earnings"), 0);
    // No connection: the info popup, no completion.
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
    buttons.OnDoublePressed();
    // Three collects have completed so far, and the press without a connection must not add a
    // fourth.
    EXPECT_EQ(completed.size(), 3u);
    // The claim delay override wins over the settings.
    buttons.Config(50, settings, nullptr, nullptr, true, nullptr, 0.5f);
    // The settings would hold the collect button back for about 2 seconds; the 0.5 passed in
    // brings it out within 0.6.
    run.RunFor(0.6);
    EXPECT_TRUE(buttons.m_collectButton.IsActive());
}

// ---- the upgrade button ----

UpgradeButton& MakeButton(const char* type) {
    eng::Object& object = eng::Object::Create("UpgradeButton");
    UpgradeButton& button = object.AddComponent<UpgradeButton>();
    button.m_type = type;
    button.m_button = object.AddComponent<eng::UIButton>();
    button.m_cost = eng::Object::Create("Cost", &object).AddComponent<eng::UIText>();
    button.m_level = eng::Object::Create("Level", &object).AddComponent<eng::UIText>();
    return button;
}

TEST(UpgradeButtonTest, CoinsBuyLevelsUpToTheCapAndARefusedPurchaseDisablesTheButton) {
    eng::KeyValueStore store;
    GameplayKitRun run(store, nullptr);
    auto settings = Curves(false, false, 100, 50.0f, 1.0f, 1.0f);
    Cap(*settings, 3, false);
    UpgradeManager::Register("Upgrade.ArmySize", settings, 0);
    UpgradeManager::Register("Upgrade.Weapon", Curves(false, false, 10'000, 1.0f, 1.0f, 1.0f), 0);
    run.bank.AddMoney(1'000, "none", "collect", {});
    UpgradeButton& army = MakeButton("Upgrade.ArmySize");
    UpgradeButton& weapon = MakeButton("Upgrade.Weapon");
    run.RunFor(0.1);
    // The shown level is one higher than the stored one, which is still 0.
    EXPECT_EQ(army.m_level.Get()->Text(), "Level 1");
    EXPECT_EQ(army.m_cost.Get()->Text(), "$100");
    // The weapon costs 10,000 and the bank holds 1,000, so this button is disabled from the start.
    EXPECT_FALSE(weapon.m_button.Get()->Interactable());
    // Five presses against a cap of 3: the last two must neither raise the level nor take money,
    // although 550 would cover the next price of 250.
    for (int press = 0; press < 5; ++press)
        army.OnPress();
    EXPECT_EQ(UpgradeManager::GetLevel("Upgrade.ArmySize"), 3);
    EXPECT_EQ(run.Money(), 1'000 - 100 - 150 - 200);
    EXPECT_FALSE(army.m_button.Get()->Interactable());
    EXPECT_TRUE(ZVCore::Zorvel::GetBool(UpgradeButton::PURCHASED_KEY, false, "Upgrade.ArmySize"));
    // Calls the handler directly, past the disabled button, so the refusal has to come from the
    // purchase itself.
    weapon.OnPress();
    EXPECT_EQ(UpgradeManager::GetLevel("Upgrade.Weapon"), 0);
    EXPECT_EQ(run.Money(), 550);
}

// The bank stays empty and the price is 500. The first button counts one unaffordable start and
// still asks for money; the second reaches the limit of 2 and offers the video.
TEST(UpgradeButtonTest, AfterEnoughUnaffordableStartsTheNextLevelIsOfferedForAWatchedVideo) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "show fails");
        eng::KeyValueStore store;
        GameplayKitRun run(store, nullptr);
        run.StartAds();
        auto settings = Curves(false, false, 500, 1.0f, 1.0f, 1.0f);
        settings->cost->numberOfUpgradesUnaffordableBeforeFreeOffer = 2;
        settings->cost->videoRewardAdLocation = "upgrade_free";
        UpgradeManager::Register("Upgrade.Weapon", settings, 0);
        UpgradeButton& first = MakeButton("Upgrade.Weapon");
        run.RunFor(0.1);
        EXPECT_EQ(first.GetCostType(), UpgradeButton::CostType::MONEY);
        // Removed so that the next button counts as a new start and no longer shares the upgrade
        // with this one.
        eng::Destroy(&first.Owner());
        UpgradeButton& second = MakeButton("Upgrade.Weapon");
        run.RunFor(0.1);
        ASSERT_EQ(second.GetCostType(), UpgradeButton::CostType::VIDEO);
        EXPECT_TRUE(second.m_button.Get()->Interactable());
        if (!watched) GameplayKitRun::ScriptRewarded([](auto& s) { s.showFails = true; });
        second.OnPress();
        run.RunFor(3.0);
        EXPECT_EQ(UpgradeManager::GetLevel("Upgrade.Weapon"), watched ? 1 : 0);
        // A watched video uses up the offer and the price is money again. A failed show leaves the
        // offer in place, so the player can try again.
        EXPECT_EQ(second.GetCostType(),
                  watched ? UpgradeButton::CostType::MONEY : UpgradeButton::CostType::VIDEO);
        EXPECT_EQ(run.Money(), 0);
    }
}

} // namespace
} // namespace ZVGameplay
