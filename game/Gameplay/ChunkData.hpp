// The part of a chunk scene the level reads: its friendly and enemy start points, the enemy parent and
// the castle container, and the enemy units assigned to it. A chunk with both start points is a battle
// chunk; it registers itself with the level manager when it starts. Needs the teams manager.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "game/Gameplay/UnitSpawnData.hpp"

#include <memory>
#include <vector>

namespace eng {
class Object;
}
namespace GameRequests {
class Unit;
}

class ChunkData final : public eng::Component {
public:
    // ---- set by the chunk's scene ----
    void SetStartPoints(eng::Object* friendly, eng::Object* enemy);
    void SetEnemyParent(eng::Object* parent);
    void SetCastleContainer(eng::Object* container);
    void SetIsEndChunk(bool isEnd) noexcept { m_isEndChunk = isEnd; }

    [[nodiscard]] eng::Object* friendlyStartPoint() const noexcept { return m_friendlyStartpoint.Get(); }
    [[nodiscard]] eng::Object* enemyStartPoint() const noexcept { return m_enemyStartpoint.Get(); }
    [[nodiscard]] eng::Object* enemyParent() const noexcept { return m_enemyParent.Get(); }
    [[nodiscard]] eng::Object* CastleContainer() const noexcept { return m_castleContainer.Get(); }
    [[nodiscard]] bool IsBattleChunk() const noexcept {
        return m_friendlyStartpoint.Get() != nullptr && m_enemyStartpoint.Get() != nullptr;
    }

    // The enemy units of this chunk's stage.
    void AssignUnits(std::vector<std::shared_ptr<GameRequests::Unit>> units) {
        m_storedUnits = std::move(units);
    }
    [[nodiscard]] int NumberOfEnemies() const noexcept { return static_cast<int>(m_storedUnits.size()); }
    [[nodiscard]] const std::vector<std::shared_ptr<GameRequests::Unit>>& StoredUnits() const noexcept {
        return m_storedUnits;
    }
    // Sets both spawn points of the teams manager, then spawns team 0 from the player's weapon sets or
    // team 1 from the stored units.
    void SpawnArmy(int team);

protected:
    void OnFirstFrame() override;

private:
    bool m_isEndChunk = false;
    eng::Handle<eng::Object> m_friendlyStartpoint;
    eng::Handle<eng::Object> m_enemyStartpoint;
    eng::Handle<eng::Object> m_enemyParent;
    eng::Handle<eng::Object> m_castleContainer;
    std::vector<std::shared_ptr<GameRequests::Unit>> m_storedUnits;
};
