/*
 * Exercises helpers that walk an object tree to set layers, list, disable or destroy children, and
 * find a component on an object or above it. The tests share one small tree: a root with an active
 * and an inactive child, and a grandchild under the inactive one. That shape shows whether a walk
 * enters an inactive branch.
 */
#include "kit/ZVCore/Utils/TransformExtensions.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"

#include <gtest/gtest.h>

namespace ZVCore {
namespace {

struct Marker : eng::Component {};

class TransformExtensionsTest : public ::testing::Test {
protected:
    // Declared before the objects so that it is constructed first; members are initialised in
    // declaration order and the Create calls below follow it.
    eng::Engine engine;
    eng::Object& root = eng::Object::Create("root");
    eng::Object& active = eng::Object::Create("active", &root);
    eng::Object& inactive = eng::Object::Create("inactive", &root);
    eng::Object& grandchild = eng::Object::Create("grandchild", &inactive);

    void SetUp() override { inactive.SetActive(false); }
};

TEST_F(TransformExtensionsTest, SetLayerReachesInactiveChildrenOnlyWhenAsked) {
    const int ragdoll = eng::Layers::NameToLayer("Ragdoll");
    // With false, the inactive child is skipped together with its subtree, so the grandchild keeps
    // layer 0 although it was never deactivated itself.
    TransformExtensions::SetLayer(root, "Ragdoll", false, true);
    EXPECT_EQ(root.Layer(), ragdoll);
    EXPECT_EQ(active.Layer(), ragdoll);
    EXPECT_EQ(inactive.Layer(), 0);
    EXPECT_EQ(grandchild.Layer(), 0);

    TransformExtensions::SetLayer(root, "Floor", true, true);
    EXPECT_EQ(grandchild.Layer(), eng::Layers::NameToLayer("Floor"));

    // An unknown layer name changes nothing: the root stays on "Floor" from the call before.
    TransformExtensions::SetLayer(root, "NoSuchLayer", true, true);
    EXPECT_EQ(root.Layer(), eng::Layers::NameToLayer("Floor"));
}

TEST_F(TransformExtensionsTest, FirstLevelChildrenAndClearing) {
    EXPECT_EQ(TransformExtensions::GetFirstLevelChildren(root, false), (std::vector<eng::Object*>{&active}));
    EXPECT_EQ(TransformExtensions::GetFirstLevelChildren(root, true),
              (std::vector<eng::Object*>{&active, &inactive}));

    TransformExtensions::DisableAllChildren(root);
    EXPECT_FALSE(active.ActiveSelf());

    const eng::Handle<eng::Object> child(active);
    TransformExtensions::DestroyAllChildren(root);
    // The handle reads as empty right after the destroy call; the child count is checked after a
    // frame has run.
    EXPECT_FALSE(child);
    engine.RunFrame(0.01);
    EXPECT_EQ(root.ChildCount(), 0);
}

TEST_F(TransformExtensionsTest, ComponentInSelfOrFirstParent) {
    EXPECT_EQ(SceneObjectExtensions::GetComponentInSelfOrFirstParent<Marker>(grandchild), nullptr);
    Marker& onRoot = root.AddComponent<Marker>();
    // The search climbs past the inactive parent, which has no Marker, up to the root.
    EXPECT_EQ(SceneObjectExtensions::GetComponentInSelfOrFirstParent<Marker>(grandchild), &onRoot);
    Marker& onSelf = grandchild.AddComponent<Marker>();
    EXPECT_EQ(SceneObjectExtensions::GetComponentInSelfOrFirstParent<Marker>(grandchild), &onSelf);
}

} // namespace
} // namespace ZVCore
