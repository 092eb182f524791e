// The world's narrow phase: pairs whose own bounds are apart skip it, and with worker threads the pairs are
// processed side by side. Processing a pair may make or drop contact manifolds, and the order of the
// world's manifold list is the order the islands and the solver see contacts in. So while pairs run side by
// side, a made manifold stays off the list and a dropped one stays allocated; each is noted with its pair,
// and afterwards the notes are applied in pair order, as one pass over the pairs would have: the list ends
// up the same, element for element, and so does the step.
#include "engine/physics/detail/WorldImpl.hpp"

#include <algorithm>

namespace eng::detail {

namespace {

// Below this many pairs the narrow phase stays on the stepping thread.
constexpr int MIN_SHARED_PAIRS = 256;
// Pairs per task handed to a worker.
constexpr int PAIRS_PER_TASK = 48;

// The worker's notes while pairs run side by side (null otherwise).
thread_local Dispatcher::Lane* t_lane = nullptr;

} // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(&Dispatcher::NearCallback);
}

void Dispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info,
                                           btDispatcher* dispatcher) {
    const int count = cache->getNumOverlappingPairs();
    // Only the hashed pair cache walks its pairs in array order (it is the world broadphase's own).
    if (!m_workers || m_workers->Helpers() == 0 || count < MIN_SHARED_PAIRS ||
        info.m_deterministicOverlappingPairs || !dynamic_cast<btHashedOverlappingPairCache*>(cache)) {
        btCollisionDispatcher::dispatchAllCollisionPairs(cache, info, dispatcher);
        return;
    }
    btBroadphasePair* pairs = cache->getOverlappingPairArrayPtr();
    m_lanes.resize(static_cast<std::size_t>(m_workers->Helpers() + 1));
    for (Lane& lane : m_lanes)
        lane.notes.clear();
    m_shared = true;
    const btNearCallback near = getNearCallback();
    m_workers->Run((count + PAIRS_PER_TASK - 1) / PAIRS_PER_TASK, [&](int task, int worker) {
        Lane& lane = m_lanes[static_cast<std::size_t>(worker)];
        t_lane = &lane;
        const int end = std::min(count, (task + 1) * PAIRS_PER_TASK);
        for (int i = task * PAIRS_PER_TASK; i < end; ++i) {
            lane.pair = i;
            lane.order = 0;
            near(pairs[i], *this, info);
        }
        t_lane = nullptr;
    });
    m_shared = false;
    Replay();
}

void Dispatcher::Replay() {
    m_replay.clear();
    for (const Lane& lane : m_lanes)
        m_replay.insert(m_replay.end(), lane.notes.begin(), lane.notes.end());
    std::sort(m_replay.begin(), m_replay.end(), [](const ManifoldNote& a, const ManifoldNote& b) {
        return a.pair != b.pair ? a.pair < b.pair : a.order < b.order;
    });
    for (const ManifoldNote& note : m_replay) {
        if (note.made) {
            note.manifold->m_index1a = m_manifoldsPtr.size();
            m_manifoldsPtr.push_back(note.manifold);
        } else {
            btCollisionDispatcher::releaseManifold(note.manifold);
        }
    }
}

btPersistentManifold* Dispatcher::getNewManifold(const btCollisionObject* a, const btCollisionObject* b) {
    if (!m_shared || !t_lane) return btCollisionDispatcher::getNewManifold(a, b);
    btPersistentManifold* manifold = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_pools);
        manifold = btCollisionDispatcher::getNewManifold(a, b);
        m_manifoldsPtr.pop_back(); // listed in pair order afterwards
    }
    t_lane->notes.push_back({t_lane->pair, t_lane->order++, manifold, true});
    return manifold;
}

void Dispatcher::releaseManifold(btPersistentManifold* manifold) {
    if (!m_shared || !t_lane) {
        btCollisionDispatcher::releaseManifold(manifold);
        return;
    }
    clearManifold(manifold);
    t_lane->notes.push_back({t_lane->pair, t_lane->order++, manifold, false});
}

void* Dispatcher::allocateCollisionAlgorithm(int size) {
    if (!m_shared) return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    const std::lock_guard<std::mutex> lock(m_pools);
    return btCollisionDispatcher::allocateCollisionAlgorithm(size);
}

void Dispatcher::freeCollisionAlgorithm(void* pointer) {
    if (!m_shared) {
        btCollisionDispatcher::freeCollisionAlgorithm(pointer);
        return;
    }
    const std::lock_guard<std::mutex> lock(m_pools);
    btCollisionDispatcher::freeCollisionAlgorithm(pointer);
}

void Dispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    // The proxies hold each object's own bounds, padded by the global contact-breaking threshold on every
    // side (the broadphase's tree keeps looser ones): apart by a gap, the shapes are at least gap + twice
    // that apart, out of reach of the pair's own threshold unless a shape is metres across.
    const btBroadphaseProxy& a = *pair.m_pProxy0;
    const btBroadphaseProxy& b = *pair.m_pProxy1;
    float gap = -1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        gap = std::max({gap, a.m_aabbMin[axis] - b.m_aabbMax[axis], b.m_aabbMin[axis] - a.m_aabbMax[axis]});
    }
    if (gap > 0.0f) {
        auto& self = static_cast<Dispatcher&>(dispatcher);
        bool far = true;
        if ((self.getDispatcherFlags() & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD) != 0) {
            const auto* objectA = static_cast<const btCollisionObject*>(a.m_clientObject);
            const auto* objectB = static_cast<const btCollisionObject*>(b.m_clientObject);
            const float reach = std::min(
                objectA->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                objectB->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
            far = reach < gap + 2.0f * gContactBreakingThreshold;
        }
        if (far && pair.m_algorithm) {
            // Points left from an earlier touch go the ordinary way (the narrow phase drops them).
            btManifoldArray& manifolds = t_lane ? t_lane->manifolds : self.m_manifolds;
            manifolds.resizeNoInitialize(0);
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size() && far; ++i)
                far = manifolds[i]->getNumContacts() == 0;
        }
        if (far) return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace eng::detail
