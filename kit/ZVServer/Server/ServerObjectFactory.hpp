// Registry of backend type tags ("object_type") to record classes: makes the record an answer names, and
// names the closed set of classes a cache file may hold. The first registration of a tag wins. Main
// thread only. Needs the record model (zv_server) and eng_codec.
#pragma once

#include "engine/codec/ObjectGraph.hpp"
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace ZVServer::Server {

class ServerObjectFactory {
public:
    using Creator = std::function<std::shared_ptr<Requests::ServerObjectDocument>()>;
    // Whether a record is of the class or derived from it.
    using InstanceTest = bool (*)(const Requests::ServerObjectBase&);

    struct TypeInfo {
        std::type_index type;
        InstanceTest isInstance = nullptr;
    };

    ServerObjectFactory() = delete;

    // Nothing when the tag is empty or taken. Makes one record so the class's key table exists.
    template <class T>
    requires std::derived_from<T, Requests::ServerObjectDocument> && std::default_initializable<T>
    static void RegisterType(std::string_view tag);

    // A new, empty record of the tag's class; null for an empty or unknown tag.
    [[nodiscard]] static std::shared_ptr<Requests::ServerObjectDocument> CreateInstance(std::string_view tag);
    // The first tag, in registration order, whose class is exactly the given one.
    [[nodiscard]] static std::optional<std::string> GetObjectType(std::type_index type);
    template <class T> [[nodiscard]] static std::optional<std::string> GetObjectType() {
        return GetObjectType(typeid(T));
    }
    [[nodiscard]] static std::optional<TypeInfo> FindType(std::string_view tag);

    // Adds every registered class, named by its first tag, to a cache-file class registry.
    static void RegisterGraphClasses(eng::ClassRegistry& registry);

private:
    using GraphRegistration = void (*)(eng::ClassRegistry&, const std::string&);

    template <class T> static bool IsInstance(const Requests::ServerObjectBase& object) {
        return dynamic_cast<const T*>(&object) != nullptr;
    }
    template <class T> static void RegisterGraphClass(eng::ClassRegistry& registry, const std::string& name) {
        registry.Register<T, Requests::ServerObjectDocument>(name);
    }

    // Both keep registration order.
    static bool Add(std::string tag, Creator creator, std::type_index type, InstanceTest isInstance,
                    GraphRegistration graph);
};

template <class T>
requires std::derived_from<T, Requests::ServerObjectDocument> && std::default_initializable<T>
void ServerObjectFactory::RegisterType(std::string_view tag) {
    if (tag.empty()) return;
    const bool added = Add(
        std::string(tag),
        [] { return std::shared_ptr<Requests::ServerObjectDocument>(std::make_shared<T>()); }, typeid(T),
        &IsInstance<T>, &RegisterGraphClass<T>);
    if (!added) return;
    if (auto probe = CreateInstance(tag)) probe->GetKeyTable();
}

} // namespace ZVServer::Server
