/*
 * Boots the start-up scene frame by frame and checks, in frame time, when the splash closes, the
 * main scene loads and completion is announced. The parameterised scenario varies when the
 * settings arrive and whether completion waits for the main canvas, and gathers what it sees in a
 * Timeline. The boot tests after it cover the popup queue, a scene that cannot load and a splash
 * without a template. The last test needs no boot scene: it shows the splash popup alone and
 * samples its logo.
 */
#include "tests/kit/ZVCore/Startup/StartupTestScene.hpp"
#include "tests/kit/ZVCore/UI/KitUITest.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/AsyncSceneLoad.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIImage.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace ZVCore::test {
namespace {

// ---- the splash and the main scene load ----

struct SplashCase {
    // Ends up in the generated test name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    // When the settings document arrives; none: the settings wait runs out (2.5 s on a first boot).
    std::optional<double> settingsAt;
    bool waitForCanvasOverride;
    // Seconds of frame time, compared with a tolerance of three frames.
    double expectedLoadStart;
};

// When each stage of the splash happened, in frame time.
struct Timeline {
    // Each optional stays empty until its stage is seen, so an unset value means that the stage
    // never came.
    std::optional<double> splashClosed;
    std::optional<double> loadStarted;
    std::optional<double> activationAllowed;
    std::optional<double> mainSceneBuilt;
    std::optional<double> completed;
    bool completedShown = false;
    // Taken inside the completion callback, because two stamps from the same frame cannot tell
    // which event came first.
    bool sceneBuiltAtCompletion = false;
    int completions = 0;
};

class SplashScenario : public StartupTest, public ::testing::WithParamInterface<SplashCase> {
protected:
    // Subscribes before booting so that no event of the start-up is missed, then alternates one
    // frame with one poll until the given frame time.
    Timeline Run(const SplashCase& row, double until) {
        Timeline timeline;
        const auto now = [] { return eng::Time::UnscaledTime(); };
        eng::SceneManager::Get().AddSceneLoadedListener([&](const std::string& name, eng::SceneLoadMode) {
            if (name == MAIN_SCENE && !timeline.mainSceneBuilt) timeline.mainSceneBuilt = now();
        });
        CoreEvents::OnSplashScreenCompleted.Subscribe([&](bool shown) {
            ++timeline.completions;
            timeline.completed = now();
            timeline.completedShown = shown;
            timeline.sceneBuiltAtCompletion = timeline.mainSceneBuilt.has_value();
        });

        BootOptions options;
        options.waitForCanvasOverride = row.waitForCanvasOverride;
        // Held as a handle because frames can outlive the component; once it is gone, poll returns
        // without recording more.
        const eng::Handle<SplashScreenInterface> splash(Boot(options).GetComponent<SplashScreenInterface>());
        // Stages without an event are found by looking after each frame. The first sighting wins,
        // so a stamp can be up to a frame later than the change itself.
        const auto poll = [&] {
            const SplashScreenInterface* s = splash.Get();
            if (!s) return;
            if (!timeline.splashClosed && s->SplashHasFinished()) timeline.splashClosed = now();
            if (!timeline.loadStarted && s->AsyncOperation()) timeline.loadStarted = now();
            if (!timeline.activationAllowed && s->AsyncOperation() && s->AsyncOperation()->AllowActivation())
                timeline.activationAllowed = now();
        };
        bool settingsSent = false;
        while (now() < until) {
            // The tiny margin absorbs rounding in the summed frame steps: thirty steps of 1/60 s
            // may total slightly under 0.5, which would delay the event by a frame.
            if (row.settingsAt && !settingsSent && now() + 1e-9 >= *row.settingsAt) {
                settingsSent = true;
                ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
                // Polls before time moves on, so a load started directly by the event is stamped
                // with the current time and not with that of the next frame.
                poll();
            }
            Frame();
            poll();
        }
        return timeline;
    }
};

// Running to 4 s leaves more than a second after the latest expected load start, 2.5 s.
TEST_P(SplashScenario, LoadsBehindTheSplashAndCompletesOnce) {
    const SplashCase& row = GetParam();
    const double frames3 = 3 * DT;
    const Timeline timeline = Run(row, 4.0);

    // Stops the test here if a stage is missing, as the checks below dereference these values. The
    // scene-built stamp is asserted separately, in the branch that reads it.
    ASSERT_TRUE(timeline.splashClosed && timeline.loadStarted && timeline.activationAllowed &&
                timeline.completed);
    EXPECT_NEAR(*timeline.splashClosed, 2.0, frames3) << "the splash length";
    EXPECT_NEAR(*timeline.loadStarted, row.expectedLoadStart, frames3);
    // Activation waits for both the splash's end and the 90 % hold of the load.
    const double gate = std::max(*timeline.splashClosed, *timeline.loadStarted + 0.05);
    // With settings at 2.3 s the gate is max(2.0, 2.35) = 2.35, so the load decides. With settings
    // at 0.5 s it is max(2.0, 0.55) = 2.0, so the splash decides.
    EXPECT_GE(*timeline.activationAllowed + 1e-9, gate);
    EXPECT_LE(*timeline.activationAllowed, gate + frames3);

    EXPECT_EQ(timeline.completions, 1);
    EXPECT_TRUE(timeline.completedShown);
    if (row.waitForCanvasOverride) {
        // Announced when the main scene registers its canvas.
        EXPECT_TRUE(timeline.sceneBuiltAtCompletion);
        ASSERT_TRUE(timeline.mainSceneBuilt);
        // Both stamps come from callbacks, and the tolerance is far below one frame, so they must
        // fall in the same frame.
        EXPECT_NEAR(*timeline.completed, *timeline.mainSceneBuilt, 1e-9);
    } else {
        // Without the canvas wait, completion is announced in the frame that allows activation,
        // before the main scene has been built.
        EXPECT_FALSE(timeline.sceneBuiltAtCompletion);
        EXPECT_NEAR(*timeline.completed, *timeline.activationAllowed, 1e-9);
    }
    EXPECT_EQ(eng::SceneManager::Get().ActiveSceneName(), MAIN_SCENE);
}

// The splash lasts 2 s, so 0.5 falls inside it and 2.3 falls between its end and the 2.5 s
// settings limit. The last row repeats the first with the canvas wait off, so only the completion
// rule differs.
INSTANTIATE_TEST_SUITE_P(
    Splash, SplashScenario,
    ::testing::Values(SplashCase{"SettingsBeforeTheSplashEnds", 0.5, true, 0.5},
                      SplashCase{"SettingsAfterTheSplashEnds", 2.3, true, 2.3},
                      SplashCase{"SplashEndsAndTheSettingsWaitRunsOut", std::nullopt, true, 2.5},
                      SplashCase{"WithoutTheCanvasWaitCompletionFollowsActivation", 0.5, false, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixture of its own, since tests without a parameter cannot use the parameterised one.
class SplashTest : public StartupTest {};

TEST_F(SplashTest, TheStartUpPopupQueueOpensWhenTheSplashCompletes) {
    // Subscribed before the queue, so it hears the completion first.
    bool completed = false;
    CoreEvents::OnSplashScreenCompleted.Subscribe([&](bool) { completed = true; });
    Bootstrap& bootstrap = Boot();
    int runs = 0;
    bool completedFirst = false;
    EventsQueue* queue = bootstrap.GetEventsQueue();
    const EventsQueue::Event popup([&] {
        ++runs;
        // Copies the flag at the moment the popup runs; reading it after the frame would not show
        // the order.
        completedFirst = completed;
    });
    // Priority 2 is free (privacy consent is 1, the notification permission 3), so it runs first.
    ASSERT_EQ(queue->Subscribe(popup, 2), EventsQueue::SubscribeResult::Queued);

    // No settings are sent, so the load only starts at about 2.5 s. At 2.4 s completion is
    // therefore still due, and 3.0 s leaves room for it.
    RunUntil(2.4);
    EXPECT_EQ(runs, 0) << "the splash is still on";
    EXPECT_FALSE(queue->IsQueueActive());

    RunUntil(3.0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(completedFirst);
    EXPECT_TRUE(queue->IsRunning(popup));
}

TEST_F(SplashTest, AMissingMainSceneStillEndsTheSplash) {
    const eng::LogCapture log;
    Bootstrap& bootstrap = Boot();
    // Replacing the name after Boot is early enough: no frame has run and no settings have
    // arrived, so the load has not begun.
    bootstrap.GetComponent<SplashScreenInterface>()->m_mainSceneName = "NotInTheBuild";
    int completions = 0;
    CoreEvents::OnSplashScreenCompleted.Subscribe([&](bool) { ++completions; });
    RunUntil(3.0);
    EXPECT_EQ(completions, 1);
    // The failed load must not hold back the queue, or the start-up popups would never open.
    EXPECT_TRUE(bootstrap.GetEventsQueue()->IsQueueActive());
    EXPECT_TRUE(log.Contains("cannot be loaded", eng::LogLevel::Error));
}

TEST_F(SplashTest, ASplashThatCannotShowCountsAsOver) {
    BootOptions options;
    // Repeats the steps of Boot because the template has to be removed while the batch is still
    // open; once the batch closes, the start-up has already run.
    Bootstrap& bootstrap = [&]() -> Bootstrap& {
        eng::CreationBatch batch;
        BuildBootObjects(options);
        // No template: nothing could ever close the popup.
        eng::Object::Find("Bootstrap")->GetComponent<SplashScreenInterface>()->m_splashScreenPrefab = {};
        return *eng::Object::Find("Bootstrap")->GetComponent<Bootstrap>();
    }();
    const SplashScreenInterface* splash = bootstrap.GetComponent<SplashScreenInterface>();
    EXPECT_TRUE(splash->SplashHasFinished());
    int completions = 0;
    // Counts only completions that report the splash as shown, so the expected 1 also checks that
    // flag.
    CoreEvents::OnSplashScreenCompleted.Subscribe([&](bool shown) { completions += shown ? 1 : 0; });
    ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    // Half a second is far less than the 2 s splash length, so this completion cannot come from
    // the splash running its time.
    RunUntil(0.5);
    EXPECT_EQ(completions, 1);
}

// ---- the logo ----

class SplashScreenUITest : public KitUITest {
protected:
    void SetUp() override { WireCore(); }
};

TEST_F(SplashScreenUITest, TheLogoOpacityFollowsTheCurveThenThePopupCloses) {
    // Three different channel values, so a change to any of them or a swap would be noticed.
    const eng::Colour colour{0.2f, 0.4f, 0.6f, 1.0f};
    const eng::Template prefab("Tests/Splash", [colour]() -> eng::Object& {
        eng::Object& root = eng::Object::Create("Splash");
        auto& splash = root.AddComponent<SplashScreenUI>();
        auto& logo = eng::Object::Create("Logo", &root).AddComponent<eng::UIImage>();
        logo.SetColour(colour);
        splash.m_logo = logo;
        // Past 1 the curve is clamped.
        splash.m_curve.keys = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 3.0f}};
        return root;
    });
    bool closed = false;
    SplashScreenUI* popup = PopUpBase::ShowPopup<SplashScreenUI>(prefab, [&] { closed = true; });
    ASSERT_NE(popup, nullptr);
    const eng::Handle<SplashScreenUI> handle(popup);
    const eng::Handle<eng::UIImage> logo = popup->m_logo;
    popup->InitSplash(1.0f);

    struct Sample {
        int frames;
        float alpha;
    };
    int run = 0;
    // At 60 frames a second, 15 frames are 0.25 s, halfway up to the key at 0.5, which gives 0.5.
    // Frame 30 reaches that key, and frame 45 lies between the values 1 and 3, which clamping
    // brings back to 1.
    for (const Sample sample : {Sample{15, 0.5f}, Sample{30, 1.0f}, Sample{45, 1.0f}}) {
        // Sample counts are totals since the start, so only the difference is run: 15 frames each
        // time.
        Frames(sample.frames - run);
        run = sample.frames;
        ASSERT_TRUE(logo);
        const eng::Colour now = logo->GetColour();
        // On the rising part alpha grows by about 0.033 a frame, so the tolerance allows for two
        // frames of offset.
        EXPECT_NEAR(now.a, sample.alpha, 0.07f) << "after " << sample.frames << " frames";
        EXPECT_LE(now.a, 1.0f);
        // Only alpha may be animated; the other channels must keep their exact values.
        EXPECT_EQ(glm::vec3(now), glm::vec3(colour));
    }
    EXPECT_FALSE(closed);

    // Makes 65 frames in total, five more than the one-second length needs.
    Frames(20);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(handle) << "closing destroys the popup";
}

} // namespace
} // namespace ZVCore::test
