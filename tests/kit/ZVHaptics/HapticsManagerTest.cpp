/*
 * Checks when the haptics manager lets a pulse through and how it times a series of them. Tests
 * create a manager, initialise it and trigger it, then count the pulses that the engine's haptics
 * layer has recorded. Memory decides whether the device is supported, and a saved switch decides
 * whether pulses are wanted. Timed buzzing and bursts go on over later frames, so those tests run
 * simulated time between a call and its checks.
 */
#include "kit/ZVHaptics/Haptics/HapticsManager.hpp"

#include "kit/ZVHaptics/Haptics/HapticsAndroid.hpp"
#include "tests/kit/ZVAudio/KitServiceTest.hpp"

#include "engine/core/Object.hpp"
#include "engine/sdk/Haptics.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include <vector>

namespace ZVHaptics::Haptics {
namespace {

using ZVCore::BucketHaptic;
using Type = HapticsManager::HapticType;
using Dir = HapticsManager::HapticIntensityDir;

class HapticsManagerTest : public ZVCore::test::KitServiceTest {
protected:
    // Gives a manager that is not yet initialised, so a test can still set the device memory or
    // saved data that Initialise depends on.
    HapticsManager& Make() {
        eng::Object& object = eng::Object::Create(HapticsManager::OBJECT_NAME);
        object.SetPersistent(true);
        return object.AddComponent<HapticsManager>();
    }
    static void SetMemory(int megabytes) {
        eng::Device::Edit([megabytes](eng::DeviceProfile& profile) { profile.systemMemoryMB = megabytes; });
    }
    // Counts what has been recorded since the last Reset, so a test that runs several cases resets
    // between them.
    static std::size_t Pulses() { return eng::sdk::Haptics::Pulses().size(); }
};

TEST_F(HapticsManagerTest, SupportNeedsMoreThan1023MegabytesOfMemory) {
    const struct {
        int memory;
        bool supported;
    } cases[] = {{1023, false}, {1024, true}, {512, false}, {3072, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        eng::sdk::Haptics::Reset();
        SetMemory(c.memory);
        HapticsManager& haptics = Make();
        haptics.Initialise();
        EXPECT_EQ(haptics.Supported(), c.supported);
        haptics.Trigger(Type::HEAVY);
        haptics.TriggerBurst(3, 0.05f, Type::LIGHT, false, nullptr);
        RunFor(0.3);
        // The four pulses are one from Trigger and three from the burst. The last of them comes
        // about 0.1 s after the first, well inside the 0.3 s that was run.
        EXPECT_EQ(Pulses(), c.supported ? 4u : 0u);
        if (c.supported) {
            EXPECT_EQ(eng::sdk::Haptics::Pulses().front().type, "LONG_PRESS");
        }
    }
}

TEST_F(HapticsManagerTest, TheSwitchIsSavedAndSilencesEveryPulse) {
    HapticsManager& haptics = Make();
    haptics.Initialise();
    EXPECT_TRUE(haptics.Enabled()) << "on by default";
    haptics.SetHapticsEnable(false);
    // The fallback passed here is the opposite of the expected answer, so the check can pass only
    // if the value was really saved. The last line of this test does the same with false.
    EXPECT_FALSE(m_saveData.GetBool(BucketHaptic::HAPTIC_ENABLED, {}, true));

    // A second manager on the same saved data stands for the next start of the game.
    HapticsManager& next = Make();
    next.Initialise();
    EXPECT_FALSE(next.Enabled());
    next.Trigger(Type::SUCCESS);
    next.TriggerForDuration(Type::LIGHT, 0.3f, 1.0f, 0.0f, false, nullptr);
    RunFor(0.5);
    EXPECT_EQ(Pulses(), 0u);

    next.SetHapticsEnable(true);
    next.Trigger(Type::SUCCESS);
    EXPECT_EQ(Pulses(), 1u);
    EXPECT_TRUE(m_saveData.GetBool(BucketHaptic::HAPTIC_ENABLED, {}, false));
}

TEST_F(HapticsManagerTest, TimedBuzzingIgnoresASecondCallAndCallsBackOnce) {
    HapticsManager& haptics = Make();
    haptics.Initialise();
    int firstDone = 0;
    int secondDone = 0;
    haptics.TriggerForDuration(Type::LIGHT, 0.3f, 10.0f, 0.0f, false, [&] { ++firstDone; });
    // Had this call been accepted, its 5 s would keep the pulses coming long after the first 0.3
    // s. It is dropped together with its callback.
    haptics.TriggerForDuration(Type::HEAVY, 5.0f, 10.0f, 0.0f, false, [&] { ++secondDone; });
    RunFor(0.5);
    EXPECT_EQ(firstDone, 1);
    const std::size_t pulses = Pulses();
    // 0.3 / 0.06 is 5, and a sixth pulse is allowed because the first or last one may fall on the
    // edge of the time span.
    EXPECT_GE(pulses, 5u) << "a pulse every 0.06 s for 0.3 s";
    EXPECT_LE(pulses, 6u);
    RunFor(1.0);
    EXPECT_EQ(Pulses(), pulses) << "stopped after its duration";
    EXPECT_EQ(secondDone, 0);
}

TEST_F(HapticsManagerTest, AStopBeforeTheEndDoesNotStopTheNextBuzzing) {
    HapticsManager& haptics = Make();
    haptics.Initialise();
    haptics.TriggerForDuration(Type::LIGHT, 0.3f, 10.0f, 0.0f, false, nullptr);
    RunFor(0.1);
    haptics.StopContinuousHaptics();
    // A duration of 0 means no end, so only a stop call can finish this buzzing. The first call
    // would have ended at 0.3 s, inside the time run below, and its timer must not touch the
    // second.
    haptics.TriggerForDuration(Type::LIGHT, 0.0f, 10.0f, 0.0f, false, nullptr);
    RunFor(0.5);
    const std::size_t pulses = Pulses();
    RunFor(0.3);
    EXPECT_GT(Pulses(), pulses) << "the first call's timer ends only its own buzzing";
    haptics.StopAllContinousHaptics();
    const std::size_t stopped = Pulses();
    RunFor(0.3);
    EXPECT_EQ(Pulses(), stopped);
}

// The types are compared as numbers, with 1 for light and 3 for heavy. Four pulses spread evenly
// from 1 to 3 fall on 1, 1.67, 2.33 and 3, which round to 1, 2, 2, 3. Five pulses from 2 to 3 have
// their middle at 2.5, which gives 2. SUCCESS is not on this scale and stays as it is, and a
// single pulse has no gap to divide by and keeps its type.
TEST_F(HapticsManagerTest, BurstIntensityRampsBetweenLightAndHeavy) {
    const struct {
        int count;
        Type type;
        Dir dir;
        std::vector<int> types;
    } cases[] = {
        {4, Type::LIGHT, Dir::Ascending, {1, 2, 2, 3}},     {3, Type::HEAVY, Dir::Descending, {3, 2, 1}},
        {5, Type::MEDIUM, Dir::Ascending, {2, 2, 2, 3, 3}}, {3, Type::LIGHT, Dir::Flat, {1, 1, 1}},
        {3, Type::SUCCESS, Dir::Ascending, {5, 5, 5}},      {1, Type::LIGHT, Dir::Ascending, {1}},
    };
    for (const auto& c : cases) {
        std::vector<int> types;
        for (int i = 0; i < c.count; ++i)
            types.push_back(static_cast<int>(HapticsManager::BurstPulseType(i, c.count, c.type, c.dir)));
        EXPECT_EQ(types, c.types) << c.count << " pulses from " << static_cast<int>(c.type);
    }
}

TEST_F(HapticsManagerTest, ABurstPulsesItsCountThenCompletes) {
    HapticsManager& haptics = Make();
    haptics.Initialise();
    int done = 0;
    haptics.TriggerBurst(4, 0.1f, Type::MEDIUM, Dir::Ascending, true, [&] { ++done; });
    EXPECT_EQ(Pulses(), 1u) << "the first pulse is at once";
    // Pulses come at 0, 0.1, 0.2 and 0.3 s, so at 0.25 s the last is still due and the callback
    // must wait.
    RunFor(0.25);
    EXPECT_EQ(done, 0);
    RunFor(0.3);
    EXPECT_EQ(Pulses(), 4u);
    EXPECT_EQ(done, 1);

    haptics.TriggerBurst(10, 0.1f, Type::LIGHT, false, [&] { ++done; });
    RunFor(0.15);
    haptics.StopBurstHaptics();
    RunFor(1.5);
    // The stopped burst gave two pulses, at 0 and 0.1 s, on top of the four from before. The 1.5 s
    // run would have been enough for all ten.
    EXPECT_EQ(Pulses(), 6u);
    EXPECT_EQ(done, 1) << "a stopped burst does not complete";
}

TEST_F(HapticsManagerTest, APressOnAUIControlPulsesUnlessTaggedOrSwitchedOff) {
    const struct {
        const char* name;
        const char* tag;
        bool autoTrigger;
        bool enabled;
        std::size_t pulses;
    } cases[] = {
        {"a plain button", "Untagged", true, true, 1},
        {"a tagged button", "DontTriggerHaptic", true, true, 0},
        {"auto trigger off", "Untagged", false, true, 0},
        {"haptics off", "Untagged", true, false, 0},
    };
    HapticsManager& haptics = Make();
    haptics.Initialise();
    // The manager is published so that a press on a control can reach it; the test itself never
    // calls Trigger.
    ZVCore::Umbrella::InitialiseHapticsUmbrella(&haptics);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::sdk::Haptics::Reset();
        // Both switches are set in each round, so no case depends on what the one before it left
        // behind.
        haptics.SetAutoTriggerOnUIClicks(c.autoTrigger);
        haptics.SetHapticsEnable(c.enabled);
        eng::Object& button = MakeButton(c.tag);
        PressMiddle();
        EXPECT_EQ(Pulses(), c.pulses);
        // The button's parent is destroyed with it and a frame completes that, so the next press
        // in the middle of the screen meets the new button alone.
        eng::Destroy(button.Parent());
        Frames(1);
    }
}

} // namespace
} // namespace ZVHaptics::Haptics
