// The scene's registry of every soldier body, archer and horse, with the flock's tuning values, the
// neighbour repulsion and the target search. Holds weak handles only; the units belong to the scene.
// Needs the body (FlockAgentPawn), the cavalry and the teams manager.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"

#include <glm/vec3.hpp>

#include <limits>
#include <vector>

class FlockAgentPawn;
class Cavalry;

namespace eng {
class UIText;
}

class FlockManager final : public eng::Component {
public:
    // The flock manager everyone reaches; the last one created, empty once it is destroyed.
    static inline eng::Handle<FlockManager> m_instance;
    [[nodiscard]] static FlockManager* Instance() noexcept { return m_instance.Get(); }

    // Editor-set tuning (the scene's values may differ from these defaults).
    struct Tuning {
        float repulsiveRange = 1.0f;
        float repulsionWeighting = 5.0f;
        float velocityMatchWeighting = 0.5f;
        float attractionWeighting = 1.0f;
        float forceThreshold = 0.1f;
        float maxVelocity = 10.0f;
        bool showUnitHUDs = true;
        float heightOfSpinningJump = 14.0f;
        float speedRequiredForSpinningJump = 8.0f;
    };

    FlockManager();
    ~FlockManager() override;

    void SetTuning(const Tuning& tuning) noexcept { m_tuning = tuning; }
    [[nodiscard]] const Tuning& GetTuning() const noexcept { return m_tuning; }
    [[nodiscard]] float RepulsiveRange() const noexcept { return m_tuning.repulsiveRange; }
    [[nodiscard]] float RepulsionWeighting() const noexcept { return m_tuning.repulsionWeighting; }
    [[nodiscard]] float VelocityMatchWeighting() const noexcept { return m_tuning.velocityMatchWeighting; }
    [[nodiscard]] float AttractionWeighting() const noexcept { return m_tuning.attractionWeighting; }
    [[nodiscard]] float ForceThreshold() const noexcept { return m_tuning.forceThreshold; }
    [[nodiscard]] float MaxVelocity() const noexcept { return m_tuning.maxVelocity; }
    [[nodiscard]] bool ShowUnitHUDs() const noexcept { return m_tuning.showUnitHUDs; }
    [[nodiscard]] float HeightOfSpinningJump() const noexcept { return m_tuning.heightOfSpinningJump; }
    [[nodiscard]] float SpeedRequiredForSpinningJump() const noexcept {
        return m_tuning.speedRequiredForSpinningJump;
    }
    void SetFlockSizeText(eng::UIText* text);

    // ---- registry (no duplicate test; removal takes the first occurrence) ----
    void AddFlockAgentPawn(FlockAgentPawn* pawn);
    void AddArcher(FlockAgentPawn* archer);
    void AddCavalry(Cavalry* cavalry);
    void RemoveControlledPawn(FlockAgentPawn* pawn);
    void RemoveArcher(FlockAgentPawn* archer);
    void RemoveCavalry(Cavalry* cavalry);
    void ClearSpecialUnits();

    // ---- queries (fresh lists of the units that still exist, in registry order) ----
    [[nodiscard]] int FlockSize() const;
    [[nodiscard]] std::vector<FlockAgentPawn*> GetPawnsInTeam(int team) const;
    [[nodiscard]] std::vector<Cavalry*> GetCavalryInTeam(int team) const;
    // The memberNumber-th body of the team, counting SOLDIER bodies only unless includeSpecialUnits.
    [[nodiscard]] FlockAgentPawn* GetTeamMember(int team, int memberNumber, bool includeSpecialUnits) const;
    [[nodiscard]] Cavalry* GetCavalry(int team, int index) const;
    [[nodiscard]] FlockAgentPawn* GetArcher(int team, int index) const;
    // A random living body of the other team; null when there is none.
    [[nodiscard]] FlockAgentPawn* GetRandomAlivePawn(int fromTeam) const;
    [[nodiscard]] float RepulsiveForce(float distance) const;
    [[nodiscard]] FlockAgentPawn* GetPlayerPawn() const noexcept;
    [[nodiscard]] const std::vector<eng::Handle<FlockAgentPawn>>& AllPawns() const noexcept {
        return m_flockAgentPawns;
    }

    // ---- steering and search ----
    // Horizontal push away from every other body nearer than 10 x the repulsive range.
    [[nodiscard]] glm::vec3 CumulativeRepulsiveForce(const FlockAgentPawn& fromPawn) const;
    [[nodiscard]] FlockAgentPawn* FindNearestEnemy(const FlockAgentPawn& fromPawn,
                                                   float maxDistanceFromBattleCentre) const;
    [[nodiscard]] FlockAgentPawn* TryGetClosestAvailableTarget(const FlockAgentPawn& fromPawn,
                                                               float maxDistanceFromBattleCentre,
                                                               bool tryGetTakenPawn) const;
    [[nodiscard]] static bool IsPawnAvailable(const FlockAgentPawn& pawn, int fromTeam, bool checkPawnTaken);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    eng::Routine ShowFlockSize();

    Tuning m_tuning;
    eng::Handle<FlockAgentPawn> m_playerPawn;
    eng::Handle<eng::UIText> m_flockSizeText;
    std::vector<eng::Handle<FlockAgentPawn>> m_flockAgentPawns;
    std::vector<eng::Handle<Cavalry>> m_cavalry;
    std::vector<eng::Handle<FlockAgentPawn>> m_archers;
};
