// The world's constraint solving: islands and their joints handed to the sequential-impulse solver.
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>

namespace eng::detail {

namespace {

// The island a joint is solved with: its first body's, or its second's when the first is static.
int IslandOf(const btTypedConstraint& constraint) {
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

void IslandSolver::Setup(btContactSolverInfo& info, btConstraintSolver& solver, btTypedConstraint** sorted,
                         int count, btIDebugDraw* drawer, btDispatcher* dispatcher) {
    m_info = &info;
    m_solver = &solver;
    m_sorted = sorted;
    m_count = count;
    m_drawer = drawer;
    m_dispatcher = dispatcher;
    m_haveRanges = false;
    m_bodies.resize(0);
    m_manifolds.resize(0);
    m_constraints.resize(0);
}

void IslandSolver::FindRanges() {
    // The island tags are final once the islands are built, which is when the first island arrives. The
    // joints are sorted by island, so the last one has the highest id and each island's joints follow on.
    m_haveRanges = true;
    const int highest = m_count > 0 ? IslandOf(*m_sorted[m_count - 1]) : -1;
    m_first.assign(static_cast<std::size_t>(highest + 1), -1);
    m_joints.assign(static_cast<std::size_t>(highest + 1), 0);
    for (int i = 0; i < m_count; ++i) {
        const int id = IslandOf(*m_sorted[i]);
        if (id < 0) continue;
        const auto island = static_cast<std::size_t>(id);
        if (m_first[island] < 0) m_first[island] = i;
        ++m_joints[island];
    }
}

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
    if (const auto island = static_cast<std::size_t>(islandId);
        island < m_first.size() && m_first[island] >= 0) {
        first = m_sorted + m_first[island];
        joints = m_joints[island];
    }
    if (m_info->m_minimumSolverBatchSize <= 1) {
        m_solver->solveGroup(bodies, numBodies, manifolds, numManifolds, first, joints, *m_info, m_drawer,
                             m_dispatcher);
        return;
    }
    for (int i = 0; i < numBodies; ++i)
        m_bodies.push_back(bodies[i]);
    for (int i = 0; i < numManifolds; ++i)
        m_manifolds.push_back(manifolds[i]);
    for (int i = 0; i < joints; ++i)
        m_constraints.push_back(first[i]);
    if (m_constraints.size() + m_manifolds.size() > m_info->m_minimumSolverBatchSize) Flush();
}

void IslandSolver::Flush() {
    m_solver->solveGroup(m_bodies.size() ? &m_bodies[0] : nullptr, m_bodies.size(),
                         m_manifolds.size() ? &m_manifolds[0] : nullptr, m_manifolds.size(),
                         m_constraints.size() ? &m_constraints[0] : nullptr, m_constraints.size(), *m_info,
                         m_drawer, m_dispatcher);
    m_bodies.resize(0);
    m_manifolds.resize(0);
    m_constraints.resize(0);
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    m_sortedConstraints.resize(m_constraints.size());
    for (int i = 0; i < m_constraints.size(); ++i)
        m_sortedConstraints[i] = m_constraints[i];
    m_sortedConstraints.quickSort(ByIsland());
    btTypedConstraint** sorted = m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr;
    m_islands.Setup(info, *m_constraintSolver, sorted, m_sortedConstraints.size(), getDebugDrawer(),
                    getDispatcher());
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
    m_islandManager->buildAndProcessIslands(getDispatcher(), this, &m_islands);
    m_islands.Flush();
    m_constraintSolver->allSolved(info, m_debugDrawer);
}

} // namespace eng::detail
