// Weak handles (slot index + generation) to scene objects and components.
// A handle reads as empty from the moment its target is destroyed. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace eng {

class Object;
class Component;

namespace detail {

struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never matches a live slot
    bool operator==(const SlotId&) const = default;
};

struct Slot {
    void* target = nullptr; // Object* or Component* (as the base type)
    std::uint32_t generation = 1;
};

// One table for objects, one for components. Owned and maintained by the Engine.
inline std::vector<Slot> g_objectSlots;
inline std::vector<Slot> g_componentSlots;

template <class T> inline constexpr bool IS_COMPONENT_TYPE = !std::is_same_v<std::remove_cv_t<T>, Object>;

} // namespace detail

template <class T> class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) noexcept {}
    Handle(T* target) noexcept {
        if (target) m_id = target->HandleId();
    }
    Handle(T& target) noexcept : m_id(target.HandleId()) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Handle(const Handle<U>& other)
    noexcept : m_id(other.Id()) {}

    // The target, or nullptr once it is destroyed (or for an empty handle).
    [[nodiscard]] T* Get() const noexcept {
        const auto& slots = Table();
        if (m_id.index >= slots.size()) return nullptr;
        const detail::Slot& slot = slots[m_id.index];
        if (slot.generation != m_id.generation || !slot.target) return nullptr;
        if constexpr (detail::IS_COMPONENT_TYPE<T>) {
            return static_cast<T*>(static_cast<Component*>(slot.target));
        } else {
            return static_cast<T*>(slot.target);
        }
    }
    T* operator->() const noexcept { return Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    // Forget the target (the handle becomes empty; the target is untouched).
    void Reset() noexcept { m_id = {}; }

    [[nodiscard]] detail::SlotId Id() const noexcept { return m_id; }
    bool operator==(const Handle& other) const noexcept { return m_id == other.m_id; }

private:
    static const std::vector<detail::Slot>& Table() noexcept {
        if constexpr (detail::IS_COMPONENT_TYPE<T>) {
            return detail::g_componentSlots;
        } else {
            return detail::g_objectSlots;
        }
    }

    detail::SlotId m_id;
};

using ObjectHandle = Handle<Object>;

// Down-cast of a component handle; empty when the target is gone or is not a T.
template <class T, class U> [[nodiscard]] Handle<T> HandleCast(const Handle<U>& handle) {
    return Handle<T>(dynamic_cast<T*>(handle.Get()));
}

} // namespace eng

template <class T> struct std::hash<eng::Handle<T>> {
    std::size_t operator()(const eng::Handle<T>& h) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t(h.Id().index) << 32) | h.Id().generation);
    }
};
