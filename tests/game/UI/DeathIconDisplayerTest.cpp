/*
 * Moves soldiers in front of and behind a test camera and reads where the markers that track them
 * land on the canvas. The fixture supplies the canvas, the camera and a game manager. The death
 * icon is requested through the manager and then looked up under the canvas, while the unit label
 * is created and initialised by hand. Positions are refreshed by the engine's frames, so each move
 * of a soldier is followed by a frame before anything is read.
 */
#include "game/UI/DeathIconDisplayer.hpp"
#include "game/UI/UnitHUD.hpp"

#include "content/effects/EffectTemplates.hpp"
#include "engine/camera/Camera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class DeathIconDisplayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        content::RegisterEffectTemplates();
        cameraObject.AddComponent<eng::Camera>();
        CameraController::Instance()->SetCamera(cameraObject.GetComponent<eng::Camera>());
        eng::Object& gameObject = eng::Object::Create("GameManager");
        // Kept inactive until the canvas and the icon template are assigned, so whatever the
        // manager does on becoming active finds both in place.
        gameObject.SetActive(false);
        GameManager& game = gameObject.AddComponent<GameManager>();
        game.m_canvas = &canvas;
        game.m_deathIconDisplayer = eng::Template::FromPath(content::DEATH_ICON_TEMPLATE);
        gameObject.SetActive(true);
        engine.RunFrame(0.01);
    }
    // Returns null when no icon is left under the canvas, which is how the first test sees that
    // the icon has ended.
    DeathIconDisplayer* Icon() { return canvas.Owner().GetComponentInChildren<DeathIconDisplayer>(); }

    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
    // Members are initialised in order of declaration, so the canvas and camera objects are
    // created after the statics are cleaned and the engine exists, and before SetUp uses them.
    eng::Canvas& canvas = eng::Object::Create("GameCanvas").AddComponent<eng::Canvas>();
    eng::Object& cameraObject = eng::Object::Create("Camera");
};

// The camera looks along +z from the origin: a soldier ahead is on screen, one behind is parked.
TEST_F(DeathIconDisplayerTest, TheIconFollowsItsSoldierAndParksOffScreenBehindTheCamera) {
    eng::Object& soldier = eng::Object::Create("Soldier");
    soldier.GetTransform().SetPosition(cameraObject.GetTransform().Forward() * 10.0f);
    GameManager::DisplayDeathIcon(&soldier, true, {1, 0, 0, 1}, nullptr);
    DeathIconDisplayer* icon = Icon();
    ASSERT_NE(icon, nullptr);
    engine.RunFrame(0.01);
    const eng::UIRect& rect = eng::UIRect::Of(icon->Owner());
    EXPECT_NEAR(rect.AnchoredPosition().x, 0.0f, 1e-3f);
    EXPECT_NEAR(rect.AnchoredPosition().y, 0.0f, 1e-3f);
    soldier.GetTransform().SetPosition(cameraObject.GetTransform().Forward() * -10.0f);
    engine.RunFrame(0.01);
    // The parked position is exactly the largest float, not a computed one, so an exact comparison
    // is right here.
    EXPECT_EQ(rect.AnchoredPosition().x, std::numeric_limits<float>::max());
    soldier.GetTransform().SetPosition(cameraObject.GetTransform().Forward() * 10.0f);
    engine.RunFrame(0.01);
    EXPECT_NEAR(rect.AnchoredPosition().x, 0.0f, 1e-3f);
    // The soldier gone: the icon stays put and ends with its timer.
    eng::Destroy(&soldier);
    engine.RunFor(2.0, 0.1);
    EXPECT_EQ(Icon(), nullptr);
}

// The unit label follows its soldier the same way after every frame's updates.
TEST_F(DeathIconDisplayerTest, AUnitLabelFollowsItsSoldierAndParksBehindTheCamera) {
    eng::Object& soldier = eng::Object::Create("Soldier");
    // Ten units ahead and two to the right is about 11 degrees off the camera's axis, enough to
    // leave the centre without leaving the screen.
    soldier.GetTransform().SetPosition(cameraObject.GetTransform().Forward() * 10.0f +
                                       cameraObject.GetTransform().Right() * 2.0f);
    eng::Object& label = eng::Object::Create("Label", &canvas.Owner());
    auto& hud = label.AddComponent<UnitHUD>();
    hud.Init(&soldier, "Idle", true);
    engine.RunFrame(0.01);
    const eng::UIRect& rect = eng::UIRect::Of(label);
    // Off the centre towards its side, on the screen.
    EXPECT_GT(std::abs(rect.AnchoredPosition().x), 1.0f);
    EXPECT_LT(std::abs(rect.AnchoredPosition().x), canvas.Size().x / 2.0f);
    soldier.GetTransform().SetPosition(cameraObject.GetTransform().Forward() * -10.0f);
    engine.RunFrame(0.01);
    // The label parks at its own off-screen position, so the expected value is taken from the
    // label.
    EXPECT_EQ(rect.AnchoredPosition().x, hud.OffscreenPos().x);
    // The soldier gone: the label stays where it was.
    eng::DestroyImmediate(&soldier);
    engine.RunFrame(0.01);
    EXPECT_EQ(rect.AnchoredPosition().x, hud.OffscreenPos().x);
}

} // namespace
