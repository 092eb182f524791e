/*
 * Registers the chunk with the level manager on its first frame and, on request, passes its start
 * points and stored units to the teams manager to spawn one side's army.
 */
#include "game/Gameplay/ChunkData.hpp"

#include "engine/core/Object.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"

void ChunkData::SetStartPoints(eng::Object* friendly, eng::Object* enemy) {
    m_friendlyStartpoint = friendly;
    m_enemyStartpoint = enemy;
}

void ChunkData::SetEnemyParent(eng::Object* parent) {
    m_enemyParent = parent;
}

void ChunkData::SetCastleContainer(eng::Object* container) {
    m_castleContainer = container;
}

void ChunkData::OnFirstFrame() {
    if (LevelManager* level = LevelManager::Instance())
        level->RegisterChunkToLevelManager(this, IsBattleChunk());
}

void ChunkData::SpawnArmy(int team) {
    TeamsManager* teams = TeamsManager::Instance();
    if (!teams) return;
    // Both teams' spawn points are set whichever side is spawned, so each call points them at this
    // chunk.
    teams->SetTeamSpawnPoint(0, m_friendlyStartpoint.Get());
    teams->SetTeamSpawnPoint(1, m_enemyStartpoint.Get());
    if (team == 0) {
        FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance();
        if (friendly) teams->SpawnFriendlies(friendly->GetFriendlyWeaponSets());
    } else {
        LevelUnitManager* units = LevelUnitManager::Instance();
        // Any team other than 0 counts as the enemy. Without a unit manager the spawn call is
        // still made, with an empty list.
        teams->SpawnEnemies(units ? units->UnitsToSpawnData(m_storedUnits) : std::vector<UnitSpawnData>{});
    }
}
