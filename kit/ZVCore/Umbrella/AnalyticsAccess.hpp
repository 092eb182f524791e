// The facade's analytics area (abstract; kit/ZVAnalytics implements it). The typed joins are templates
// over type-erased operations, so any open event type can be joined through the interface. Needs the
// event base classes in kit/ZVCore/Umbrella/Schemas.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <concepts>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

namespace ZVCore {

// An open event type that can be joined: a fresh one is made when none is open.
template <class T>
concept JoinableSchema =
    std::derived_from<T, ZVAnalytics::Analytics::OpenSchema> && std::default_initializable<T>;

class Umbrella::AnalyticsAccess {
public:
    using OpenSchema = ZVAnalytics::Analytics::OpenSchema;
    using ClosedSchema = ZVAnalytics::Analytics::ClosedSchema;
    // Makes a fresh open event of the type being joined.
    using SchemaFactory = std::function<std::shared_ptr<OpenSchema>()>;
    // Whether a held open event is of the type being asked for.
    using SchemaMatcher = std::function<bool(const OpenSchema&)>;

    virtual ~AnalyticsAccess() = default;

    virtual void AddEvent(std::shared_ptr<ClosedSchema> schema) = 0;
    virtual void AddEvent(std::shared_ptr<OpenSchema> schema) = 0;
    virtual void AddDebugEvent(std::shared_ptr<OpenSchema> schema) = 0;
    // The key the open event is held under; -1 without the manager.
    [[nodiscard]] virtual int AddEventWithKey(std::shared_ptr<OpenSchema> schema) = 0;
    [[nodiscard]] virtual int AddDebugEventWithKey(std::shared_ptr<OpenSchema> schema) = 0;
    virtual void FlushSession() = 0;

    // The open event of type T, opened when none is; null without the manager.
    template <JoinableSchema T> [[nodiscard]] std::shared_ptr<T> GetOrJoinEvent() {
        return std::dynamic_pointer_cast<T>(GetOrJoinEventOfType(typeid(T), Factory<T>()));
    }
    // The open event held under `key` when it is a T (opened under the key when none is held).
    template <JoinableSchema T> [[nodiscard]] std::shared_ptr<T> GetOrJoinEventWithKey(int key) {
        return std::dynamic_pointer_cast<T>(GetOrJoinEventWithKeyOfType(key, Matcher<T>(), Factory<T>()));
    }
    template <std::derived_from<OpenSchema> T> void CloseEvent() { CloseEventOfType(typeid(T)); }
    template <std::derived_from<OpenSchema> T> void CloseEventWithKey(int key) {
        CloseEventWithKeyOfType(key, Matcher<T>());
    }

    // What the templates above forward to.
    [[nodiscard]] virtual std::shared_ptr<OpenSchema> GetOrJoinEventOfType(std::type_index type,
                                                                           const SchemaFactory& make) = 0;
    [[nodiscard]] virtual std::shared_ptr<OpenSchema>
    GetOrJoinEventWithKeyOfType(int key, const SchemaMatcher& isType, const SchemaFactory& make) = 0;
    virtual void CloseEventOfType(std::type_index type) = 0;
    virtual void CloseEventWithKeyOfType(int key, const SchemaMatcher& isType) = 0;

private:
    template <class T> static SchemaFactory Factory() {
        return [] { return std::shared_ptr<OpenSchema>(std::make_shared<T>()); };
    }
    template <class T> static SchemaMatcher Matcher() {
        return [](const OpenSchema& schema) { return dynamic_cast<const T*>(&schema) != nullptr; };
    }
};

} // namespace ZVCore
