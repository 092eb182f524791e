// The narrow phase shared with worker threads leaves the world as one pass over the pairs does: a heap of
// compound bodies tumbling onto the floor and apart (contact manifolds made and dropped every step, compound
// children's own manifolds among them) steps bit for bit the same, manifold list included, with helper
// threads as without.
#include "engine/physics/detail/WorldImpl.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eng::detail {
namespace {

struct Heap {
    explicit Heap(int helpers)
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
        world.Workers().Resize(helpers);
        dispatcher.SetWorkers(&world.Workers());
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        world.addRigidBody(&floor);
        // Two boxes and a capsule per body, in layers that fall through each other's gaps.
        for (int i = 0; i < 240; ++i) {
            auto shape = std::make_unique<btCompoundShape>();
            shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(-0.15f, 0, 0)), &box);
            shape->addChildShape(
                btTransform(btQuaternion(btVector3(0, 0, 1), 0.7f), btVector3(0.2f, 0.1f, 0)), &box);
            shape->addChildShape(
                btTransform(btQuaternion(btVector3(1, 0, 0), 1.2f), btVector3(0, -0.1f, 0.2f)), &capsule);
            btVector3 inertia;
            shape->calculateLocalInertia(1.0f, inertia);
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1.0f, nullptr, shape.get(), inertia));
            const float x = 0.55f * static_cast<float>(i % 8) + 0.1f * static_cast<float>((i / 64) % 2);
            const float z = 0.55f * static_cast<float>((i / 8) % 8);
            const float y = 0.4f + 0.6f * static_cast<float>(i / 64);
            body->setWorldTransform(btTransform(
                btQuaternion(btVector3(0.3f, 1, 0.2f), 0.37f * static_cast<float>(i)), btVector3(x, y, z)));
            // Some are thrown sideways, so bodies keep parting and meeting.
            if (i % 7 == 0) body->setLinearVelocity(btVector3(3.0f, 1.0f, -2.0f));
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
    }
    ~Heap() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeRigidBody(&floor);
    }
    // Body index of each manifold's two bodies, in list order (-1: the floor).
    [[nodiscard]] std::vector<std::pair<int, int>> ManifoldList() const {
        std::vector<std::pair<int, int>> list;
        const auto index = [this](const btCollisionObject* object) {
            for (std::size_t i = 0; i < bodies.size(); ++i)
                if (bodies[i].get() == object) return static_cast<int>(i);
            return -1;
        };
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* manifold =
                const_cast<Dispatcher&>(dispatcher).getManifoldByIndexInternal(i);
            list.emplace_back(index(manifold->getBody0()), index(manifold->getBody1()));
        }
        return list;
    }

    btDefaultCollisionConfiguration configuration;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    btBoxShape box{btVector3(0.12f, 0.08f, 0.1f)};
    btCapsuleShape capsule{0.06f, 0.2f};
    btBoxShape ground{btVector3(50.0f, 1.0f, 50.0f)};
    btRigidBody floor{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &ground)};
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

TEST(SharedNarrowPhaseTest, StepsBitForBitWithAndWithoutHelpers) {
    Heap alone(0);
    Heap shared(3);
    int mostPairs = 0;
    int changes = 0;
    int previous = 0;
    for (int step = 0; step < 200; ++step) {
        alone.world.stepSimulation(0.01f, 0, 0.01f);
        shared.world.stepSimulation(0.01f, 0, 0.01f);
        mostPairs =
            std::max(mostPairs, shared.broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
        changes += shared.dispatcher.getNumManifolds() != previous ? 1 : 0;
        previous = shared.dispatcher.getNumManifolds();
        if (step % 20 == 19) {
            ASSERT_EQ(alone.ManifoldList(), shared.ManifoldList()) << "step " << step;
        }
    }
    EXPECT_GT(mostPairs, 400) << "enough pairs to be shared out";
    EXPECT_GT(changes, 20) << "manifolds should come and go";
    for (std::size_t i = 0; i < alone.bodies.size(); ++i) {
        const btTransform& a = alone.bodies[i]->getWorldTransform();
        const btTransform& b = shared.bodies[i]->getWorldTransform();
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_EQ(a.getOrigin()[axis], b.getOrigin()[axis]) << "body " << i;
        ASSERT_EQ(a.getRotation().x(), b.getRotation().x()) << "body " << i;
    }
}

} // namespace
} // namespace eng::detail
