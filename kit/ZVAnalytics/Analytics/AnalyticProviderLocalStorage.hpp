// The analytics events kept on disk until the post that carried them succeeded: one page per event, the
// pages saved together (a batch) in one row of the preferences store, one JSON text per line
// ("analytics.item_json.<n>", rows n from "analytics.item_first", "analytics.item_count" of them), so
// adding or dropping a batch costs the same whatever waits behind it. Pages left in the save data's page
// bucket by an earlier version
// ("item_json" by page index, "item_count") are moved over at start-up. A page that is missing,
// truncated or not a JSON object is skipped with a log line and dropped; the others are kept. Needs
// eng_storage, the core facade (the old pages) and the kit's JSON.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace ZVAnalytics::Analytics {

class AnalyticProviderLocalStorage {
public:
    // The save data's page keys of earlier versions.
    static constexpr const char* ITEM_COUNT = "item_count";
    static constexpr const char* ITEM_JSON = "item_json";
    // The store's rows.
    static constexpr const char* ROW_FIRST = "analytics.item_first";
    // The number of rows.
    static constexpr const char* ROW_COUNT = "analytics.item_count";
    static constexpr const char* ROW_PAGE = "analytics.item_json.";

    // What a stored event still needs when it is sent.
    enum class FixUp : unsigned char {
        None,
        // No "game_player_id" member: one can be added to the text.
        AddPlayer,
        // No network time, or a null or empty player id: the table is read and written again.
        Rewrite
    };

    // One stored event: its JSON text and what it still needs.
    struct Page {
        std::string json;
        FixUp fixUp = FixUp::None;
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

    [[nodiscard]] const std::deque<Page>& Pages() const noexcept { return m_pages; }
    [[nodiscard]] int GetNumPages() const noexcept { return static_cast<int>(m_pages.size()); }
    // Drops the first `count` pages (a post carried them).
    void RemoveFirst(std::size_t count);
    // Commits the store now, so the pages survive the process.
    static void Persist();

    [[nodiscard]] static FixUp NeedsFixUp(const ZVCore::Hashtable& table);

private:
    void LoadRows();
    void MoveOldPages();
    // One row of these pages.
    void AppendRow(std::vector<Page> pages);
    void WriteRow(int row, std::size_t firstPage, std::size_t count);
    void WriteBounds();

    std::deque<Page> m_pages;
    // Pages per row, first row first.
    std::deque<std::size_t> m_rowSizes;
    // The row number of the first page.
    int m_first = 0;
};

} // namespace ZVAnalytics::Analytics
