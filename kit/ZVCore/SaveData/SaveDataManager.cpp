/*
 * Creates the save buckets, decides which bucket owns each data key, and routes typed reads and
 * writes to the owner. Initialise must run first: it builds the buckets, then the key dictionary,
 * then loads the tables and runs the migration hooks. A read looks in the owner's table and, for
 * some types, falls back to an entry kept directly in the key-value store. Writes change only the
 * table in memory; Save, a pause or a quit encodes the changed buckets and flushes the store.
 * m_buckets owns the buckets, while both dictionaries hold plain pointers into it.
 */
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace ZVCore {

namespace {

constexpr std::string_view LOG_CATEGORY = "SAVE_DATA";

// Accepts only the two integer kinds. A float such as 3.0 or the text "3" gives none, so GetInt
// and GetBool return their default instead of converting.
std::optional<int64_t> StoredInteger(const Value& value) {
    if (value.Kind() == ValueKind::Int || value.Kind() == ValueKind::Long) return value.ToLong();
    return std::nullopt;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Decimal text with optional surrounding blanks and sign; locale-free.
std::optional<int64_t> ParseLong(std::string_view text) {
    // Trimming moves only the ends of the view; the caller's text is not changed.
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a leading minus but no plus, so one plus is dropped: "+5" gives 5. In "+-5"
    // the plus is kept, which makes the parse fail instead of yielding -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12abc" stops at the "a" and gives none. So does
    // 9223372036854775808, one above the int64_t maximum.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

template <class Bucket> void AddKitBucket(std::vector<std::unique_ptr<BucketBase>>& buckets) {
    buckets.push_back(std::make_unique<Bucket>());
}

} // namespace

SaveDataManager::SaveDataManager() : m_store(&eng::Preferences::Store()) {}

SaveDataManager::SaveDataManager(eng::KeyValueStore& store) : m_store(&store) {}

SaveDataManager::~SaveDataManager() = default;

// Can be called again: the old buckets and both dictionaries are cleared together, because the
// dictionaries point at those buckets. Nothing is saved here first. False means some data key was
// claimed twice; the manager is still loaded and usable.
bool SaveDataManager::Initialise(IDelegate* delegate) {
    m_delegate = delegate;
    m_buckets.clear();
    m_keyBucketDict.clear();
    m_storageKeyBucketDict.clear();
    m_configurationErrors.clear();

    CreateBuckets();
    // The delegate is used only while buckets are created, so it need not outlive this call.
    m_delegate = nullptr;
    // Has to precede loading, because the hooks run there receive this manager and can look keys
    // up through it.
    CreateBucketDictionary();
    LoadFromDisk();
    return m_configurationErrors.empty();
}

void SaveDataManager::CreateBuckets() {
    std::vector<std::unique_ptr<BucketBase>> kit;
    AddKitBucket<BucketDevice>(kit);
    AddKitBucket<BucketUseStats>(kit);
    AddKitBucket<BucketDebug>(kit);
    AddKitBucket<BucketGameCore>(kit);
    AddKitBucket<BucketCore>(kit);
    AddKitBucket<BucketAds>(kit);
    AddKitBucket<BucketGDPR>(kit);
    AddKitBucket<BucketProducts>(kit);
    AddKitBucket<BucketSpecialOffer>(kit);
    AddKitBucket<ServerBucket>(kit);
    AddKitBucket<BucketCrossPromotion>(kit);
    AddKitBucket<BucketXPromo>(kit);
    AddKitBucket<XPromoBucketLLE>(kit);
    AddKitBucket<BucketAudio>(kit);
    AddKitBucket<BucketRating>(kit);
    AddKitBucket<BucketHaptic>(kit);
    AddKitBucket<BucketClientAB>(kit);
    AddKitBucket<BucketAnalyticsProviderLocalStorage>(kit);
    AddKitBucket<BucketAnalytics>(kit);
    AddKitBucket<BucketAttribution>(kit);
    // Kit buckets go in before the project's, so the kit wins when a bucket key or a data key is
    // used by both.
    for (std::unique_ptr<BucketBase>& bucket : kit)
        AddBucket(std::move(bucket), false);

    if (m_delegate == nullptr) return;
    std::vector<std::unique_ptr<BucketBase>> project;
    m_delegate->CreateProjectBuckets(project);
    for (std::unique_ptr<BucketBase>& bucket : project)
        if (bucket != nullptr) AddBucket(std::move(bucket), false);
}

// Takes ownership and returns whether the bucket was added. Data keys are not registered here, so
// buckets must be in place before CreateBucketDictionary runs.
bool SaveDataManager::AddBucket(std::unique_ptr<BucketBase> bucket, bool replace) {
    if (bucket == nullptr) return false;
    std::string bucketKey = bucket->GetBucketKey();
    // Must come before loading; otherwise the bucket would use the default Preferences store
    // instead of this manager's.
    bucket->AttachStore(*m_store);
    const auto taken = m_storageKeyBucketDict.find(bucketKey);
    if (taken != m_storageKeyBucketDict.end()) {
        if (!replace) {
            eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                     "a second bucket with the key " + bucketKey + " is ignored");
            return false;
        }
        // The pointer is copied out before the old bucket is destroyed, then the slot is pointed
        // at the new one. The replacement goes to the end of m_buckets, so it also claims its data
        // keys last.
        BucketBase* old = taken->second;
        std::erase_if(m_buckets, [old](const std::unique_ptr<BucketBase>& b) { return b.get() == old; });
        taken->second = bucket.get();
    } else {
        m_storageKeyBucketDict.emplace(std::move(bucketKey), bucket.get());
    }
    m_buckets.push_back(std::move(bucket));
    return true;
}

void SaveDataManager::CreateBucketDictionary() {
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets) {
        // Each bucket registers into its own table first, so a key claimed twice is caught here instead
        // of silently moving to the later bucket.
        KeyBucketDictionary claimed;
        bucket->AddKeys(claimed);
        std::vector<std::string> keys;
        keys.reserve(claimed.size());
        for (const auto& entry : claimed)
            keys.push_back(entry.first);
        std::sort(keys.begin(), keys.end()); // bytewise, so reports read the same everywhere
        for (std::string& key : keys) {
            const auto owner = m_keyBucketDict.find(key);
            if (owner == m_keyBucketDict.end()) {
                // The key can be moved from because the loop continues at once; the clash message
                // below still needs it intact.
                m_keyBucketDict.emplace(std::move(key), bucket.get());
                continue;
            }
            // Two owners would let one bucket's values shadow the other's; this is a build mistake. It
            // is reported and the first owner kept, rather than stopping start-up.
            std::string error = "data key \"" + key + "\" is registered by both " +
                                owner->second->GetBucketKey() + " and " + bucket->GetBucketKey() +
                                "; it stays with " + owner->second->GetBucketKey();
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY, error);
            m_configurationErrors.push_back(std::move(error));
        }
    }
}

// Every table is loaded before any hook runs, since a hook may touch other buckets. Transfers come
// before removals, so an old value can be moved before its key is dropped.
void SaveDataManager::LoadFromDisk() {
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets)
        bucket->LoadFromDisk();
    TransferAnyDataBetweenBuckets();
    RemoveAnyOldKeys();
}

// A hook must not add or replace buckets, as that would change the vector this loop is walking.
// The same holds for RemoveAnyOldKeys.
void SaveDataManager::TransferAnyDataBetweenBuckets() {
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets)
        bucket->TransferAnyKeysToAnotherBucket(*this);
}

void SaveDataManager::RemoveAnyOldKeys() {
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets)
        bucket->RemoveAnyOldKeys(*this);
}

// Joins the parts with no separator: "agreed_" and "ads" give "agreed_ads". An empty sub-key gives
// the bare key.
std::string SaveDataManager::StoredKey(std::string_view key, std::string_view subKey) {
    std::string storedKey;
    storedKey.reserve(key.size() + subKey.size());
    storedKey.append(key).append(subKey);
    return storedKey;
}

// Expects the bare data key without its sub-key. Null means no bucket registered it.
BucketBase* SaveDataManager::GetBucketForKey(std::string_view key) const {
    const auto found = m_keyBucketDict.find(key);
    return found != m_keyBucketDict.end() ? found->second : nullptr;
}

BucketBase* SaveDataManager::GetBucketByStorageKey(std::string_view bucketKey) const {
    const auto found = m_storageKeyBucketDict.find(bucketKey);
    return found != m_storageKeyBucketDict.end() ? found->second : nullptr;
}

const Value* SaveDataManager::Find(std::string_view key, const std::string& storedKey) const {
    const BucketBase* bucket = GetBucketForKey(key);
    return bucket != nullptr ? bucket->GetValue(storedKey) : nullptr;
}

bool SaveDataManager::HasLegacyValue(std::string_view key, const std::string& storedKey) const {
    // Read under the stored key (sub-key included): older versions kept one entry per sub-key, and the
    // bare data key would hand every sub-key the same value.
    return GetBucketForKey(key) != nullptr && m_store->Has(storedKey);
}

// A value in the table decides the result, even a bad one: 3000000000 exceeds 2147483647, so the
// default is returned and the store is not consulted. The store is tried only when the table has
// no value.
int32_t SaveDataManager::GetInt(std::string_view key, std::string_view subKey, int32_t defaultValue) const {
    const std::string storedKey = StoredKey(key, subKey);
    if (const Value* value = Find(key, storedKey)) {
        const std::optional<int64_t> number = StoredInteger(*value);
        if (!number || *number < std::numeric_limits<int32_t>::min() ||
            *number > std::numeric_limits<int32_t>::max())
            return defaultValue;
        return static_cast<int32_t>(*number);
    }
    if (HasLegacyValue(key, storedKey)) return m_store->GetInt(storedKey, defaultValue);
    return defaultValue;
}

int64_t SaveDataManager::GetLong(std::string_view key, std::string_view subKey, int64_t defaultValue) const {
    // No fallback to values kept in the store: older versions never stored longs there.
    const Value* value = Find(key, StoredKey(key, subKey));
    // Longs are kept as decimal text, so a number stored with SetInt yields the default here. Text
    // that does not parse yields 0, not the default.
    if (value == nullptr) return defaultValue;
    const std::string* text = value->AsString();
    if (text == nullptr) return defaultValue;
    return ParseLong(*text).value_or(0);
}

std::string SaveDataManager::GetString(std::string_view key, std::string_view subKey,
                                       std::string_view defaultValue) const {
    const std::string storedKey = StoredKey(key, subKey);
    if (const Value* value = Find(key, storedKey)) {
        const std::string* text = value->AsString();
        return text != nullptr ? *text : std::string(defaultValue);
    }
    if (HasLegacyValue(key, storedKey)) return m_store->GetString(storedKey, defaultValue);
    return std::string(defaultValue);
}

bool SaveDataManager::GetBool(std::string_view key, std::string_view subKey, bool defaultValue) const {
    const std::string storedKey = StoredKey(key, subKey);
    if (const Value* value = Find(key, storedKey)) {
        const std::optional<int64_t> number = StoredInteger(*value);
        // Only 1 is true; another integer, such as 2, reads as false and not as the default.
        return number ? *number == 1 : defaultValue;
    }
    if (HasLegacyValue(key, storedKey)) return m_store->GetInt(storedKey, defaultValue ? 1 : 0) == 1;
    return defaultValue;
}

float SaveDataManager::GetFloat(std::string_view key, std::string_view subKey, float defaultValue) const {
    const std::string storedKey = StoredKey(key, subKey);
    if (const Value* value = Find(key, storedKey))
        return value->IsNumber() ? value->ToFloat(defaultValue) : defaultValue;
    if (HasLegacyValue(key, storedKey)) return m_store->GetFloat(storedKey, defaultValue);
    return defaultValue;
}

// A key no bucket registered is dropped without a log line. Otherwise only the table in memory
// changes, until the next save.
void SaveDataManager::StoreValue(std::string_view key, std::string_view subKey, Value value) {
    BucketBase* bucket = GetBucketForKey(key);
    if (bucket == nullptr) return;
    bucket->SetValue(StoredKey(key, subKey), std::move(value));
}

void SaveDataManager::SetInt(std::string_view key, std::string_view subKey, int32_t value) {
    StoreValue(key, subKey, Value(value));
}

void SaveDataManager::SetLong(std::string_view key, std::string_view subKey, int64_t value) {
    StoreValue(key, subKey, Value(std::to_string(value)));
}

void SaveDataManager::SetString(std::string_view key, std::string_view subKey, std::string_view value) {
    StoreValue(key, subKey, Value(value));
}

void SaveDataManager::SetBool(std::string_view key, std::string_view subKey, bool value) {
    // The conditional makes an int, a kind GetBool accepts.
    StoreValue(key, subKey, Value(value ? 1 : 0));
}

void SaveDataManager::SetFloat(std::string_view key, std::string_view subKey, float value) {
    // JSON has no form for NaN or infinity, and one such value would keep the whole bucket from
    // being encoded. The earlier value, if there is one, stays.
    if (!std::isfinite(value)) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "a non-finite float for " + StoredKey(key, subKey) + " is not stored");
        return;
    }
    StoreValue(key, subKey, Value(value));
}

// Tells whether a bucket owns the key, not whether a value is stored under it.
bool SaveDataManager::KeyExists(std::string_view key) const {
    return GetBucketForKey(key) != nullptr;
}

void SaveDataManager::DeleteKey(std::string_view key, std::string_view subKey) {
    if (BucketBase* bucket = GetBucketForKey(key)) (void)bucket->DeleteKey(StoredKey(key, subKey));
}

void SaveDataManager::DeleteAll() {
    // There is no editor mode here (where the whole store would be cleared): the game is always
    // running, so only the buckets' own entries go.
    DeleteAllInternal();
}

void SaveDataManager::DeleteAllInternal() {
    // The buckets and dictionaries remain, so values can be set again without another Initialise.
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets)
        bucket->DeleteAll();
}

void SaveDataManager::WriteChangedBuckets() {
    // Unchanged buckets write nothing. The store is flushed once, after the last bucket; a failed
    // flush is only logged, and callers get no result.
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets)
        bucket->SaveToDisk();
    if (!m_store->Save())
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "the key-value store was not flushed: " + m_store->LastError());
}

void SaveDataManager::Save() {
    WriteChangedBuckets();
}

void SaveDataManager::DoOnApplicationPause(bool paused) {
    // Saves on entering the pause, not on resuming, because a mobile system may end a paused app
    // without a quit event.
    if (paused) WriteChangedBuckets();
}

void SaveDataManager::DoOnApplicationQuit() {
    WriteChangedBuckets();
}

std::string SaveDataManager::CutLegacyKey(std::string_view key) const {
    // The first bucket, in creation order, that offers a non-empty shortened key wins. If none
    // does, the key comes back unchanged.
    for (const std::unique_ptr<BucketBase>& bucket : m_buckets) {
        std::optional<std::string> cut = bucket->CutLegacyKey(key);
        if (cut && !cut->empty()) return std::move(*cut);
    }
    return std::string(key);
}

// Recursive: one non-finite double at any depth makes the whole value unwritable. Empty arrays and
// objects pass.
bool SaveDataManager::IsWritable(const eng::JsonValue& json) {
    switch (json.GetKind()) {
    case eng::JsonValue::Kind::Double:
        return std::isfinite(*json.AsDouble());
    case eng::JsonValue::Kind::Array:
        return std::all_of(json.AsArray()->begin(), json.AsArray()->end(),
                           [](const eng::JsonValue& item) { return IsWritable(item); });
    case eng::JsonValue::Kind::Object:
        return std::all_of(json.AsObject()->begin(), json.AsObject()->end(),
                           [](const eng::JsonValue::Member& member) { return IsWritable(member.second); });
    default:
        return true;
    }
}

void SaveDataManager::ReportCollection(std::string_view key, std::string_view subKey,
                                       std::string_view problem) {
    std::string message = "collection ";
    message.append(StoredKey(key, subKey)).append(" ").append(problem);
    eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, message);
}

} // namespace ZVCore
