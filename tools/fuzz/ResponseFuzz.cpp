// Answer normalisation on arbitrary JSON: building the answer and every look-up on it must never fail.
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Decodes the input as JSON, builds an answer from its top-level table, then runs the look-ups
// followed by the cache steps against one shared cache. The registered document types carry nested
// parts, lists and maps, so the field mappings take part too. No result is checked: a run fails
// only by crashing, hanging or letting an exception escape.
class FuzzPart : public ZVServer::Requests::ServerObjectBase {
public:
    std::string label;
    void AddMappings() override { AddMapping("label", &FuzzPart::label, true); }
};

class FuzzRecord : public ZVServer::Requests::ServerObjectDocument {
public:
    std::string text;
    float weight = 0.0f;
    std::shared_ptr<FuzzPart> part;
    std::vector<std::shared_ptr<FuzzPart>> parts;
    std::map<std::string, std::int32_t> stock;

    void AddMappings() override {
        ServerObjectDocument::AddMappings();
        AddMapping("text", &FuzzRecord::text, true);
        AddMapping("weight", &FuzzRecord::weight);
        AddMapping("part", &FuzzRecord::part, true);
        AddMapping("parts", &FuzzRecord::parts);
        AddMapping("stock", &FuzzRecord::stock);
    }
};

// Has the same fields but is a distinct class, so the two registered names lead to different
// types, one derived from the other.
class FuzzSettings : public FuzzRecord {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ZVServer::Server;
    static const bool registered = [] {
        ServerObjectFactory::RegisterType<FuzzRecord>("player");
        ServerObjectFactory::RegisterType<FuzzSettings>("game");
        return true;
    }();
    (void)registered;
    const ZVCore::Value decoded =
        JSON::JsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));
    const ZVCore::Hashtable* resources = decoded.AsHashtable();
    if (resources == nullptr) return 0;

    const std::shared_ptr<ServerCache> cache = ServerCache::Create(nullptr);
    ResponseObjectHandler answer(*resources, cache);
    // Starts at -1 and includes GetNumHits(), so an index on either side of the valid range is
    // asked for. With two hits that is -1, 0, 1, 2.
    for (int i = -1; i <= answer.GetNumHits(); ++i)
        if (const auto hit = answer.GetHitFromIndex(i)) (void)hit->GenerateHashTable(true);
    // Walks a copy of the ids, so the loop stays valid even if a look-up changes the list.
    for (const std::string& key : std::vector<std::string>(answer.GetHelperObjectIDs()))
        if (const auto helper = answer.GetHelperObject(key)) (void)helper->GenerateHashTable(false);
    (void)answer.GetHelperObjects<FuzzRecord>();
    (void)answer.GetHelperObjectsDictionary<FuzzSettings>();
    answer.SearchCache(CacheSearchCriteria::Of<FuzzRecord>(), std::nullopt);
    answer.RemoveDeletedHits();
    answer.PrepareForSerialize();
    answer.StuffCache();
    return 0;
}
