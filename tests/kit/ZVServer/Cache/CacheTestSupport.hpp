// The offline-cache tests' pieces: a stand-in backend client (a queue to save, a record of what is queued
// again), a scratch data folder, a fixed device clock and the tagged test records.
#pragma once

#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/storage/Files.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVServer/Server/QueueItem.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"
#include "kit/ZVServer/Server/ServerCache.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"
#include "tests/kit/ZVServer/Objects/TestRecords.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ZVServer::test {

using Server::CacheSearchCriteria;
using Server::QueueItem;
using Server::QueueStatus;
using Server::Request;
using Server::ResponseObjectHandler;
using Server::ServerCache;
using Server::ServerObjectFactory;

// Adds nothing to Note. It is a separate type only so that the factory can register it under
// another object type, as with Inventory below.
class Bank : public Note {};
class Inventory : public Note {};

// Stands in for the client that owns the cache. Tests fill `queue` with what the cache should
// save, and read from `queued` what it hands back to be sent again.
class FakeServer : public ServerCache::IOwner {
public:
    // One recorded QueueRequest call. Callbacks are kept as flags for "was given", and the -1
    // defaults are replaced by the values passed in.
    struct Queued {
        std::shared_ptr<Request> request;
        std::string groupId;
        bool hasError = false;
        bool hasFinished = false;
        bool hasCache = false;
        std::int64_t cacheTimeoutMs = -1;
        float responseTimeoutSeconds = -1.0f;
    };

    // Server time is the device clock plus `offset`: with an offset of 5000 it reads NOW + 5000.
    [[nodiscard]] std::int64_t GetServerAdjustedEpochTimeMills() const override {
        return eng::Time::EpochMs() + offset;
    }
    // Shares the one `offset` field with the server time, so a test that sets it moves both
    // values.
    [[nodiscard]] std::int64_t GetUTCOffset() const override { return offset; }
    [[nodiscard]] bool GetRequestsFrozen() const override { return frozen; }
    // Visits the items in the order they were added, whatever their status; any choice is left to
    // the visitor.
    void VisitRequestQueue(const std::function<void(const QueueItem&)>& visit) const override {
        for (const QueueItem& item : queue)
            visit(item);
    }
    std::string QueueRequest(std::shared_ptr<Request> request, std::string_view groupId,
                             ZVCore::Umbrella::ServerAccess::ErrorCallback error,
                             ZVCore::Umbrella::ServerAccess::FinishedCallback finished,
                             ZVCore::Umbrella::ServerAccess::CacheCallback cache, std::int64_t cacheTimeoutMs,
                             float responseTimeoutSeconds) override {
        // The request is kept, the group id is copied out of its view, and the callbacks are
        // dropped after their flags are taken, so they are never called from here.
        queued.push_back({std::move(request), std::string(groupId), static_cast<bool>(error),
                          static_cast<bool>(finished), static_cast<bool>(cache), cacheTimeoutMs,
                          responseTimeoutSeconds});
        // The same key for every request, so it cannot tell two of them apart.
        return "key";
    }
    [[nodiscard]] std::string GetPlayerID() const override { return "player-4711"; }
    [[nodiscard]] std::string GetVendorID() const override { return "vendor-0815"; }

    // A queue item for a request to `endpoint`.
    QueueItem& Add(std::string endpoint, QueueStatus status, bool retryFromDisk) {
        // The returned reference points into the vector. Another Add may move the items, so finish
        // with one before adding the next.
        QueueItem& item = queue.emplace_back();
        item.request = std::make_shared<Request>();
        item.request->endpoint = std::move(endpoint);
        item.request->retryRequestFromDisk = retryFromDisk;
        item.status = status;
        return item;
    }

    std::int64_t offset = 0;
    bool frozen = false;
    std::vector<QueueItem> queue;
    std::vector<Queued> queued;
};

// Gives each test an empty folder, default statics, a fixed clock and the registered record types.
// Caches made by Start share the folder, so what one writes another can load.
class ServerCacheTest : public ::testing::Test {
protected:
    static constexpr std::int64_t NOW = 1'700'000'000'000;

    ServerCacheTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-servercache-XXXXXX").string();
        // If no folder can be made, the path stays empty and SetUp stops the test before it writes
        // anywhere.
        if (::mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
        eng::ResetAllStatics();
        eng::Folders::SetDataDir(m_dir.string());
        eng::Preferences::Reset();
        eng::Resources::Reset();
        // Only what a test bakes in: the real assets must not leak into the cache under test.
        eng::Resources::SetAssetsRoot((m_dir / "assets").string());
        eng::Time::SetEpochMs(NOW);
        // Registered after the reset of the statics and again for each test. Put looks up these
        // names by type, so a new record type needs a line here.
        ServerObjectFactory::RegisterType<Note>("note");
        ServerObjectFactory::RegisterType<Bank>("bank");
        ServerObjectFactory::RegisterType<Inventory>("base_inventory");
        ServerObjectFactory::RegisterType<Gadget>("game");
        ServerObjectFactory::RegisterType<Bundle>("bundle");
    }
    ~ServerCacheTest() override {
        eng::Preferences::Reset();
        eng::Resources::Reset();
        eng::Folders::Reset();
        eng::Time::UseSystemEpoch();
        // The last reset, once folder, preferences and clock have been given back.
        eng::ResetAllStatics();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

    // A fresh cache over the same folder: what the next start of the app sees.
    std::shared_ptr<ServerCache> Start() { return ServerCache::Create(&m_server); }

    // Names are relative to the test's folder, so tests never spell out the temporary path.
    [[nodiscard]] std::string Path(std::string_view name) const {
        return (m_dir / std::string(name)).string();
    }

    // A tagged record stored for the cache file.
    template <class T = Note>
    std::shared_ptr<T> Put(ServerCache& cache, const std::string& id, std::string text,
                           std::int64_t updatedOn = 1) {
        auto record = std::make_shared<T>();
        // Id and text are pasted into the JSON as they are, so they must not contain quotes or
        // backslashes.
        record->ParseResponse(Table(R"({"object_id": ")" + id + R"(", "updated_on": )" +
                                    std::to_string(updatedOn) + R"(, "text": ")" + text + R"("})"),
                              true);
        // The name the type was registered under, or "" for an unregistered one.
        record->objectType = ServerObjectFactory::GetObjectType<T>().value_or("");
        // Marks the record for the cache file; it has to be set before a test saves the cache.
        record->SetWriteToDisk();
        cache.SetObject(id, record);
        return record;
    }

    // The text of a stored note, "" when there is none.
    static std::string TextOf(const ServerCache& cache, std::string_view id) {
        const auto item = cache.GetObject(id);
        // The cast also accepts Bank and Inventory, as both derive from Note. A record of an
        // unrelated type reads as "", the same as a missing one.
        const auto note = item ? std::dynamic_pointer_cast<Note>(item->objectData) : nullptr;
        return note ? note->text : std::string();
    }

    // The graph a compressed cache file holds.
    std::optional<ServerCache::CacheSerializer> ReadFile(std::string_view name) const {
        const auto bytes = eng::Files::ReadBytes(Path(name));
        // Empty for a file that cannot be read, so a test should check the result before using the
        // graph.
        return bytes ? ServerCache::ReadCompressedCache(*bytes) : std::nullopt;
    }

    std::filesystem::path m_dir;
    // Start passes the address of this member to each cache, so a cache must not be used once the
    // fixture is gone.
    FakeServer m_server;
};

} // namespace ZVServer::test
