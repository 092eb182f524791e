/*
 * Runs the text file helpers against real files in a scratch folder: writing with folder creation
 * and replacement, reading with a ".txt" fallback, and failures. CreateWriteTextFile returns
 * something that tests true on failure, so success is asserted with ASSERT_FALSE.
 */
#include "kit/ZVCore/Utils/FileUtils.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace ZVCore {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named by process id and test name so that parallel runs do not
// collide. SetUp removes it first in case an earlier process with the same id left it behind.
class FileUtilsTest : public testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("zv-fileutils-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once.
    void WriteRaw(const fs::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path m_root;
};

TEST_F(FileUtilsTest, WriteCreatesFoldersAndReplacesTheFile) {
    const fs::path folder = m_root / "a" / "b";
    ASSERT_FALSE(FileUtils::CreateWriteTextFile(folder.string(), "data.json", "first longer text"));
    ASSERT_FALSE(FileUtils::CreateWriteTextFile(folder.string(), "data.json", "caf\xC3\xA9"));
    EXPECT_EQ(FileUtils::ReadTextFile((folder / "data.json").string()), "caf\xC3\xA9");
    // Five bytes prove that nothing of the longer first text remains and no byte order mark was
    // added; the single directory entry proves that no working file is left.
    EXPECT_EQ(fs::file_size(folder / "data.json"), 5u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FileUtilsTest, ReadFallsBackToTxtAndDropsAByteOrderMark) {
    // The literal is split because the "f" of "from" would otherwise be read as another hex digit
    // of \xBF.
    WriteRaw(m_root / "only.txt", "\xEF\xBB\xBF"
                                  "from txt");
    WriteRaw(m_root / "both", "exact");
    WriteRaw(m_root / "both.txt", "txt");
    EXPECT_EQ(FileUtils::ReadTextFile((m_root / "only").string()), "from txt");
    EXPECT_EQ(FileUtils::ReadTextFile((m_root / "both").string()), "exact");
    EXPECT_FALSE(FileUtils::ReadTextFile((m_root / "missing").string()).has_value());
    EXPECT_FALSE(FileUtils::ReadTextFile(m_root.string()).has_value());
}

TEST_F(FileUtilsTest, WriteFailureIsLoggedAndReturned) {
    const eng::LogCapture log;
    WriteRaw(m_root / "plain-file", "x");
    EXPECT_TRUE(FileUtils::CreateWriteTextFile((m_root / "plain-file").string(), "inside.txt", "text"));
    // Here the folder is usable but the target name is taken by a non-empty folder, so the write
    // fails late and the ".writing" file must be cleaned up.
    fs::create_directories(m_root / "target-is-folder" / "child");
    EXPECT_TRUE(FileUtils::CreateWriteTextFile(m_root.string(), "target-is-folder", "text"));
    EXPECT_FALSE(fs::exists(m_root / "target-is-folder.writing"));
    EXPECT_TRUE(log.Contains("inside.txt", eng::LogLevel::Error));
}

} // namespace
} // namespace ZVCore
