// Shared pieces of the save-data tests: a store in a scratch folder, a configurable bucket, a delegate
// and readers for what a bucket left in the store.
#pragma once

#include "engine/storage/KeyValueStore.hpp"
#include "kit/ZVCore/SaveData/BucketBase.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Utils/Compression.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZVCore::test {

// A bucket's stored form around a table's JSON text.
inline std::string Compressed(std::string_view json) {
    return R"({"compressed":true,"data":")" + Compression::CompressStringGZip(json) + R"("})";
}

// A bucket with any key and data keys; it records server-data hooks and can shorten legacy keys.
class TestBucket : public BucketBase {
public:
    TestBucket(std::string bucketKey, std::vector<std::string> dataKeys)
        : m_bucketKey(std::move(bucketKey)), m_dataKeys(std::move(dataKeys)) {}

    void AddKeys(KeyBucketDictionary& keyBucketDict) override {
        BucketBase::AddKeys(keyBucketDict);
        for (const std::string& key : m_dataKeys)
            RegisterKey(keyBucketDict, key);
    }
    [[nodiscard]] std::string GetBucketKey() const override { return m_bucketKey; }
    [[nodiscard]] std::optional<std::string> CutLegacyKey(std::string_view key) const override {
        if (key.starts_with(m_legacyPrefix) && !m_legacyPrefix.empty())
            return std::string(key.substr(m_legacyPrefix.size()));
        return std::nullopt;
    }
    void HandleBucketServerData(const Hashtable& table) override { m_serverTables.push_back(table); }

    void IgnoreOnServerLoad(std::string key) { m_keysToIgnoreOnServerLoad.insert(std::move(key)); }

    std::string m_legacyPrefix;
    std::vector<Hashtable> m_serverTables;

private:
    std::string m_bucketKey;
    std::vector<std::string> m_dataKeys;
};

class TestDelegate : public SaveDataManager::IDelegate {
public:
    explicit TestDelegate(std::function<void(std::vector<std::unique_ptr<BucketBase>>&)> create)
        : m_create(std::move(create)) {}
    void CreateProjectBuckets(std::vector<std::unique_ptr<BucketBase>>& buckets) override {
        m_create(buckets);
    }

private:
    std::function<void(std::vector<std::unique_ptr<BucketBase>>&)> m_create;
};

class SaveDataTest : public testing::Test {
protected:
    SaveDataTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-savedata-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_dir = pattern;
    }
    ~SaveDataTest() override {
        m_store.Close();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void SetUp() override {
        ASSERT_FALSE(m_dir.empty());
        ASSERT_TRUE(m_store.Open((m_dir / "prefs.db").string()).IsUsable());
    }

    std::unique_ptr<SaveDataManager> Start(SaveDataManager::IDelegate* delegate = nullptr) {
        auto manager = std::make_unique<SaveDataManager>(m_store);
        EXPECT_TRUE(manager->Initialise(delegate));
        return manager;
    }

    // The stored-form object under a bucket key (empty when it is not a JSON object).
    [[nodiscard]] Hashtable StoredForm(std::string_view bucketKey) const {
        Value stored = JsonSerializer::JsonDecode(m_store.GetString(bucketKey));
        return stored.IsHashtable() ? *stored.AsHashtable() : Hashtable{};
    }
    // The data table a bucket wrote, decoded as a load would.
    [[nodiscard]] Value StoredTable(std::string_view bucketKey) const {
        std::string error;
        std::optional<Hashtable> table = BucketBase::DecodeStoredForm(StoredForm(bucketKey), error);
        return table ? Value(std::move(*table)) : Value();
    }

    std::filesystem::path m_dir;
    eng::KeyValueStore m_store;
};

} // namespace ZVCore::test
