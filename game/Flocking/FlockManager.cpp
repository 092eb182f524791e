/*
 * Keeps bodies, archers and horses in three separate lists of weak handles and answers team,
 * index, steering and target questions by walking them afresh at each call. Handles whose object
 * is gone are skipped, not pruned, so the lists can be longer than the counts drawn from them.
 * Entries stay in the order they were added, and that order decides what an index means and who
 * wins a tie. Target search filters candidates through one availability test, first refusing
 * bodies already targeted and then accepting them. A routine started on the first frame keeps the
 * size label up to date.
 */
#include "game/Flocking/FlockManager.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAIController.hpp"
// The body's header needs these complete.
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Distances up to this count as zero, which keeps the repulsion formulas from dividing by nothing.
constexpr float NEAR_ZERO = 0.00001f;
constexpr float FLOCK_SIZE_INTERVAL = 0.25f;

// Erasing keeps the remaining entries in order, which the index queries depend on. A null item is
// ignored, so this cannot be used to clear out handles whose object is gone.
template <class T> void RemoveFirst(std::vector<eng::Handle<T>>& list, T* item) {
    if (!item) return;
    const eng::Handle<T> handle(item);
    auto it = std::find(list.begin(), list.end(), handle);
    if (it != list.end()) list.erase(it);
}

} // namespace

FlockManager::FlockManager() = default;

FlockManager::~FlockManager() {
    // A later engine's component in the same slot must not read as the flock manager.
    if (m_instance.Id() == HandleId()) m_instance.Reset();
}

void FlockManager::OnCreate() {
    m_instance = this;
}

void FlockManager::OnFirstFrame() {
    StartRoutine(ShowFlockSize());
}

void FlockManager::OnDestroy() {
    // The id test matters when a newer manager has taken over: the old one, destroyed later, must
    // leave the newer reference alone.
    if (m_instance.Id() == HandleId()) m_instance.Reset();
}

void FlockManager::SetFlockSizeText(eng::UIText* text) {
    m_flockSizeText = text;
}

eng::Routine FlockManager::ShowFlockSize() {
    while (true) {
        // The handle is read again on each pass, so the label may be assigned late or destroyed
        // while the routine runs.
        if (eng::UIText* text = m_flockSizeText.Get()) text->SetText(std::to_string(FlockSize()));
        // The wait stands outside the test for the label. Without a label the loop would otherwise
        // never yield and would freeze the frame.
        co_await eng::WaitSeconds(FLOCK_SIZE_INTERVAL);
    }
}

// ---- registry ----

void FlockManager::AddFlockAgentPawn(FlockAgentPawn* pawn) {
    if (pawn) m_flockAgentPawns.emplace_back(pawn);
}

void FlockManager::AddArcher(FlockAgentPawn* archer) {
    if (archer) m_archers.emplace_back(archer);
}

void FlockManager::AddCavalry(Cavalry* cavalry) {
    if (cavalry) m_cavalry.emplace_back(cavalry);
}

void FlockManager::RemoveControlledPawn(FlockAgentPawn* pawn) {
    RemoveFirst(m_flockAgentPawns, pawn);
}

void FlockManager::RemoveArcher(FlockAgentPawn* archer) {
    RemoveFirst(m_archers, archer);
}

void FlockManager::RemoveCavalry(Cavalry* cavalry) {
    RemoveFirst(m_cavalry, cavalry);
}

void FlockManager::ClearSpecialUnits() {
    // The main body list is left alone, so archers or riders also registered there are still found
    // by the body queries.
    m_archers.clear();
    m_cavalry.clear();
}

// ---- queries ----

int FlockManager::FlockSize() const {
    int count = 0;
    // Counts bodies that still exist, including dead ones, since only the handle is tested.
    for (const auto& pawn : m_flockAgentPawns)
        if (pawn) ++count;
    return count;
}

std::vector<FlockAgentPawn*> FlockManager::GetPawnsInTeam(int team) const {
    std::vector<FlockAgentPawn*> out;
    for (const auto& handle : m_flockAgentPawns) {
        FlockAgentPawn* pawn = handle.Get();
        if (pawn && pawn->Team() == team) out.push_back(pawn);
    }
    return out;
}

std::vector<Cavalry*> FlockManager::GetCavalryInTeam(int team) const {
    std::vector<Cavalry*> out;
    for (const auto& handle : m_cavalry) {
        Cavalry* cavalry = handle.Get();
        if (!cavalry) continue;
        FlockAgentPawn* rider = cavalry->RiderPawn();
        // A horse has no team of its own; it takes its rider's. One without a rider is in neither
        // team's list.
        if (rider && rider->Team() == team) out.push_back(cavalry);
    }
    return out;
}

FlockAgentPawn* FlockManager::GetTeamMember(int team, int memberNumber, bool includeSpecialUnits) const {
    if (memberNumber < 0) return nullptr;
    int index = 0;
    for (const auto& handle : m_flockAgentPawns) {
        FlockAgentPawn* pawn = handle.Get();
        if (!pawn || pawn->Team() != team) continue;
        if (!includeSpecialUnits && pawn->GetAiType() != AiType::SOLDIER) continue;
        // The index counts matching bodies only. With an archer, soldier A and soldier B of one
        // team in that order, number 1 is B without special units and A with them.
        if (index == memberNumber) return pawn;
        ++index;
    }
    return nullptr;
}

Cavalry* FlockManager::GetCavalry(int team, int index) const {
    const std::vector<Cavalry*> inTeam = GetCavalryInTeam(team);
    // The index refers to a list built for this call, so the same number can mean another horse
    // once one loses its rider.
    if (index < 0 || index >= static_cast<int>(inTeam.size())) return nullptr;
    return inTeam[static_cast<std::size_t>(index)];
}

FlockAgentPawn* FlockManager::GetArcher(int team, int index) const {
    if (index < 0) return nullptr;
    int found = 0;
    for (const auto& handle : m_archers) {
        FlockAgentPawn* archer = handle.Get();
        // Death is not tested, so a dead archer keeps its number while its body exists.
        if (!archer || archer->Team() != team) continue;
        if (found == index) return archer;
        ++found;
    }
    return nullptr;
}

FlockAgentPawn* FlockManager::GetRandomAlivePawn(int fromTeam) const {
    std::vector<FlockAgentPawn*> alive;
    for (const auto& handle : m_flockAgentPawns) {
        FlockAgentPawn* pawn = handle.Get();
        // fromTeam is the side asking, so its own bodies are the ones left out.
        if (pawn && pawn->Team() != fromTeam && !pawn->IsDead()) alive.push_back(pawn);
    }
    // Must come before the draw, because an empty list has no valid index. With three living
    // bodies the draw has to give 0, 1 or 2.
    if (alive.empty()) return nullptr;
    return alive[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(alive.size())))];
}

FlockAgentPawn* FlockManager::GetPlayerPawn() const noexcept {
    return m_playerPawn.Get();
}

float FlockManager::RepulsiveForce(float distance) const {
    // Written as a negated comparison so that a NaN distance also gives 0. Otherwise the force
    // falls with distance: with range 1, a distance of 0.5 gives 2 and a distance of 2 gives 0.5.
    if (!(distance > NEAR_ZERO)) return 0.0f;
    return m_tuning.repulsiveRange / distance;
}

// ---- steering and search ----

glm::vec3 FlockManager::CumulativeRepulsiveForce(const FlockAgentPawn& fromPawn) const {
    const float range = m_tuning.repulsiveRange;
    // The square of ten times the range, so distant neighbours are rejected without a square root.
    const float maxSquared = 100.0f * range * range;
    const glm::vec3 from = fromPawn.GetPosition();
    glm::vec3 force(0.0f);
    for (const auto& handle : m_flockAgentPawns) {
        const FlockAgentPawn* other = handle.Get();
        if (!other || other == &fromPawn) continue;
        const glm::vec3 at = other->GetPosition();
        const float dx = at.x - from.x;
        const float dz = at.z - from.z;
        const float squared = dx * dx + dz * dz;
        if (!(squared < maxSquared)) continue;
        const float distance = std::sqrt(squared);
        // Two bodies on the same spot have no direction to be pushed in, so they add nothing to
        // each other's force.
        if (distance <= NEAR_ZERO) continue;
        // -(r / d) along the unit vector towards the neighbour.
        const float scale = range / (distance * distance);
        // The offset already has length d, hence the division by d squared. With range 1 and a
        // neighbour 2 units along x, scale is 0.25 and the push is -0.5, which is the expected 1 /
        // 2 pointing away.
        force.x -= dx * scale;
        force.z -= dz * scale;
    }
    return force;
}

bool FlockManager::IsPawnAvailable(const FlockAgentPawn& pawn, int fromTeam, bool checkPawnTaken) {
    if (pawn.Team() == fromTeam || pawn.IsDead()) return false;
    return !checkPawnTaken || !pawn.IsTarget();
}

FlockAgentPawn* FlockManager::TryGetClosestAvailableTarget(const FlockAgentPawn& fromPawn,
                                                           float maxDistanceFromBattleCentre,
                                                           bool tryGetTakenPawn) const {
    const int fromTeam = fromPawn.Team();
    const glm::vec3 from = fromPawn.GetPosition();
    FlockAgentPawn* best = nullptr;
    float bestSquared = 0.0f;
    for (const auto& handle : m_flockAgentPawns) {
        FlockAgentPawn* pawn = handle.Get();
        // The last argument goes in as checkPawnTaken, so passing true refuses bodies that are
        // already targets and passing false accepts them.
        if (!pawn || !IsPawnAvailable(*pawn, fromTeam, tryGetTakenPawn)) continue;
        // The radius is measured from the battle centre to the candidate; the searcher's own
        // position does not matter here.
        if (!(pawn->DistanceToBattleCentre() < maxDistanceFromBattleCentre)) continue;
        const glm::vec3 at = pawn->GetPosition();
        const float dx = at.x - from.x;
        const float dz = at.z - from.z;
        const float squared = dx * dx + dz * dz;
        // The strict comparison keeps the earlier entry when two are equally near.
        if (!best || squared < bestSquared) {
            best = pawn;
            bestSquared = squared;
        }
    }
    if (best) return best;
    // Nobody inside the radius: the last available archer, wherever it stands.
    for (auto it = m_archers.rbegin(); it != m_archers.rend(); ++it) {
        FlockAgentPawn* archer = it->Get();
        if (archer && IsPawnAvailable(*archer, fromTeam, tryGetTakenPawn)) return archer;
    }
    return nullptr;
}

FlockAgentPawn* FlockManager::FindNearestEnemy(const FlockAgentPawn& fromPawn,
                                               float maxDistanceFromBattleCentre) const {
    // This first pass includes the archer fallback, so an untargeted archer far outside the radius
    // is chosen before a targeted soldier close by. The second pass runs only when no untargeted
    // enemy was found at all.
    if (FlockAgentPawn* untaken = TryGetClosestAvailableTarget(fromPawn, maxDistanceFromBattleCentre, true))
        return untaken;
    return TryGetClosestAvailableTarget(fromPawn, maxDistanceFromBattleCentre, false);
}
