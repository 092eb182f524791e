/*
 * Drives two controllers of a FlockAgentPawn through whole engine frames and reads back the target
 * velocity they write to it. The first test presses, drags and releases a pointer while watching
 * that velocity and the global time scale; the second starts moves toward a goal and watches the
 * velocity, the end of the move and its callback. The bodies have no rigid body, so a target
 * velocity is just a request until the test applies it to the position itself. Pointer input is
 * injected before a frame and its effect is read after that frame.
 */
#include "game/Flocking/FlockMoveController.hpp"
#include "game/Flocking/FlockPlayerController.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Input.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace {

constexpr double DT = 1.0 / 60.0;

class FlockControllersTest : public ::testing::Test {
protected:
    FlockAgentPawn& Body(glm::vec3 position) {
        eng::Object& object = eng::Object::Create("Body");
        object.GetTransform().SetPosition(position);
        return object.AddComponent<FlockAgentPawn>();
    }

    // Declared before the engine, so it is constructed first and destroyed last, after the engine
    // is gone.
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
};

void ExpectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(FlockControllersTest, ADragPastTheDeadZoneSteersAlongTheCamerasGroundAxesInSlowMotion) {
    FlockAgentPawn& body = Body({0.0f, 0.0f, 0.0f});
    eng::Object& camera = eng::Object::Create("Camera");
    camera.SetTag(FlockPlayerController::CAMERA_TAG);
    // Looking down at the field, turned a quarter to the right.
    camera.GetTransform().SetEulerAngles({40.0f, 90.0f, 0.0f});
    FlockPlayerController& controller = eng::Object::Create("Player").AddComponent<FlockPlayerController>();
    controller.SetPawn(&body);
    controller.SetSpeed(4.0f);
    m_engine.RunFrame(DT);

    const glm::vec3 cameraForward = camera.GetTransform().Forward();
    const glm::vec3 groundForward = glm::normalize(glm::vec3(cameraForward.x, 0.0f, cameraForward.z));
    // Up cross forward gives right here: a forward of (0, 0, 1) yields (1, 0, 0). Swapping the
    // operands would flip the sign of the "full left" row.
    const glm::vec3 groundRight = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), groundForward);
    eng::Input& input = eng::Input::Get();
    input.InjectPointerDown(0, {300.0f, 300.0f});
    m_engine.RunFrame(DT);
    EXPECT_TRUE(controller.IsPressing());
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), FlockPlayerController::SLOW_MOTION_TIME_SCALE);

    // Offsets count from the press at (300, 300), with larger y meaning forward: (300, 405) is 105
    // up and asks for 4 * 0.5 = 2, (300, 500) is 200 up and is held at 4, (150, 300) is 150 left
    // and gives -4 along the right axis. The pointer stays down between rows, so they share one
    // press.
    const struct {
        glm::vec2 pointer;
        glm::vec3 expected;
        const char* what;
    } drags[] = {
        {{300.0f, 300.0f}, glm::vec3(0.0f), "no drag"},
        {{300.0f, 350.0f}, glm::vec3(0.0f), "inside the dead zone"},
        {{300.0f, 405.0f}, 4.0f * 0.5f * groundForward, "half-way up: half speed forward"},
        {{300.0f, 500.0f}, 4.0f * groundForward, "past the outer radius: full speed"},
        {{150.0f, 300.0f}, -4.0f * groundRight, "full left"},
    };
    for (const auto& d : drags) {
        input.InjectPointerMove(0, d.pointer);
        m_engine.RunFrame(DT);
        ExpectNear(body.GetTargetVelocity(), d.expected, d.what);
    }

    input.InjectPointerUp(0, {150.0f, 300.0f});
    m_engine.RunFrame(DT);
    EXPECT_FALSE(controller.IsPressing());
    ExpectNear(body.GetTargetVelocity(), glm::vec3(0.0f), "released");
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);

    // Slow motion set by something else is not undone while nobody presses.
    eng::Time::SetTimeScale(0.4f);
    m_engine.RunFrames(3, DT);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 0.4f);
    input.InjectPointerDown(0, {10.0f, 10.0f});
    m_engine.RunFrame(DT);
    // The press is still held here. The time scale must end at 1.0, not go back to the 0.4 that
    // was set before the press.
    eng::Destroy(&controller.Owner());
    m_engine.RunFrame(DT);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f) << "a controller that goes mid-press ends the slow motion";
}

TEST_F(FlockControllersTest, AMoveWalksToTheGoalInItsTimeThenStopsAndCallsBackOnce) {
    FlockAgentPawn& body = Body({0.0f, 2.0f, 0.0f});
    FlockMoveController& mover = body.Owner().AddComponent<FlockMoveController>();
    int arrived = 0;
    // The height of the goal is dropped: from (0, 2, 0) the way is (3, 4) on the ground, 5 units
    // long, so 2 s gives a speed of 2.5 and a velocity of (1.5, 0, 2). It is set by the call
    // itself, before a frame runs.
    mover.MoveTo({3.0f, 10.0f, 4.0f}, 2.0f, [&] { ++arrived; });
    ExpectNear(body.GetTargetVelocity(), {1.5f, 0.0f, 2.0f}, "5 units in 2 s, on the ground plane");
    EXPECT_TRUE(mover.IsMoving());

    // The body has no rigid body here: stand in for its motion.
    eng::Transform& transform = body.Owner().GetTransform();
    // The 600 frames (10 s) are a guard against a move that does not end; 2 s should take about
    // 120.
    for (int frame = 0; frame < 600 && mover.IsMoving(); ++frame) {
        m_engine.RunFrame(DT);
        transform.SetPosition(transform.Position() + body.GetTargetVelocity() * static_cast<float>(DT));
        EXPECT_LE(glm::length(body.GetTargetVelocity()), 2.5f + 1e-4f)
            << "never faster than the move's speed";
    }
    EXPECT_FALSE(mover.IsMoving());
    EXPECT_EQ(arrived, 1);
    ExpectNear(body.GetTargetVelocity(), glm::vec3(0.0f), "stopped");
    EXPECT_NEAR(transform.Position().y, 2.0f, 1e-5f) << "the goal is at the body's own height";
    EXPECT_LT(glm::length(glm::vec2(transform.Position().x - 3.0f, transform.Position().z - 4.0f)),
              FlockMoveController::DISTANCE_CLOSE_ENOUGH);
    m_engine.RunFrames(10, DT);
    EXPECT_EQ(arrived, 1);

    // No time given: each step covers the rest of the way; a frame without time moves nothing.
    mover.MoveTo({3.0f, 0.0f, 10.0f}, 0.0f, nullptr);
    // Taken before the frame, because the expected speed is this distance divided by one DT: about
    // 6 units in 1/60 s is about 360 units per second.
    const glm::vec3 left = glm::vec3(3.0f, 0.0f, 10.0f) - transform.Position();
    m_engine.RunFrame(DT);
    EXPECT_NEAR(glm::length(body.GetTargetVelocity()),
                glm::length(glm::vec2(left.x, left.z)) / static_cast<float>(DT), 0.01f);
    // Dividing the remaining way by a frame time of 0 would give no finite velocity, so the body
    // has to stand still instead.
    m_engine.RunFrame(0.0);
    ExpectNear(body.GetTargetVelocity(), glm::vec3(0.0f), "a frame of no time");

    // A body that goes ends the move without a call.
    mover.MoveTo({0.0f, 0.0f, 0.0f}, 1.0f, [&] { ++arrived; });
    // Destroys the pawn component and not its object, so the mover on that object can still be
    // asked afterwards.
    eng::Destroy(&body);
    m_engine.RunFrame(DT);
    EXPECT_FALSE(mover.IsMoving());
    EXPECT_EQ(arrived, 1);
}

} // namespace
