// The world's island solving hands the solver the same groups in the same order as Bullet's own: a scene
// of many jointed islands (chains apart, chains touching, chains asleep, a chain hanging from a static
// anchor, chains lying on one kinematic plank) steps bit for bit as in a plain Bullet world, with the
// batches solved one after another or side by side on helper threads.
#include "engine/physics/detail/WorldImpl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace eng::detail {
namespace {

// A complete world with everything it needs, built the same way for either kind. Member order
// matters: the world is declared after the dispatcher, broadphase and solver it points to, so it
// is destroyed before them. The shapes, bodies and joints come later and are destroyed while the
// world still exists, which is why the destructor takes them out of it first.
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
    btBoxShape plankShape{btVector3(2.0f, 0.1f, 4.0f)};
    btRigidBody plank{btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &plankShape)};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    // Mass 0 makes a static box. The returned reference stays valid when the vector grows, because
    // each body is held by its own pointer.
    btRigidBody& Body(const btVector3& at, float mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f) box.calculateLocalInertia(mass, inertia);
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &box, inertia));
        // The yaw depends on x, 0.9 rad at x = 3 for instance, so the boxes do not line up. The
        // pose is set before the body is added because Bullet computes the broadphase bounds on
        // adding.
        body->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * at.x()), at));
        world->addRigidBody(body.get());
        bodies.push_back(std::move(body));
        return *bodies.back();
    }

    // A chain of `links` boxes from `at` sideways, each hanging on the one before by a ball joint.
    void Chain(const btVector3& at, int links, bool anchored) {
        // An anchored chain starts with an extra static box at `at` and has one joint per link. A
        // free chain has one joint fewer, since its first link hangs on nothing.
        btRigidBody* previous = anchored ? &Body(at, 0.0f) : nullptr;
        for (int i = 0; i < links; ++i) {
            btRigidBody& body = Body(at + btVector3(0.5f * static_cast<float>(i + 1), 0.0f, 0.0f), 1.0f);
            if (previous) {
                // The pivots are in each body's local space, halfway along the 0.5 m spacing. The
                // differing yaws keep the two from quite meeting at first, so the solver has an
                // error to correct.
                auto joint = std::make_unique<btPoint2PointConstraint>(
                    *previous, body, btVector3(0.25f, 0, 0), btVector3(-0.25f, 0, 0));
                // The flag turns off collisions between the two linked boxes.
                world->addConstraint(joint.get(), true);
                joints.push_back(std::move(joint));
            }
            previous = &body;
        }
    }

    void Build() {
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        world->addRigidBody(&floor);
        // The rows are 0.45 m apart and the boxes 0.4 m wide, so turned boxes can reach their
        // neighbours. Starting heights cycle through 0.3, 0.7 and 1.1, so contacts form and
        // islands merge at different times.
        for (int i = 0; i < 12; ++i)
            Chain(btVector3(0.0f, 0.3f + 0.4f * static_cast<float>(i % 3), 0.45f * static_cast<float>(i)), 6,
                  false);
        Chain(btVector3(0.0f, 4.0f, 10.0f), 5, true);
        // A chain far off that falls asleep, and a lone box.
        Chain(btVector3(30.0f, 0.25f, 30.0f), 4, false);
        Body(btVector3(-5.0f, 0.3f, 0.0f), 2.0f);
        // A kinematic plank that two chains far apart lie across: both their islands meet it.
        plank.setCollisionFlags(plank.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Set before adding: Bullet puts static bodies to sleep when they are added, but that does
        // not override this state.
        plank.setActivationState(DISABLE_DEACTIVATION);
        // The plank's top is at y = 0.2 and it reaches 4 m either way along z. The chains at z =
        // -3 and 3 start with their undersides at 0.3 and drop onto it.
        plank.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(-20.0f, 0.1f, 0.0f)));
        world->addRigidBody(&plank);
        Chain(btVector3(-21.5f, 0.5f, -3.0f), 4, false);
        Chain(btVector3(-21.5f, 0.5f, 3.0f), 4, false);
    }

    ~Scene() {
        // Joints go before bodies because they refer to them.
        for (auto& joint : joints)
            world->removeConstraint(joint.get());
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
        world->removeRigidBody(&floor);
        world->removeRigidBody(&plank);
    }
};

TEST(IslandSolverTest, StepsBitForBitAsBulletsOwnIslandSolving) {
    struct Case {
        int batch;
        int helpers;
    };
    // With a batch size of 1 each island is solved by itself, while 128 lets small islands be
    // gathered into one solver call. Each size runs with no helpers and with three.
    for (const auto [batch, helpers] : {Case{1, 0}, Case{128, 0}, Case{1, 3}, Case{128, 3}}) {
        SCOPED_TRACE(testing::Message() << "batch " << batch << " helpers " << helpers);
        auto plainWorld = std::make_unique<Scene>(false);
        auto ours = std::make_unique<Scene>(true);
        // The cast is valid only because this scene was built with `true`.
        static_cast<DynamicsWorld&>(*ours->world).Workers().Resize(helpers);
        for (Scene* scene : {plainWorld.get(), ours.get()}) {
            // Both worlds need the same batch size, since it decides which islands are solved
            // together and so the order of the arithmetic.
            scene->world->getSolverInfo().m_minimumSolverBatchSize = batch;
            scene->Build();
        }
        for (int step = 0; step < 300; ++step) {
            // Zero substeps makes Bullet take exactly one step of the given length per call. The
            // 300 steps cover 3 s, longer than the 2 s of stillness Bullet asks for before a body
            // sleeps.
            plainWorld->world->stepSimulation(0.01f, 0, 0.01f);
            ours->world->stepSimulation(0.01f, 0, 0.01f);
        }
        ASSERT_EQ(plainWorld->bodies.size(), ours->bodies.size());
        int asleep = 0;
        for (std::size_t i = 0; i < ours->bodies.size(); ++i) {
            const btTransform& a = plainWorld->bodies[i]->getWorldTransform();
            const btTransform& b = ours->bodies[i]->getWorldTransform();
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(a.getOrigin()[axis], b.getOrigin()[axis]) << "body " << i;
            EXPECT_EQ(a.getRotation().w(), b.getRotation().w()) << "body " << i;
            asleep += ours->bodies[i]->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        }
        EXPECT_GT(asleep, 0) << "the scene should hold sleeping islands too";
        EXPECT_GT(ours->dispatcher.getNumManifolds(), 0);
        int onPlank = 0;
        for (int i = 0; i < ours->dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold& manifold = *ours->dispatcher.getManifoldByIndexInternal(i);
            // The plank can be either body of the pair. A manifold may also exist for bounds that
            // merely overlap, so only those with contact points count.
            if ((manifold.getBody0() == &ours->plank || manifold.getBody1() == &ours->plank) &&
                manifold.getNumContacts() > 0)
                ++onPlank;
        }
        EXPECT_GE(onPlank, 2) << "both chains should lie on the kinematic plank";
    }
}

TEST(StepWorkersTest, EveryTaskRunsOnceOnAKnownWorkerOverManyRuns) {
    StepWorkers workers;
    // One pool is resized up and then down again, so helpers must both start and leave cleanly
    // between runs.
    for (const int helpers : {0, 1, 3, 2}) {
        workers.Resize(helpers);
        ASSERT_EQ(workers.Helpers(), helpers);
        // The counts include an empty run, runs with fewer tasks than threads and one with far
        // more. Each is repeated because a race shows only now and then.
        for (const int count : {0, 1, 2, 7, 200}) {
            for (int run = 0; run < 50; ++run) {
                std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
                std::atomic<bool> badWorker{false};
                // The task refers to locals of this loop, so Run must not return before the last
                // task has finished. Worker numbers go from 0 to the helper count inclusive: 0 to
                // 3 with three helpers.
                workers.Run(count, [&](int index, int worker) {
                    seen[static_cast<std::size_t>(index)].fetch_add(1);
                    if (worker < 0 || worker > helpers) badWorker = true;
                });
                // A count of exactly one rules out both a skipped task and one taken twice.
                EXPECT_TRUE(
                    std::all_of(seen.begin(), seen.end(), [](const auto& n) { return n.load() == 1; }))
                    << count << " tasks, run " << run;
                EXPECT_FALSE(badWorker);
            }
        }
    }
}

} // namespace
} // namespace eng::detail
