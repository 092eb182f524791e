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
    MoveOldPages();
}

void AnalyticProviderLocalStorage::LoadRows() {
    eng::KeyValueStore& store = Store();
    m_first = std::max(0, store.GetInt(ROW_FIRST, 0));
    const int count = std::max(0, store.GetInt(ROW_COUNT, 0));
    bool skipped = false;
    for (int row = m_first; row < m_first + count; ++row) {
        std::string text = store.GetString(RowKey(row));
        const std::optional<ZVCore::Hashtable> table = ReadPage(text);
        if (!table) {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                     "analytics page " + std::to_string(row) + " is missing or not a JSON object; skipped");
            skipped = true;
            continue;
        }
        m_pages.push_back(Page{std::move(text), NeedsFixUp(*table)});
    }
    if (!skipped) return;
    // The readable pages are written again from the first row, so rows and pages agree.
    for (int row = m_first; row < m_first + count; ++row)
        store.Delete(RowKey(row));
    for (std::size_t index = 0; index < m_pages.size(); ++index)
        store.SetString(RowKey(m_first + static_cast<int>(index)), m_pages[index].json);
    WriteBounds();
}

void AnalyticProviderLocalStorage::MoveOldPages() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return;
    const int stored = core->GetInt(ITEM_COUNT, 0);
    if (stored <= 0) return;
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
        Append(std::move(text), NeedsFixUp(*table));
    }
    WriteBounds();
    core->SetInt(ITEM_COUNT, 0);
    Persist();
    core->SaveBucketData();
}

AnalyticProviderLocalStorage::FixUp AnalyticProviderLocalStorage::NeedsFixUp(const ZVCore::Hashtable& table) {
    const ZVCore::Value* network = table.Find(P::EventInfoCreatedNTP::Name());
    if (!network || network->IsNull()) return FixUp::Rewrite;
    if (!table.ContainsKey(P::GamePlayerID::Name())) return FixUp::AddPlayer;
    return HasNonNull(table, P::GamePlayerID::Name()) ? FixUp::None : FixUp::Rewrite;
}

void AnalyticProviderLocalStorage::Append(std::string json, FixUp fixUp) {
    Store().SetString(RowKey(m_first + static_cast<int>(m_pages.size())), json);
    m_pages.push_back(Page{std::move(json), fixUp});
}

void AnalyticProviderLocalStorage::SaveEvent(const ZVCore::Hashtable& table) {
    SaveEvent(std::vector<ZVCore::Hashtable>{table});
}

void AnalyticProviderLocalStorage::SaveEvent(const std::vector<ZVCore::Hashtable>& tables) {
    for (const ZVCore::Hashtable& table : tables) {
        std::optional<std::string> json = ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(table));
        if (!json) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     "an analytics event cannot be written as JSON; dropped");
            continue;
        }
        Append(std::move(*json), NeedsFixUp(table));
    }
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
    for (std::size_t index = 0; index < count; ++index)
        store.Delete(RowKey(m_first + static_cast<int>(index)));
    m_pages.erase(m_pages.begin(), m_pages.begin() + static_cast<std::ptrdiff_t>(count));
    // Row numbers start again at 0 whenever the store is empty, so they never run out.
    m_first = m_pages.empty() ? 0 : m_first + static_cast<int>(count);
    WriteBounds();
}

void AnalyticProviderLocalStorage::Persist() {
    eng::KeyValueStore& store = Store();
    if (!store.Commit())
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "analytics pages not committed: " + store.LastError());
}

void AnalyticProviderLocalStorage::WriteBounds() {
    eng::KeyValueStore& store = Store();
    store.SetInt(ROW_FIRST, m_first);
    store.SetInt(ROW_COUNT, static_cast<int>(m_pages.size()));
}

} // namespace ZVAnalytics::Analytics
