// A horse carrying one rider: on battle start it gallops forward, knocks down enemies it runs into,
// drops its rider near the stop line and rides off screen. Needs the rider's body and behaviour, the
// flock and level managers, the gameplay events and the game settings (cavalry damage).
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/physics/PhysicsReceivers.hpp"
#include "engine/render/Material.hpp"
#include "game/Flocking/FlockAIController.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Animator;
class AudioSource;
class Object;
class RigidBody;
} // namespace eng

class FlockAgentPawn;
class MeshLook;
class StateMachine;

class Cavalry final : public eng::Component, public eng::TriggerReceiver {
public:
    struct ThemedAudioClip {
        std::string theme; // a level theme id
        eng::AudioClipPtr audioClip;
    };

    enum class BehaviourState : std::int32_t {
        IDLE = 0,
        CHARGE = 1,
        DISSEMBARK = 2,
        FLEE = 3,
        NUM_STATES = 4
    };

    static constexpr float HORSE_SPEED_MIN = 10.0f;
    static constexpr float HORSE_SPEED_MAX = 15.0f;
    static constexpr float ACCELERATION_RATE = 4.0f;
    static constexpr float CHARGE_Z_OFFSET = 10.0f;
    static constexpr float FLEE_Z_OFFSET = 20.0f;
    static constexpr float OFF_SCREEN_X = 50.0f;
    static constexpr std::int32_t MAX_FLEE_TIME = 3;
    static constexpr float TURN_TIME_MULTI = 0.5f;
    static constexpr float MIN_KNOCKDOWN_DELAY = 0.05f;
    static constexpr float MAX_KNOCKDOWN_DELAY = 0.125f;
    static constexpr const char* PARAM_TRIGGER_START_RUNNING = "StartRunning";
    // The charge ends within this z distance of the stop line (or once the horse has crossed it).
    static constexpr float STOP_LINE_WINDOW = 1.0f;

    Cavalry();
    ~Cavalry() override;

    // ---- set by the template ----
    void SetRiderPawn(FlockAgentPawn* pawn);
    void SetAudioSource(eng::AudioSource* source);
    void SetAudioClips(std::vector<ThemedAudioClip> clips) { m_audioClips = std::move(clips); }
    void SetRiderAiController(FlockAIController* controller);
    void SetCavalryAnimator(eng::Animator* animator);
    void SetRiderObject(eng::Object* rider);
    void SetHorseMeshRenderer(MeshLook* mesh);
    // The unit's root, destroyed when the flight off screen ends (default: the horse's own object).
    void SetUnitRoot(eng::Object* root);
    void SetTeamMaterials(const std::array<eng::Material, 2>& materials) { m_teamMaterials = materials; }

    // ---- operations ----
    [[nodiscard]] FlockAgentPawn* RiderPawn() const noexcept;
    // Dismounts the rider into the given behaviour state; the horse then flees. Nothing once dismounted.
    void EjectRider(FlockAIController::BehaviourState state);
    void PlayGallopSound();
    void SetupStateMachine();
    void SetupRider();
    void ChangeHorseColour(int team);
    // The clip of the last entry for this theme; none when no entry matches.
    [[nodiscard]] eng::AudioClipPtr GallopClipFor(const std::string& theme) const;

    // ---- event handlers ----
    void OnBattleStart();
    void OnZoomSlowDownActivated();
    void OnZoomSlowDownFinished();
    void OnTriggerEnter(eng::Collider& other) override;

    // ---- state (tests, the renderer) ----
    [[nodiscard]] BehaviourState GetState() const;
    [[nodiscard]] float GetStateTime() const;
    [[nodiscard]] const glm::vec3& OffScreenEndPos() const noexcept { return m_offScreenEndPos; }
    [[nodiscard]] float MaxZCharge() const noexcept { return m_maxZCharge; }
    [[nodiscard]] float DesiredHorseSpeed() const noexcept { return m_desiredHorseSpeed; }
    [[nodiscard]] float HorseSpeed() const noexcept { return m_horseSpeed; }
    [[nodiscard]] float CavalryDamage() const noexcept { return m_cavalryDamage; }
    [[nodiscard]] bool HasSwung() const noexcept { return m_hasSwung; }
    // The rider is still a child of the horse.
    [[nodiscard]] bool IsRiderMounted() const noexcept { return m_riderMounted; }
    [[nodiscard]] MeshLook* HorseMeshRenderer() const noexcept;
    [[nodiscard]] eng::AudioSource* GetAudioSource() const noexcept;
    [[nodiscard]] eng::Object* RiderObject() const noexcept;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The rider's team (0 without a rider).
    [[nodiscard]] int RiderTeam() const;

private:
    void SetState(BehaviourState state);
    [[nodiscard]] float StopLineZ() const;

    void ChargeEnter();
    void ChargeUpdate();
    void DissembarkEnter();
    void FleeEnter();
    void FleeUpdate();

    eng::Handle<FlockAgentPawn> m_riderPawn;
    eng::Handle<eng::AudioSource> m_audioSource;
    std::vector<ThemedAudioClip> m_audioClips;
    eng::Handle<FlockAIController> m_riderAiController;
    eng::Handle<eng::Animator> m_cavalryAnimator;
    eng::Handle<eng::Object> m_riderObject;
    eng::Handle<eng::Object> m_unitRoot;
    eng::Handle<MeshLook> m_horseMeshRenderer;
    std::array<eng::Material, 2> m_teamMaterials{};
    eng::Handle<eng::RigidBody> m_riderRigidBody;
    std::unique_ptr<StateMachine> m_stateMachine;
    glm::vec3 m_offScreenEndPos{0.0f};
    float m_maxZCharge = 0.0f;
    float m_desiredHorseSpeed = 0.0f;
    float m_horseSpeed = 0.0f;
    float m_cavalryDamage = 0.0f;
    bool m_hasSwung = false;
    bool m_riderMounted = true;
    bool m_subscribed = false;
    bool m_statesRegistered = false;
    bool m_chargeRequested = false;
    // Signed z distance to the stop line at the previous charge frame (a sign change is a crossing).
    float m_lastStopLineOffset = 0.0f;
    bool m_hasStopLineOffset = false;
};
