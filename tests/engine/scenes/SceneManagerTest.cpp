/*
 * Drives a SceneManager through a real Engine one frame at a time and checks when scenes are
 * built, activated and destroyed. Load and unload requests are queued and carried out in the
 * scene-load phase of a later RunFrame or of the one in progress. Probe scenes write their
 * callbacks to the fixture's log, so one ordered list shows how building, listeners, routines and
 * first-frame callbacks interleave. Tests begin with LoadFirstScene, which puts a base scene in
 * place and empties the log.
 */
#include "engine/scenes/SceneManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/routines/RoutineRunner.hpp"
#include "engine/time/Time.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace eng {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;

constexpr double DT = 1.0 / 60.0;

// Writes "<label>:create" and "<label>:first"; the label is set after AddComponent, so a creation
// callback that ran too early would log ":create".
class Probe final : public Component {
public:
    explicit Probe(std::vector<std::string>& log) : m_log(&log) {}
    std::string m_label;

protected:
    void OnCreate() override { m_log->push_back(m_label + ":create"); }
    void OnFirstFrame() override { m_log->push_back(m_label + ":first"); }

private:
    std::vector<std::string>* m_log;
};

// Loops until it is stopped, adding one entry per frame as a marker for where the Routines phase
// falls.
Routine LogEachFrame(std::vector<std::string>& log) {
    while (true) {
        co_await NextFrame();
        log.push_back("routine");
    }
}

class SceneManagerTest : public ::testing::Test {
protected:
    // One root "<name>Root" carrying a Probe labelled with the scene name.
    void RegisterProbeScene(const std::string& name, SceneOptions options = {}) {
        // The builder runs later, when the scene is loaded, and again for every further copy. It
        // therefore holds its own copy of the name and reaches the log through the fixture.
        scenes.RegisterScene(
            name,
            [this, name] {
                Object& root = Object::Create(name + "Root");
                root.AddComponent<Probe>(log).m_label = name;
            },
            options);
    }
    void LoadFirstScene(const std::string& name) {
        RegisterProbeScene(name);
        ASSERT_TRUE(scenes.LoadScene(name));
        // The request alone builds nothing. This frame creates the scene and also runs its
        // first-frame callback, so clearing the log afterwards removes both entries.
        engine.RunFrame(DT);
        log.clear();
    }

    // Declared before the engine so that it is destroyed after it: probes and routines owned by
    // the engine point here. The engine in turn must precede scenes, whose initializer uses it.
    std::vector<std::string> log;
    Engine engine;
    SceneManager& scenes = engine.Service<SceneManager>();
};

TEST_F(SceneManagerTest, AsyncSingleLoadHoldsAtTheGateAndReplacesTheOldSceneOnlyOnActivation) {
    LoadFirstScene("Boot");
    RegisterProbeScene("Main");
    // A handle turns false once its object is destroyed, so it can be tested safely after the
    // scene has gone.
    const Handle<Object> bootRoot = Object::Find("BootRoot");
    Object& keeper = Object::Create("Keeper");
    keeper.SetPersistent(true);
    const Handle<Object> keep(keeper);

    const std::shared_ptr<AsyncSceneLoad> load = scenes.LoadSceneAsync("Main", SceneLoadMode::Single);
    load->SetAllowActivation(false);
    int completed = 0;
    load->OnCompleted([&](AsyncSceneLoad& done) {
        ++completed;
        EXPECT_FALSE(done.Failed());
    });
    std::vector<float> progress;
    // Three frames bring progress to 0.9 in steps of 0.3; four more show that it holds there while
    // activation is forbidden.
    for (int frame = 0; frame < 7; ++frame) {
        engine.RunFrame(DT);
        progress.push_back(load->Progress());
    }
    const auto near = [](float value) { return FloatNear(value, 1e-4f); };
    EXPECT_THAT(progress, ElementsAre(near(0.3f), near(0.6f), near(0.9f), near(0.9f), near(0.9f), near(0.9f),
                                      near(0.9f)));
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(completed, 0);
    // While the load waits, the old scene is untouched and nothing of the new one has been built.
    EXPECT_TRUE(bootRoot);
    EXPECT_EQ(Object::Find("MainRoot"), nullptr);
    EXPECT_EQ(scenes.ActiveSceneName(), "Boot");

    // Opening the gate only permits activation; the swap itself happens in the next frame.
    load->SetAllowActivation(true);
    engine.RunFrame(DT);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(bootRoot);
    // A single load clears the old scene's objects but spares persistent ones.
    EXPECT_TRUE(keep);
    ASSERT_NE(Object::Find("MainRoot"), nullptr);
    EXPECT_EQ(Object::Find("MainRoot")->Scene(), "Main");
    EXPECT_EQ(scenes.ActiveSceneName(), "Main");
    EXPECT_THAT(scenes.LoadedSceneNames(), ElementsAre("Main"));
    // Exactly one of each: the builder did not run during the seven waiting frames.
    EXPECT_THAT(log, ElementsAre("Main:create", "Main:first"));
}

TEST_F(SceneManagerTest, LoadsAskedForInOneFrameRunInOrderAfterItsCodeAndStartBeforeTheNextRoutines) {
    LoadFirstScene("Main");
    RegisterProbeScene("ChunkA");
    // With this option the async load is ready in the very frame that asks for it, so it can be
    // compared with the direct load beside it.
    RegisterProbeScene("ChunkB", SceneOptions{0.0});
    std::shared_ptr<AsyncSceneLoad> chunkB;
    bool asked = false;
    engine.AddSystem(Phase::Update, "ask", [&] {
        // exchange returns the old value: false on the first Update, which goes on to ask, and
        // true on later ones, which return.
        if (std::exchange(asked, true)) return;
        EXPECT_TRUE(scenes.LoadSceneAdditive("ChunkA"));
        chunkB = scenes.LoadSceneAsync("ChunkB", SceneLoadMode::Additive);
    });
    engine.AddSystem(Phase::EndOfFrame, "end", [&] { log.push_back("end"); });
    scenes.AddSceneLoadedListener([&](const std::string& name, SceneLoadMode mode) {
        EXPECT_EQ(engine.CurrentPhase(), Phase::SceneLoads);
        EXPECT_EQ(mode, SceneLoadMode::Additive);
        log.push_back("loaded:" + name);
    });
    const RoutineHandle routine = RoutineRunner::Start(LogEachFrame(log));

    engine.RunFrame(DT);
    engine.RunFrame(DT);

    // Frame 1 gives "routine" and "end", then performs both loads in the order requested. Both
    // scenes are created and announced before either gets its first-frame callback, and only then
    // does frame 2 begin with "routine".
    EXPECT_THAT(log, ElementsAre("routine", "end", "ChunkA:create", "loaded:ChunkA", "ChunkB:create",
                                 "loaded:ChunkB", "ChunkA:first", "ChunkB:first", "routine", "end"));
    ASSERT_TRUE(chunkB);
    EXPECT_TRUE(chunkB->IsDone());
    // Additive loads join the list without taking over as the active scene.
    EXPECT_EQ(scenes.ActiveSceneName(), "Main");
    EXPECT_THAT(scenes.LoadedSceneNames(), ElementsAre("Main", "ChunkA", "ChunkB"));
    ASSERT_NE(Object::Find("ChunkARoot"), nullptr);
    EXPECT_EQ(Object::Find("ChunkARoot")->Scene(), "ChunkA");
    RoutineRunner::Stop(routine);
}

TEST_F(SceneManagerTest, AsyncLoadsActivateInRequestOrderWhileDirectLoadsDoNotWait) {
    LoadFirstScene("Boot");
    RegisterProbeScene("Main");
    RegisterProbeScene("Hud", SceneOptions{0.0});
    RegisterProbeScene("Debug");

    const auto main = scenes.LoadSceneAsync("Main", SceneLoadMode::Single);
    main->SetAllowActivation(false);
    // Ready at once, but queued behind Main, whose closed gate holds it back too.
    const auto hud = scenes.LoadSceneAsync("Hud", SceneLoadMode::Additive);
    // A direct load does not join that queue, so Debug appears while Main and Hud are still
    // waiting.
    ASSERT_TRUE(scenes.LoadSceneAdditive("Debug"));
    engine.RunFrames(5, DT);
    EXPECT_FALSE(hud->IsDone());
    EXPECT_THAT(scenes.LoadedSceneNames(), ElementsAre("Boot", "Debug"));

    main->SetAllowActivation(true);
    engine.RunFrame(DT);
    EXPECT_TRUE(main->IsDone());
    EXPECT_TRUE(hud->IsDone());
    // Main goes first and, as a single load, removes Boot and Debug; Hud is then added on top. In
    // the opposite order Main would have removed Hud.
    EXPECT_THAT(scenes.LoadedSceneNames(), ElementsAre("Main", "Hud"));
    EXPECT_THAT(log, ElementsAre("Debug:create", "Debug:first", "Main:create", "Hud:create", "Main:first",
                                 "Hud:first"));
}

TEST_F(SceneManagerTest, UnloadDestroysOneCopyOfTheScenesObjectsInTheSceneLoadPhase) {
    LoadFirstScene("Main");
    scenes.RegisterScene("Chunk", [](SceneBuildContext& scene) {
        scene.CreateRoot(scene.SceneName() + "Root");
        // Persistent, so unloading the scene must leave it. Each copy of the scene makes one.
        Object::Create("Keeper").SetPersistent(true);
    });
    ASSERT_TRUE(scenes.LoadSceneAdditive("Chunk"));
    // The same scene may be loaded twice. The second copy's objects carry the tag "Chunk#2", so
    // the copies can be told apart, while SceneNameOf still gives the registered name.
    ASSERT_TRUE(scenes.LoadSceneAdditive("Chunk"));
    engine.RunFrame(DT);
    std::vector<Handle<Object>> chunks;
    for (Object* root : Object::Roots()) {
        if (root->Name() == "ChunkRoot") chunks.emplace_back(root);
    }
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0]->Scene(), "Chunk");
    EXPECT_EQ(chunks[1]->Scene(), "Chunk#2");
    EXPECT_EQ(scenes.SceneNameOf(*chunks[1].Get()), "Chunk");
    std::vector<std::string> unloaded;
    scenes.AddSceneUnloadedListener([&](const std::string& name) { unloaded.push_back(name); });

    const auto unload = scenes.UnloadSceneAsync("Chunk");
    // The request by itself destroys nothing; the objects stay until the next frame's scene-load
    // phase.
    EXPECT_FALSE(unload->IsDone());
    EXPECT_TRUE(chunks[0]);
    engine.RunFrame(DT);

    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(unload->Failed());
    // One unload removes one copy, here the one loaded first.
    EXPECT_FALSE(chunks[0]);
    EXPECT_TRUE(chunks[1]);
    EXPECT_NE(Object::Find("MainRoot"), nullptr);
    int keepers = 0;
    for (Object* root : Object::Roots())
        keepers += root->Name() == "Keeper";
    // Both remain, including the one made by the copy that was unloaded.
    EXPECT_EQ(keepers, 2);
    EXPECT_THAT(unloaded, ElementsAre("Chunk"));
    EXPECT_THAT(scenes.LoadedSceneNames(), ElementsAre("Main", "Chunk"));
    EXPECT_EQ(scenes.ActiveSceneName(), "Main");
}

TEST_F(SceneManagerTest, ScenesThatCannotBeLoadedOrUnloadedFailWithoutEffect) {
    LoadFirstScene("Main");
    const Handle<Object> mainRoot = Object::Find("MainRoot");
    LogCapture capture;

    EXPECT_FALSE(scenes.IsSceneInBuild("Nowhere"));
    EXPECT_FALSE(scenes.LoadScene("Nowhere"));
    EXPECT_FALSE(scenes.LoadSceneAdditive("Nowhere"));
    // Even a refused request returns an operation object, so callers can query it without a null
    // check. The last entry names a loaded scene, but unloading it would leave none.
    const std::vector<std::shared_ptr<AsyncSceneLoad>> operations = {
        scenes.LoadSceneAsync("Nowhere", SceneLoadMode::Single),
        scenes.LoadSceneAsync("Nowhere", SceneLoadMode::Additive), scenes.UnloadSceneAsync("Nowhere"),
        scenes.UnloadSceneAsync("Main"), // the last loaded scene
    };
    int completed = 0;
    for (const auto& operation : operations)
        operation->OnCompleted([&](AsyncSceneLoad&) { ++completed; });
    engine.RunFrames(2, DT);

    for (const auto& operation : operations) {
        EXPECT_TRUE(operation->IsDone()) << operation->SceneName();
        EXPECT_TRUE(operation->Failed()) << operation->SceneName();
        EXPECT_EQ(operation->Progress(), 0.0f);
    }
    EXPECT_EQ(completed, 4);
    EXPECT_TRUE(capture.Contains("Nowhere", LogLevel::Error));
    EXPECT_TRUE(mainRoot);
    EXPECT_EQ(scenes.ActiveSceneName(), "Main");
}

TEST_F(SceneManagerTest, ReloadBuildsAFreshCopyOfTheActiveScene) {
    LoadFirstScene("Main");
    const Handle<Object> before = Object::Find("MainRoot");
    // Moves the time since the level load away from zero, to at least 3/60 = 0.05 s, so that the
    // final check can notice a clock that was not reset.
    engine.RunFrames(3, DT);

    ASSERT_TRUE(scenes.ReloadActiveScene());
    engine.RunFrame(DT);

    EXPECT_FALSE(before);
    ASSERT_NE(Object::Find("MainRoot"), nullptr);
    // The first copy's entries were cleared by LoadFirstScene, so these two come from the new
    // copy.
    EXPECT_THAT(log, ElementsAre("Main:create", "Main:first"));
    EXPECT_EQ(scenes.ActiveSceneName(), "Main");
    // The reload happens late in its frame, after that frame's time has been added, so the new
    // scene has no age yet.
    EXPECT_NEAR(Time::TimeSinceLevelLoad(), 0.0, 1e-9);
}

} // namespace
} // namespace eng
