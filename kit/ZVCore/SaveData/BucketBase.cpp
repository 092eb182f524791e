/*
 * Keeps one bucket's key-value table in memory and moves it to and from the key-value store as
 * gzip-compressed JSON. SetValue and DeleteKey only mark the bucket as changed; SaveToDisk does
 * the writing, and LoadFromDisk replaces the table and then calls ProcessDataFromDisk. Server data
 * goes through the same decoding but only fills in absent keys. Stored text that cannot be read is
 * held in m_undecodableText and stays in the store until a changed bucket is saved or DeleteAll
 * runs.
 */
#include "kit/ZVCore/SaveData/BucketBase.hpp"

#include "engine/core/Log.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Utils/Compression.hpp"
#include "kit/ZVCore/Utils/EmbededVersion.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

#include <utility>

namespace ZVCore {

namespace {

constexpr std::string_view LOG_CATEGORY = "SAVE_DATA";

void LogBucket(eng::LogLevel level, std::string_view bucketKey, std::string_view message) {
    std::string text = "bucket ";
    text.append(bucketKey).append(": ").append(message);
    eng::Log(level, LOG_CATEGORY, text);
}

} // namespace

// Starts as an empty table, not a null value, so an untouched bucket already encodes as a JSON
// object.
BucketBase::BucketBase() : m_data(Hashtable{}) {}

BucketBase::~BucketBase() = default;

void BucketBase::AddKeys(KeyBucketDictionary& /*keyBucketDict*/) {}

void BucketBase::RemoveAnyOldKeys(SaveDataManager& /*manager*/) {}

void BucketBase::TransferAnyKeysToAnotherBucket(SaveDataManager& /*manager*/) {}

void BucketBase::ProcessDataFromDisk() {}

void BucketBase::HandleLegacyServerData(const Hashtable& /*table*/) {}

void BucketBase::HandleBucketServerData(const Hashtable& /*table*/) {}

std::optional<std::string> BucketBase::CutLegacyKey(std::string_view /*key*/) const {
    return std::nullopt;
}

// The compared key is `key` followed by `subKey`: "level" and "_2" give "level_2". Ours 3 against
// theirs 5 becomes 5; an equal or lower value changes nothing. A key absent on either side, or of
// another kind than Int (Long included), is left alone, so this never adds a key.
void BucketBase::CompareKeysGreater(const Hashtable& other, std::string_view key, std::string_view subKey) {
    std::string storedKey(key);
    storedKey.append(subKey);
    const Value* theirs = other.Find(storedKey);
    const Value* ours = GetValue(storedKey);
    if (theirs == nullptr || ours == nullptr) return;
    if (theirs->Kind() != ValueKind::Int || ours->Kind() != ValueKind::Int) return;
    if (theirs->ToInt() > ours->ToInt()) SetValue(std::move(storedKey), *theirs);
}

void BucketBase::SetValue(std::string storedKey, Value value) {
    // The stored text is JSON, where such keys would all read back as the same replacement text and
    // merge; refused here, so no other value is lost.
    if (!HasValidKeys(storedKey, value)) {
        eng::Log(eng::LogLevel::Error, "SAVE_DATA",
                 "a key that is not valid UTF-8 is not stored in bucket " + GetBucketKey());
        return;
    }
    MutableData().Set(std::move(storedKey), std::move(value));
    // Set without comparing old and new, so storing an equal value also causes a write.
    m_needsSaveToDisk = true;
}

// Walks nested tables and lists, because an invalid key would be merged at any depth. List
// elements have no key of their own, so an empty one is passed for them. Only keys are checked,
// not text values.
bool BucketBase::HasValidKeys(std::string_view key, const Value& value) {
    if (!Utf8::IsValid(key)) return false;
    if (const Hashtable* table = value.AsHashtable()) {
        for (const auto& [inner, member] : *table)
            if (!HasValidKeys(inner, member)) return false;
    } else if (const ArrayList* list = value.AsArrayList()) {
        for (const Value& element : *list)
            if (!HasValidKeys({}, element)) return false;
    }
    return true;
}

const Value* BucketBase::GetValue(std::string_view storedKey) const {
    return GetData().Find(storedKey);
}

// An absent key returns false and leaves the mark untouched, so it causes no write.
bool BucketBase::DeleteKey(std::string_view storedKey) {
    if (!MutableData().Remove(storedKey)) return false;
    m_needsSaveToDisk = true;
    return true;
}

// The stored copy goes at once, without waiting for a save. The mark then makes the next
// SaveToDisk write the table as it is by then, even if it is still empty.
void BucketBase::DeleteAll() {
    MutableData().Clear();
    m_undecodableText.reset();
    Store().Delete(GetBucketKey());
    m_needsSaveToDisk = true;
}

std::optional<std::string> BucketBase::EncodeTable() const {
    return JsonSerializer::JsonEncode(m_data);
}

// The wrapper holds a version, a true flag and the packed text. DecodeStoredForm tests that flag
// to tell this form from a plain table.
Hashtable BucketBase::BuildStoredForm(std::string compressedData) {
    return Hashtable{{std::string(KEY_VERSION), Value(EmbededVersion::Version)},
                     {std::string(KEY_COMPRESSED), Value(true)},
                     {std::string(KEY_DATA), Value(std::move(compressedData))}};
}

std::optional<Hashtable> BucketBase::GetCompressedData() const {
    const std::optional<std::string> tableText = EncodeTable();
    if (!tableText) return std::nullopt;
    return BuildStoredForm(Compression::CompressStringGZip(*tableText));
}

void BucketBase::SaveToDisk() {
    if (!m_needsSaveToDisk) return;
    const std::string bucketKey = GetBucketKey();
    const std::optional<std::string> tableText = EncodeTable();
    if (!tableText) {
        // Kept marked changed, so a later write point retries once the value is replaced; the stored
        // copy stays as it was rather than being lost.
        LogBucket(eng::LogLevel::Error, bucketKey, "holds a value JSON cannot express; not written");
        return;
    }
    std::string compressed = Compression::CompressStringGZip(*tableText);
    std::optional<std::string> stored;
    // Compression gives empty text only when it failed (gzip of nothing is still a header).
    if (!compressed.empty())
        stored = JsonSerializer::JsonEncode(Value(BuildStoredForm(std::move(compressed))));
    // Plain text can be loaded again, because DecodeStoredForm returns a table without the flag as
    // it is.
    if (!stored) {
        LogBucket(eng::LogLevel::Warning, bucketKey, "compression failed; stored uncompressed");
        stored = *tableText;
    }
    if (m_undecodableText) {
        LogBucket(eng::LogLevel::Warning, bucketKey,
                  "changed; replacing the stored text that could not be read");
        m_undecodableText.reset();
    }
    Store().SetString(bucketKey, *stored);
    m_needsSaveToDisk = false;
}

// Accepts both layouts. Without a true flag the table is itself the data, so {"coins":5} comes
// back unchanged; with it, the packed text must pass Base64, gzip and JSON in turn. `error` is
// filled in on each null return and left alone otherwise.
std::optional<Hashtable> BucketBase::DecodeStoredForm(const Hashtable& stored, std::string& error) {
    const Value* compressed = stored.Find(KEY_COMPRESSED);
    if (compressed == nullptr || !compressed->IsBool() || !compressed->ToBool()) return stored;
    const Value* data = stored.Find(KEY_DATA);
    const std::string* packed = data != nullptr ? data->AsString() : nullptr;
    if (packed == nullptr) {
        error = "its \"data\" member is not text";
        return std::nullopt;
    }
    const std::optional<std::string> text = Compression::DecompressStringGZip(*packed);
    if (!text) {
        error = "its \"data\" member is not Base64 of gzip";
        return std::nullopt;
    }
    bool parsed = true;
    Value table = JsonSerializer::JsonDecode(*text, parsed);
    if (!parsed || !table.IsHashtable()) {
        error = "its compressed data is not a JSON object";
        return std::nullopt;
    }
    // The explicit move is needed: the dereferenced table is an lvalue and would otherwise be
    // copied.
    return std::move(*table.AsHashtable());
}

// Unsaved changes are dropped, as the table is emptied before the store is read. The mark is
// cleared at the start, so a change made in ProcessDataFromDisk stays marked and is saved.
void BucketBase::LoadFromDisk() {
    MutableData().Clear();
    m_undecodableText.reset();
    m_needsSaveToDisk = false;
    const std::string bucketKey = GetBucketKey();
    std::string text = Store().GetString(bucketKey);
    if (!text.empty()) {
        std::string error;
        bool parsed = true;
        Value stored = JsonSerializer::JsonDecode(text, parsed);
        std::optional<Hashtable> table;
        if (!parsed || !stored.IsHashtable())
            error = "the stored text is not a JSON object";
        else
            table = DecodeStoredForm(*stored.AsHashtable(), error);
        if (table) {
            MutableData() = std::move(*table);
        } else {
            // Start-up goes on with an empty table. The text is kept aside and left in the store: only
            // a real change to the bucket writes over it (see SaveToDisk).
            LogBucket(eng::LogLevel::Error, bucketKey,
                      "cannot read the stored copy (" + error + "); kept as it is");
            m_undecodableText = std::move(text);
        }
    }
    // Runs also when the store held nothing or nothing readable, so it must cope with an empty
    // table.
    ProcessDataFromDisk();
}

// Local values win: with {a:1} here and {a:9, b:2} from the server, the result is {a:1, b:2}. Keys
// in m_keysToIgnoreOnServerLoad are skipped even when absent here. Merged values go through
// SetValue, so they are checked and mark the bucket for saving.
void BucketBase::HandleServerData(const Hashtable& table) {
    std::string error;
    const std::optional<Hashtable> decoded = DecodeStoredForm(table, error);
    if (!decoded) {
        LogBucket(eng::LogLevel::Warning, GetBucketKey(), "server data ignored: " + error);
        return;
    }
    for (const auto& [storedKey, value] : *decoded) {
        if (GetData().ContainsKey(storedKey)) continue;
        if (m_keysToIgnoreOnServerLoad.contains(storedKey)) continue;
        SetValue(storedKey, value);
    }
    // Called after the merge, with the table in the form in which it arrived. Undecodable data
    // returns earlier and does not get here.
    HandleBucketServerData(table);
}

void BucketBase::RegisterKeys(KeyBucketDictionary& keyBucketDict, std::span<const std::string_view> keys) {
    for (const std::string_view key : keys)
        RegisterKey(keyBucketDict, key);
}

// The last bucket to register a key owns it, replacing an earlier entry. The dictionary holds a
// plain pointer, so the bucket must outlive its use there.
void BucketBase::RegisterKey(KeyBucketDictionary& keyBucketDict, std::string_view key) {
    keyBucketDict.insert_or_assign(std::string(key), this);
}

// A store set on the bucket takes precedence; without one, reads and writes go to the shared
// preferences store.
eng::KeyValueStore& BucketBase::Store() const {
    return m_store != nullptr ? *m_store : eng::Preferences::Store();
}

} // namespace ZVCore
