/*
 * Checks the centre and radius a group computes from its members, and the camera framing built on
 * them. The first test asks the group directly while members are destroyed one by one. The second
 * runs whole frames, so the result passes from the group through a virtual camera and the brain to
 * the rendering camera.
 */
#include "engine/camera/TargetGroup.hpp"
#include "tests/engine/camera/CameraTestSupport.hpp"

#include <glm/geometric.hpp>

namespace eng::test {
namespace {

using TargetGroupTest = CameraRigTest;

TEST_F(TargetGroupTest, CentreAndRadiusCountOnlyLiveMembers) {
    TargetGroup& group = Object::Create("Group").AddComponent<TargetGroup>();
    Object& a = Object::Create("A");
    Object& b = Object::Create("B");
    Object& c = Object::Create("C");
    a.GetTransform().SetPosition({-2.0f, 0.0f, 0.0f});
    b.GetTransform().SetPosition({2.0f, 0.0f, 0.0f});
    c.GetTransform().SetPosition({100.0f, 0.0f, 0.0f});
    group.AddMember(&a);
    group.AddMember(&b);
    group.AddMember(&c, 0.0f); // weighs nothing
    ASSERT_TRUE(group.Centre());
    EXPECT_NEAR(glm::length(*group.Centre()), 0.0f, 1e-5f);
    // Each weighted member is 2 from the centre; the other 0.5 is not passed here, so it comes
    // from a default.
    EXPECT_NEAR(*group.BoundingRadius(), 2.5f, 1e-5f);

    Destroy(&a);
    // No frame has run since Destroy, so the group must notice at once. The weightless member is
    // still alive but is not counted.
    EXPECT_EQ(group.LiveCount(), 1);
    EXPECT_NEAR(group.Centre()->x, 2.0f, 1e-5f);
    Destroy(&b);
    EXPECT_FALSE(group.Centre());
    EXPECT_FALSE(group.BoundingRadius());
    group.GetTransform().SetPosition({7.0f, 0.0f, 0.0f});
    // With no centre to move to, the call reports false and the object stays at x = 7.
    EXPECT_FALSE(group.MoveToCentre());
    EXPECT_FLOAT_EQ(group.GetTransform().Position().x, 7.0f);
}

TEST_F(TargetGroupTest, GroupFramingFitsEveryMemberAndHoldsWhenNoneIsLeft) {
    Object& groupObject = Object::Create("Army");
    TargetGroup& group = groupObject.AddComponent<TargetGroup>();
    std::vector<Object*> members;
    for (int i = 0; i < 12; ++i) {
        Object& member = Object::Create("Soldier");
        // Four columns by three rows, 3 apart: i = 5 lands at x = -1.5, z = 3.
        member.GetTransform().SetPosition(
            {static_cast<float>(i % 4) * 3.0f - 4.5f, 0.0f, static_cast<float>(i / 4) * 3.0f});
        group.AddMember(&member);
        members.push_back(&member);
    }
    VirtualCamera& camera = MakeCamera("Preview", {0.0f, 4.0f, -5.0f});
    camera.SetLookAt(&groupObject);
    camera.SetGroupFraming(true, 0.125f);
    // A single frame has to be enough to bring the whole group into view.
    m_engine.RunFrame(DT);
    for (Object* member : members)
        EXPECT_TRUE(m_camera->IsInView(member->GetTransform().Position(), 0.125f));

    const CameraPose held = m_brain->OutputPose();
    for (Object* member : members)
        Destroy(member);
    m_engine.RunFrames(3, DT);
    ExpectFinite(m_brain->OutputPose());
    EXPECT_NEAR(glm::length(m_brain->OutputPose().position - held.position), 0.0f, 1e-5f);
}

} // namespace
} // namespace eng::test
