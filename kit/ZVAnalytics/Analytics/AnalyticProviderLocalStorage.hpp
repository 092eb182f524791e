// The analytics events kept on disk: one page per event (its JSON text under "item_json" with the page
// index as sub-key, the page count under "item_count", save data bucket
// BUCKET_ANALYTICS_PROVIDER_LOCAL_STORAGE). Pages stay until the post that carried them succeeded.
// A page that is missing, truncated or not a JSON object is skipped with a log line and dropped from the
// store; the others are kept. Needs the core facade (save data) and the kit's JSON.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace ZVAnalytics::Analytics {

class AnalyticProviderLocalStorage {
public:
    static constexpr const char* ITEM_COUNT = "item_count";
    static constexpr const char* ITEM_JSON = "item_json";

    // One stored event: its JSON text, and whether it still needs its network time or player id filled in
    // when it is sent.
    struct Page {
        std::string json;
        bool needsFixUp = false;
    };

    // Reads the pages on disk.
    AnalyticProviderLocalStorage();

    void SaveEvent(const ZVCore::Hashtable& table);
    void SaveEvent(const std::vector<ZVCore::Hashtable>& tables);
    // Every page, decoded; with `clear` the store is emptied.
    [[nodiscard]] std::vector<ZVCore::Hashtable> GetAllEventsFromStorage(bool clear);
    [[nodiscard]] std::vector<ZVCore::Hashtable> GetAllEvents(bool clear) {
        return GetAllEventsFromStorage(clear);
    }

    [[nodiscard]] const std::vector<Page>& Pages() const noexcept { return m_pages; }
    [[nodiscard]] int GetNumPages() const noexcept { return m_numPages; }
    // Drops the first `count` pages (a post carried them), moving the later ones down.
    void RemoveFirst(std::size_t count);
    // Writes save data now, so the pages survive the process.
    static void Persist();

    // True when the table lacks a network time or a player id.
    [[nodiscard]] static bool NeedsFixUp(const ZVCore::Hashtable& table);

private:
    void WritePage(int index, const std::string& json);
    void WriteCount();

    std::vector<Page> m_pages;
    int m_numPages = 0;
};

} // namespace ZVAnalytics::Analytics
