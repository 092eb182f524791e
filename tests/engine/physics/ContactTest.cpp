#include "PhysicsTestSupport.hpp"

#include "engine/physics/Physics.hpp"

#include <gmock/gmock.h>

#include <optional>

namespace eng::testing {
namespace {

struct PenetrationCase {
    const char* name;
    ColliderShape shapeA;
    glm::vec3 positionB;
    std::optional<float> depth; // none: no overlap
    glm::vec3 direction{0.0f};  // to move A out of B
};

class PenetrationTest : public PhysicsFixture, public ::testing::WithParamInterface<PenetrationCase> {};

// A sits at the origin (unit sphere or 2 m box); B is a 2 m box rotated 90 degrees about y.
TEST_P(PenetrationTest, ReportsDirectionAndDepth) {
    const PenetrationCase& c = GetParam();
    Object& a = Object::Create("A");
    Collider* colliderA = nullptr;
    if (c.shapeA == ColliderShape::Sphere) {
        colliderA = &a.AddComponent<SphereCollider>(1.0f);
    } else {
        colliderA = &a.AddComponent<BoxCollider>(glm::vec3(2.0f));
    }
    Object& b = Object::Create("B");
    b.GetTransform().SetPosition(c.positionB);
    b.GetTransform().SetEulerAngles({0.0f, 90.0f, 0.0f});
    auto& colliderB = b.AddComponent<BoxCollider>(glm::vec3(2.0f));

    const std::optional<Penetration> result = Physics::ComputePenetration(*colliderA, colliderB);
    if (!c.depth) {
        EXPECT_FALSE(result.has_value());
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_NEAR(result->depth, *c.depth, 2e-3f);
    EXPECT_NEAR(glm::dot(result->direction, c.direction), 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, PenetrationTest,
    ::testing::Values(
        PenetrationCase{"SphereBoxRight", ColliderShape::Sphere, {1.5f, 0.0f, 0.0f}, 0.5f, {-1, 0, 0}},
        PenetrationCase{"SphereBoxBelow", ColliderShape::Sphere, {0.0f, -1.8f, 0.0f}, 0.2f, {0, 1, 0}},
        PenetrationCase{"BoxBoxAhead", ColliderShape::Box, {0.0f, 0.0f, 1.7f}, 0.3f, {0, 0, -1}},
        PenetrationCase{"Apart", ColliderShape::Sphere, {2.5f, 0.0f, 0.0f}, std::nullopt}),
    [](const ::testing::TestParamInfo<PenetrationCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsFixture, PenetrationUsesCentresAndGivenPoses) {
    Object& a = Object::Create("A");
    auto& sphere = a.AddComponent<SphereCollider>(0.5f);
    sphere.SetCentre({0.0f, 1.1f, 0.0f});
    Object& b = Object::Create("B");
    auto& other = b.AddComponent<SphereCollider>(0.5f);
    // Where they stand a 10 cm gap parts them; placed as given they overlap by 0.4.
    EXPECT_FALSE(Physics::ComputePenetration(sphere, other).has_value());
    const auto placed = Physics::ComputePenetration(sphere, {0.0f, -0.5f, 0.0f}, glm::quat(1, 0, 0, 0), other,
                                                    {0.0f, 0.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(placed.has_value());
    EXPECT_NEAR(placed->depth, 0.4f, 1e-3f);
    EXPECT_NEAR(placed->direction.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, CollisionEnterReportsTheImpactOnceToBothSides) {
    Object& floor = AddFloor();
    auto& floorLog = floor.AddComponent<PhysicsLog>();
    RigidBody& box = AddBox("Box", {0.0f, 2.5f, 0.0f});
    auto& boxLog = box.Owner().AddComponent<PhysicsLog>();
    engine.RunFor(2.0, STEP);

    // Dropped from 2 m (bottom at 2 m): it lands at about sqrt(2 g h) = 6.3 m/s.
    ASSERT_THAT(boxLog.Summary(), ::testing::ElementsAre("contact:Floor"));
    const ContactEvent& hit = boxLog.entries[0].contact;
    EXPECT_EQ(boxLog.entries[0].otherLayer, Layers::FLOOR);
    EXPECT_NEAR(hit.relativeVelocity.y, -6.26f, 0.15f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.1f);
    EXPECT_FALSE(hit.otherBody);
    ASSERT_THAT(floorLog.Summary(), ::testing::ElementsAre("contact:Box"));
    EXPECT_EQ(floorLog.entries[0].contact.otherBody.Get(), &box);
    EXPECT_NEAR(floorLog.entries[0].contact.relativeVelocity.y, 6.26f, 0.15f);
}

// A box at rest on the floor is lifted and falls back: the touch it left must not linger, or the
// return would not be a new contact. From 3 cm the bounds still overlap; from 7 cm they are apart while
// the broadphase keeps the pair; from 50 cm the broadphase drops it.
class LiftTest : public PhysicsFixture, public ::testing::WithParamInterface<float> {};

TEST_P(LiftTest, ABoxLiftedOffTheFloorTouchesItAgainOnTheWayBack) {
    AddFloor();
    RigidBody& box = AddBox("Box", {0.0f, 0.5f, 0.0f});
    auto& log = box.Owner().AddComponent<PhysicsLog>();
    engine.RunFor(0.5, STEP);
    ASSERT_THAT(log.Summary(), ::testing::ElementsAre("contact:Floor"));

    box.GetTransform().SetPosition({0.0f, 0.5f + GetParam(), 0.0f});
    Steps(1);
    EXPECT_GT(box.Position().y, 0.5f + 0.5f * GetParam());
    engine.RunFor(1.0, STEP);
    EXPECT_THAT(log.Summary(), ::testing::ElementsAre("contact:Floor", "contact:Floor"));
    EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Heights, LiftTest, ::testing::Values(0.03f, 0.07f, 0.5f));

} // namespace
} // namespace eng::testing
