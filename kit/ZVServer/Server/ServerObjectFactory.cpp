/*
 * Keeps two parallel lists, one from tag to creator and one from tag to class details, and answers
 * look-ups in both directions by scanning them in registration order. RegisterType in the header
 * fills them through Add, then makes one record through CreateInstance so that the class builds
 * its key table. Both lists sit in one function-local static that the reset hook clears, after
 * which the tags have to be registered again.
 */
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace ZVServer::Server {
namespace {

struct TagFunc {
    std::string tag;
    ServerObjectFactory::Creator create;
};

struct TagType {
    std::string tag;
    std::type_index type;
    ServerObjectFactory::InstanceTest isInstance;
    void (*graph)(eng::ClassRegistry&, const std::string&);
};

struct Registry {
    std::vector<TagFunc> m_idFuncs;
    std::vector<TagType> m_idTypes;
};

Registry& Tags() {
    static Registry registry;
    static const eng::ResetHookId hook = eng::StaticRegistry::Register("ZVServer.ServerObjectFactory", [] {
        registry.m_idFuncs.clear();
        registry.m_idTypes.clear();
    });
    (void)hook;
    return registry;
}

} // namespace

bool ServerObjectFactory::Add(std::string tag, Creator creator, std::type_index type, InstanceTest isInstance,
                              GraphRegistration graph) {
    Registry& registry = Tags();
    // One check covers both lists, since Add appends to them together.
    const bool taken = std::any_of(registry.m_idFuncs.begin(), registry.m_idFuncs.end(),
                                   [&](const TagFunc& entry) { return entry.tag == tag; });
    if (taken) return false;
    // The tag is copied here and moved on the next line; the other way round this entry would get
    // an emptied string.
    registry.m_idFuncs.push_back({tag, std::move(creator)});
    registry.m_idTypes.push_back({std::move(tag), type, isInstance, graph});
    return true;
}

std::shared_ptr<Requests::ServerObjectDocument> ServerObjectFactory::CreateInstance(std::string_view tag) {
    if (tag.empty()) return nullptr;
    for (const TagFunc& entry : Tags().m_idFuncs)
        if (entry.tag == tag) return entry.create ? entry.create() : nullptr;
    return nullptr;
}

std::optional<std::string> ServerObjectFactory::GetObjectType(std::type_index type) {
    for (const TagType& entry : Tags().m_idTypes)
        if (entry.type == type) return entry.tag;
    return std::nullopt;
}

std::optional<ServerObjectFactory::TypeInfo> ServerObjectFactory::FindType(std::string_view tag) {
    if (tag.empty()) return std::nullopt;
    for (const TagType& entry : Tags().m_idTypes)
        if (entry.tag == tag) return TypeInfo{entry.type, entry.isInstance};
    return std::nullopt;
}

void ServerObjectFactory::RegisterGraphClasses(eng::ClassRegistry& registry) {
    std::unordered_set<std::type_index> named;
    // A class registered under tags "a" and then "b" is inserted for "a" only, so it reaches the
    // graph registry once, under the name GetObjectType also gives.
    for (const TagType& entry : Tags().m_idTypes)
        if (named.insert(entry.type).second && entry.graph) entry.graph(registry, entry.tag);
}

} // namespace ZVServer::Server
