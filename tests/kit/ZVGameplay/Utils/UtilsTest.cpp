// The state machine, the leaderboard, the names tables, the typewriter, the maths and the small scene
// components of the gameplay kit.
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVGameplay/Utils/MathHelper.hpp"
#include "kit/ZVGameplay/Utils/RandomAINameManager.hpp"
#include "kit/ZVGameplay/Utils/Ranking.hpp"
#include "kit/ZVGameplay/Utils/SceneComponents.hpp"
#include "kit/ZVGameplay/Utils/SceneHelpers.hpp"
#include "kit/ZVGameplay/Utils/StateMachine.hpp"
#include "kit/ZVGameplay/Utils/TextWriter.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ZVGameplay;

// Members are constructed in declaration order and destroyed in reverse, so the clean-up helper is
// in place before the engine starts and is still there while the engine shuts down.
class UtilsTest : public ::testing::Test {
protected:
    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
};

// COUNT is not a state: its value, 3, gives the machine its table size, so valid states are 0 to
// 2.
enum class Phase { Idle, Run, Done, COUNT };

TEST_F(UtilsTest, StateMachineChangesAtTheNextUpdateAndRunsEnterOnce) {
    StateMachine machine(Phase::COUNT);
    std::vector<std::string> trace;
    machine.RegisterState(
        Phase::Idle, [&] { trace.push_back("enter idle"); }, [&] { trace.push_back("idle"); },
        [&] { trace.push_back("exit idle"); });
    machine.RegisterState(Phase::Run, [&] { trace.push_back("enter run"); }, {}, {});
    // SetState only records a request. Asking twice before an update still leads to one entry, and
    // GetState stays at -1, meaning no state yet, until Update carries the change out.
    machine.SetState(Phase::Idle);
    machine.SetState(Phase::Idle);
    EXPECT_EQ(machine.GetState(), -1);
    machine.Update();
    EXPECT_TRUE(machine.IsState(Phase::Idle));
    EXPECT_EQ(machine.GetLastState(), -1);
    machine.SetState(Phase::Run);
    EXPECT_TRUE(machine.IsState(Phase::Idle));
    machine.Update();
    // Two updates give these four entries. Run was registered with empty update and exit
    // callbacks, so it adds its entry alone, and an empty callback must be accepted without being
    // called.
    EXPECT_EQ(trace, (std::vector<std::string>{"enter idle", "idle", "exit idle", "enter run"}));
    EXPECT_EQ(machine.GetLastState(), static_cast<int>(Phase::Idle));
    // Outside the table: refused, never an out-of-range access.
    machine.SetState(7);
    machine.RegisterState(-1, {}, {}, {});
    machine.Update();
    EXPECT_TRUE(machine.IsState(Phase::Run));
}

class RankingTest : public UtilsTest {
protected:
    // Makes a player on an object of its own and returns the component. It appears in the ranking
    // order after the next engine frame, so tests run a frame before they call Order.
    RankedPlayer& Player(const std::string& name, int points, bool local = false) {
        auto& player = eng::Object::Create(name).AddComponent<RankedPlayer>();
        player.Init(name, local);
        player.SetPoints(points);
        return player;
    }
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (RankedPlayer* player : Ranking::RankedPlayers())
            names.push_back(player->Name());
        return names;
    }
};

// With a1 and b2 both on 10 points, b2 comes first because its name sorts later. Once z joins as
// the local player with 10, it beats a1 although both have the same points.
TEST_F(RankingTest, EqualPointsRankTheLocalPlayerFirstElseTheLaterName) {
    int events = 0;
    const eng::EventToken token = Ranking::RankingChanged.Subscribe([&] { ++events; });
    Player("a1", 10);
    RankedPlayer& b2 = Player("b2", 10);
    Player("c3", 5);
    engine.RunFrame(0.1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b2", "a1", "c3"}));
    EXPECT_EQ(events, 1);
    // The two changes take b2 from 10 to 11 and then to 9, which puts it below a1. Together with
    // the new player they raise one event, because the ranking is brought up to date once a frame
    // and not at each change.
    b2.AddPoints(1);
    b2.AddPoints(-2);
    Player("z", 10, true);
    engine.RunFrame(0.1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"z", "a1", "b2", "c3"}));
    EXPECT_EQ(events, 2);
    // A frame in which no points change must stay silent, so the count remains at 2.
    engine.RunFrame(0.1);
    EXPECT_EQ(events, 2);
    // The handler holds a reference to the local counter, while the event outlives this test body,
    // so it has to be removed before the function returns.
    Ranking::RankingChanged.Unsubscribe(token);
}

TEST_F(RankingTest, ADestroyedPlayerLeavesTheRanking) {
    RankedPlayer& gone = Player("gone", 50);
    Player("stays", 1);
    engine.RunFrame(0.1);
    eng::Destroy(&gone.Owner());
    // Destruction is completed by a frame, after which the list must hold no pointer to the
    // removed player.
    engine.RunFrame(0.1);
    EXPECT_EQ(Order(), std::vector<std::string>{"stays"});
    // Points saturate rather than wrap a leader to the bottom.
    RankedPlayer& stays = *Ranking::RankedPlayers().front();
    // One below the largest int plus 10 does not fit in an int, so the sum has to stop at the
    // maximum.
    stays.SetPoints(std::numeric_limits<int>::max() - 1);
    stays.AddPoints(10);
    EXPECT_EQ(stays.Points(), std::numeric_limits<int>::max());
    Ranking::Clear();
    EXPECT_TRUE(Ranking::RankedPlayers().empty());
}

TEST_F(UtilsTest, NamesComeInTableOrderAndRepeatAfterAFullPass) {
    std::set<std::string> distinct;
    // This first draw counts towards the pass, which is why the loop starts at 1. After NAME_COUNT
    // draws without a repeat, the next draw must give the first name again.
    const std::string first = RandomAINameManager::GetRandomName();
    distinct.insert(first);
    for (int i = 1; i < RandomAINameManager::NAME_COUNT; ++i)
        distinct.insert(RandomAINameManager::GetRandomName());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(RandomAINameManager::NAME_COUNT));
    EXPECT_EQ(RandomAINameManager::GetRandomName(), first);
    // The shared cursor past the shorter table wraps instead of reading outside it.
    for (int i = 0; i < 260; ++i)
        static_cast<void>(RandomAINameManager::GetRandomNameRestricted());
    EXPECT_FALSE(RandomAINameManager::GetRandomName().empty());
    RandomAINameManager::ShuffleList(7);
}

// The three members are initialised in the order written, so the object exists before its
// components and the text is there before the writer. The tests never hand the text to the writer;
// sharing an object is what connects them.
class TextWriterTest : public UtilsTest {
protected:
    eng::Object& object = eng::Object::Create("Text");
    eng::UIText& text = object.AddComponent<eng::UIText>();
    TextWriter& writer = object.AddComponent<TextWriter>();
};

TEST_F(TextWriterTest, TypesLetterByLetterWithAOneLetterTagPairInOneStep) {
    text.SetRichText(true);
    int done = 0;
    writer.m_letterPause = 0.1f;
    writer.SetText("a<b>xy</b>c", [&] { ++done; });
    // The list starts with what SetText has already shown, the letter "a", before any frame has
    // run. Later entries are added only when the text differs, so the test fixes the steps and not
    // the frame on which each one falls.
    std::vector<std::string> shown{text.Text()};
    for (int i = 0; i < 4; ++i) {
        engine.RunFrame(0.1);
        if (shown.back() != text.Text()) shown.push_back(text.Text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "a<b>xy</b>", "a<b>xy</b>c"}));
    EXPECT_EQ(done, 1);
}

TEST_F(TextWriterTest, FinishShowsTheWholeMessageWithoutTheCallback) {
    int done = 0;
    writer.SetText("hello", [&] { ++done; });
    writer.FinishMessage();
    EXPECT_EQ(text.Text(), "hello");
    // Two seconds of frames give a callback that was still pending the time to show itself.
    engine.RunFrames(20, 0.1);
    EXPECT_EQ(done, 0);
    // An empty message has nothing to type, so its callback runs inside SetText, without waiting
    // for a frame.
    writer.SetText("", [&] { ++done; });
    EXPECT_EQ(done, 1);
    writer.ClearMessage();
    EXPECT_EQ(text.Text(), "");
}

TEST_F(UtilsTest, MathHelperValues) {
    // 15 lies halfway between 10 and 20, so it maps to 50. In the clamped call 30 would map to 200
    // and is held at 100.
    EXPECT_FLOAT_EQ(MathHelper::MapFloatUnclamped(15, 10, 20, 0, 100), 50.0f);
    EXPECT_FLOAT_EQ(MathHelper::MapFloatClamped(30, 10, 20, 0, 100), 100.0f);
    EXPECT_FLOAT_EQ(MathHelper::Remap(0.5f, 0, 1, 10, 20), 15.0f);
    EXPECT_EQ(MathHelper::LongPower(3, 0), 1);
    EXPECT_EQ(MathHelper::LongPower(2, 62), std::int64_t{1} << 62);
    EXPECT_EQ(MathHelper::LongPower(2, 64), 0); // wraps
    EXPECT_EQ(MathHelper::LongPower(3, 5), 243);
    // The power is the largest unsigned 64-bit value, which is odd, so the sign stays negative.
    EXPECT_EQ(MathHelper::LongPower(-1, ~std::uint64_t{0}), -1); // a huge power without a huge loop
    EXPECT_FLOAT_EQ(MathHelper::AngleBetween({0, 0}, {1, 1}), 45.0f);
    EXPECT_FLOAT_EQ(MathHelper::AngleBetween({0, 0}, {-1, -1}), -135.0f);
    EXPECT_FLOAT_EQ(MathHelper::AngleBetween({2, 2}, {2, 2}), 0.0f);
    EXPECT_FLOAT_EQ(MathHelper::NormalizeAngle(-30.0f), 330.0f);
    EXPECT_FLOAT_EQ(MathHelper::NormalizeAngle(720.0f), 0.0f);
    // 350 is the same direction as -10, which is within the limits, so it comes back unchanged.
    // 300 equals -60, which is below -20, so it becomes -20, written as 340.
    EXPECT_FLOAT_EQ(MathHelper::ClampAngle(350.0f, -20.0f, 20.0f), 350.0f);
    EXPECT_FLOAT_EQ(MathHelper::ClampAngle(300.0f, -20.0f, 20.0f), 340.0f);
    // 45 degrees is exactly half of a 90 degree step, and the half goes up to 90.
    EXPECT_NEAR(eng::QuatToEuler(MathHelper::RoundRotation2D(eng::EulerToQuat({0, 0, 45}), 90.0f)).z, 90.0f,
                1e-3f);
    const std::vector<glm::vec3> points{{5, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
    // The points at 1 and -1 are equally near, and the earlier one in the list wins. An empty list
    // has no nearest point and answers with infinity, so callers must test for that.
    EXPECT_EQ(MathHelper::GetClosest(glm::vec3(0.0f), points), glm::vec3(1, 0, 0));
    EXPECT_TRUE(std::isinf(MathHelper::GetClosest(glm::vec3(0.0f), std::span<const glm::vec3>{}).x));
    eng::Object& near = eng::Object::Create("Near");
    near.GetTransform().SetPosition({2, 0, 0});
    std::vector<eng::Object*> objects{nullptr, &near};
    // The null entry is skipped. The distance limit is exclusive: an object 2 away is found within
    // 3 but not within 2.
    EXPECT_EQ(MathHelper::GetClosest(glm::vec3(0.0f), objects, 3.0f), &near);
    EXPECT_EQ(MathHelper::GetClosest(glm::vec3(0.0f), objects, 2.0f), nullptr);
}

// At 1080 by 1920 the width is scaled by 1 / 1.0027, about 0.9973, and half of the remainder,
// about 0.0014, is left on each side. A 1000 by 2000 screen is narrower than the wanted aspect, so
// the bands move to the top and bottom. A screen without a size gets the full viewport instead of
// a division by zero.
TEST_F(UtilsTest, CameraAutoFitAddsBandsToKeepThePhoneAspect) {
    const glm::vec4 rect = CameraAutoFit::ViewportFor(1080, 1920);
    EXPECT_NEAR(rect.x, 0.0014f, 1e-4f);
    EXPECT_NEAR(rect.z, 1.0f / 1.0027f, 1e-4f);
    EXPECT_EQ(rect.y, 0.0f);
    const glm::vec4 wide = CameraAutoFit::ViewportFor(1000, 2000);
    EXPECT_GT(wide.y, 0.0f);
    EXPECT_EQ(CameraAutoFit::ViewportFor(0, 0), glm::vec4(0, 0, 1, 1));
}

TEST_F(UtilsTest, PointerPositionIsInScreenWidths) {
    eng::DeviceProfile profile;
    profile.screenWidth = 1000;
    profile.screenHeight = 2000;
    eng::Device::SetProfile(profile);
    eng::Input::Get().InjectPointerDown(0, {500.0f, 2000.0f});
    engine.RunFrame(0.1);
    // Both axes are divided by the width: 500 / 1000 and 2000 / 1000. The vertical value can
    // therefore exceed 1 on a tall screen.
    EXPECT_EQ(InputExtension::unescaledMousePosition(), glm::vec2(0.5f, 2.0f));
}

TEST_F(UtilsTest, SceneHelperRefusesScenesItCannotLoadOrUnload) {
    EXPECT_FALSE(SceneHelper::LoadSceneByName("Nowhere", eng::SceneLoadMode::Single));
    EXPECT_FALSE(SceneHelper::UnloadScene("Nowhere"));
    eng::SceneManager::Get().RegisterScene("Extra", [] { eng::Object::Create("ExtraRoot"); });
    EXPECT_TRUE(SceneHelper::LoadSceneByName("Extra", eng::SceneLoadMode::Additive));
    // The scene is requested by the call above, and its root is looked for after a frame has given
    // the load time to happen.
    engine.RunFrame(0.1);
    EXPECT_NE(eng::Object::Find("ExtraRoot"), nullptr);
    EXPECT_TRUE(SceneHelper::UnloadScene("Extra"));
}

TEST_F(UtilsTest, KillMePleaseDestroysItsObjectAfterItsTime) {
    // Built inactive, so its fields are set before it is created, as a template would.
    eng::Object& doomed = eng::Object::Create("Doomed");
    doomed.SetActive(false);
    doomed.AddComponent<KillMePlease>().m_killTime = 0.5f;
    doomed.SetActive(true);
    // The handle can still be asked after the object is gone, when it reads as null. The plain
    // reference must not be used by then.
    eng::Handle<eng::Object> handle(&doomed);
    // 0.3 s is short of the 0.5 s lifetime, and the later 0.4 s brings the total to 0.7 s, past
    // it. Neither check sits on the boundary, where frame rounding could decide.
    engine.RunFor(0.3, 0.1);
    EXPECT_TRUE(handle.Get());
    engine.RunFor(0.4, 0.1);
    EXPECT_FALSE(handle.Get());
}

} // namespace
