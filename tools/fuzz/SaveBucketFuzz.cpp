// A save bucket's stored text on arbitrary bytes, loaded as at start-up: nothing may crash, and whatever
// loads writes back to a text the next start reads again, after which writing settles on one text.
#include "engine/core/Log.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "kit/ZVCore/SaveData/BucketBase.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

class FuzzBucket : public ZVCore::BucketBase {
public:
    [[nodiscard]] std::string GetBucketKey() const override { return "BUCKET_FUZZ"; }
};

// Loads the stored text into a fresh bucket; none when it could not be read.
std::optional<ZVCore::Hashtable> Load(eng::KeyValueStore& store) {
    FuzzBucket bucket;
    bucket.AttachStore(store);
    bucket.LoadFromDisk();
    if (bucket.GetUndecodableText()) return std::nullopt;
    return bucket.GetData();
}

// Writes the table as a bucket does after a change; false when the bucket refuses to write it.
bool Write(eng::KeyValueStore& store, const ZVCore::Hashtable& table) {
    FuzzBucket bucket;
    bucket.AttachStore(store);
    bucket.DeleteAll();
    for (const auto& [key, value] : table)
        bucket.SetValue(key, value);
    bucket.SaveToDisk();
    return !bucket.NeedsSaveToDisk();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        (void)eng::SetLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    // Never opened: the store keeps its values in memory.
    eng::KeyValueStore store;
    store.SetString("BUCKET_FUZZ", std::string(reinterpret_cast<const char*>(data), size));
    const std::optional<ZVCore::Hashtable> first = Load(store);
    if (!first || !Write(store, *first)) return 0;
    const std::optional<ZVCore::Hashtable> second = Load(store);
    if (!second) std::abort();
    if (!Write(store, *second)) std::abort();
    const std::optional<ZVCore::Hashtable> third = Load(store);
    if (!third) std::abort();
    if (ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(*third)) !=
        ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(*second)))
        std::abort();
    return 0;
}
