/*
 * Computes the soldier's poses from formulas and key poses and feeds them to the ragdoll as
 * targets. For each request SoldierPoseSource reads the weapon blends from the animator, finds the
 * state's pose function by name hash and hands the joint angles to WriteKeyPose, which walks the
 * skeleton from the hips outwards. The controller built here decides which state plays; its states
 * and the pose functions come from the one STATES table. The mixing, easing and writing functions
 * at the end know nothing of soldiers, so other humanoids can use them too.
 */
#include "content/units/SoldierPoses.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "game/Effects/FootStepPlayer.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace content {

namespace {

constexpr std::size_t BONES = HUMANOID_BONES;

// Indexes into a pose's angles, in the order of the humanoid layout and so of the puppet's
// targets. The enum is unscoped so that a name works as an array index without a cast; moving an
// entry would bend the wrong joint.
enum Bone : std::size_t {
    HIPS,
    SPINE,
    HEAD,
    UPPER_ARM_L,
    FOREARM_L,
    HAND_L,
    UPPER_ARM_R,
    FOREARM_R,
    HAND_R,
    THIGH_L,
    SHIN_L,
    FOOT_L,
    THIGH_R,
    SHIN_R,
    FOOT_R,
};

// What the pose functions read from the animator.
struct PoseInputs {
    // Stays first, because the poses fill this struct by position, as in Idle({0.0f, in.twoHanded,
    // 0.0f, 0.0f}). A new field belongs at the end.
    float time = 0.0f; // normalised, unclamped
    // 0 for a weapon in one hand, 1 for one held in both; values between blend the arms.
    float twoHanded = 0.0f;
    // The same kind of blend for the run: 0 lets the arms swing, 1 holds them in front.
    float runWeapon = 0.0f;
    float jumping = 0.0f;
};

// ---- the key poses ----

// Arms as the weapon is held: the first hand (left) carries it, both hands a two-handed one in front.
void HoldWeapon(KeyPose& pose, float twoHanded) {
    // Adds to the angles instead of setting them, so it has to run after a pose has set its own
    // arm angles. At 0 the left arm is at -25 and -70 degrees and the right forearm at -20; at 1
    // both upper arms are at -45 and both forearms at -60.
    pose.angles[UPPER_ARM_L] += glm::vec3(-25.0f - 20.0f * twoHanded, 0.0f, -8.0f);
    pose.angles[FOREARM_L] += glm::vec3(-70.0f + 10.0f * twoHanded, 0.0f, 0.0f);
    pose.angles[UPPER_ARM_R] += glm::vec3(-45.0f * twoHanded, 0.0f, 8.0f * (1.0f - twoHanded));
    pose.angles[FOREARM_R] += glm::vec3(-20.0f - 40.0f * twoHanded, 0.0f, 0.0f);
}

// Standing with a slow breath. It is also the guard that the one-shot poses start from or return
// to: they pass time 0, where the breath is 0, so the guard holds still while they blend.
KeyPose Idle(const PoseInputs& in) {
    KeyPose pose;
    const float breath = std::sin(glm::two_pi<float>() * in.time);
    pose.angles[SPINE] = {3.0f + 2.0f * breath, 0.0f, 0.0f};
    // Turns the head back by as much as the breath tips the spine, which keeps the gaze steady.
    pose.angles[HEAD] = {-2.0f * breath, 0.0f, 0.0f};
    pose.angles[THIGH_L] = {-4.0f, 0.0f, -3.0f};
    pose.angles[THIGH_R] = {-4.0f, 0.0f, 3.0f};
    pose.angles[SHIN_L] = {6.0f, 0.0f, 0.0f};
    pose.angles[SHIN_R] = {6.0f, 0.0f, 0.0f};
    pose.hipsOffset = {0.0f, -0.01f, 0.0f};
    HoldWeapon(pose, in.twoHanded);
    return pose;
}

// One pass is two steps. At time 0.25 the swing is 1, with the left thigh forward at -44 degrees
// and the right one back at 32; at 0.75 they have changed places.
KeyPose Run(const PoseInputs& in) {
    KeyPose pose;
    const float phase = glm::two_pi<float>() * in.time;
    const float swing = std::sin(phase);
    pose.angles[SPINE] = {14.0f, 6.0f * swing, 0.0f};
    pose.angles[HEAD] = {-8.0f, -6.0f * swing, 0.0f};
    pose.angles[THIGH_L] = {-38.0f * swing - 6.0f, 0.0f, 0.0f};
    pose.angles[THIGH_R] = {38.0f * swing - 6.0f, 0.0f, 0.0f};
    // Just the leg that is behind gets the extra bend: at time 0.25 the right shin is at 73
    // degrees and the left at 18.
    pose.angles[SHIN_L] = {18.0f + 55.0f * std::max(0.0f, -swing), 0.0f, 0.0f};
    pose.angles[SHIN_R] = {18.0f + 55.0f * std::max(0.0f, swing), 0.0f, 0.0f};
    pose.angles[FOOT_L] = {-10.0f * swing, 0.0f, 0.0f};
    pose.angles[FOOT_R] = {10.0f * swing, 0.0f, 0.0f};
    // Arms swing against the legs unless a two-handed weapon holds them in front.
    const float free = 1.0f - std::clamp(in.runWeapon, 0.0f, 1.0f);
    // With a blend of 0 the left arm is at 30 degrees when the left thigh is at -44. With 1 the
    // swing drops out and both upper arms stay at -45.
    pose.angles[UPPER_ARM_L] = {30.0f * swing * free - 45.0f * in.runWeapon, 0.0f, -6.0f};
    pose.angles[UPPER_ARM_R] = {-30.0f * swing * free - 45.0f * in.runWeapon, 0.0f, 6.0f};
    pose.angles[FOREARM_L] = {-55.0f, 0.0f, 0.0f};
    pose.angles[FOREARM_R] = {-65.0f, 0.0f, 0.0f};
    // The absolute cosine gives two bobs per pass. The hips are lowest, at -0.04, at times 0.25
    // and 0.75, where the controller also places the footsteps, and highest, at -0.01, as the legs
    // pass each other.
    pose.hipsOffset = {0.0f, -0.04f + 0.03f * std::abs(std::cos(phase)), 0.0f};
    return pose;
}

// A swing: wind up to t = 0.3, strike to 0.55, recover to the end. Variation 1 swings level.
KeyPose Attack(const PoseInputs& in) {
    KeyPose ready = Idle({0.0f, in.twoHanded, 0.0f, 0.0f});
    // Each key pose is a copy of the one before with the moving joints changed, so the strike
    // keeps the leg positions of the wind-up.
    KeyPose windUp = ready;
    windUp.angles[UPPER_ARM_L] = {-150.0f, 0.0f, -20.0f};
    windUp.angles[FOREARM_L] = {-80.0f, 0.0f, 0.0f};
    windUp.angles[SPINE] = {-8.0f, 20.0f, 0.0f};
    windUp.angles[THIGH_L] = {10.0f, 0.0f, -3.0f};
    windUp.angles[THIGH_R] = {-25.0f, 0.0f, 3.0f};
    windUp.angles[SHIN_R] = {20.0f, 0.0f, 0.0f};
    // Above 0.5 the right arm goes along with the left; otherwise it keeps its guard through the
    // whole swing.
    if (in.twoHanded > 0.5f) windUp.angles[UPPER_ARM_R] = {-150.0f, 0.0f, 10.0f};
    KeyPose strike = windUp;
    strike.angles[UPPER_ARM_L] = {-25.0f, 0.0f, -5.0f};
    strike.angles[FOREARM_L] = {-10.0f, 0.0f, 0.0f};
    strike.angles[SPINE] = {28.0f, -20.0f, 0.0f};
    strike.angles[HEAD] = {-15.0f, 0.0f, 0.0f};
    strike.hipsOffset = {0.0f, -0.06f, 0.05f};
    if (in.twoHanded > 0.5f) strike.angles[UPPER_ARM_R] = {-25.0f, 0.0f, 5.0f};
    const float t = in.time;
    // Each stretch is rescaled to 0..1 and ends on the key pose the next one starts from, so
    // nothing jumps at 0.3 or 0.55. At t = 0.425 the middle one gives 0.125 / 0.25 = 0.5, half way
    // between wind-up and strike.
    if (t < 0.3f) return MixKeyPoses(ready, windUp, SmoothStep01(t / 0.3f));
    if (t < 0.55f) return MixKeyPoses(windUp, strike, SmoothStep01((t - 0.3f) / 0.25f));
    return MixKeyPoses(strike, ready, SmoothStep01((t - 0.55f) / 0.45f));
}

// Legs tucked, weapon overhead, then struck down on landing.
KeyPose JumpAttack(const PoseInputs& in) {
    KeyPose crouch = Idle({0.0f, in.twoHanded, 0.0f, 0.0f});
    crouch.angles[THIGH_L] = {-40.0f, 0.0f, -5.0f};
    crouch.angles[THIGH_R] = {-40.0f, 0.0f, 5.0f};
    crouch.angles[SHIN_L] = {70.0f, 0.0f, 0.0f};
    crouch.angles[SHIN_R] = {70.0f, 0.0f, 0.0f};
    crouch.angles[SPINE] = {20.0f, 0.0f, 0.0f};
    crouch.hipsOffset = {0.0f, -0.2f, 0.0f};
    // From here on both arms are set whatever the weapon, so the two-handed blend shows in the
    // crouch alone.
    KeyPose tuck = crouch;
    tuck.angles[THIGH_L] = {-75.0f, 0.0f, -8.0f};
    tuck.angles[THIGH_R] = {-75.0f, 0.0f, 8.0f};
    tuck.angles[SHIN_L] = {100.0f, 0.0f, 0.0f};
    tuck.angles[SHIN_R] = {100.0f, 0.0f, 0.0f};
    tuck.angles[UPPER_ARM_R] = {-165.0f, 0.0f, 10.0f};
    tuck.angles[UPPER_ARM_L] = {-165.0f, 0.0f, -10.0f};
    tuck.angles[FOREARM_R] = {-40.0f, 0.0f, 0.0f};
    tuck.angles[FOREARM_L] = {-40.0f, 0.0f, 0.0f};
    tuck.angles[SPINE] = {-10.0f, 0.0f, 0.0f};
    tuck.hipsOffset = {0.0f, 0.0f, 0.0f};
    KeyPose smash = tuck;
    smash.angles[UPPER_ARM_R] = {-20.0f, 0.0f, 0.0f};
    smash.angles[UPPER_ARM_L] = {-20.0f, 0.0f, 0.0f};
    smash.angles[FOREARM_R] = {-5.0f, 0.0f, 0.0f};
    smash.angles[FOREARM_L] = {-5.0f, 0.0f, 0.0f};
    smash.angles[SPINE] = {35.0f, 0.0f, 0.0f};
    smash.angles[THIGH_L] = {-50.0f, 0.0f, -5.0f};
    smash.angles[THIGH_R] = {-20.0f, 0.0f, 5.0f};
    smash.angles[SHIN_L] = {60.0f, 0.0f, 0.0f};
    smash.angles[SHIN_R] = {40.0f, 0.0f, 0.0f};
    const float t = in.time;
    // Up within the first fifth, held until 0.6, then down. The last frame is the smash itself;
    // getting back to the guard is left to the fade of the transition that leaves this state.
    if (t < 0.2f) return MixKeyPoses(crouch, tuck, SmoothStep01(t / 0.2f));
    if (t < 0.6f) return tuck;
    return MixKeyPoses(tuck, smash, SmoothStep01((t - 0.6f) / 0.4f));
}

KeyPose Lying() {
    KeyPose pose;
    // Tips the whole body over, because the other bones build on the rotation of the hips. The
    // offset below then brings the hips down to the ground.
    pose.angles[HIPS] = {-85.0f, 0.0f, 0.0f};
    pose.angles[UPPER_ARM_L] = {-10.0f, 0.0f, -70.0f};
    pose.angles[UPPER_ARM_R] = {-10.0f, 0.0f, 70.0f};
    pose.angles[FOREARM_L] = {-20.0f, 0.0f, 0.0f};
    pose.angles[FOREARM_R] = {-20.0f, 0.0f, 0.0f};
    pose.angles[THIGH_L] = {-10.0f, 0.0f, -10.0f};
    pose.angles[THIGH_R] = {-20.0f, 0.0f, 10.0f};
    pose.angles[SHIN_L] = {15.0f, 0.0f, 0.0f};
    pose.angles[SHIN_R] = {30.0f, 0.0f, 0.0f};
    pose.hipsOffset = {0.0f, -0.8f, -0.1f};
    return pose;
}

KeyPose Fall(const PoseInputs& in) {
    KeyPose stagger = Idle({0.0f, in.twoHanded, 0.0f, 0.0f});
    stagger.angles[SPINE] = {-20.0f, 0.0f, 0.0f};
    stagger.angles[UPPER_ARM_L] = {-60.0f, 0.0f, -40.0f};
    stagger.angles[UPPER_ARM_R] = {-60.0f, 0.0f, 40.0f};
    // Ends on exactly the pose that the lying state holds, so going over to that state at the end
    // of the fall moves nothing.
    return MixKeyPoses(stagger, Lying(), SmoothStep01(in.time));
}

KeyPose GetUp(const PoseInputs& in) {
    // Starting from the lying pose leaves the arms as they were on the ground; they come back to
    // the guard in the second half.
    KeyPose kneel = Lying();
    kneel.angles[HIPS] = {-30.0f, 0.0f, 0.0f};
    kneel.angles[SPINE] = {40.0f, 0.0f, 0.0f};
    kneel.angles[THIGH_L] = {-90.0f, 0.0f, -5.0f};
    kneel.angles[THIGH_R] = {-30.0f, 0.0f, 5.0f};
    kneel.angles[SHIN_L] = {90.0f, 0.0f, 0.0f};
    kneel.angles[SHIN_R] = {110.0f, 0.0f, 0.0f};
    kneel.hipsOffset = {0.0f, -0.45f, 0.0f};
    const KeyPose stand = Idle({0.0f, in.twoHanded, 0.0f, 0.0f});
    const float t = in.time;
    // From the ground to one knee by 0.5, then up to the guard. Both ends match the neighbouring
    // states, the lying pose and Idle at time 0.
    if (t < 0.5f) return MixKeyPoses(Lying(), kneel, SmoothStep01(t / 0.5f));
    return MixKeyPoses(kneel, stand, SmoothStep01((t - 0.5f) / 0.5f));
}

KeyPose Celebrate(const PoseInputs& in) {
    KeyPose pose;
    const float wave = std::sin(glm::two_pi<float>() * in.time);
    // Double the frequency with the negative half cut off: two hops per pass, from 0 to 0.25 and
    // from 0.5 to 0.75, with the feet down in between. At the top, at 0.125, the hips are up by
    // 0.08.
    const float hop = std::max(0.0f, std::sin(glm::two_pi<float>() * in.time * 2.0f));
    pose.angles[UPPER_ARM_L] = {-165.0f + 15.0f * wave, 0.0f, -15.0f};
    pose.angles[UPPER_ARM_R] = {-165.0f - 15.0f * wave, 0.0f, 15.0f};
    pose.angles[FOREARM_L] = {-20.0f, 0.0f, 0.0f};
    pose.angles[FOREARM_R] = {-20.0f, 0.0f, 0.0f};
    pose.angles[SPINE] = {-8.0f, 0.0f, 0.0f};
    pose.angles[HEAD] = {-15.0f, 0.0f, 0.0f};
    pose.angles[THIGH_L] = {-10.0f * hop, 0.0f, -4.0f};
    pose.angles[THIGH_R] = {-10.0f * hop, 0.0f, 4.0f};
    pose.angles[SHIN_L] = {20.0f * hop, 0.0f, 0.0f};
    pose.angles[SHIN_R] = {20.0f * hop, 0.0f, 0.0f};
    pose.hipsOffset = {0.0f, 0.08f * hop, 0.0f};
    return pose;
}

// Landing from a drop: deep knees, then standing.
KeyPose Drop(const PoseInputs& in) {
    KeyPose land = Idle({0.0f, in.twoHanded, 0.0f, 0.0f});
    land.angles[THIGH_L] = {-60.0f, 0.0f, -8.0f};
    land.angles[THIGH_R] = {-60.0f, 0.0f, 8.0f};
    land.angles[SHIN_L] = {95.0f, 0.0f, 0.0f};
    land.angles[SHIN_R] = {95.0f, 0.0f, 0.0f};
    land.angles[SPINE] = {30.0f, 0.0f, 0.0f};
    land.hipsOffset = {0.0f, -0.3f, 0.0f};
    // Starts at the deepest point of the landing, which is why the controller goes to this state
    // without a fade: a blend would soften the impact.
    return MixKeyPoses(land, Idle({0.0f, in.twoHanded, 0.0f, 0.0f}), SmoothStep01(in.time));
}

// The new weapon raised high, then back to the guard.
KeyPose NewWeapon(const PoseInputs& in) {
    const KeyPose guard = Idle({0.0f, in.twoHanded, 0.0f, 0.0f});
    KeyPose raised = guard;
    raised.angles[UPPER_ARM_L] = {-170.0f, 0.0f, -10.0f};
    raised.angles[FOREARM_L] = {-10.0f, 0.0f, 0.0f};
    raised.angles[HEAD] = {-20.0f, 0.0f, 0.0f};
    const float up =
        in.time < 0.5f ? SmoothStep01(in.time / 0.3f) : 1.0f - SmoothStep01((in.time - 0.5f) / 0.5f);
    // The rise is over at 0.3, and the clamp in SmoothStep01 keeps the arm up until 0.5. After
    // that it eases down and is half way at 0.75.
    return MixKeyPoses(guard, raised, up);
}

KeyPose OnHorse(const PoseInputs& in) {
    KeyPose pose;
    // The thighs go forward and out round the horse. The shins bend back by nearly the same angle,
    // 85 against 80, so they hang close to upright.
    pose.angles[THIGH_L] = {-80.0f, 0.0f, -25.0f};
    pose.angles[THIGH_R] = {-80.0f, 0.0f, 25.0f};
    pose.angles[SHIN_L] = {85.0f, 0.0f, 0.0f};
    pose.angles[SHIN_R] = {85.0f, 0.0f, 0.0f};
    pose.angles[SPINE] = {8.0f + 4.0f * std::sin(glm::two_pi<float>() * in.time), 0.0f, 0.0f};
    HoldWeapon(pose, in.twoHanded);
    // Comes on top of what HoldWeapon added: the weapon arm ends at -55 degrees with one hand and
    // at -75 with two.
    pose.angles[UPPER_ARM_L].x -= 30.0f;
    return pose;
}

// An archer's draw: bow arm out in front, string hand at the chest.
KeyPose Aim(const PoseInputs& in) {
    // Passes no weapon blend, since both arms are set below.
    KeyPose pose = Idle({in.time, 0.0f, 0.0f, 0.0f});
    // The body turns aside by 25 degrees and the head turns back by as much, so the archer stands
    // side-on and still looks ahead.
    pose.angles[SPINE] = {2.0f, -25.0f, 0.0f};
    pose.angles[HEAD] = {0.0f, 25.0f, 0.0f};
    pose.angles[UPPER_ARM_L] = {-90.0f, 0.0f, -10.0f};
    pose.angles[FOREARM_L] = {-5.0f, 0.0f, 0.0f};
    pose.angles[UPPER_ARM_R] = {-85.0f, 0.0f, 20.0f};
    pose.angles[FOREARM_R] = {-120.0f, 0.0f, 0.0f};
    return pose;
}

// ---- states ----

using PoseFn = KeyPose (*)(const PoseInputs&);

// One animator state and its pose. The name, length and loop flag go to the controller, while the
// pose function is looked up by the name's hash.
struct StateRow {
    const char* name;
    float length;
    bool loop;
    PoseFn pose;
};

// Fits Lying, which needs no inputs, to the function type of the table.
KeyPose LyingPose(const PoseInputs&) {
    return Lying();
}

// The one list of soldier states; a new row is picked up by both the controller and the pose
// lookup. A looping pose has to end where it starts, while a one-shot pose is held at its end
// value.
const std::array<StateRow, 12> STATES{{
    {SOLDIER_STATE_IDLE, 2.0f, true, &Idle},
    {SOLDIER_STATE_RUN, 0.6f, true, &Run},
    {SOLDIER_STATE_ATTACK, 0.8f, false, &Attack},
    {SOLDIER_STATE_JUMP_ATTACK, 0.6f, false, &JumpAttack},
    {SOLDIER_STATE_FALL, 0.4f, false, &Fall},
    {SOLDIER_STATE_LYING, 1.0f, true, &LyingPose},
    {SOLDIER_STATE_GET_UP, 0.5f, false, &GetUp},
    {SOLDIER_STATE_CELEBRATE, 1.0f, true, &Celebrate},
    {SOLDIER_STATE_DROP, 0.3f, false, &Drop},
    {SOLDIER_STATE_NEW_WEAPON, 0.8f, false, &NewWeapon},
    {SOLDIER_STATE_ON_HORSE, 1.2f, true, &OnHorse},
    {SOLDIER_STATE_AIM, 2.0f, true, &Aim},
}};

// The hashes are worked out once, on the first call, and in table order, so one index fits both
// arrays.
PoseFn PoseOfState(int hash) {
    static const std::array<int, STATES.size()> hashes = [] {
        std::array<int, STATES.size()> out{};
        for (std::size_t i = 0; i < STATES.size(); ++i)
            out[i] = eng::AnimationNameHash(STATES[i].name);
        return out;
    }();
    for (std::size_t i = 0; i < STATES.size(); ++i) {
        if (hashes[i] == hash) return STATES[i].pose;
    }
    // A state that isn't in the table is shown standing.
    return &Idle;
}

// Hashed at compile time, because the pose source reads these for each pose it makes.
constexpr int ID_WEAPON_HANDS_BLEND = eng::AnimationNameHash(FlockAgentPawn::WEAPON_HANDS_BLEND_PARAM);
constexpr int ID_RUN_WEAPON_BLEND = eng::AnimationNameHash(FlockAgentPawn::RUN_HOLDING_WEAPON_BLEND_PARAM);
constexpr int ID_ATTACK_BLEND = eng::AnimationNameHash(FlockAgentPawn::ATTACK_TYPE_BLEND_PARAM);

// Adds the states, then the parameters, then the transitions. Where two transitions out of a state
// can hold at once, the one meant to win is added first, so the order of the calls below matters.
std::shared_ptr<const eng::AnimatorController> BuildController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    using C = eng::ConditionMode;
    using T = eng::TransitionSpec;
    for (const StateRow& row : STATES) {
        eng::StateSpec state;
        state.name = row.name;
        state.length = row.length;
        state.loop = row.loop;
        // A footstep at each foot fall of the run cycle.
        if (std::string_view(row.name) == SOLDIER_STATE_RUN)
            state.events = {{0.25f, FootStepPlayer::FOOTSTEP_EVENT}, {0.75f, FootStepPlayer::FOOTSTEP_EVENT}};
        controller->AddState(std::move(state));
    }
    controller->SetDefaultState(SOLDIER_STATE_IDLE);
    controller->AddTrigger(FlockAgentPawn::ATTACK_TRIGGER);
    controller->AddTrigger(FlockAgentPawn::ANIM_PARAM_FALL_OVER);
    controller->AddTrigger(FlockAgentPawn::ANIM_PARAM_GETUP);
    controller->AddTrigger(FlockAgentPawn::ANIM_PARAM_CELEBRATE);
    controller->AddTrigger(FlockAgentPawn::ANIM_PARAM_DROP);
    controller->AddBool(FlockAgentPawn::ANIM_PARAM_HAS_TARGET);
    controller->AddBool(FlockAgentPawn::ON_HORSE_ANIM_PARAM);
    controller->AddBool(FlockAgentPawn::DEFAULT_RUNNING_LABEL);
    controller->AddFloat(FlockAgentPawn::RUN_HOLDING_WEAPON_BLEND_PARAM);
    controller->AddFloat(FlockAgentPawn::WEAPON_HANDS_BLEND_PARAM);
    controller->AddFloat(FlockAgentPawn::ATTACK_TYPE_BLEND_PARAM);
    controller->AddFloat(FlockAgentPawn::ATTACK_VARIATION_BLEND_PARAM);

    // The threshold counts for comparisons such as Above; the true and false tests leave it at 0.
    const auto cond = [](const char* parameter, C mode, float threshold = 0.0f) {
        return eng::ConditionSpec{parameter, mode, threshold};
    };
    const char* running = FlockAgentPawn::DEFAULT_RUNNING_LABEL;

    // Falls, celebrations, drops and the horse interrupt anything.
    controller->AddAnyStateTransition(
        T{SOLDIER_STATE_FALL, {cond(FlockAgentPawn::ANIM_PARAM_FALL_OVER, C::IsTrue)}, std::nullopt, 0.05f});
    controller->AddAnyStateTransition(T{SOLDIER_STATE_CELEBRATE,
                                        {cond(FlockAgentPawn::ANIM_PARAM_CELEBRATE, C::IsTrue)},
                                        std::nullopt,
                                        0.2f});
    controller->AddAnyStateTransition(
        T{SOLDIER_STATE_DROP, {cond(FlockAgentPawn::ANIM_PARAM_DROP, C::IsTrue)}, std::nullopt, 0.0f});
    controller->AddAnyStateTransition(T{
        SOLDIER_STATE_ON_HORSE, {cond(FlockAgentPawn::ON_HORSE_ANIM_PARAM, C::IsTrue)}, std::nullopt, 0.1f});

    // Strikes from any upright state: the attack blend picks the jump.
    for (const char* from : {SOLDIER_STATE_IDLE, SOLDIER_STATE_RUN, SOLDIER_STATE_AIM, SOLDIER_STATE_ATTACK,
                             SOLDIER_STATE_ON_HORSE, SOLDIER_STATE_CELEBRATE, SOLDIER_STATE_DROP,
                             SOLDIER_STATE_NEW_WEAPON, SOLDIER_STATE_GET_UP}) {
        // Has to come before the plain strike: a trigger with an attack type of 1 meets the
        // conditions of both, while with 0 just the plain one fits. The jump attack, the fall and
        // lying aren't in the list of starting states, so a strike can't cut into them.
        controller->AddTransition(from, T{SOLDIER_STATE_JUMP_ATTACK,
                                          {cond(FlockAgentPawn::ATTACK_TRIGGER, C::IsTrue),
                                           cond(FlockAgentPawn::ATTACK_TYPE_BLEND_PARAM, C::Above, 0.5f)},
                                          std::nullopt,
                                          0.05f});
        controller->AddTransition(
            from,
            T{SOLDIER_STATE_ATTACK, {cond(FlockAgentPawn::ATTACK_TRIGGER, C::IsTrue)}, std::nullopt, 0.08f});
    }
    // Comes before the transition to aiming, so a soldier who is running and also has a target
    // runs.
    controller->AddTransition(SOLDIER_STATE_IDLE,
                              T{SOLDIER_STATE_RUN, {cond(running, C::IsTrue)}, std::nullopt, 0.15f});
    controller->AddTransition(
        SOLDIER_STATE_IDLE,
        T{SOLDIER_STATE_AIM, {cond(FlockAgentPawn::ANIM_PARAM_HAS_TARGET, C::IsTrue)}, std::nullopt, 0.2f});
    controller->AddTransition(
        SOLDIER_STATE_AIM,
        T{SOLDIER_STATE_IDLE, {cond(FlockAgentPawn::ANIM_PARAM_HAS_TARGET, C::IsFalse)}, std::nullopt, 0.2f});
    controller->AddTransition(SOLDIER_STATE_AIM,
                              T{SOLDIER_STATE_RUN, {cond(running, C::IsTrue)}, std::nullopt, 0.15f});
    controller->AddTransition(SOLDIER_STATE_RUN,
                              T{SOLDIER_STATE_IDLE, {cond(running, C::IsFalse)}, std::nullopt, 0.2f});
    // There is no way from celebrating straight to idle: it loops until the soldier runs or
    // strikes, or until one of the any-state transitions takes over.
    controller->AddTransition(SOLDIER_STATE_CELEBRATE,
                              T{SOLDIER_STATE_RUN, {cond(running, C::IsTrue)}, std::nullopt, 0.2f});
    controller->AddTransition(
        SOLDIER_STATE_ON_HORSE,
        T{SOLDIER_STATE_IDLE, {cond(FlockAgentPawn::ON_HORSE_ANIM_PARAM, C::IsFalse)}, std::nullopt, 0.1f});
    // Getting up may cut the fall short. Without the trigger, the next transition has no condition
    // but an exit time of 1, so the soldier goes on to lying and stays there until told to get up.
    controller->AddTransition(
        SOLDIER_STATE_FALL,
        T{SOLDIER_STATE_GET_UP, {cond(FlockAgentPawn::ANIM_PARAM_GETUP, C::IsTrue)}, std::nullopt, 0.1f});
    controller->AddTransition(SOLDIER_STATE_FALL, T{SOLDIER_STATE_LYING, {}, 1.0f, 0.1f});
    controller->AddTransition(
        SOLDIER_STATE_LYING,
        T{SOLDIER_STATE_GET_UP, {cond(FlockAgentPawn::ANIM_PARAM_GETUP, C::IsTrue)}, std::nullopt, 0.1f});
    // One-shot states go back to running or standing at their end.
    for (const char* from : {SOLDIER_STATE_ATTACK, SOLDIER_STATE_JUMP_ATTACK, SOLDIER_STATE_GET_UP,
                             SOLDIER_STATE_DROP, SOLDIER_STATE_NEW_WEAPON}) {
        // Both wait for the end of the state. The run has to come first, because the transition to
        // idle has no condition and would hold for a running soldier too.
        controller->AddTransition(from, T{SOLDIER_STATE_RUN, {cond(running, C::IsTrue)}, 1.0f, 0.15f});
        controller->AddTransition(from, T{SOLDIER_STATE_IDLE, {}, 1.0f, 0.15f});
    }
    return controller;
}

} // namespace

// ---- shared key-pose machinery ----

namespace {

// The skeleton the poses bend: per bone its parent, rest centre and joint anchor (root frame).
struct Skeleton {
    // Index of the parent bone, negative for the bone that has none.
    std::array<int, BONES> parent{};
    std::array<glm::vec3, BONES> centre{};
    // The point the bone turns about, where it joins its parent.
    std::array<glm::vec3, BONES> anchor{};
};

// Read from the layout once, on first use, and shared by all puppets. It has the layout's own
// size; WriteKeyPose scales it to each body.
const Skeleton& SharedSkeleton() {
    static const Skeleton skeleton = [] {
        Skeleton out;
        const std::vector<eng::HumanoidPart> parts = eng::HumanoidLayout();
        for (std::size_t i = 0; i < BONES && i < parts.size(); ++i) {
            out.parent[i] = parts[i].parent;
            out.centre[i] = parts[i].centre;
            out.anchor[i] = parts[i].jointAnchor;
        }
        return out;
    }();
    return skeleton;
}

// Pitch, yaw and roll about x, y and z. glm applies the x turn first, then y, then z, so the order
// matters once a bone has more than one angle.
glm::quat Rotation(const glm::vec3& degrees) {
    return glm::quat(glm::radians(degrees));
}

} // namespace

// Bends the skeleton by the pose's angles and writes the result as world targets. Without targets,
// a target root or muscles it returns false and leaves out untouched. A list longer than the
// skeleton has its first bones written, but the result is still false because the rest got
// nothing.
bool WriteKeyPose(const KeyPose& pose, const eng::Puppet& puppet, eng::PuppetPose& out) {
    const Skeleton& skeleton = SharedSkeleton();
    const std::size_t count = std::min(out.targets.size(), BONES);
    const eng::Object* rootObject = puppet.TargetRoot();
    if (count == 0 || !rootObject || puppet.Muscles().empty()) return false;
    const eng::Transform& root = rootObject->GetTransform();
    const glm::vec3 rootPosition = root.Position();
    const glm::quat rootRotation = root.Rotation();
    // The rest pose's scale (a taller or shorter soldier): hips height over the layout's.
    const float scale = skeleton.centre[HIPS].y > 0.0f
                            ? (puppet.Muscles()[0].restPosition.y / skeleton.centre[HIPS].y)
                            : 1.0f;
    std::array<glm::quat, BONES> rotation{};
    std::array<glm::vec3, BONES> position{};
    std::array<glm::quat, BONES> local{};
    // Reads the parent's finished position and rotation, so the layout has to list a parent before
    // its children.
    for (std::size_t i = 0; i < count; ++i) {
        local[i] = Rotation(pose.angles[i]);
        const int parent = skeleton.parent[i];
        if (parent < 0) {
            rotation[i] = local[i];
            // The hips turn about their own centre. Their offset is scaled along with the body:
            // -0.8 becomes -0.88 for a soldier 1.1 times the layout's size.
            position[i] = skeleton.centre[i] * scale + pose.hipsOffset * scale;
            continue;
        }
        const auto p = static_cast<std::size_t>(parent);
        // Finds the joint on the turned parent, then swings the bone about it. With an unturned
        // parent at the origin, the joint at (0, -0.2, 0) and the bone's centre at (0, -0.4, 0), a
        // bend of -90 degrees about x puts the centre at (0, -0.2, 0.2).
        const glm::vec3 anchor =
            position[p] + rotation[p] * ((skeleton.anchor[i] - skeleton.centre[p]) * scale);
        rotation[i] = rotation[p] * local[i];
        position[i] = anchor + rotation[i] * ((skeleton.centre[i] - skeleton.anchor[i]) * scale);
    }
    for (std::size_t i = 0; i < count; ++i) {
        eng::PuppetTarget& target = out.targets[i];
        // The walk above works in the root's frame, so the root's place and rotation are put on
        // last, once for each bone.
        target.position = rootPosition + rootRotation * position[i];
        target.rotation = rootRotation * rotation[i];
        // Leaves out the root's rotation: a bone with a parent gets its bend relative to that
        // parent.
        target.localRotation = skeleton.parent[i] < 0 ? rotation[i] : local[i];
    }
    return count == out.targets.size();
}

// Mixes each angle by itself, in degrees and not along the shortest turn: a forearm going from -80
// to -10 is at -45 for t = 0.5. t isn't clamped, so values outside 0..1 overshoot the key poses.
KeyPose MixKeyPoses(const KeyPose& a, const KeyPose& b, float t) {
    KeyPose out;
    for (std::size_t i = 0; i < HUMANOID_BONES; ++i)
        out.angles[i] = a.angles[i] + (b.angles[i] - a.angles[i]) * t;
    out.hipsOffset = a.hipsOffset + (b.hipsOffset - a.hipsOffset) * t;
    return out;
}

// Flat at both ends, so movements start and stop softly: 0.25 gives about 0.16 and 0.5 gives 0.5.
// Thanks to the clamp, a caller may pass a time beyond its stretch and gets the end value.
float SmoothStep01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float KeyPoseTime(const eng::StateStatus& state) {
    return state.loop ? state.normalisedTime - std::floor(state.normalisedTime)
                      : std::min(state.normalisedTime, 1.0f);
}

// Built on the first call and shared from then on; the parameter values and the current state
// belong to each soldier's animator.
std::shared_ptr<const eng::AnimatorController> SoldierAnimatorController() {
    static const std::shared_ptr<const eng::AnimatorController> controller = BuildController();
    return controller;
}

// The callback holds a handle, so it can tell when the animator is gone. It returns true just when
// a full pose was written; a missing animator, a wrong number of targets or no key pose gives
// false.
eng::Puppet::FullPoseSource SoldierPoseSource(eng::Animator& animator) {
    return [handle = eng::Handle<eng::Animator>(animator)](const eng::Puppet& puppet, eng::PuppetPose& pose) {
        const eng::Animator* animator = handle.Get();
        if (!animator || pose.targets.size() != BONES) return false;
        PoseInputs inputs;
        inputs.twoHanded = animator->GetFloat(ID_WEAPON_HANDS_BLEND);
        inputs.runWeapon = animator->GetFloat(ID_RUN_WEAPON_BLEND);
        inputs.jumping = animator->GetFloat(ID_ATTACK_BLEND);
        // The blends are read once above and copied for each call, so the hash and the time are
        // all that differs between the poses asked for here.
        const std::optional<KeyPose> key = AnimatorKeyPose(*animator, [&inputs](int hash, float time) {
            PoseInputs at = inputs;
            at.time = time;
            return PoseOfState(hash)(at);
        });
        return key && WriteKeyPose(*key, puppet, pose);
    };
}

} // namespace content
