/*
 * Idle copies wait in a queue of weak handles, taken from the front and returned to the back.
 * Copies handed out are not tracked, so a caller must give one back through ReturnElement before
 * it can be reused or cleared.
 */
#include "kit/ZVGameplay/Utils/Pool.hpp"

#include <algorithm>

namespace ZVGameplay {

Pool::Pool(bool dynamicSize, eng::Template prefab, int initialSize, eng::Object* defaultParent)
    : m_prefab(std::move(prefab)), m_dynamicSize(dynamicSize), m_defaultParent(defaultParent) {
    for (int i = 0; i < initialSize; ++i) {
        eng::Object* copy = MakeCopy(false);
        // One failed copy ends the filling, so the pool can start smaller than initialSize.
        if (!copy) break;
        copy->SetActive(false);
        m_elements.emplace_back(copy);
    }
}

eng::Object* Pool::MakeCopy(bool worldPositionStays) {
    eng::Object* copy = m_prefab.Instantiate(m_defaultParent.Get(), worldPositionStays);
    return copy;
}

eng::Object* Pool::GetElementObject(eng::Object* newParent, bool worldPositionStays) {
    if (!newParent) newParent = m_defaultParent.Get();
    eng::Object* element = nullptr;
    // Copies destroyed while idle are dropped rather than handed out.
    while (!element && !m_elements.empty()) {
        element = m_elements.front().Get();
        m_elements.pop_front();
    }
    if (!element) {
        if (!m_dynamicSize) return nullptr;
        element = MakeCopy(worldPositionStays);
        if (!element) return nullptr;
    }
    // Fresh copies start under the default parent, so they need this too. Parenting comes before
    // activation, so code that runs on activation sees the final parent.
    element->SetParent(newParent, worldPositionStays);
    element->SetActive(true);
    return element;
}

void Pool::ReturnElement(eng::Object* element) {
    if (!element || element->IsDestroyed()) return;
    element->SetParent(m_defaultParent.Get(), true);
    element->SetActive(false);
    const eng::Handle<eng::Object> handle(element);
    // Queuing an object twice would hand it to two callers. The search is linear in the idle
    // count.
    if (std::find(m_elements.begin(), m_elements.end(), handle) == m_elements.end())
        m_elements.push_back(handle);
}

void Pool::Clear() {
    while (!m_elements.empty()) {
        if (eng::Object* element = m_elements.front().Get()) eng::Destroy(element);
        m_elements.pop_front();
    }
}

} // namespace ZVGameplay
