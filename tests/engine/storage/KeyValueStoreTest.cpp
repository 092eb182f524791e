/*
 * Tests the key-value store on real SQLite files: typed reads, commits, deletes, reopening, and
 * recovery from unusable files. Several tests write through one store object, destroy it and open
 * the same path with a new one, so that what they read has been through the disk. Reopen also
 * checks the open status, Created for a new file and Opened for an existing one. Write and
 * ExpectReads carry the shared samples in and out, and ApplyDamage prepares the bad files for the
 * recovery test.
 */
#include "engine/storage/KeyValueStore.hpp"

#include "tests/engine/storage/StorageTestSupport.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <variant>

namespace eng {
namespace {

namespace fs = std::filesystem;
using Written = std::variant<int, float, std::string>;

// No sample value equals one of these defaults, so getting a default back shows that the getter
// found nothing of its kind.
constexpr int INT_DEFAULT = -7;
constexpr float FLOAT_DEFAULT = -7.5f;
const std::string STRING_DEFAULT = "default";

void Write(KeyValueStore& store, const std::string& key, const Written& value) {
    // A variant holds one kind at a time, so just one of these three branches runs.
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

// Reads the key back through all three typed getters: only the written kind may answer.
void ExpectReads(const KeyValueStore& store, const std::string& key, const Written& value) {
    SCOPED_TRACE("key '" + key + "'");
    EXPECT_TRUE(store.Has(key));
    const int* i = std::get_if<int>(&value);
    const float* f = std::get_if<float>(&value);
    const std::string* s = std::get_if<std::string>(&value);
    // A getter of the wrong kind must return the caller's default and not a converted value: for
    // the sample "hello", GetInt gives -7.
    EXPECT_EQ(store.GetInt(key, INT_DEFAULT), i != nullptr ? *i : INT_DEFAULT);
    const float readFloat = store.GetFloat(key, FLOAT_DEFAULT);
    // NaN is unequal to itself and its exact bits are not checked, so being NaN is enough.
    if (f != nullptr && std::isnan(*f)) {
        EXPECT_TRUE(std::isnan(readFloat));
    } else {
        const float expected = f != nullptr ? *f : FLOAT_DEFAULT;
        // The bits are compared because -0.0f == 0.0f is true and would hide a lost sign.
        EXPECT_EQ(std::memcmp(&readFloat, &expected, sizeof(float)), 0) << readFloat << " vs " << expected;
    }
    const std::string readString = store.GetString(key, STRING_DEFAULT);
    const std::string& expectedString = s != nullptr ? *s : STRING_DEFAULT;
    // Compared without printing: some values are a megabyte long.
    EXPECT_TRUE(readString == expectedString) << readString.size() << " bytes vs " << expectedString.size();
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

struct Sample {
    std::string key;
    Written value;
};

// Edge values and keys that must survive binding and storage untouched.
std::vector<Sample> Samples() {
    // Strings with an embedded nul are built with explicit lengths, 3 and 7, or they would end at
    // the nul. The key that reads like SQL shows that keys are treated as data and not as part of
    // a statement.
    return {
        {"int", 42},
        {"int.min", INT_MIN},
        {"int.max", INT_MAX},
        {"float", 3.25f},
        {"float.negzero", -0.0f},
        {"float.tiny", std::numeric_limits<float>::denorm_min()},
        {"float.inf", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"string", std::string("hello")},
        {"string.empty", std::string()},
        {"string.nul", std::string("a\0b", 3)},
        {"string.large", std::string(1 << 20, 'z')},
        {"", std::string("empty key")},
        {"'; DROP TABLE kv; --", 1},
        {"ключ 鍵 🔑", std::string("ünïcödé")},
        {std::string("nul\0key", 7), 2},
    };
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    // A wrong status is recorded without stopping the test, because ASSERT cannot be used in a
    // function that returns a value. Callers let the previous store go before they open the path
    // again.
    std::unique_ptr<KeyValueStore> Reopen(KeyValueOpenStatus expected = KeyValueOpenStatus::Opened) {
        auto store = std::make_unique<KeyValueStore>();
        const KeyValueOpenResult result = store->Open(m_path);
        EXPECT_EQ(result.status, expected) << result.message;
        return store;
    }

    test::ScopedTempDir m_dir;
    // Initialised from m_dir, so it has to stay declared after it. The prefs folder does not exist
    // at first, which leaves its creation to Open.
    std::string m_path = m_dir / "prefs/prefs.db";
};

TEST_F(KeyValueStoreTest, TypedReadsAnswerOnlyForTheWrittenKind) {
    auto store = Reopen(KeyValueOpenStatus::Created);
    for (const Sample& sample : Samples())
        Write(*store, sample.key, sample.value);
    // Commit has not been called yet, so these reads show that a written value is visible at once
    // in the same store.
    for (const Sample& sample : Samples())
        ExpectReads(*store, sample.key, sample.value);

    EXPECT_FALSE(store->Has("missing"));
    EXPECT_EQ(store->GetInt("missing", 5), 5);
    EXPECT_EQ(store->GetString("missing"), "");
}

TEST_F(KeyValueStoreTest, CommittedValuesSurviveReopenExactly) {
    {
        auto store = Reopen(KeyValueOpenStatus::Created);
        for (const Sample& sample : Samples())
            Write(*store, sample.key, sample.value);
        ASSERT_TRUE(store->Commit()) << store->LastError();
        EXPECT_FALSE(store->HasPendingChanges());
    }
    // The first store has been destroyed by now, so the values have to come from the file.
    auto store = Reopen();
    for (const Sample& sample : Samples())
        ExpectReads(*store, sample.key, sample.value);
}

TEST_F(KeyValueStoreTest, ChangingKindReplacesTheValue) {
    {
        auto store = Reopen(KeyValueOpenStatus::Created);
        store->SetInt("k", 1);
        // Saved between the two writes, so that the second replaces a value already stored and not
        // just a pending one.
        ASSERT_TRUE(store->Save());
        store->SetString("k", "now text");
        ASSERT_TRUE(store->Save());
    }
    ExpectReads(*Reopen(), "k", std::string("now text"));
}

TEST_F(KeyValueStoreTest, DeletesStayDeletedAfterReopen) {
    {
        auto store = Reopen(KeyValueOpenStatus::Created);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetInt("c", 3);
        ASSERT_TRUE(store->Save());

        store->Delete("a");
        // Deleting an unknown key must not make the Save below fail.
        store->Delete("never-existed");
        EXPECT_FALSE(store->Has("a"));
        EXPECT_EQ(store->GetInt("a", INT_DEFAULT), INT_DEFAULT);
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = Reopen();
        EXPECT_FALSE(store->Has("a"));
        EXPECT_EQ(store->GetInt("b"), 2);

        // The keys b and c were saved by the previous store, so DeleteAll has to remove stored
        // rows and not just changes made in this session.
        store->DeleteAll();
        EXPECT_FALSE(store->Has("b"));
        store->SetInt("after", 9); // set after a delete-all in the same transaction
        ASSERT_TRUE(store->Save());
    }
    auto store = Reopen();
    EXPECT_FALSE(store->Has("b"));
    EXPECT_FALSE(store->Has("c"));
    EXPECT_EQ(store->GetInt("after"), 9);
}

TEST_F(KeyValueStoreTest, UncommittedChangesAreCommittedOnDestruction) {
    // The temporary store is destroyed at the end of this statement, so its destructor has
    // committed before the next line opens the file.
    Reopen(KeyValueOpenStatus::Created)->SetString("late", "kept");
    EXPECT_EQ(Reopen()->GetString("late"), "kept");
}

TEST_F(KeyValueStoreTest, CommitWithNothingChangedLeavesTheFilesAlone) {
    auto store = Reopen(KeyValueOpenStatus::Created);
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Commit());
    // In SQLite's write-ahead mode a commit with changes appends to the -wal file, so an unchanged
    // size shows that the 100 empty commits wrote nothing. The store stays open meanwhile, because
    // closing the last connection normally removes this file.
    const auto walSize = fs::file_size(m_path + "-wal");
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_TRUE(store->Commit());
    EXPECT_EQ(fs::file_size(m_path + "-wal"), walSize);
}

TEST_F(KeyValueStoreTest, UnopenablePathKeepsWorkingInMemory) {
    fs::create_directories(m_path); // a folder where the file should be
    KeyValueStore store;
    const KeyValueOpenResult result = store.Open(m_path);
    EXPECT_EQ(result.status, KeyValueOpenStatus::Failed);
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(fs::is_directory(m_path)); // not a bad file: left where it is

    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    // The value can be read but not saved, so it stays pending and the reason is left in
    // LastError.
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.LastError().empty());
    EXPECT_TRUE(store.HasPendingChanges());
}

// Ways a file at the store's path can be unusable.
enum class Damage { Garbage, TruncatedHeader, MangledPages, ForeignSchema };

void ApplyDamage(const std::string& path, Damage damage) {
    // With trunc the file starts from nothing; with in the existing bytes are kept and overwritten
    // from the given offset. Opening with out alone would empty the file.
    auto writeRaw = [&](const std::string& bytes, std::ios::openmode mode, std::streamoff at) {
        std::fstream file(path, mode | std::ios::binary | std::ios::out);
        file.seekp(at);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    switch (damage) {
    case Damage::Garbage:
        writeRaw(std::string(10000, '\x5a'), std::ios::trunc, 0);
        break;
    case Damage::TruncatedHeader:
        // 18 bytes: the 16-byte SQLite signature with its nul, then the page size 0x1000, or 4096.
        // A full header takes 100 bytes.
        writeRaw(std::string("SQLite format 3\0\x10\x00", 18), std::ios::trunc, 0);
        break;
    case Damage::MangledPages: {
        {
            // The inner scope destroys the store, which commits the rows before the file is
            // overwritten. 2000 values of 100 bytes make about 200 kB, so the 8192 bytes of noise
            // land well inside the file.
            KeyValueStore store;
            ASSERT_TRUE(store.Open(path).IsUsable());
            for (int i = 0; i < 2000; ++i)
                store.SetString("key" + std::to_string(i), std::string(100, 'v'));
        }
        std::string noise(8192, '\0');
        // A repeatable pattern, cut to one byte: 7, then 138, then 269 - 256 = 13.
        for (std::size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<char>(i * 131 + 7);
        // Bytes 4096 to 12287 are replaced. The first page stays intact, so the file still starts
        // like a proper database and the damage has to be noticed further in.
        writeRaw(noise, std::ios::in, 4096); // from the second page on
        break;
    }
    case Damage::ForeignSchema: {
        // The result is a sound SQLite database whose kv table has a single unrelated column, so
        // the file opens but does not fit the store.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (something_else BLOB)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        break;
    }
    }
}

class KeyValueStoreDamageTest : public KeyValueStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(KeyValueStoreDamageTest, BadFileIsMovedAsideAndStoreStartsEmpty) {
    fs::create_directories(fs::path(m_path).parent_path());
    ApplyDamage(m_path, GetParam());
    // An ASSERT inside ApplyDamage leaves only that function, so a failure there has to be checked
    // for here.
    ASSERT_FALSE(HasFatalFailure());
    // Read before Open, so that the moved-aside file can be compared with it byte for byte.
    const auto original = ReadAll(m_path);

    {
        KeyValueStore store;
        const KeyValueOpenResult result = store.Open(m_path);
        ASSERT_EQ(result.status, KeyValueOpenStatus::RecoveredFromCorrupt) << result.message;
        EXPECT_FALSE(result.message.empty());
        ASSERT_FALSE(result.movedAside.empty());
        EXPECT_TRUE(ReadAll(result.movedAside) == original) << "moved-aside file differs from the original";
        // In the MangledPages case key1 was written to the file. The new store starts empty and
        // takes over no rows from the bad one.
        EXPECT_FALSE(store.Has("key1"));

        store.SetInt("fresh", 1);
        ASSERT_TRUE(store.Save()) << store.LastError();
    }
    // Reopen expects Opened here, so the replacement is an ordinary database and recovery does not
    // run a second time.
    EXPECT_EQ(Reopen()->GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, KeyValueStoreDamageTest,
                         ::testing::Values(Damage::Garbage, Damage::TruncatedHeader, Damage::MangledPages,
                                           Damage::ForeignSchema));

} // namespace
} // namespace eng
