// A small polymorphic graph and its registry, for the serialiser tests and for fuzzing the reader.
#pragma once

#include "engine/codec/ObjectGraph.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::test {

// The virtual destructor makes the type polymorphic, so typeid and dynamic_cast see the real class
// behind a Shape pointer.
struct Shape {
    virtual ~Shape() = default;
    std::string label;
    ENG_RECORD(label)
};

struct Circle : Shape {
    double radius = 0;
    ENG_RECORD_DERIVED(Shape, radius)
};

struct Group : Shape {
    std::vector<std::shared_ptr<Shape>> members;
    std::unique_ptr<Shape> outline;
    ENG_RECORD_DERIVED(Shape, members, outline)
};

// The gap between 0 and 7 means the stored number must be the enumerator's value, not its
// position.
enum class Mood : uint8_t { Calm = 0, Angry = 7 };

struct Scene {
    uint32_t id = 0;
    std::map<std::string, std::shared_ptr<Shape>> byName;
    // Typed as Circle while byName and members hold Shape, so one object can be reached through
    // two pointer types.
    std::shared_ptr<Circle> favourite;
    std::optional<int64_t> stamp;
    std::unordered_map<std::string, float> weights;
    std::vector<bool> flags;
    Mood mood = Mood::Calm;
    JsonValue args;
    ENG_RECORD(id, byName, favourite, stamp, weights, flags, mood, args)
};

// The second template argument names the base whose pointers may hold the class. Circle's version
// of 3 is repeated in the registries and error texts of the tests, so change them together.
inline void RegisterShapes(ClassRegistry& registry) {
    registry.Register<Shape>("Shape");
    registry.Register<Circle, Shape>("Circle", 3);
    registry.Register<Group, Shape>("Group");
}

// One circle is shared by the group, the name table and the favourite pointer.
inline Scene MakeScene() {
    auto circle = std::make_shared<Circle>();
    circle->label = "sun";
    circle->radius = 2.5;
    auto group = std::make_shared<Group>();
    group->label = "sky";
    // Covers a repeated pointer, a plain base object and a null in one list; slots 0 and 3 must
    // come back as the same object.
    group->members = {circle, std::make_shared<Shape>(), nullptr, circle};
    group->members[1]->label = "plain";
    auto outline = std::make_unique<Circle>();
    outline->label = "ring";
    outline->radius = -1;
    group->outline = std::move(outline);

    Scene scene;
    scene.id = 0xdeadbeef;
    scene.byName = {{"sun", circle}, {"sky", group}, {"none", nullptr}};
    scene.favourite = circle;
    scene.stamp = -5;
    // Negative zero compares equal to zero, so a test needs signbit to see whether its sign
    // survived.
    scene.weights = {{"w1", 0.5f}, {"w0", -0.0f}, {"w2", 1e30f}};
    scene.flags = {true, false, true};
    scene.mood = Mood::Angry;
    scene.args = JsonValue::MakeObject();
    // UINT64_MAX does not fit a signed 64-bit integer and would lose digits as a double.
    scene.args.Set("list", JsonValue(JsonValue::Array{1, "two", 3.5, nullptr, UINT64_MAX}));
    scene.args.Set("nested", JsonValue::MakeObject());
    return scene;
}

} // namespace eng::test
