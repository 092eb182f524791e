/*
 * Exercises the template registry: builder functions are registered under slash-separated paths,
 * and instantiating a path runs its builder and hands back the root object. The tests pin down the
 * order of that work, with the builder first, then parent and pose, then the creation callbacks,
 * which is what the probe component records. They also cover lookup by folder and the null results
 * when nothing usable comes out. The registry is static, so the fixture empties it after each test
 * while its engine still exists.
 */
#include "engine/scenes/Templates.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace eng {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what its creation callback could see.
class PlacementProbe final : public Component {
public:
    // Stays empty until the builder assigns it, so a callback that ran inside AddComponent would
    // record an empty label.
    std::string m_label; // set by the builder after AddComponent
    std::string seenLabel;
    // Starts at a value no test expects, so a callback that never ran can't pass for one that saw
    // the right position.
    glm::vec3 seenPosition{-1.0f};
    Object* seenParent = nullptr;

protected:
    // Copies what is visible at this moment instead of checking it here; the test compares the
    // copies once Instantiate has returned.
    void OnCreate() override {
        seenLabel = m_label;
        seenPosition = GetTransform().Position();
        seenParent = Owner().Parent();
    }
};

// Holds a reference from a root to an object in its own tree, to show which instance's child it
// ends up pointing at.
class ChildHolder final : public Component {
public:
    Handle<Object> m_child;
};

// Compares per axis with a tolerance, since positions that went through rotations and parent
// transforms are rarely exact in floating point.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class TemplatesTest : public ::testing::Test {
protected:
    // The destructor body runs before members are destroyed, so the registry is emptied while the
    // engine is still alive.
    ~TemplatesTest() override { Templates::Reset(); }

    // GoogleTest builds a new fixture for each test, so objects created in one test live in an
    // engine of their own.
    Engine engine;
};

TEST_F(TemplatesTest, InstantiateUnderAParentAtAPoseCreatesWithEverythingInPlace) {
    Templates::Register("Prefabs/Units/Soldier", []() -> Object& {
        Object& root = Object::Create("Soldier");
        // The label is set only after AddComponent has returned, so the probe sees it only if
        // creation callbacks wait for the builder to finish.
        root.AddComponent<PlacementProbe>().m_label = "soldier";
        Object::Create("Weapon", &root).GetTransform().SetLocalPosition({0.0f, 0.0f, 1.0f});
        return root;
    });
    Object& army = Object::Create("Army");
    // The parent is moved and turned so that a pose wrongly taken as local would land somewhere
    // other than (1, 2, 3).
    army.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    army.GetTransform().SetRotation(EulerToQuat({0.0f, 90.0f, 0.0f}));
    const glm::quat facing = EulerToQuat({0.0f, 180.0f, 0.0f});

    Object* soldier = Templates::Instantiate("Prefabs/Units/Soldier", &army, {1.0f, 2.0f, 3.0f}, facing);

    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->Parent(), &army);
    ExpectNear(soldier->GetTransform().Position(), {1.0f, 2.0f, 3.0f});
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1; its
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(soldier->GetTransform().Rotation(), facing)), 1.0f, 1e-4f);
    // The weapon sits one unit along the root's local z. Turned 180 degrees about y that becomes
    // (0, 0, -1), and (1, 2, 3) plus it gives (1, 2, 2).
    ExpectNear(soldier->FindChild("Weapon")->GetTransform().Position(), {1.0f, 2.0f, 2.0f});
    const PlacementProbe* probe = soldier->GetComponent<PlacementProbe>();
    EXPECT_EQ(probe->seenLabel, "soldier");
    EXPECT_EQ(probe->seenParent, &army);
    ExpectNear(probe->seenPosition, {1.0f, 2.0f, 3.0f});
}

TEST_F(TemplatesTest, KeepWorldDecidesWhetherTheTemplatePoseIsLocalOrWorld) {
    Templates::Register("Prefabs/Marker", []() -> Object& {
        Object& root = Object::Create("Marker");
        root.GetTransform().SetLocalPosition({5.0f, 0.0f, 0.0f});
        return root;
    });
    Object& parent = Object::Create("Parent");
    parent.GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
    struct Case {
        bool keepWorld;
        glm::vec3 world;
        glm::vec3 local;
    };
    // With the parent at y = 10, the template's (5, 0, 0) taken as local gives world (5, 10, 0).
    // Taken as world it stays put, and the local position becomes (5, -10, 0) to cancel the
    // parent's offset.
    for (const Case& c : {Case{false, {5.0f, 10.0f, 0.0f}, {5.0f, 0.0f, 0.0f}},
                          Case{true, {5.0f, 0.0f, 0.0f}, {5.0f, -10.0f, 0.0f}}}) {
        SCOPED_TRACE(c.keepWorld);
        Object* marker = Templates::Instantiate("Prefabs/Marker", &parent, c.keepWorld);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Parent(), &parent);
        ExpectNear(marker->GetTransform().Position(), c.world);
        ExpectNear(marker->GetTransform().LocalPosition(), c.local);
    }
}

TEST_F(TemplatesTest, EachInstanceIsAFreshTreeWhoseReferencesPointIntoIt) {
    // An editor-set field made before its template is registered.
    const Template field = Template::FromPath("Prefabs/Holder");
    Templates::Register("Prefabs/Holder", []() -> Object& {
        Object& root = Object::Create("Holder");
        root.AddComponent<ChildHolder>().m_child = Object::Create("Child", &root);
        return root;
    });

    // The path is looked up at this call rather than when the field was made, which is why
    // registering in between is enough.
    Object* first = field.Instantiate();
    Object* second = field.Instantiate();

    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Each holder must point at the child made by its own builder run; a shared or copied
    // reference would give the other root as parent here.
    EXPECT_EQ(first->GetComponent<ChildHolder>()->m_child->Parent(), first);
    EXPECT_EQ(second->GetComponent<ChildHolder>()->m_child->Parent(), second);
}

TEST_F(TemplatesTest, LoadAllGivesAFoldersTemplatesSortedByPath) {
    for (const char* path :
         {"Prefabs/Themes/grass/Castle/Castle2", "Prefabs/Themes/grass/Castle/Castle1",
          "Prefabs/Themes/grass/Castle/Castle10", "Prefabs/Themes/grass/Castle/Ruins/Tower",
          "Prefabs/Themes/grass/CastleGate", "Prefabs/Themes/snow/Castle/Castle1"}) {
        // The return type is spelled out because a plain lambda would deduce Object by value and
        // lose the reference.
        Templates::Register(path, []() -> Object& { return Object::Create("Castle"); });
    }
    const auto names = [](const std::vector<Template>& templates) {
        std::vector<std::string> out;
        for (const Template& found : templates)
            out.push_back(found.Name());
        return out;
    };

    // A trailing slash makes no difference. The order is by character, so Castle10 comes before
    // Castle2, nested Ruins/Tower is included, and CastleGate is left out although it begins with
    // the same letters.
    for (const char* folder : {"Prefabs/Themes/grass/Castle", "Prefabs/Themes/grass/Castle/"}) {
        EXPECT_THAT(names(Templates::LoadAll(folder)),
                    ElementsAre("Prefabs/Themes/grass/Castle/Castle1", "Prefabs/Themes/grass/Castle/Castle10",
                                "Prefabs/Themes/grass/Castle/Castle2",
                                "Prefabs/Themes/grass/Castle/Ruins/Tower"))
            << folder;
    }
    EXPECT_THAT(Templates::LoadAll("Prefabs/Themes/desert"), IsEmpty());
    EXPECT_TRUE(Templates::Exists("Prefabs/Themes/grass/CastleGate"));
    // A folder that merely holds templates doesn't count as a template itself.
    EXPECT_FALSE(Templates::Exists("Prefabs/Themes/grass/Castle"));
}

TEST_F(TemplatesTest, NothingToBuildGivesNullAndALog) {
    // The exception must not escape Instantiate: the caller gets null, and the exception's text
    // goes to the error log.
    Templates::Register("Prefabs/Broken", []() -> Object& { throw std::runtime_error("no mesh"); });
    // A duplicate that removes itself at creation, as a second singleton does.
    class SelfDestroying final : public Component {
    protected:
        void OnCreate() override { Destroy(&Owner()); }
    };
    Templates::Register("Prefabs/Duplicate", []() -> Object& {
        Object& root = Object::Create("Duplicate");
        root.AddComponent<SelfDestroying>();
        return root;
    });
    LogCapture capture;

    EXPECT_EQ(Templates::Instantiate("Prefabs/Nope"), nullptr);
    EXPECT_EQ(Template::FromPath("Prefabs/Nope").Instantiate(), nullptr);
    EXPECT_EQ(Template().Instantiate(), nullptr);
    EXPECT_EQ(Templates::Instantiate("Prefabs/Broken"), nullptr);
    // The builder succeeds here, but the root destroys itself in its creation callback, so the
    // caller gets null rather than a pointer to a dying object.
    EXPECT_EQ(Templates::Instantiate("Prefabs/Duplicate"), nullptr);
    EXPECT_FALSE(Template());
    EXPECT_TRUE(capture.Contains("Prefabs/Nope", LogLevel::Error));
    EXPECT_TRUE(capture.Contains("no mesh", LogLevel::Error));
    // Runs a frame before looking the object up by name, so the check is on what remains after the
    // frame has been processed.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(Object::Find("Duplicate"), nullptr);
}

} // namespace
} // namespace eng
