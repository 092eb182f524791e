// Shared set-up for the Animator tests: an engine on virtual time and one object to animate.
#pragma once

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace eng::testing {

class AnimatorFixture : public ::testing::Test {
protected:
    Animator& Attach(std::shared_ptr<const AnimatorController> controller) {
        return object.AddComponent<Animator>(std::move(controller));
    }
    // Normalised time of the current state on layer 0 (-1 when there is none).
    [[nodiscard]] static float TimeOf(const Animator& animator) {
        const auto info = animator.CurrentState();
        return info ? info->normalisedTime : -1.0f;
    }
    [[nodiscard]] static std::string StateOf(const Animator& animator, int layer = 0) {
        const auto info = animator.CurrentState(layer);
        return info ? std::string(info->name) : std::string();
    }

    Engine engine;
    Object& object = Object::Create("animated");
};

// A controller whose layer 0 holds the given states (the first is the default).
inline std::shared_ptr<AnimatorController> ControllerWith(std::vector<StateSpec> states) {
    auto controller = std::make_shared<AnimatorController>();
    for (auto& state : states)
        EXPECT_TRUE(controller->AddState(std::move(state)));
    return controller;
}

} // namespace eng::testing
