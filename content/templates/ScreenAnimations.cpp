/*
 * Gives screens built in code their motion. A list of clips goes through AddUIAnimator, which
 * makes an engine animator with a state per clip and a UI animator on top of it; the Bind helpers
 * then connect a track's property name to a part of the screen. Track and binding must use the
 * same name, as nothing here checks that they do. The Animate functions look parts up by object
 * name, so they need the finished object tree, and they store the resulting UI animator in the
 * screen or cell.
 */
#include "content/templates/ScreenAnimations.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Handle.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/UI/GameScreens.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"

#include <glm/common.hpp>

#include <memory>
#include <utility>

namespace content {

namespace {

constexpr const char* IDLE_STATE = "Idle";
constexpr eng::Colour KEY_LOCKED{0.35f, 0.36f, 0.42f, 1.0f};
constexpr eng::Colour KEY_GOLD{0.98f, 0.80f, 0.22f, 1.0f};
// How far parts travel when they slide in or out, in canvas units.
constexpr float SLIDE = 480.0f;

using Screen = LevelCompleteScreen;

// A float binding on the UI animator's animator that writes through a weak handle to the part.
void Bind(ZVCore::UIAnimator& animator, std::string property, eng::Object* target,
          std::function<void(eng::Object&, float)> write) {
    // A missing animator or part ends here without a binding, which lets callers pass the result
    // of FindPart unchecked. The handle is looked up again on each write, so a part destroyed
    // later is skipped rather than written through a dangling pointer.
    eng::Animator* engine = animator.GetAnimator();
    if (!engine || !target) return;
    engine->BindFloat(std::move(property),
                      [part = eng::Handle<eng::Object>(*target), write = std::move(write)](float value) {
                          if (eng::Object* object = part.Get()) write(*object, value);
                      });
}

} // namespace

eng::FloatTrack Track(std::string property, std::initializer_list<eng::TweenKey<float>> keys,
                      eng::Ease ease) {
    return eng::FloatTrack{std::move(property), eng::TweenTrack<float>{keys, ease}};
}

// Keys keep their times and order; the value goes to x and y while z stays 1.
eng::TweenTrack<glm::vec3> ScaleTrack(std::initializer_list<eng::TweenKey<float>> keys, eng::Ease ease) {
    eng::TweenTrack<glm::vec3> track;
    track.ease = ease;
    for (const auto& key : keys)
        track.keys.push_back({key.time, glm::vec3(key.value, key.value, 1.0f)});
    return track;
}

// Builds in a fixed order: states into the controller, the controller into the engine animator,
// that animator into the UI animator. The Bind helpers reach the engine animator through the UI
// animator, so they can run only after this returns. The idle state goes in first and is not
// registered with the UI animator by name.
ZVCore::UIAnimator& AddUIAnimator(eng::Object& object, std::vector<UIClip> clips) {
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->AddState(eng::StateSpec{.name = IDLE_STATE, .length = 0.0f});
    for (UIClip& clip : clips) {
        eng::StateSpec state;
        // The name is copied while the tracks are moved, because the loop at the end reads the
        // clip names again.
        state.name = clip.name;
        state.length = clip.seconds;
        state.scale = std::move(clip.scale);
        state.floats = std::move(clip.floats);
        state.events = std::move(clip.events);
        controller->AddState(std::move(state));
    }
    auto& engine = object.AddComponent<eng::Animator>(std::move(controller));
    engine.SetTimeMode(eng::AnimatorTimeMode::Unscaled);
    auto& animator = object.AddComponent<ZVCore::UIAnimator>();
    animator.SetAnimator(&engine);
    for (const UIClip& clip : clips)
        animator.AddState(clip.name);
    return animator;
}

// Writes the change since the last value, not a position. If the value goes from 480 to 300 along
// (1, 0), the part moves by -180 from wherever it is now. The running value starts at 0, so 0
// stands for the part's resting place and a track should end there to bring the part home.
void BindSlide(ZVCore::UIAnimator& animator, std::string property, eng::Object* target, glm::vec2 axis) {
    // Shared so that copies of the callback continue from one running value; a separate value per
    // copy would apply the same move twice. Each call of BindSlide makes its own, so parts bound
    // to one property do not disturb each other.
    auto applied = std::make_shared<float>(0.0f);
    Bind(animator, std::move(property), target, [axis, applied](eng::Object& object, float value) {
        eng::UIRect& rect = eng::UIRect::Of(object);
        rect.SetAnchoredPosition(rect.AnchoredPosition() + axis * (value - *applied));
        *applied = value;
    });
}

// Unlike a slide this sets an absolute scale, so it overwrites a scale set by other code.
void BindScale(ZVCore::UIAnimator& animator, std::string property, eng::Object* target) {
    Bind(animator, std::move(property), target, [](eng::Object& object, float value) {
        object.GetTransform().SetLocalScale({value, value, 1.0f});
    });
}

// The group is looked up on each write and added on the first one that finds none, not when
// binding.
void BindAlpha(ZVCore::UIAnimator& animator, std::string property, eng::Object* target) {
    Bind(animator, std::move(property), target, [](eng::Object& object, float value) {
        eng::UIGroup* group = object.GetComponent<eng::UIGroup>();
        (group ? *group : object.AddComponent<eng::UIGroup>()).SetAlpha(value);
    });
}

// Only alpha is replaced in the colour read back, so a tint set between two writes survives. A
// part without an image is left alone.
void BindImageAlpha(ZVCore::UIAnimator& animator, std::string property, eng::Object* target) {
    Bind(animator, std::move(property), target, [](eng::Object& object, float value) {
        if (eng::UIImage* image = object.GetComponent<eng::UIImage>()) {
            eng::Colour colour = image->GetColour();
            colour.a = value;
            image->SetColour(colour);
        }
    });
}

// Without an engine animator the handler is dropped, as a binding would be.
void OnAnimationEvent(ZVCore::UIAnimator& animator, std::string name, std::function<void()> handler,
                      eng::Component* owner) {
    if (eng::Animator* engine = animator.GetAnimator())
        engine->AddEventHandler(std::move(name), std::move(handler), owner);
}

// Sees only objects that have a UIRect. When names repeat, the first in the search order wins, so
// parts that share a name need a loop of their own.
eng::Object* FindPart(eng::Object& root, const std::string& name) {
    for (eng::UIRect* rect : root.GetComponentsInChildren<eng::UIRect>(true))
        if (rect->Owner().Name() == name) return &rect->Owner();
    return nullptr;
}

// ---- start screen ----

void AnimateStartScreen(StartScreen& screen) {
    eng::Object& root = screen.Owner();
    UIClip out{StartScreen::ANIM_OUT, 0.4f};
    // Times are fractions of the clip's 0.4 seconds: the fade starts at 0.35, or 0.14 seconds in,
    // once the start button has passed its peak at 0.3.
    out.floats = {Track("Fade", {{0.35f, 1.0f}, {1.0f, 0.0f}}, eng::Ease::InQuad),
                  Track("Title", {{0.0f, 0.0f}, {1.0f, SLIDE}}, eng::Ease::InCubic),
                  Track("Start", {{0.0f, 1.0f}, {0.3f, 1.15f}, {1.0f, 0.6f}}, eng::Ease::InOutQuad),
                  Track("Bottom", {{0.1f, 0.0f}, {1.0f, -SLIDE}}, eng::Ease::InCubic)};
    ZVCore::UIAnimator& animator = AddUIAnimator(root, {std::move(out)});
    BindAlpha(animator, "Fade", &root);
    BindSlide(animator, "Title", FindPart(root, "LevelText"), {0.0f, 1.0f});
    BindScale(animator, "Start", FindPart(root, "StartButton"));
    // The three upgrade buttons share one name, so FindPart would reach just one of them. Each
    // match gets its own binding to the same property.
    for (eng::UIRect* rect : root.GetComponentsInChildren<eng::UIRect>(true))
        if (rect->Owner().Name() == "UpgradeButton" || rect->Owner().Name() == "FormationVisuals")
            BindSlide(animator, "Bottom", &rect->Owner(), {0.0f, 1.0f});
    screen.m_animator = &animator;
}

// ---- level-complete screen ----

namespace {

// An intro of `seconds`: the backdrop dims in, the title pops, the coins grow, the key row and the
// buttons slide in; the key award shows at `keyFrame`.
UIClip Intro(const char* name, float seconds, float titlePop, float keyFrame) {
    // Key times are fractions, so one layout serves clips of different length: the title peaks at
    // 0.45, which is 0.45 seconds in the win intro of 1 second and 0.315 in the intros of 0.7.
    UIClip clip{name, seconds};
    clip.floats = {Track("Fade", {{0.0f, 0.0f}, {0.25f, 1.0f}}, eng::Ease::OutQuad),
                   Track("Title", {{0.1f, 0.05f}, {0.45f, titlePop}, {0.6f, 1.0f}}, eng::Ease::OutQuad),
                   Track("Earnings", {{0.25f, 0.4f}, {0.6f, 1.0f}}, eng::Ease::OutBack),
                   Track("Keys", {{0.35f, SLIDE}, {0.75f, 0.0f}}, eng::Ease::OutCubic),
                   Track("Buttons", {{0.45f, -SLIDE}, {1.0f, 0.0f}}, eng::Ease::OutBack)};
    clip.events = {{keyFrame, "AnimEventTryShowKeyReward"}};
    return clip;
}

} // namespace

// Call it after the screen's parts, key cells and key award are in place: parts not found by name
// and empty handles are passed over without a message.
void AnimateLevelCompleteScreen(LevelCompleteScreen& screen) {
    eng::Object& root = screen.Owner();
    // The black the outro fades to, over everything and catching no touches.
    eng::Object& fade = eng::Object::Create("Fade", &root);
    eng::UIRect::Of(fade).Stretch();
    auto& black = fade.AddComponent<eng::UIImage>();
    black.SetColour({0.0f, 0.0f, 0.0f, 0.0f});
    black.SetRaycastTarget(false);

    // Black is full at 0.5 * 0.9 = 0.45 seconds and the load event comes at 0.6 * 0.9 = 0.54, so
    // the level is swapped while nothing shows. Moving the event before the end of the black track
    // would expose the change.
    UIClip outro{Screen::ANIM_LEVEL_WIN_OUTRO, 0.9f};
    outro.floats = {Track("Black", {{0.0f, 0.0f}, {0.5f, 1.0f}}, eng::Ease::InQuad),
                    Track("Buttons", {{0.0f, 0.0f}, {0.4f, -SLIDE}}, eng::Ease::InBack)};
    outro.events = {{0.6f, "LoadLevelBehindFade"}};
    ZVCore::UIAnimator& animator =
        AddUIAnimator(root, {Intro(Screen::ANIM_STAGE_INTRO, 0.7f, 1.2f, 0.6f),
                             Intro(Screen::ANIM_LEVEL_WIN_INTRO, 1.0f, 1.4f, 0.6f),
                             Intro(Screen::ANIM_LEVEL_LOST_INTRO, 0.7f, 1.05f, 0.6f), std::move(outro)});
    // Two different things are called Fade: this property drives the alpha of the whole screen,
    // while the child object of that name is the black image, driven by the Black property.
    BindAlpha(animator, "Fade", &root);
    BindImageAlpha(animator, "Black", &fade);
    BindScale(animator, "Title", FindPart(root, "Title"));
    BindScale(animator, "Earnings", FindPart(root, "Earnings"));
    BindSlide(animator, "Keys", FindPart(root, "KeyRewardHolder"), {1.0f, 0.0f});
    BindSlide(animator, "Buttons", FindPart(root, "EarningsButtons"), {0.0f, 1.0f});
    // The handlers hold a weak handle, so an event that comes after the screen is gone does
    // nothing.
    const eng::Handle<LevelCompleteScreen> self(screen);
    OnAnimationEvent(
        animator, "AnimEventTryShowKeyReward",
        [self] {
            if (LevelCompleteScreen* target = self.Get()) target->AnimEventTryShowKeyReward();
        },
        &screen);
    OnAnimationEvent(
        animator, "LoadLevelBehindFade",
        [self] {
            if (LevelCompleteScreen* target = self.Get()) target->LoadLevelBehindFade();
        },
        &screen);
    screen.m_animator = &animator;

    // The award has an animator of its own because a clip's scale track acts on the animator's own
    // object; on the screen's animator it would scale the whole screen.
    if (eng::Object* award = screen.m_keyRewardObject.Get()) {
        UIClip pop{Screen::ANIM_AWARD_KEY, 0.7f};
        pop.scale = ScaleTrack({{0.0f, 0.05f}, {0.6f, 1.35f}, {1.0f, 1.0f}});
        pop.floats = {Track("Fade", {{0.0f, 0.0f}, {0.3f, 1.0f}})};
        ZVCore::UIAnimator& awardAnimator = AddUIAnimator(*award, {std::move(pop)});
        BindAlpha(awardAnimator, "Fade", award);
        screen.m_keyRewardAnim = &awardAnimator;
    }
    for (const eng::Handle<ZVGameplay::PrizeBoxKeyCell>& cell : screen.m_keyCells)
        if (ZVGameplay::PrizeBoxKeyCell* keyCell = cell.Get()) AnimateKeyCell(*keyCell);
}

void AnimateKeyCell(ZVGameplay::PrizeBoxKeyCell& cell) {
    using Cell = ZVGameplay::PrizeBoxKeyCell;
    UIClip locked{Cell::ANIM_KEY_LOCKED, 0.25f};
    // Two equal keys hold the value for the whole clip, so the cell is grey from the first frame,
    // whatever clip ran before.
    locked.floats = {Track("Gold", {{0.0f, 0.0f}, {1.0f, 0.0f}})};
    UIClip unlocked{Cell::ANIM_KEY_UNLOCKED, 0.25f};
    unlocked.floats = {Track("Gold", {{0.0f, 0.0f}, {1.0f, 1.0f}})};
    unlocked.scale = ScaleTrack({{0.0f, 0.8f}, {1.0f, 1.0f}});
    UIClip awarded{Cell::ANIM_KEY_AWARDED, 0.6f};
    // Gold is reached at 0.5 * 0.6 = 0.3 seconds, the same moment the scale peaks at 1.6.
    awarded.floats = {Track("Gold", {{0.0f, 0.0f}, {0.5f, 1.0f}})};
    awarded.scale = ScaleTrack({{0.0f, 1.0f}, {0.5f, 1.6f}, {1.0f, 1.0f}});
    UIClip idle{Cell::ANIM_KEY_IDLE, 0.0f};
    eng::Object& object = cell.Owner();
    ZVCore::UIAnimator& animator =
        AddUIAnimator(object, {std::move(idle), std::move(locked), std::move(unlocked), std::move(awarded)});
    // Sets the whole colour, replacing the one the cell was built with. A value of 0.5 gives the
    // midpoint (0.665, 0.58, 0.32).
    Bind(animator, "Gold", &object, [](eng::Object& part, float gold) {
        if (eng::UIImage* image = part.GetComponent<eng::UIImage>())
            image->SetColour(glm::mix(KEY_LOCKED, KEY_GOLD, gold));
    });
    cell.m_anim = &animator;
}

// The pulse starts and ends at scale 1, so it leaves the counter at its normal size; the peak of
// 1.3 comes 0.105 seconds in.
ZVCore::UIAnimator& AddScorePulse(eng::Object& counter, const char* name) {
    UIClip pulse{name, 0.3f};
    pulse.scale = ScaleTrack({{0.0f, 1.0f}, {0.35f, 1.3f}, {1.0f, 1.0f}}, eng::Ease::OutQuad);
    return AddUIAnimator(counter, {std::move(pulse)});
}

} // namespace content
