// The world's island solving hands the solver the same groups in the same order as Bullet's own: a scene
// of many jointed islands (chains apart, chains touching, chains asleep, a chain hanging from a static
// anchor) steps bit for bit as in a plain Bullet world.
#include "engine/physics/detail/WorldImpl.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace eng::detail {
namespace {

struct Scene {
    // Bullet's own world, or the engine's.
    explicit Scene(bool engines) : dispatcher(&configuration) {
        if (engines) {
            world = std::make_unique<DynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        } else {
            world =
                std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
        }
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape box{btVector3(0.2f, 0.2f, 0.2f)};
    btBoxShape ground{btVector3(50.0f, 1.0f, 50.0f)};
    btRigidBody floor{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &ground)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    btRigidBody& Body(const btVector3& at, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) box.calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &box, inertia));
        body->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * at.x()), at));
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return *bodies.back();
    }

    // A chain of `links` boxes from `at` sideways, each hanging on the one before by a ball joint.
    void Chain(const btVector3& at, int links, bool anchored) {
        btRigidBody* previous = anchored ? &Body(at, 0.0f) : nullptr;
        for (int i = 0; i < links; ++i) {
            btRigidBody& body = Body(at + btVector3(0.5f * static_cast<float>(i + 1), 0.0f, 0.0f), 1.0f);
            if (previous) {
                auto joint = std::make_unique<btPoint2PointConstraint>(
                    *previous, body, btVector3(0.25f, 0, 0), btVector3(-0.25f, 0, 0));
                world->addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            }
            previous = &body;
        }
    }

    void Build() {
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        world->addRigidBody(&floor);
        for (int i = 0; i < 12; ++i)
            Chain(btVector3(0.0f, 0.3f + 0.4f * static_cast<float>(i % 3), 0.45f * static_cast<float>(i)), 6,
                  false);
        Chain(btVector3(0.0f, 4.0f, 10.0f), 5, true);
        // A chain far off that falls asleep, and a lone box.
        Chain(btVector3(30.0f, 0.25f, 30.0f), 4, false);
        Body(btVector3(-5.0f, 0.3f, 0.0f), 2.0f);
    }

    ~Scene() {
        for (auto& joint : joints)
            world->removeConstraint(joint.get());
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
        world->removeRigidBody(&floor);
    }
};

TEST(IslandSolverTest, StepsBitForBitAsBulletsOwnIslandSolving) {
    for (const int batch : {1, 128}) {
        auto plainWorld = std::make_unique<Scene>(false);
        auto ours = std::make_unique<Scene>(true);
        for (Scene* scene : {plainWorld.get(), ours.get()}) {
            scene->world->getSolverInfo().m_minimumSolverBatchSize = batch;
            scene->Build();
        }
        for (int step = 0; step < 300; ++step) {
            plainWorld->world->stepSimulation(0.01f, 0, 0.01f);
            ours->world->stepSimulation(0.01f, 0, 0.01f);
        }
        ASSERT_EQ(plainWorld->bodies.size(), ours->bodies.size());
        int asleep = 0;
        for (std::size_t i = 0; i < ours->bodies.size(); ++i) {
            const btTransform& a = plainWorld->bodies[i]->getWorldTransform();
            const btTransform& b = ours->bodies[i]->getWorldTransform();
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(a.getOrigin()[axis], b.getOrigin()[axis]) << "body " << i << " batch " << batch;
            EXPECT_EQ(a.getRotation().w(), b.getRotation().w()) << "body " << i << " batch " << batch;
            asleep += ours->bodies[i]->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        }
        EXPECT_GT(asleep, 0) << "the scene should hold sleeping islands too";
    }
}

} // namespace
} // namespace eng::detail
