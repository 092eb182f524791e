/*
 * Each test builds a small scene through the shared fixture, advances virtual time, then compares
 * resting heights, ray hits or overlap lists with values worked out from the geometry. Height is
 * the evidence of contact: a unit box at rest on the floor has its centre at 0.5, and a negative
 * height means it went through. AddFloor puts the slab on Layers::FLOOR while other objects keep
 * the default layer, so layer masks can tell them apart. The ray and overlap tests step once after
 * building the scene and before their first query.
 */
#include "PhysicsTestSupport.hpp"

#include "engine/physics/Physics.hpp"

#include <gmock/gmock.h>

namespace eng::testing {
namespace {

TEST_F(PhysicsFixture, ChildCollidersJoinTheNearestBodyAbove) {
    AddFloor();
    // A dumbbell: the body on the bar, two spheres on child objects 1 m to either side.
    Object& bar = Object::Create("Bar");
    bar.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    RigidBody& body = bar.AddComponent<RigidBody>(2.0f);
    // The spheres get no body of their own, so both must attach to the bar's. At bar height with
    // radius 0.4, they hold it at y = 0.4.
    for (float side : {-1.0f, 1.0f}) {
        Object& end = Object::Create("End", &bar);
        end.GetTransform().SetLocalPosition({side, 0.0f, 0.0f});
        end.AddComponent<SphereCollider>(0.4f);
    }
    engine.RunFor(3.0, STEP);

    // It rests on its spheres, and the children moved with it.
    EXPECT_NEAR(body.Position().y, 0.4f, 0.02f);
    for (Object* end : bar.Children()) {
        EXPECT_EQ(end->GetComponent<Collider>()->AttachedBody(), &body);
        EXPECT_NEAR(end->GetTransform().Position().y, 0.4f, 0.02f);
    }
}

TEST_F(PhysicsFixture, ColliderWithoutABodyIsStaticAndBecomesAPartWhenOneArrives) {
    Object& shelf = Object::Create("Shelf");
    shelf.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    // The box is 0.2 thick around y = 1, so its top is at 1.1 and a unit box on it rests at 1.6.
    auto& shelfCollider = shelf.AddComponent<BoxCollider>(glm::vec3(4.0f, 0.2f, 4.0f));
    RigidBody& box = AddBox("Box", {0.0f, 2.0f, 0.0f});
    engine.RunFor(1.0, STEP);
    EXPECT_EQ(shelfCollider.AttachedBody(), nullptr);
    EXPECT_NEAR(box.Position().y, 1.6f, 0.02f);

    // A body added to the shelf takes its collider: shelf and box fall together.
    shelf.AddComponent<RigidBody>(10.0f);
    EXPECT_NE(shelfCollider.AttachedBody(), nullptr);
    // Twenty steps are 0.2 s of free fall, about 0.2 m: the shelf drops from 1.0 to about 0.8 and
    // the box from 1.6 to about 1.4. A box still held up by the old static shape would stay at
    // 1.6.
    Steps(20);
    EXPECT_LT(shelf.GetTransform().Position().y, 0.95f);
    EXPECT_LT(box.Position().y, 1.55f);
}

TEST_F(PhysicsFixture, LayerMatrixDecidesWhatCollides) {
    AddFloor();
    RigidBody& kept = AddBox("Kept", {-2.0f, 1.0f, 0.0f});
    RigidBody& dropped = AddBox("Dropped", {2.0f, 1.0f, 0.0f});
    dropped.Owner().SetLayer(Layers::RAGDOLL);
    // Set as ragdoll against floor and read back as floor against ragdoll: the matrix must be
    // symmetric.
    world.SetLayerCollision(Layers::RAGDOLL, Layers::FLOOR, false);
    EXPECT_FALSE(world.LayersCollide(Layers::FLOOR, Layers::RAGDOLL));
    engine.RunFor(1.0, STEP);
    EXPECT_NEAR(kept.Position().y, 0.5f, 0.02f);
    EXPECT_LT(dropped.Position().y, -1.0f);

    // A layer change at run time takes effect at the next step (the dead-ragdoll case).
    kept.Owner().SetLayer(Layers::RAGDOLL);
    engine.RunFor(1.0, STEP);
    EXPECT_LT(kept.Position().y, -1.0f);
}

TEST_F(PhysicsFixture, RaycastHonoursLayerMaskAndTriggers) {
    Object& floor = AddFloor();
    Object& zone = Object::Create("Zone");
    zone.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    // The zone spans y = 1 to 3, so a ray going down from y = 5 meets it after 2 m and the floor
    // after 5 m.
    zone.AddComponent<BoxCollider>(glm::vec3(2.0f)).SetTrigger(true);
    Steps(1);

    struct Case {
        unsigned mask;
        TriggerQuery triggers;
        const char* expected; // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {ALL_LAYERS, TriggerQuery::Ignore, "Floor", 5.0f},
        {ALL_LAYERS, TriggerQuery::Include, "Zone", 2.0f},
        {Layers::MaskOf({"Default"}), TriggerQuery::Ignore, nullptr, 0.0f},
        {Layers::MaskOf({"Default"}), TriggerQuery::Include, "Zone", 2.0f},
    };
    for (const Case& c : cases) {
        const auto hit =
            Physics::Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 100.0f, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << c.expected;
        EXPECT_EQ(hit->collider->Owner().Name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    }
    // The direction has length 2, so callers need not pass a unit vector. A zero direction, tried
    // below, gives no hit.
    const auto down = world.Raycast({1.0f, 5.0f, 1.0f}, {0.0f, -2.0f, 0.0f});
    ASSERT_TRUE(down.has_value());
    EXPECT_EQ(down->collider.Get(), floor.GetComponent<Collider>());
    EXPECT_NEAR(down->point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(down->normal.y, 1.0f, 1e-4f);
    EXPECT_FALSE(world.Raycast({0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}).has_value());
}

TEST_F(PhysicsFixture, OverlapSphereFindsBodyPartsAndStatics) {
    AddFloor();
    RigidBody& box = AddBox("Box", {0.0f, 0.5f, 0.0f});
    AddBox("Far", {10.0f, 0.5f, 0.0f});
    Steps(1);
    std::vector<std::string> names;
    // The sphere reaches from y = -0.3 to 0.7, into both the floor and the box. The second box is
    // 10 m away.
    for (const Handle<Collider>& collider : world.OverlapSphere({0.0f, 0.2f, 0.0f}, 0.5f))
        names.push_back(collider->Owner().Name());
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Floor", "Box"));
    EXPECT_THAT(world.OverlapSphere({0.0f, 0.5f, 0.0f}, 0.2f, Layers::MaskOf({"Default"})),
                ::testing::ElementsAre(Handle<Collider>(box.Owner().GetComponent<Collider>())));
}

TEST_F(PhysicsFixture, DisabledOrDestroyedCollidersLeaveTheWorld) {
    Object& floor = AddFloor();
    RigidBody& box = AddBox("Box", {0.0f, 0.5f, 0.0f});
    Steps(10);
    floor.GetComponent<Collider>()->SetEnabled(false);
    Steps(50);
    EXPECT_LT(box.Position().y, 0.0f);

    floor.GetComponent<Collider>()->SetEnabled(true);
    box.Owner().GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    // Clears the speed gained while falling past the disabled floor, so the second drop starts
    // from rest.
    box.SetVelocity(glm::vec3(0.0f));
    engine.RunFor(2.0, STEP);
    EXPECT_NEAR(box.Position().y, 0.5f, 0.02f);

    // Destroyed mid-frame: gone from the very next step, before its release.
    Destroy(&floor);
    // Half a second without a floor is a fall of about 1.2 m, which takes the centre from 0.5 to
    // about -0.7. The floor reference must not be used from here on.
    Steps(50);
    EXPECT_LT(box.Position().y, 0.0f);
}

} // namespace
} // namespace eng::testing
