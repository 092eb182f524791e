/*
 * Keeps the stored events in memory as well as in the store: m_pages holds the texts and
 * m_rowSizes says how many belong to each row. Between calls the sizes add up to the number of
 * pages, and the pages of m_rowSizes[i] are in row m_first + i. The constructor fills both from
 * disk, SaveEvent appends a row at the back and RemoveFirst takes pages from the front. Those two
 * do not commit the store; a caller that needs the change to outlive the process calls Persist.
 */
#include "kit/ZVAnalytics/Analytics/AnalyticProviderLocalStorage.hpp"

#include "engine/core/Log.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/AnalyticParameterTypes.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <algorithm>
#include <optional>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

namespace {

constexpr std::string_view LOG_CATEGORY = "Analytics";

eng::KeyValueStore& Store() {
    return eng::Preferences::Store();
}

std::string RowKey(int row) {
    return std::string(AnalyticProviderLocalStorage::ROW_PAGE) + std::to_string(row);
}

// An empty string counts as missing, like null; other values, such as the number 0, count as
// present.
bool HasNonNull(const ZVCore::Hashtable& table, std::string_view key) {
    const ZVCore::Value* value = table.Find(key);
    return value && !value->IsNull() && !(value->IsString() && value->AsString()->empty());
}

// The page's table when it is a JSON object with at least one member.
std::optional<ZVCore::Hashtable> ReadPage(const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool ok = true;
    ZVCore::Value decoded = ZVCore::JsonSerializer::JsonDecode(text, ok);
    ZVCore::Hashtable* table = decoded.AsHashtable();
    if (!ok || !table || table->Empty()) return std::nullopt;
    return std::move(*table);
}

} // namespace

AnalyticProviderLocalStorage::AnalyticProviderLocalStorage() {
    LoadRows();
    // Runs after LoadRows because the moved pages take the row number behind the rows already
    // stored; before it they could overwrite one.
    MoveOldPages();
}

void AnalyticProviderLocalStorage::LoadRows() {
    eng::KeyValueStore& store = Store();
    m_first = std::max(0, store.GetInt(ROW_FIRST, 0));
    const int count = std::max(0, store.GetInt(ROW_COUNT, 0));
    bool skipped = false;
    std::vector<std::vector<Page>> rows;
    for (int row = m_first; row < m_first + count; ++row) {
        const std::string text = store.GetString(RowKey(row));
        std::vector<Page> pages;
        std::size_t start = 0;
        // For "a", a line break and "b" (3 characters) the lines end at 1 and 3, and start = 4
        // ends the loop. An empty or missing row gives one empty line, which ReadPage refuses, so
        // it counts as skipped.
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            std::string line = text.substr(start, end - start);
            start = end + 1;
            const std::optional<ZVCore::Hashtable> table = ReadPage(line);
            if (!table) {
                eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                         "an analytics page of row " + std::to_string(row) +
                             " is missing or not a JSON object; skipped");
                skipped = true;
                continue;
            }
            pages.push_back(Page{std::move(line), NeedsFixUp(*table)});
        }
        if (!pages.empty()) rows.push_back(std::move(pages));
    }
    if (!skipped) {
        for (std::vector<Page>& pages : rows) {
            m_rowSizes.push_back(pages.size());
            for (Page& page : pages)
                m_pages.push_back(std::move(page));
        }
        return;
    }
    // The readable pages are written again from the first row, so rows and pages agree.
    for (int row = m_first; row < m_first + count; ++row)
        store.Delete(RowKey(row));
    for (std::vector<Page>& pages : rows)
        AppendRow(std::move(pages));
    WriteBounds();
}

void AnalyticProviderLocalStorage::MoveOldPages() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return;
    const int stored = core->GetInt(ITEM_COUNT, 0);
    if (stored <= 0) return;
    std::vector<Page> pages;
    for (int index = 0; index < stored; ++index) {
        const std::string subKey = std::to_string(index);
        std::string text = core->GetString(ITEM_JSON, {}, subKey);
        core->DeleteKey(ITEM_JSON, subKey);
        const std::optional<ZVCore::Hashtable> table = ReadPage(text);
        if (!table) {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                     "saved analytics page " + subKey + " is missing or not a JSON object; skipped");
            continue;
        }
        // One page per line: a text written elsewhere may hold line breaks between its members.
        std::erase(text, '\n');
        pages.push_back(Page{std::move(text), NeedsFixUp(*table)});
    }
    AppendRow(std::move(pages));
    WriteBounds();
    core->SetInt(ITEM_COUNT, 0);
    // The new rows are committed before the save data is saved without the old pages, so the
    // events are not dropped there first.
    Persist();
    core->SaveBucketData();
}

AnalyticProviderLocalStorage::FixUp AnalyticProviderLocalStorage::NeedsFixUp(const ZVCore::Hashtable& table) {
    const ZVCore::Value* network = table.Find(P::EventInfoCreatedNTP::Name());
    // Without a network time the event needs the full rewrite whatever its player id is, so this
    // is checked first.
    if (!network || network->IsNull()) return FixUp::Rewrite;
    if (!table.ContainsKey(P::GamePlayerID::Name())) return FixUp::AddPlayer;
    // The member exists here, so adding one to the text would give the object the same name twice;
    // a null or empty value therefore needs the rewrite.
    return HasNonNull(table, P::GamePlayerID::Name()) ? FixUp::None : FixUp::Rewrite;
}

// The pages go into m_pages first, because WriteRow takes its texts from there. The bounds are
// left to the caller, which can write them once after several rows.
void AnalyticProviderLocalStorage::AppendRow(std::vector<Page> pages) {
    if (pages.empty()) return;
    const std::size_t firstPage = m_pages.size();
    for (Page& page : pages)
        m_pages.push_back(std::move(page));
    m_rowSizes.push_back(pages.size());
    // With m_first 3 and two rows present, the new row makes three sizes and gets number 3 + 3 - 1
    // = 5.
    WriteRow(m_first + static_cast<int>(m_rowSizes.size()) - 1, firstPage, pages.size());
}

void AnalyticProviderLocalStorage::WriteRow(int row, std::size_t firstPage, std::size_t count) {
    std::size_t size = 0;
    for (std::size_t index = firstPage; index < firstPage + count; ++index)
        size += m_pages[index].json.size() + 1;
    std::string text;
    text.reserve(size);
    for (std::size_t index = firstPage; index < firstPage + count; ++index) {
        // The line break is the only separator, so a page's text must not hold one, or LoadRows
        // would split it.
        if (index > firstPage) text += '\n';
        text += m_pages[index].json;
    }
    Store().SetString(RowKey(row), text);
}

void AnalyticProviderLocalStorage::SaveEvent(const ZVCore::Hashtable& table) {
    SaveEvent(std::vector<ZVCore::Hashtable>{table});
}

// One call makes one row. An event that cannot be encoded is left out without stopping the others,
// and a call left with none writes nothing.
void AnalyticProviderLocalStorage::SaveEvent(const std::vector<ZVCore::Hashtable>& tables) {
    std::vector<Page> pages;
    pages.reserve(tables.size());
    for (const ZVCore::Hashtable& table : tables) {
        std::optional<std::string> json = ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(table));
        if (!json) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     "an analytics event cannot be written as JSON; dropped");
            continue;
        }
        pages.push_back(Page{std::move(*json), NeedsFixUp(table)});
    }
    if (pages.empty()) return;
    AppendRow(std::move(pages));
    WriteBounds();
}

std::vector<ZVCore::Hashtable> AnalyticProviderLocalStorage::GetAllEventsFromStorage(bool clear) {
    std::vector<ZVCore::Hashtable> events;
    events.reserve(m_pages.size());
    for (const Page& page : m_pages)
        if (std::optional<ZVCore::Hashtable> table = ReadPage(page.json)) events.push_back(std::move(*table));
    if (clear) RemoveFirst(m_pages.size());
    return events;
}

void AnalyticProviderLocalStorage::RemoveFirst(std::size_t count) {
    count = std::min(count, m_pages.size());
    if (count == 0) return;
    eng::KeyValueStore& store = Store();
    m_pages.erase(m_pages.begin(), m_pages.begin() + static_cast<std::ptrdiff_t>(count));
    // With row sizes 3 and 2 and a count of 4, the first row is deleted and one page is still to
    // drop, so the second row shrinks to 1 and is rewritten under its own number.
    while (count > 0 && !m_rowSizes.empty()) {
        if (m_rowSizes.front() <= count) {
            count -= m_rowSizes.front();
            m_rowSizes.pop_front();
            store.Delete(RowKey(m_first++));
            continue;
        }
        // Part of a row went: the rest of it is written again.
        m_rowSizes.front() -= count;
        count = 0;
        // The dropped pages have already left m_pages, so the rest of this row begins at index 0.
        WriteRow(m_first, 0, m_rowSizes.front());
    }
    // Row numbers start again at 0 whenever the store is empty, so they never run out.
    if (m_pages.empty()) m_first = 0;
    WriteBounds();
}

void AnalyticProviderLocalStorage::Persist() {
    eng::KeyValueStore& store = Store();
    if (!store.Commit())
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "analytics pages not committed: " + store.LastError());
}

// Needed after a change of m_first or of the number of rows: LoadRows reads only the rows within
// these bounds.
void AnalyticProviderLocalStorage::WriteBounds() {
    eng::KeyValueStore& store = Store();
    store.SetInt(ROW_FIRST, m_first);
    store.SetInt(ROW_COUNT, static_cast<int>(m_rowSizes.size()));
}

} // namespace ZVAnalytics::Analytics
