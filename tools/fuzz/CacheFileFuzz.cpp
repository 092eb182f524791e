// The cache-file loader on arbitrary bytes: it must fail cleanly or give a graph that writes and reads
// back.
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// Registers one record type with a text, a number list and a free-form table, so typed fields take
// part in loading. The same bytes then go to the compressed and the plain reader, independently of
// each other. Each graph that loads is written in compressed form, and that output must load
// again.
class FuzzRecord : public ZVServer::Requests::ServerObjectDocument {
public:
    std::string text;
    std::vector<std::int32_t> numbers;
    ZVCore::Hashtable table;

    void AddMappings() override {
        ServerObjectDocument::AddMappings();
        AddMapping("text", &FuzzRecord::text);
        AddMapping("numbers", &FuzzRecord::numbers);
        AddMapping("table", &FuzzRecord::table);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZVServer::Server::ServerCache;
    static const bool registered = [] {
        ZVServer::Server::ServerObjectFactory::RegisterType<FuzzRecord>("fuzz_record");
        return true;
    }();
    (void)registered;
    const std::span<const uint8_t> bytes(data, size);
    for (const std::optional<ServerCache::CacheSerializer>& graph :
         {ServerCache::ReadCompressedCache(bytes), ServerCache::ReadSerializedCache(bytes)}) {
        if (!graph) continue;
        const std::optional<std::vector<uint8_t>> written = ServerCache::WriteCompressedCache(*graph);
        // A graph the writer declines passes. The reread is checked only for loading at all; its
        // values are not compared with the first graph.
        if (written && !ServerCache::ReadCompressedCache(*written)) std::abort();
    }
    return 0;
}
