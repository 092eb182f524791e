/*
 * Holds one process-wide store, built and opened on first request, with a log entry if its file
 * was unusable. A frame-end callback commits pending changes, and dropping the store commits
 * through its destructor.
 */
#include "engine/storage/Preferences.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"

#include <memory>

namespace eng {
namespace {
std::unique_ptr<KeyValueStore>& Slot() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}
} // namespace

KeyValueStore& Preferences::Store() {
    auto& store = Slot();
    if (!store) {
        store = std::make_unique<KeyValueStore>();
        const KeyValueOpenResult result = store->OpenDefault();
        if (result.status == KeyValueOpenStatus::RecoveredFromCorrupt) {
            Log(LogLevel::Error, "storage",
                "preferences were unreadable and were moved to " + result.movedAside + ": " + result.message);
        } else if (!result.IsUsable()) {
            Log(LogLevel::Error, "storage", "preferences work in memory only: " + result.message);
        }
    }
    return *store;
}

void Preferences::AttachTo(Engine& engine) {
    engine.AddSystem(
        Phase::EndOfFrame, "preferences-commit",
        [] {
            // Looks in the slot instead of calling Store(), so a frame end opens no store by
            // itself, and a Reset() between frames leaves no stale reference here.
            auto& store = Slot();
            if (store && store->HasPendingChanges() && !store->Commit()) {
                Log(LogLevel::Error, "storage", "preferences commit failed: " + store->LastError());
            }
        },
        100);
}

void Preferences::Reset() {
    Slot().reset();
}

} // namespace eng
