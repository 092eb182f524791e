// The screens' animations as content: named clips of a fraction of a second that slide, scale and fade a
// screen's parts, played by name through the kit's UI animator, with the screens' animation events at
// frames of their clips. A part a template lacks is simply not moved. Needs eng_animation, eng_ui and
// the kit's UI animator.
#pragma once

#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Object.hpp"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace ZVCore {
class UIAnimator;
}
namespace ZVGameplay {
class PrizeBoxKeyCell;
}
class LevelCompleteScreen;
class StartScreen;

namespace content {

// One named clip: float tracks by property (bound with the Bind helpers below), the scale of the
// animator's own object, and events at normalised times.
struct UIClip {
    std::string name;
    float seconds = 0.3f;
    std::vector<eng::FloatTrack> floats{};
    eng::TweenTrack<glm::vec3> scale{};
    std::vector<eng::AnimationEventKey> events{};
};

// A float track of (normalised time, value) keys.
[[nodiscard]] eng::FloatTrack Track(std::string property, std::initializer_list<eng::TweenKey<float>> keys,
                                    eng::Ease ease = eng::Ease::OutCubic);
// A uniform scale track.
[[nodiscard]] eng::TweenTrack<glm::vec3> ScaleTrack(std::initializer_list<eng::TweenKey<float>> keys,
                                                    eng::Ease ease = eng::Ease::OutBack);

// An animator on `object` (on unscaled time: screens move while the battle is slowed or paused) with an
// idle default state and the clips, and the UI animator that plays them by name.
ZVCore::UIAnimator& AddUIAnimator(eng::Object& object, std::vector<UIClip> clips);

// Bindings of a property of the UI animator's clips. A slide moves `target` along `axis` (canvas units)
// by the change of the value, so a layout that moves the part meanwhile keeps its move.
void BindSlide(ZVCore::UIAnimator& animator, std::string property, eng::Object* target, glm::vec2 axis);
void BindScale(ZVCore::UIAnimator& animator, std::string property, eng::Object* target);
// The alpha of the part's group (added when it has none).
void BindAlpha(ZVCore::UIAnimator& animator, std::string property, eng::Object* target);
// The alpha of the part's image colour, its tint kept.
void BindImageAlpha(ZVCore::UIAnimator& animator, std::string property, eng::Object* target);
// A named event of the clips; the handler goes with `owner`.
void OnAnimationEvent(ZVCore::UIAnimator& animator, std::string name, std::function<void()> handler,
                      eng::Component* owner);

// The first object named `name` below `root`, inactive ones included; none when there is none.
[[nodiscard]] eng::Object* FindPart(eng::Object& root, const std::string& name);

// The start screen's "StartOut": the title rises away, the start button pops, the upgrades drop, all fade.
void AnimateStartScreen(StartScreen& screen);
// The level-complete screen's three intros (the key award shown at their frame "AnimEventTryShowKeyReward"),
// its outro fading to black (the next level built behind the fade at "LoadLevelBehindFade"), the key
// award's pop, and each key cell's locked, unlocked and rewarded animations.
void AnimateLevelCompleteScreen(LevelCompleteScreen& screen);
// A prize-box key cell's idle, locked, unlocked and awarded animations (grey when locked, gold when
// unlocked, a pop to gold when awarded).
void AnimateKeyCell(ZVGameplay::PrizeBoxKeyCell& cell);
// A team counter's pulse, named `name`.
ZVCore::UIAnimator& AddScorePulse(eng::Object& counter, const char* name);

} // namespace content
