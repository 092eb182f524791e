// The world's constraint solving: islands and their joints handed to the sequential-impulse solver.
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>

namespace eng::detail {

namespace {

// The island a joint is solved with: its first body's, or its second's when the first is static.
int IslandOf(const btTypedConstraint& constraint) {
    // The result is negative when neither body has an island; FindRanges skips such a joint. Tags
    // -1 and 4 give 4.
    const int a = constraint.getRigidBodyA().getIslandTag();
    return a >= 0 ? a : constraint.getRigidBodyB().getIslandTag();
}

// Bullet's own order of the joints (by island), so the solver sees them exactly as before.
struct ByIsland {
    bool operator()(const btTypedConstraint* a, const btTypedConstraint* b) const {
        return IslandOf(*a) < IslandOf(*b);
    }
};

} // namespace

// Keeps pointers to the caller's data, which must stay valid until Solve is done. The ranges are
// marked stale because the island tags are not final yet.
void IslandSolver::Setup(btContactSolverInfo& info, btConstraintSolver& solver, btTypedConstraint** sorted,
                         int count, btIDebugDraw* drawer, btDispatcher* dispatcher, bool touchingOnly) {
    m_info = &info;
    m_touchingOnly = touchingOnly;
    m_solver = &solver;
    m_sorted = sorted;
    m_count = count;
    m_drawer = drawer;
    m_dispatcher = dispatcher;
    m_haveRanges = false;
    m_bodies.resize(0);
    m_manifolds.resize(0);
    m_constraints.resize(0);
    m_open = Batch{};
    m_batches.clear();
}

void IslandSolver::FindRanges() {
    // The island tags are final once the islands are built, which is when the first island arrives. The
    // joints are sorted by island, so the last one has the highest id and each island's joints follow on.
    m_haveRanges = true;
    // Without joints this is -1, and both tables come out empty.
    const int highest = m_count > 0 ? IslandOf(*m_sorted[m_count - 1]) : -1;
    m_first.assign(static_cast<std::size_t>(highest + 1), -1);
    m_joints.assign(static_cast<std::size_t>(highest + 1), 0);
    // Joints sorted into islands -1, 0, 0, 2 give m_first {1, -1, 3} and m_joints {2, 0, 1}; -1
    // marks an island without joints.
    for (int i = 0; i < m_count; ++i) {
        const int id = IslandOf(*m_sorted[i]);
        if (id < 0) continue;
        const auto island = static_cast<std::size_t>(id);
        if (m_first[island] < 0) m_first[island] = i;
        ++m_joints[island];
    }
}

// Called back by Bullet for one island at a time. It copies the pointers into the shared arrays
// and solves nothing yet, since batches run later in Solve.
void IslandSolver::processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                 int numManifolds, int islandId) {
    if (islandId < 0) {
        // Islands not split: everything at once.
        m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, m_count > 0 ? m_sorted : nullptr,
                             m_count, *m_info, m_drawer, m_dispatcher);
        return;
    }
    if (!m_haveRanges) FindRanges();
    btTypedConstraint** first = nullptr;
    int joints = 0;
    // An island with an id above the last joint's island lies outside the tables and has no
    // joints.
    if (const auto island = static_cast<std::size_t>(islandId);
        island < m_first.size() && m_first[island] >= 0) {
        first = m_sorted + m_first[island];
        joints = m_joints[island];
    }
    for (int i = 0; i < numBodies; ++i)
        m_bodies.push_back(bodies[i]);
    int kept = 0;
    for (int i = 0; i < numManifolds; ++i) {
        if (m_touchingOnly && manifolds[i]->getNumContacts() == 0) continue;
        // Kept counts what is really stored; counting skipped manifolds too would make the batch
        // read beyond its own.
        m_manifolds.push_back(manifolds[i]);
        ++kept;
    }
    for (int i = 0; i < joints; ++i)
        m_constraints.push_back(first[i]);
    m_open.bodies += numBodies;
    m_open.manifolds += kept;
    m_open.joints += joints;
    // Small islands are gathered until their joints and manifolds exceed the minimum: with 128,
    // islands of 100 and 40 share a batch, while a sum of exactly 128 stays open.
    if (m_info->m_minimumSolverBatchSize <= 1 ||
        m_open.joints + m_open.manifolds > m_info->m_minimumSolverBatchSize)
        CloseBatch();
}

// Batches hold indices instead of pointers, because the arrays may move in memory as later islands
// are added.
void IslandSolver::CloseBatch() {
    m_batches.push_back(m_open);
    m_open = Batch{};
    m_open.firstBody = m_bodies.size();
    m_open.firstManifold = m_manifolds.size();
    m_open.firstJoint = m_constraints.size();
}

// An empty part is passed as null, since its first index may lie past the end of the array.
void IslandSolver::SolveBatch(const Batch& batch, btConstraintSolver& solver) {
    solver.solveGroup(batch.bodies ? &m_bodies[batch.firstBody] : nullptr, batch.bodies,
                      batch.manifolds ? &m_manifolds[batch.firstManifold] : nullptr, batch.manifolds,
                      batch.joints ? &m_constraints[batch.firstJoint] : nullptr, batch.joints, *m_info,
                      m_drawer, m_dispatcher);
}

// Kinematic bodies do not join islands together, so two batches can touch the same one, and the
// solver writes its own bookkeeping into it.
bool IslandSolver::TouchesKinematic(const Batch& batch) const {
    for (int i = 0; i < batch.manifolds; ++i) {
        const btPersistentManifold& manifold = *m_manifolds[batch.firstManifold + i];
        if (manifold.getBody0()->isKinematicObject() || manifold.getBody1()->isKinematicObject()) return true;
    }
    for (int i = 0; i < batch.joints; ++i) {
        const btTypedConstraint& joint = *m_constraints[batch.firstJoint + i];
        if (joint.getRigidBodyA().isKinematicObject() || joint.getRigidBodyB().isKinematicObject())
            return true;
    }
    return false;
}

void IslandSolver::Solve(StepWorkers& workers) {
    // The last batch, as Bullet's callback solves it at the end: possibly with nothing in it.
    if (m_open.bodies + m_open.manifolds + m_open.joints > 0 || m_batches.empty()) CloseBatch();
    const int helpers = workers.Helpers();
    // With no helpers, or a single batch, everything is solved here in the order the islands came.
    if (helpers == 0 || m_batches.size() < 2) {
        for (const Batch& batch : m_batches)
            SolveBatch(batch, *m_solver);
        return;
    }
    // A solver keeps scratch data while it works, so each helper needs its own. They are made
    // before Run and kept for later steps.
    while (static_cast<int>(m_helperSolvers.size()) < helpers)
        m_helperSolvers.push_back(std::make_unique<btSequentialImpulseConstraintSolver>());
    // The biggest batches first, so that no thread is left with a big one at the end.
    m_order.resize(m_batches.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = static_cast<int>(i);
    // Equal work falls back to the index, which makes the order fixed: batches with work 5, 9, 5
    // are taken as 1, 0, 2.
    std::sort(m_order.begin(), m_order.end(), [this](int a, int b) {
        const Batch& x = m_batches[static_cast<std::size_t>(a)];
        const Batch& y = m_batches[static_cast<std::size_t>(b)];
        const int workX = x.manifolds + x.joints;
        const int workY = y.manifolds + y.joints;
        return workX != workY ? workX > workY : a < b;
    });
    m_deferred.assign(m_batches.size(), 0);
    workers.Run(static_cast<int>(m_order.size()), [this](int task, int worker) {
        const auto index = static_cast<std::size_t>(m_order[static_cast<std::size_t>(task)]);
        const Batch& batch = m_batches[index];
        // Put off instead of solved, so that no two threads work on a shared kinematic body.
        if (TouchesKinematic(batch)) {
            m_deferred[index] = 1;
            return;
        }
        // Worker 0 is the calling thread and uses the world's solver; worker 1 uses helper solver
        // 0.
        SolveBatch(batch, worker == 0 ? *m_solver : *m_helperSolvers[static_cast<std::size_t>(worker - 1)]);
    });
    // After Run the helpers are done, so the batches put off are solved one after another in their
    // original order.
    for (std::size_t i = 0; i < m_batches.size(); ++i)
        if (m_deferred[i]) SolveBatch(m_batches[i], *m_solver);
}

// With touchingOnly set, bodies are joined into islands by manifolds that have contact points, not
// by mere overlap of their bounds, which gives smaller islands.
void IslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    if (!touchingOnly) {
        btSimulationIslandManager::updateActivationState(world, dispatcher);
        return;
    }
    // Tags as Bullet gives them: moving bodies numbered in order, static and kinematic ones left out.
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* object = objects[i];
        if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
        object->setCompanionId(-1);
        object->setHitFraction(1.0f);
    }
    // The size is the number of tags given out: a moving, a static and a moving body get 0, none
    // and 1, so two entries.
    initUnionFind(index);
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0) continue;
        // Static and kinematic bodies have no valid entry to unite; mergesSimulationIslands
        // refuses them, and objects without contact response too.
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a && b && a->mergesSimulationIslands() && b->mergesSimulationIslands())
            getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
}

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                             btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // Bullet's world made an island manager of its own; this one takes its place.
    if (m_ownsIslandManager) {
        // Bullet built it in aligned storage with placement new, so it is destroyed by hand and
        // freed the same way.
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = &m_islandBuilder;
    // The new manager is a member of this class; Bullet's destructor must not free it.
    m_ownsIslandManager = false;
}

// Setup has to come first, then buildAndProcessIslands feeds the islands to processIsland, and
// Solve runs the batches. The constraints are sorted in a copy, so the world's own list keeps its
// order.
void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    BT_PROFILE("solveConstraints");
    m_sortedConstraints.resize(m_constraints.size());
    for (int i = 0; i < m_constraints.size(); ++i)
        m_sortedConstraints[i] = m_constraints[i];
    m_sortedConstraints.quickSort(ByIsland());
    btTypedConstraint** sorted = m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr;
    m_islands.Setup(info, *m_constraintSolver, sorted, m_sortedConstraints.size(), getDebugDrawer(),
                    getDispatcher(), m_islandBuilder.touchingOnly);
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &m_islands);
    m_islands.Solve(m_workers);
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

} // namespace eng::detail
