#include "PhysicsTestSupport.hpp"

#include <gmock/gmock.h>

namespace eng::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(PhysicsFixture, TriggerReportsEnterAndExitWithTheOthersLayer) {
    Object& zone = Object::Create("Zone");
    zone.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    zone.AddComponent<BoxCollider>(glm::vec3(2.0f, 1.0f, 2.0f)).SetTrigger(true);
    auto& zoneLog = zone.AddComponent<PhysicsLog>();

    RigidBody& ball = AddBox("Ball", {0.0f, 7.0f, 0.0f});
    ball.Owner().SetLayer(Layers::RAGDOLL);
    auto& ballLog = ball.Owner().AddComponent<PhysicsLog>();
    engine.RunFor(2.0, STEP);

    // The ball fell straight through (triggers never push) and both sides heard about it.
    EXPECT_LT(ball.Position().y, 0.0f);
    EXPECT_THAT(zoneLog.Summary(), ElementsAre("enter:Ball", "exit:Ball"));
    ASSERT_FALSE(zoneLog.entries.empty());
    EXPECT_EQ(zoneLog.entries[0].otherLayer, Layers::RAGDOLL);
    EXPECT_THAT(ballLog.Summary(), ElementsAre("enter:Zone", "exit:Zone"));
}

TEST_F(PhysicsFixture, TriggerIgnoresLayersThatDoNotCollideAndItsOwnBody) {
    Object& rider = Object::Create("Rider");
    rider.AddComponent<BoxCollider>();
    rider.AddComponent<RigidBody>().SetKinematic(true);
    Object& sensor = Object::Create("Sensor", &rider);
    sensor.AddComponent<SphereCollider>(2.0f).SetTrigger(true);
    auto& log = sensor.AddComponent<PhysicsLog>();

    RigidBody& ghost = AddBox("Ghost", {1.0f, 0.0f, 0.0f});
    ghost.SetKinematic(true);
    ghost.Owner().SetLayer(Layers::RAGDOLL_DEAD);
    world.SetLayerCollision(Layers::DEFAULT, Layers::RAGDOLL_DEAD, false);
    Steps(3);
    EXPECT_TRUE(log.entries.empty());

    // The same body on a colliding layer is reported; the rider's own collider never is.
    ghost.Owner().SetLayer(Layers::RAGDOLL);
    Steps(1);
    EXPECT_THAT(log.Summary(), ElementsAre("enter:Ghost"));
}

TEST_F(PhysicsFixture, FastSmallTriggerDoesNotPassThroughAThinBox) {
    // A 5 cm wall and a 5 cm arrow moved by code at 150 m/s: 1.5 m a step, far more than both.
    Object& wall = Object::Create("Wall");
    wall.SetLayer(Layers::FLOOR);
    wall.GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    wall.AddComponent<BoxCollider>(glm::vec3(0.05f, 2.0f, 2.0f));

    Object& arrow = Object::Create("Arrow");
    arrow.AddComponent<SphereCollider>(0.025f).SetTrigger(true);
    auto& log = arrow.AddComponent<PhysicsLog>();
    for (int i = 0; i < 8; ++i) {
        arrow.GetTransform().SetPosition({0.3f + 1.5f * static_cast<float>(i), 0.1f, 0.0f});
        Steps(1);
    }
    EXPECT_THAT(log.Summary(), ElementsAre("enter:Wall", "exit:Wall"));
    EXPECT_EQ(log.entries[0].otherLayer, Layers::FLOOR);
}

TEST_F(PhysicsFixture, TriggerCallbacksMaySwitchTheTriggerOff) {
    // The arrow's pattern: on its first contact it turns its own collider off.
    class OneShot final : public Component, public TriggerReceiver {
    public:
        void OnTriggerEnter(Collider& other) override {
            hits.push_back(other.Owner().Name());
            GetComponent<Collider>()->SetEnabled(false);
        }
        std::vector<std::string> hits;
    };
    AddBox("A", {1.0f, 0.0f, 0.0f}).SetKinematic(true);
    AddBox("B", {1.0f, 0.0f, 0.5f}).SetKinematic(true);
    Object& arrow = Object::Create("Arrow");
    arrow.GetTransform().SetPosition({1.0f, 0.0f, 0.2f});
    arrow.AddComponent<SphereCollider>(0.2f).SetTrigger(true);
    auto& shot = arrow.AddComponent<OneShot>();
    Steps(3);
    EXPECT_EQ(shot.hits.size(), 1u);
    EXPECT_FALSE(arrow.GetComponent<Collider>()->InWorld());
}

} // namespace
} // namespace eng::testing
