// The fight-over flow's interstitial over the real ads area: whatever the mediation SDK does, the flow's
// callback runs exactly once, so the results screen always comes.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "game/Gameplay/InterstitialManager.hpp"

namespace {

using namespace ZVAds::test;

// The defaults describe an ad that loads, shows and closes by itself, so each case states only how
// it differs.
struct FlowOutcome {
    const char* name;
    bool fill = true;
    MediationShowScript show{};
    bool playerCloses = false;
};

// GoogleTest finds this by argument type and prints the case name instead of raw bytes.
void PrintTo(const FlowOutcome& outcome, std::ostream* out) {
    *out << outcome.name;
}

MediationShowScript FailingShow() {
    MediationShowScript show;
    show.showFails = true;
    return show;
}

// Such an ad stays open until CloseFullscreen is called, so its case also sets playerCloses.
MediationShowScript NeverClosing() {
    MediationShowScript show;
    show.closeAfterSeconds = eng::sdk::NEVER;
    return show;
}

const FlowOutcome FLOW_OUTCOMES[] = {
    {"Completes"},
    {"NoFill", false},
    {"ShowFails", true, FailingShow()},
    {"PlayerClosesAnAdThatNeverEnds", true, NeverClosing(), true},
};

class InterstitialFlowTest : public AdsTest, public ::testing::WithParamInterface<FlowOutcome> {};

TEST_P(InterstitialFlowTest, TheResultsScreenAlwaysComesOnce) {
    const FlowOutcome& outcome = GetParam();
    // The scripts are in place before StartAds, so loads begun from there on follow them.
    if (!outcome.fill) {
        MediationLoadScript noFill;
        noFill.fill = false;
        MediationSdk::SetDefaultLoad(MediationAdUnit::Interstitial, noFill);
    }
    MediationSdk::ScriptShow(MediationAdUnit::Interstitial, outcome.show);
    StartAds(MakeSettings({AdLocations::BEFORE_RESULTS, AdLocations::AFTER_RESULTS}));
    RunFor(1.0);
    int results = 0;
    InterstitialManager::Instance()->TryShowAd(AdLocations::BEFORE_RESULTS, [&] { ++results; });
    const double start = eng::Time::RealtimeSinceStartup();
    // The loop runs the full 20 seconds and does not stop at the first callback, so a second call
    // would be counted too.
    while (eng::Time::RealtimeSinceStartup() - start < 20.0) {
        m_engine->RunFrame(DT);
        if (outcome.playerCloses && eng::Time::RealtimeSinceStartup() - start > 2.0)
            MediationSdk::CloseFullscreen();
        // The pop-up is closed only when no fullscreen ad is open, and it may not exist at all.
        if (!MediationSdk::IsFullscreenOpen())
            if (ZVAds::UI::ClearInterstitialPopUp* clear = ZVAds::UI::ClearInterstitialPopUp::Current())
                clear->OnClosePressed();
    }
    EXPECT_EQ(results, 1);
    ExpectReleased();
}

// The case name becomes part of the test name, so it must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Outcomes, InterstitialFlowTest, ::testing::ValuesIn(FLOW_OUTCOMES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
