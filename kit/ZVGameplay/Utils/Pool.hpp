// An object pool of copies of one template: idle copies hang inactive under a default parent and are
// handed out oldest first; a dynamic pool makes a new copy when none is idle. A copy destroyed while idle
// is skipped, and a copy returned twice is queued once. Needs eng_core and eng_scenes. Main thread only.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Template.hpp"

#include <deque>

namespace ZVGameplay {

class Pool {
public:
    Pool(bool dynamicSize, eng::Template prefab, int initialSize, eng::Object* defaultParent);

    // An idle copy (or a new one for a dynamic pool) under `newParent` (the default parent when null),
    // active; null when a fixed pool is empty.
    eng::Object* GetElementObject(eng::Object* newParent, bool worldPositionStays);
    template <class T> T* GetElement(eng::Object* newParent = nullptr, bool worldPositionStays = true) {
        eng::Object* object = GetElementObject(newParent, worldPositionStays);
        return object ? object->GetComponentInChildren<T>(true) : nullptr;
    }
    void ReturnElement(eng::Object* element);
    void ReturnElement(eng::Component* element) { ReturnElement(element ? &element->Owner() : nullptr); }
    // Destroys the idle copies; copies out with callers are untouched.
    void Clear();

    [[nodiscard]] int IdleCount() const noexcept { return static_cast<int>(m_elements.size()); }

private:
    eng::Object* MakeCopy(bool worldPositionStays);

    std::deque<eng::Handle<eng::Object>> m_elements;
    eng::Template m_prefab;
    bool m_dynamicSize;
    eng::Handle<eng::Object> m_defaultParent;
};

} // namespace ZVGameplay
