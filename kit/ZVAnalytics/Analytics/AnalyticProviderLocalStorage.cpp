#include "kit/ZVAnalytics/Analytics/AnalyticProviderLocalStorage.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/AnalyticParameterTypes.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <algorithm>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

namespace {

constexpr std::string_view LOG_CATEGORY = "Analytics";

ZVCore::Umbrella::CoreAccess* Core() {
    return ZVCore::Umbrella::Core();
}

bool HasNonNull(const ZVCore::Hashtable& table, std::string_view key) {
    const ZVCore::Value* value = table.Find(key);
    return value && !value->IsNull() && !(value->IsString() && value->AsString()->empty());
}

} // namespace

AnalyticProviderLocalStorage::AnalyticProviderLocalStorage() {
    ZVCore::Umbrella::CoreAccess* core = Core();
    if (!core) return;
    const int stored = std::max(0, core->GetInt(ITEM_COUNT, 0));
    bool skipped = false;
    for (int index = 0; index < stored; ++index) {
        const std::string text = core->GetString(ITEM_JSON, {}, std::to_string(index));
        bool ok = !text.empty();
        ZVCore::Value decoded = ok ? ZVCore::JsonSerializer::JsonDecode(text, ok) : ZVCore::Value();
        const ZVCore::Hashtable* table = decoded.AsHashtable();
        if (!ok || !table || table->Empty()) {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                     "analytics page " + std::to_string(index) + " is missing or not a JSON object; skipped");
            skipped = true;
            continue;
        }
        m_pages.push_back(Page{text, NeedsFixUp(*table)});
    }
    m_numPages = static_cast<int>(m_pages.size());
    if (!skipped) return;
    // The readable pages move down over the skipped ones, so page indices and pages agree again.
    for (int index = 0; index < m_numPages; ++index)
        WritePage(index, m_pages[static_cast<std::size_t>(index)].json);
    for (int index = m_numPages; index < stored; ++index)
        core->DeleteKey(ITEM_JSON, std::to_string(index));
    WriteCount();
}

bool AnalyticProviderLocalStorage::NeedsFixUp(const ZVCore::Hashtable& table) {
    return !HasNonNull(table, P::EventInfoCreatedNTP::Name()) || !HasNonNull(table, P::GamePlayerID::Name());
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
        WritePage(m_numPages, *json);
        m_pages.push_back(Page{std::move(*json), NeedsFixUp(table)});
        ++m_numPages;
    }
    WriteCount();
}

std::vector<ZVCore::Hashtable> AnalyticProviderLocalStorage::GetAllEventsFromStorage(bool clear) {
    std::vector<ZVCore::Hashtable> events;
    events.reserve(m_pages.size());
    for (const Page& page : m_pages) {
        ZVCore::Value decoded = ZVCore::JsonSerializer::JsonDecode(page.json);
        if (ZVCore::Hashtable* table = decoded.AsHashtable()) events.push_back(std::move(*table));
    }
    if (clear) RemoveFirst(m_pages.size());
    return events;
}

void AnalyticProviderLocalStorage::RemoveFirst(std::size_t count) {
    count = std::min(count, m_pages.size());
    if (count == 0) return;
    const int before = m_numPages;
    m_pages.erase(m_pages.begin(), m_pages.begin() + static_cast<std::ptrdiff_t>(count));
    m_numPages = static_cast<int>(m_pages.size());
    for (int index = 0; index < m_numPages; ++index)
        WritePage(index, m_pages[static_cast<std::size_t>(index)].json);
    if (ZVCore::Umbrella::CoreAccess* core = Core())
        for (int index = m_numPages; index < before; ++index)
            core->DeleteKey(ITEM_JSON, std::to_string(index));
    WriteCount();
}

void AnalyticProviderLocalStorage::Persist() {
    if (ZVCore::Umbrella::CoreAccess* core = Core()) core->SaveBucketData();
}

void AnalyticProviderLocalStorage::WritePage(int index, const std::string& json) {
    if (ZVCore::Umbrella::CoreAccess* core = Core()) core->SetString(ITEM_JSON, json, std::to_string(index));
}

void AnalyticProviderLocalStorage::WriteCount() {
    if (ZVCore::Umbrella::CoreAccess* core = Core()) core->SetInt(ITEM_COUNT, m_numPages);
}

} // namespace ZVAnalytics::Analytics
