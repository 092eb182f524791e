/*
 * Checks where a MonoSingleton gets its instance from: a component already in the scene, one whose
 * creation callback is still pending, or a new named object. It also covers what happens to a
 * duplicate and what Instance returns after quit. Manager is the probe type, and its Init counter
 * shows that one instance is set up once however it was reached. The last test runs a routine
 * through CoroutineHelper, a singleton of the same kind.
 */
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ZVCore::SingletonProbes {

class Manager final : public MonoSingleton<Manager> {
public:
    // Lives for the whole process, so the fixture sets it back to zero before each test.
    static inline int inits = 0;

protected:
    void Init() override { ++inits; }
};

// Placed beside a duplicate Manager to show that the object's other components survive.
struct Marker : eng::Component {};

// Asks for the singleton from its own creation, before the scene's Manager got its creation callback.
struct EarlyCaller : eng::Component {
    // Stays null until OnCreate has run, so the batch test reads it after the batch closes.
    Manager* seen = nullptr;
    void OnCreate() override { seen = Manager::Instance(); }
};

} // namespace ZVCore::SingletonProbes

namespace ZVCore {
namespace {

using SingletonProbes::EarlyCaller;
using SingletonProbes::Manager;
using SingletonProbes::Marker;

// The name Instance gives to an object it creates itself; finding no such object proves that the
// scene's component was used.
constexpr const char* MANAGER_NAME = "ZVCore::SingletonProbes::Manager";

struct CleanStatics {
    CleanStatics() {
        eng::ResetAllStatics();
        Manager::inits = 0;
    }
    ~CleanStatics() { eng::ResetAllStatics(); }
};

// The member order matters: clean resets the statics before the engine is built, and again after
// the engine and its objects are gone.
class MonoSingletonTest : public ::testing::Test {
protected:
    CleanStatics clean;
    eng::Engine engine;
};

TEST_F(MonoSingletonTest, ASceneComponentBecomesTheInstance) {
    Manager& inScene = eng::Object::Create("Managers").AddComponent<Manager>();

    EXPECT_EQ(Manager::Instance(), &inScene);
    EXPECT_FALSE(Manager::isTemporaryInstance);
    EXPECT_TRUE(inScene.Owner().IsPersistent());
    EXPECT_EQ(Manager::inits, 1);
    EXPECT_EQ(eng::Object::Find(MANAGER_NAME), nullptr);
}

TEST_F(MonoSingletonTest, InstanceFindsASceneComponentWhoseCreationHasNotRunYet) {
    EarlyCaller* caller = nullptr;
    Manager* inScene = nullptr;
    {
        eng::CreationBatch batch; // as a scene build: callbacks run in order once every component is attached
        caller = &eng::Object::Create("First").AddComponent<EarlyCaller>();
        inScene = &eng::Object::Create("Managers").AddComponent<Manager>();
    }

    // Closing the batch runs First's callback before the Manager's. Instance must find the
    // attached component at that point, and the Manager's own later callback must not run Init a
    // second time.
    EXPECT_EQ(caller->seen, inScene);
    EXPECT_EQ(Manager::Instance(), inScene);
    EXPECT_FALSE(Manager::isTemporaryInstance);
    EXPECT_EQ(Manager::inits, 1);
    EXPECT_EQ(eng::Object::FindAllOfType<Manager>().size(), 1u);
}

TEST_F(MonoSingletonTest, InstanceCreatesANamedObjectWhenNoSceneHoldsOne) {
    // Exist only looks; it must not create the instance that the next line asks for.
    EXPECT_FALSE(Manager::Exist());
    Manager* created = Manager::Instance();

    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Owner().Name(), MANAGER_NAME);
    EXPECT_TRUE(created->Owner().IsPersistent());
    EXPECT_TRUE(Manager::isTemporaryInstance);
    EXPECT_TRUE(Manager::Exist());
    EXPECT_EQ(Manager::Instance(), created);
    EXPECT_EQ(Manager::inits, 1);
}

TEST_F(MonoSingletonTest, ADuplicateLosesItsComponentButItsObjectStays) {
    Manager* first = Manager::Instance();
    eng::Object& other = eng::Object::Create("Other");
    other.AddComponent<Marker>();
    other.AddComponent<Manager>();

    // The duplicate's component is already gone when AddComponent returns, so the reference that
    // call gives back is not kept.
    EXPECT_EQ(other.GetComponent<Manager>(), nullptr);
    engine.RunFrames(2, 0.02);
    // Two frames give a pending destruction time to happen; the handle then tells whether the
    // object is still alive before it is used.
    const eng::ObjectHandle kept(other);
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_EQ(Manager::inits, 1);
}

TEST_F(MonoSingletonTest, AfterQuitTheInstanceIsFrozen) {
    Manager* first = Manager::Instance();
    engine.PostQuit();
    // The quit request is handled by running a frame; an existing instance is still returned
    // afterwards.
    engine.RunFrame(0.02);
    EXPECT_EQ(Manager::Instance(), first);

    eng::Destroy(&first->Owner());
    engine.RunFrame(0.02);
    // Before quit, Instance would build a replacement here. After it, the result stays null and no
    // new object appears.
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(eng::Object::Find(MANAGER_NAME), nullptr);
}

// Never ends by itself, so it has to be stopped, and frames must outlive it. It waits before
// counting, so starting it adds nothing and three frames give 3.
eng::Routine CountFrames(int& frames) {
    for (;;) {
        co_await eng::NextFrame();
        ++frames;
    }
}

TEST_F(MonoSingletonTest, CoroutineHelperRunsAndStopsRoutinesForPlainObjects) {
    CoroutineHelper* helper = CoroutineHelper::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Owner().Name(), "ZVCore::CoroutineHelper");

    int frames = 0;
    const eng::RoutineHandle routine = helper->Run(CountFrames(frames));
    engine.RunFrames(3, 0.02);
    EXPECT_EQ(frames, 3);
    helper->Stop(routine);
    // Three more frames would bring the count to 6 if Stop had left the routine running.
    engine.RunFrames(3, 0.02);
    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(routine.IsRunning());
}

} // namespace
} // namespace ZVCore
