// Shared set-up for the physics tests: an engine on virtual time stepping at 100 Hz, a floor and a
// component that records trigger and contact callbacks.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsReceivers.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/RigidBody.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng::testing {

inline constexpr double STEP = 0.01;

class PhysicsFixture : public ::testing::Test {
protected:
    // Frames of exactly one fixed step each.
    void Steps(int count) { engine.RunFrames(count, STEP); }

    // A 40 x 40 static slab whose top is at y = 0.
    Object& AddFloor() {
        Object& floor = Object::Create("Floor");
        floor.SetLayer(Layers::FLOOR);
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<BoxCollider>(glm::vec3(40.0f, 1.0f, 40.0f));
        return floor;
    }

    // A dynamic unit box at `position`.
    RigidBody& AddBox(const std::string& name, const glm::vec3& position, float mass = 1.0f) {
        Object& object = Object::Create(name);
        object.GetTransform().SetPosition(position);
        object.AddComponent<BoxCollider>();
        return object.AddComponent<RigidBody>(mass);
    }

    Engine engine;
    PhysicsWorld& world = PhysicsWorld::Get();
};

// Records what the physics reports to its object.
class PhysicsLog final : public Component, public TriggerReceiver, public CollisionReceiver {
public:
    struct Entry {
        std::string kind; // "enter", "exit", "contact"
        std::string other;
        int otherLayer = 0;
        ContactEvent contact{};
    };

    void OnTriggerEnter(Collider& other) override { Add("enter", other); }
    void OnTriggerExit(Collider& other) override { Add("exit", other); }
    void OnCollisionEnter(const ContactEvent& contact) override {
        Object* other = contact.other.Get();
        entries.push_back(
            {"contact", other ? other->Name() : std::string(), other ? other->Layer() : -1, contact});
    }

    [[nodiscard]] std::vector<std::string> Summary() const {
        std::vector<std::string> out;
        for (const Entry& entry : entries)
            out.push_back(entry.kind + ":" + entry.other);
        return out;
    }

    std::vector<Entry> entries;

private:
    void Add(const char* kind, Collider& other) {
        entries.push_back({kind, other.Owner().Name(), other.Owner().Layer(), {}});
    }
};

} // namespace eng::testing
