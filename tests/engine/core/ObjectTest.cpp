/*
 * Checks the object tree: reparenting, sibling order, cycle refusal, lookup by name, path and
 * component type, and layers. Each test builds a small hierarchy in the fixture's engine and
 * queries it directly, mostly without running a frame. Lookups and child lists therefore have to
 * reflect activation changes and destroy requests at once.
 */
#include "engine/core/Object.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>
#include <string>
#include <vector>

namespace eng {
namespace {

class ObjectTest : public ::testing::Test {
protected:
    // Turns a list of objects into their names, so that order can be compared with readable
    // failure output.
    static std::vector<std::string> Names(std::span<Object* const> objects) {
        std::vector<std::string> names;
        for (const Object* object : objects)
            names.push_back(object->Name());
        return names;
    }

    Engine engine;
};

// Sword derives from Weapon so that lookups by base type can be tested; Shield is unrelated to
// both.
struct Weapon : Component {};
struct Sword final : Weapon {};
struct Shield : Component {};

bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::all(glm::epsilonEqual(a, b, 1e-4f));
}

TEST_F(ObjectTest, ReparentKeepsWorldPoseOrLocalValues) {
    Object& parent = Object::Create("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalScale(glm::vec3(2.0f));
    struct Case {
        bool keepWorld;
        glm::vec3 local;
        glm::vec3 world;
    };
    // The parent sits at x = 10 with scale 2. Keeping the world pose at x = 1 gives local (1 - 10)
    // / 2 = -4.5; keeping local x = 1 gives world 10 + 2 * 1 = 12.
    for (const Case& c : {Case{true, {-4.5f, 0, 0}, {1, 0, 0}}, Case{false, {1, 0, 0}, {12, 0, 0}}}) {
        Object& child = Object::Create("child");
        child.GetTransform().SetLocalPosition({1, 0, 0});
        ASSERT_TRUE(child.SetParent(&parent, c.keepWorld));
        EXPECT_TRUE(Near(child.GetTransform().LocalPosition(), c.local)) << c.keepWorld;
        EXPECT_TRUE(Near(child.GetTransform().Position(), c.world)) << c.keepWorld;
        // Removed at once so the next case starts with a parent that has no children.
        DestroyImmediate(&child);
    }
}

TEST_F(ObjectTest, SiblingOrderIsKeptAndCanBeChanged) {
    Object& panel = Object::Create("panel");
    for (const char* name : {"a", "b", "c"})
        Object::Create(name, &panel);
    panel.GetChild(2)->SetAsFirstSibling();
    EXPECT_THAT(Names(panel.Children()), ::testing::ElementsAre("c", "a", "b"));
    // An index past the end is clamped, so "c" moves from first to last place.
    panel.GetChild(0)->SetSiblingIndex(99);
    EXPECT_THAT(Names(panel.Children()), ::testing::ElementsAre("a", "b", "c"));
    EXPECT_EQ(panel.FindChild("b")->SiblingIndex(), 1);

    // No frame runs after this; the child list must leave out the marked object immediately.
    Destroy(panel.GetChild(1));
    EXPECT_THAT(Names(panel.Children()), ::testing::ElementsAre("a", "c"));
    EXPECT_EQ(panel.GetChild(5), nullptr);
}

TEST_F(ObjectTest, ParentingThatWouldMakeACycleIsRefused) {
    LogCapture capture;
    Object& root = Object::Create("root");
    Object& child = Object::Create("child", &root);
    // Parenting to its own child or to itself would close a loop, so both calls return false and
    // leave the root without a parent.
    EXPECT_FALSE(root.SetParent(&child));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_TRUE(capture.Contains("refused", LogLevel::Warning));
    child.DetachToRoot();
    // The detached child is listed after the existing root.
    EXPECT_THAT(Names(engine.Roots()), ::testing::ElementsAre("root", "child"));
}

TEST_F(ObjectTest, FindByNameAndPath) {
    Object& canvas = Object::Create("Canvas");
    Object& panel = Object::Create("Panel", &canvas);
    Object& title = Object::Create("Title", &panel);
    Object& hidden = Object::Create("Hidden", &panel);
    hidden.SetActive(false);
    EXPECT_EQ(Object::Find("Title"), &title);
    // Find passes over inactive objects; the true argument of FindObject below includes them.
    EXPECT_EQ(Object::Find("Hidden"), nullptr);
    EXPECT_EQ(engine.FindObject("Hidden", true), &hidden);
    EXPECT_EQ(canvas.FindChild("Panel/Title"), &title);
    EXPECT_EQ(canvas.FindChild("Panel/Nope"), nullptr);
    EXPECT_EQ(canvas.FindChild(""), nullptr);
}

TEST_F(ObjectTest, ComponentLookupsFollowTypeHierarchyActivityAndDestruction) {
    Object& soldier = Object::Create("soldier");
    Object& hand = Object::Create("hand", &soldier);
    Object& back = Object::Create("back", &soldier);
    Sword& sword = hand.AddComponent<Sword>();
    Shield& shield = back.AddComponent<Shield>();
    back.SetActive(false);

    EXPECT_EQ(hand.GetComponent<Weapon>(), &sword);
    EXPECT_EQ(hand.GetComponent<Sword>(), &sword);
    EXPECT_EQ(hand.GetComponent<Shield>(), nullptr);
    EXPECT_EQ(soldier.GetComponentInChildren<Weapon>(), &sword);
    // The shield's object is inactive, so it is found only when inactive objects are asked for.
    EXPECT_EQ(soldier.GetComponentInChildren<Shield>(), nullptr);
    EXPECT_EQ(soldier.GetComponentInChildren<Shield>(true), &shield);
    // Every component matches the base type, and the count is exactly the sword and the shield.
    EXPECT_EQ(soldier.GetComponentsInChildren<Component>(true).size(), 2u);
    // The search upwards starts at the component's own object.
    EXPECT_EQ(sword.GetComponentInParent<Sword>(), &sword);
    EXPECT_EQ(Object::FindFirstOfType<Weapon>(), &sword);
    EXPECT_EQ(Object::FindFirstOfType<Shield>(), nullptr);

    // Only marked, not yet removed, but type lookups must already skip it.
    Destroy(&sword);
    EXPECT_EQ(hand.GetComponent<Weapon>(), nullptr);
    EXPECT_EQ(Object::FindFirstOfType<Weapon>(), nullptr);
}

TEST_F(ObjectTest, LayersByNameAndNumber) {
    struct Case {
        const char* name;
        int layer;
    };
    for (const Case& c : {Case{"Default", 0}, Case{"UI", 5}, Case{"Ragdoll", 8}, Case{"RagdollDead", 9},
                          Case{"Floor", 10}, Case{"NoSuchLayer", -1}, Case{"", -1}}) {
        EXPECT_EQ(Layers::NameToLayer(c.name), c.layer) << c.name;
        // Unknown names map to -1, which is not a layer and has no name to look up in return.
        if (c.layer >= 0) {
            EXPECT_EQ(Layers::LayerToName(c.layer), c.name);
        }
    }
    EXPECT_EQ(Layers::LayerToName(31), "");
    EXPECT_EQ(Layers::LayerToName(99), "");
    // The unknown name adds no bit, leaving 256 + 1024 = 1280.
    EXPECT_EQ(Layers::MaskOf({"Ragdoll", "Floor", "bogus"}), (1u << 8) | (1u << 10));

    Object& hips = Object::Create("hips");
    Object::Create("thigh", &hips);
    hips.SetLayerRecursively(Layers::RAGDOLL_DEAD);
    EXPECT_EQ(hips.GetChild(0)->Layer(), 9);
    hips.SetLayer(40); // out of range: ignored
    EXPECT_EQ(hips.Layer(), 9);
}

} // namespace
} // namespace eng
