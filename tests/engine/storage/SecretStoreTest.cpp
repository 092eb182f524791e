/*
 * Checks a secret store against a real folder inside a per-test temporary directory. Values go in
 * and come back through the store's own calls, while modes, file names and links are inspected or
 * altered behind its back with std::filesystem. The folder is not created by the fixture, so a
 * first Set has to make it unless the test did.
 */
#include "engine/storage/SecretStore.hpp"

#include "tests/engine/storage/StorageTestSupport.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Uses symlink_status so that a link reports itself, not its target, and drops the file type by
// keeping just the permission bits.
fs::perms ModeOf(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

class SecretStoreTest : public ::testing::Test {
protected:
    // Order matters: the folder path is built from the directory and the store from the path.
    // Destruction runs backwards, so the directory is removed last.
    test::ScopedTempDir m_dir;
    fs::path m_folder = m_dir.Path() / "secrets";
    SecretStore m_store{m_folder.string()};
};

TEST_F(SecretStoreTest, SetGetOverwriteDelete) {
    EXPECT_FALSE(m_store.Get("token").has_value());
    ASSERT_TRUE(m_store.Set("token", "first"));
    // The length is explicit (6 + 1 + 6 = 13) because a plain literal would stop at the zero byte.
    ASSERT_TRUE(m_store.Set("token", std::string("second\0binary", 13)));
    EXPECT_EQ(m_store.Get("token"), std::string("second\0binary", 13));

    EXPECT_TRUE(m_store.Delete("token"));
    EXPECT_FALSE(m_store.Get("token").has_value());
    // Deleting a name that is already gone still counts as success.
    EXPECT_TRUE(m_store.Delete("token"));
}

TEST_F(SecretStoreTest, OnlyTheUserCanReadWhateverTheUmask) {
    fs::create_directories(m_folder);
    fs::permissions(m_folder, fs::perms(0755)); // made earlier by someone careless
    // With no umask the resulting modes come from the store alone. It is restored before the
    // ASSERT, which would return early and leave the whole process with umask 0.
    const mode_t previous = ::umask(0);
    const bool stored = m_store.Set("token", "secret");
    ::umask(previous);
    ASSERT_TRUE(stored);

    EXPECT_EQ(ModeOf(m_folder), fs::perms(0700));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(m_folder))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(ModeOf(files[0]), fs::perms(0600));
}

TEST_F(SecretStoreTest, NamesNeverFormPaths) {
    const std::string names[] = {"../escape",
                                 "/etc/passwd",
                                 "a/b",
                                 ".",
                                 "..",
                                 "",
                                 "名前",
                                 std::string("x\0y", 3),
                                 std::string(SecretStore::MAX_NAME_BYTES, '/')};
    // All names are stored before any is read, so two names sharing a file would show up as a
    // wrong value.
    for (const std::string& name : names)
        ASSERT_TRUE(m_store.Set(name, "value of " + name)) << name;
    for (const std::string& name : names)
        EXPECT_EQ(m_store.Get(name), "value of " + name) << name;

    // Everything is a plain file directly inside the folder, and nothing appeared beside it.
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(m_folder)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_EQ(entry.path().parent_path(), m_folder);
        ++count;
    }
    EXPECT_EQ(count, std::size(names));
    // The one entry is the secrets folder; "../escape" taken as a path would have added a second.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1);

    // One byte over the limit is refused, while the name of exactly the limit was accepted above.
    EXPECT_FALSE(m_store.Set(std::string(SecretStore::MAX_NAME_BYTES + 1, 'n'), "too long"));
}

TEST_F(SecretStoreTest, ReadDoesNotFollowAPlantedLink) {
    ASSERT_TRUE(m_store.Set("token", "mine"));
    // The store picks the file name, so the test finds it by listing the folder.
    const fs::path file = fs::directory_iterator(m_folder)->path();
    const fs::path elsewhere = m_dir.Path() / "elsewhere";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // link is made.
    std::ofstream(elsewhere) << "planted";
    fs::remove(file);
    fs::create_symlink(elsewhere, file);
    EXPECT_FALSE(m_store.Get("token").has_value());
}

} // namespace
} // namespace eng
