#include "engine/animation/Animator.hpp"
#include "engine/core/Transform.hpp"
#include "tests/engine/animation/AnimatorTestSupport.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

namespace eng {
namespace {

using testing::AnimatorFixture;
using testing::ControllerWith;

class AnimatorTweenTest : public AnimatorFixture {
protected:
    static void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, 1e-4f)))
            << actual.x << ", " << actual.y << ", " << actual.z;
    }
};

// A popup's slide-and-grow entry and its shrink-away exit.
StateSpec Intro() {
    return {.name = "Intro",
            .length = 1.0f,
            .positionOffset = {.keys = {{0.0f, {0, -100, 0}}, {1.0f, {0, 0, 0}}}},
            .scale = {.keys = {{0.0f, glm::vec3(0.5f)}, {1.0f, glm::vec3(1.0f)}}}};
}
StateSpec Outro() {
    return {.name = "Outro",
            .length = 0.5f,
            .scale = {.keys = {{0.0f, glm::vec3(1.0f)}, {1.0f, glm::vec3(0.0f)}}}};
}

TEST_F(AnimatorTweenTest, TracksMoveTheLocalPositionOffsetAndScaleOverTime) {
    Transform& transform = object.GetTransform();
    transform.SetLocalPosition({10, 0, 0});
    Animator& animator = Attach(ControllerWith({Intro(), Outro()}));
    ExpectNear(transform.LocalPosition(), {10, -100, 0}); // applied from the start, before any frame
    ExpectNear(transform.LocalScale(), glm::vec3(0.5f));

    engine.RunFrame(0.5);
    ExpectNear(transform.LocalPosition(), {10, -50, 0});
    ExpectNear(transform.LocalScale(), glm::vec3(0.75f));

    // Someone else moves the object meanwhile: the offset rides on top of that move.
    transform.Translate({5, 0, 0});
    engine.RunFrame(0.25);
    ExpectNear(transform.LocalPosition(), {15, -25, 0});
    engine.RunFrames(3, 0.25);
    ExpectNear(transform.LocalPosition(), {15, 0, 0});
    ExpectNear(transform.LocalScale(), glm::vec3(1.0f));

    // Once an ended state has been applied it stops writing.
    transform.SetLocalScale(glm::vec3(2.0f));
    engine.RunFrame(0.25);
    ExpectNear(transform.LocalScale(), glm::vec3(2.0f));

    // A state without an offset track leaves the position where it was.
    animator.Play("Outro");
    ExpectNear(transform.LocalScale(), glm::vec3(1.0f));
    engine.RunFrame(0.25);
    ExpectNear(transform.LocalScale(), glm::vec3(0.5f));
    ExpectNear(transform.LocalPosition(), {15, 0, 0});

    // Replaying the entry starts it over from the current layout.
    animator.Play("Intro", 0, 0.0f);
    ExpectNear(transform.LocalPosition(), {15, -100, 0});
}

TEST_F(AnimatorTweenTest, FloatAndColourTracksDriveBoundSettersAndBlendInACrossFade) {
    StateSpec shown{.name = "Shown",
                    .length = 1.0f,
                    .floats = {{"alpha", {.keys = {{0.0f, 1.0f}}}}},
                    .colours = {{"tint", {.keys = {{0.0f, {1, 1, 1, 1}}}}}}};
    StateSpec hide{.name = "Hide",
                   .length = 1.0f,
                   .floats = {{"alpha", {.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}}, .ease = Ease::InQuad}}}};
    Animator& animator = Attach(ControllerWith({shown, hide}));
    float alpha = -1.0f;
    glm::vec4 tint(0.0f);
    int tintCalls = 0;
    animator.BindFloat("alpha", [&](float value) { alpha = value; });
    animator.BindColour("tint", [&](const glm::vec4& value) {
        tint = value;
        ++tintCalls;
    });
    animator.BindColour("unused", [](const glm::vec4&) { ADD_FAILURE() << "no track drives it"; });

    engine.RunFrame(0.1);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    EXPECT_EQ(tint, glm::vec4(1.0f));

    animator.Play("Hide");
    engine.RunFrame(0.5);
    EXPECT_FLOAT_EQ(alpha, 0.75f); // eased in: 1 - 0.5^2

    // Half-way through a fade from Shown, alpha is the mean of both states' values; the tint only the
    // fading state drives holds its value.
    animator.Play("Shown");
    animator.CrossFade("Hide", 1.0f);
    const int callsBefore = tintCalls;
    engine.RunFrame(0.5);
    EXPECT_FLOAT_EQ(alpha, 0.5f * 1.0f + 0.5f * 0.75f);
    EXPECT_EQ(tint, glm::vec4(1.0f));
    EXPECT_GT(tintCalls, callsBefore);
}

} // namespace
} // namespace eng
