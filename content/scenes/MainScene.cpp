// The game scene: the game canvas (registered as the core canvas, which completes the splash) and the
// game's managers in their start-up order, wired as the editor would: the game manager, the offline level
// data and theme table of the level manager, the unit table, the weapon records, and the battle's flock
// and teams tuning.
#include "content/scenes/Scenes.hpp"

#include "content/battle/BattleChunk.hpp"
#include "content/camera/CameraRig.hpp"
#include "content/effects/EffectTemplates.hpp"
#include "content/levels/LevelScenes.hpp"
#include "content/units/WeaponTemplates.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Gameplay/Chunks.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/InterstitialManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Misc/ProjectDebugPageCreator.hpp"
#include "game/Misc/WorldPainter.hpp"
#include "game/Server/LevelDataFile.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVCore/UI/ZorvelCanvas.hpp"
#include "kit/ZVGameplay/Scenario/ScenarioManager.hpp"

namespace content {

void BuildMainScene() {
    eng::Object& root = eng::Object::Create("GameCanvas");
    eng::Canvas& canvas = root.AddComponent<eng::Canvas>();
    // Laid out for a portrait phone; a landscape window keeps those heights and gains width.
    canvas.SetScaleMode(eng::CanvasScaleMode::ExpandToScreen);
    auto& zorvelCanvas = root.AddComponent<ZVCore::ZorvelCanvas>();
    zorvelCanvas.m_overrideCanvas = true;

    // Shown until the first level's castle stands.
    eng::Object& cover = eng::Object::Create("ScreenCover", &root);
    eng::UIRect::Of(cover).Stretch();
    cover.AddComponent<eng::UIImage>().SetColour({0.20f, 0.33f, 0.22f, 1.0f});

    eng::Object& gameObject = eng::Object::Create("GameManager");
    GameManager& game = gameObject.AddComponent<GameManager>();
    game.m_canvas = canvas;
    gameObject.AddComponent<WorldPainter>();
    gameObject.AddComponent<ExtraUnitsManager>();
    gameObject.AddComponent<ProjectDebugPageCreator>();
    (void)UI::ScreenManager::Instance();
    (void)InterstitialManager::Instance();

    ZVGameplay::ScenarioManager::Instance()->SetChunkConfiguration(Chunks::Configuration());

    eng::Object& weaponObject = eng::Object::Create("WeaponManager");
    weaponObject.AddComponent<WeaponManager>().SetWeaponList(WeaponRecords());

    // The level manager comes alive after everything it calls at start-up.
    eng::Object& levelObject = eng::Object::Create("LevelManager");
    LevelManager& level = levelObject.AddComponent<LevelManager>();
    level.SetThemes(LevelThemes());
    level.SetScreenCover(&cover);
    std::string error;
    if (std::optional<LevelDataSet> data = LoadLevelDataAsset(LEVEL_DATA_ASSET, &error)) {
        level.SetLevelData(std::move(data->levels), std::move(data->units), std::move(data->weapons));
    } else {
        eng::Log(eng::LogLevel::Error, "MainScene", "offline level data: " + error);
    }
    // The camera rig is placed for the first stage of every level.
    BuildCameraRig({0.0f, 0.0f, FIRST_STAGE_Z});
    BuildBattleManagers();
    AddBattleEffects(game);
}

} // namespace content
