// The battle's effect templates (the pooled dust puff, the death icon, the weapon-equip burst of little
// blades) and the wiring of the battle's sound and effect components into the game scene. Needs the
// game's effect components and managers.
#pragma once

class GameManager;

namespace content {

inline constexpr const char* DUST_EFFECT_TEMPLATE = "Prefabs/Effects/Dust";
inline constexpr const char* DEATH_ICON_TEMPLATE = "Prefabs/UI/DeathIcon";
inline constexpr const char* EQUIP_EFFECT_TEMPLATE = "Prefabs/Effects/WeaponEquip";

void RegisterEffectTemplates();

// Called while the game scene is built: the dust and death-icon templates on the game manager, the listener
// of the battle's sounds, and the equip effect of the teams manager.
void AddBattleEffects(GameManager& game);

} // namespace content
