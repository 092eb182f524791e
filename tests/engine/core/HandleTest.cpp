/*
 * Checks that handles stop resolving as soon as their target is destroyed, and that they never
 * pick up a new target placed in the same slot. It also covers conversion between component types,
 * immediate destruction, and repeated or null destroy requests. Each test owns its engine,
 * declared first so that it outlives the handles and references taken from it.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

namespace eng {
namespace {

struct Horse : Component {};
struct Rider : Component {};

TEST(HandleTest, ReadsEmptyOnceDestroyedEvenWhenTheSlotIsReused) {
    Engine engine;
    Object& first = Object::Create("first");
    const Handle<Object> objectHandle(first);
    const Handle<Horse> horseHandle(first.AddComponent<Horse>());
    EXPECT_EQ(objectHandle.Get(), &first);
    EXPECT_TRUE(horseHandle);

    Destroy(&first);
    EXPECT_FALSE(objectHandle);
    EXPECT_FALSE(horseHandle);
    // Destroy only empties the handles; this frame carries out the removal and frees the slots for
    // reuse.
    engine.RunFrame(0.01);

    // The released slots are handed out again; the old handles must not see the new targets.
    Object& second = Object::Create("second");
    Horse& secondHorse = second.AddComponent<Horse>();
    // Equal indices prove the slot was reused, so the old handle must be rejected by something
    // other than its index.
    EXPECT_EQ(Handle<Object>(second).Id().index, objectHandle.Id().index);
    EXPECT_EQ(Handle<Horse>(secondHorse).Id().index, horseHandle.Id().index);
    EXPECT_EQ(objectHandle.Get(), nullptr);
    EXPECT_EQ(horseHandle.Get(), nullptr);
}

TEST(HandleTest, ConvertsUpAndCastsDownSafely) {
    Engine engine;
    Object& object = Object::Create("o");
    Horse& horse = object.AddComponent<Horse>();
    const Handle<Component> base = Handle<Horse>(horse);
    EXPECT_EQ(HandleCast<Horse>(base).Get(), &horse);
    // Horse and Rider share only the Component base, so this cast must give an empty handle
    // instead of a wrongly typed pointer.
    EXPECT_FALSE(HandleCast<Rider>(base));
    EXPECT_FALSE(Handle<Horse>());
    EXPECT_FALSE(Handle<Horse>(nullptr));

    // Two equal handles collapse into one entry, which needs hash and equality to agree.
    std::unordered_set<Handle<Component>> set{base, base};
    EXPECT_EQ(set.size(), 1u);
}

TEST(HandleTest, DestroyImmediateReleasesAtOnce) {
    Engine engine;
    struct Flag : Component {
        bool* destroyed = nullptr;
        // Writes through the pointer unchecked, so destroyed must be set before the object goes
        // away.
        void OnDestroy() override { *destroyed = true; }
    };
    bool destroyed = false;
    Object& object = Object::Create("o");
    object.AddComponent<Flag>().destroyed = &destroyed;
    const Handle<Object> handle(object);
    DestroyImmediate(&object);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(engine.Roots().empty());
    engine.RunFrame(0.01);
}

TEST(HandleTest, DestroyNullOrTwiceIsHarmless) {
    Engine engine;
    Destroy(static_cast<Object*>(nullptr));
    Destroy(static_cast<Component*>(nullptr), 1.0f);
    DestroyImmediate(static_cast<Object*>(nullptr));
    Object& object = Object::Create("o");
    Horse& horse = object.AddComponent<Horse>();
    Destroy(&horse);
    Destroy(&object);
    Destroy(&object);
    DestroyImmediate(&object); // a queued object can still be carried out early
    // The queue saw requests for an object that is already gone; the frame must cope with them.
    engine.RunFrame(0.01);
    EXPECT_TRUE(engine.Roots().empty());
}

} // namespace
} // namespace eng
