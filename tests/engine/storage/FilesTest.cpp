/*
 * Tests whole-file reads and writes, folder and rename operations, modification times and path
 * joining on real files in a scratch folder. Failures are expected as false or an empty optional.
 * The last test starts a child process that rewrites one file in a loop, kills it, and works out
 * from the last report and the surviving bytes which write is on disk. This relies on neighbouring
 * writes using different fill bytes.
 */
#include "engine/storage/Files.hpp"

#include "tests/engine/storage/StorageTestSupport.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Filled(std::size_t size, std::uint8_t byte) {
    return std::vector<std::uint8_t>(size, byte);
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesTest, WriteThenReadRoundTripsAnyContent) {
    test::ScopedTempDir dir;
    std::vector<std::uint8_t> binary(256);
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<std::uint8_t>(i);
    // An empty file, all 256 byte values and 3 MiB go to the same path in turn, so the second and
    // third writes also replace existing content.
    const std::vector<std::vector<std::uint8_t>> contents = {{}, binary, Filled(3 << 20, 0xab)};

    const std::string path = dir / "file.bin";
    for (const auto& content : contents) {
        ASSERT_TRUE(Files::WriteBytes(path, content));
        const auto read = Files::ReadBytes(path);
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(*read == content) << read->size() << " bytes vs " << content.size();
    }
    // The length of 13 is given because a string built from the bare literal would stop at the
    // embedded nul, after 4 characters.
    ASSERT_TRUE(Files::WriteText(path, std::string("text\0with nul", 13)));
    EXPECT_EQ(Files::ReadText(path), std::string("text\0with nul", 13));
    // Only the target is left: no temporary names linger after successful writes.
    EXPECT_EQ(Listing(dir.Path()), std::vector<std::string>{"file.bin"});
}

TEST(FilesTest, ReadsOfWhatIsNotAReadableFileGiveNothing) {
    test::ScopedTempDir dir;
    // The folder is a case of its own: on POSIX, opening a directory for reading can succeed and
    // the error comes only at the read.
    for (const std::string& path : {dir / "missing", dir.Path().string(), std::string()}) {
        EXPECT_FALSE(Files::ReadBytes(path).has_value()) << path;
        EXPECT_FALSE(Files::ReadText(path).has_value()) << path;
    }
}

TEST(FilesTest, WriteNeedsAnExistingFolderAndKeepsPermissions) {
    test::ScopedTempDir dir;
    EXPECT_FALSE(Files::WriteText(dir / "no/such/folder/file", "x"));
    // The failed write must not have created the first part of the path either.
    EXPECT_FALSE(Files::Exists(dir / "no"));

    const std::string path = dir / "private";
    ASSERT_TRUE(Files::WriteText(path, "old"));
    // A write that swaps in a new file would give it fresh permissions, so the old mode has to be
    // carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Files::WriteText(path, "new"));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::mask, fs::perms(0640));
}

TEST(FilesTest, DeleteRenameAndCreateDirectories) {
    test::ScopedTempDir dir;
    const std::string nested = dir / "a/b/c";
    ASSERT_TRUE(Files::CreateDirectories(nested));
    EXPECT_TRUE(Files::IsDirectory(nested));
    EXPECT_TRUE(Files::CreateDirectories(nested)); // already there

    const std::string file = dir / "a/file";
    ASSERT_TRUE(Files::WriteText(file, "one"));
    EXPECT_FALSE(Files::CreateDirectories(file + "/sub")); // a file is in the way

    const std::string target = dir / "a/target";
    ASSERT_TRUE(Files::WriteText(target, "two"));
    // Rename replaces an existing target, so the target then holds the source's text, "one".
    ASSERT_TRUE(Files::Rename(file, target));
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_EQ(Files::ReadText(target), "one");
    EXPECT_FALSE(Files::Rename(dir / "missing", target));

    EXPECT_TRUE(Files::Delete(target));
    EXPECT_FALSE(Files::Exists(target));
    EXPECT_TRUE(Files::Delete(target));       // nothing left to delete is not an error
    EXPECT_FALSE(Files::Delete(dir / "a/b")); // not empty
    EXPECT_TRUE(Files::Exists(nested));
}

TEST(FilesTest, LastWriteTimeIsEpochMilliseconds) {
    test::ScopedTempDir dir;
    const std::string path = dir / "stamped";
    ASSERT_TRUE(Files::WriteText(path, "x"));
    // Access and modification time are both set. The 123,456,789 ns are cut to 123 ms, giving
    // 1,700,000,000 * 1000 + 123.
    const timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(Files::LastWriteTimeUtc(path), 1'700'000'000'123LL);
    EXPECT_FALSE(Files::LastWriteTimeUtc(dir / "missing").has_value());
}

TEST(FilesTest, PathJoin) {
    struct Case {
        std::string first, second, joined;
    };
    // One slash joins the parts whether or not the first ends in one, an empty part adds none, and
    // an absolute second part replaces the first.
    const Case cases[] = {
        {"/data", "prefs.db", "/data/prefs.db"},
        {"/data/", "prefs.db", "/data/prefs.db"},
        {"rel", "x/y", "rel/x/y"},
        {"", "x", "x"},
        {"/data", "", "/data"},
        {"/data", "/abs", "/abs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Files::PathJoin(c.first, c.second), c.joined) << c.first << " + " << c.second;
}

// A writer alternating two large contents is killed wherever it is; the file must hold one of the
// contents in full.
class FilesKillTest : public ::testing::TestWithParam<int> {};

TEST_P(FilesKillTest, KilledWriteLeavesOldOrNewContentNeverPartial) {
    constexpr std::size_t INITIAL_SIZE = 1 << 20;
    constexpr std::size_t WRITE_SIZE = 8 << 20;
    // Write 0 is the content the parent puts there, odd writes are 'a' and even ones 'b', so two
    // writes in a row never share a byte.
    auto contentOf = [](std::int64_t write) -> std::uint8_t {
        return write == 0 ? 'x' : write % 2 ? 'a' : 'b';
    };

    test::ScopedTempDir dir;
    const std::string path = dir / "big.bin";
    ASSERT_TRUE(Files::WriteBytes(path, Filled(INITIAL_SIZE, contentOf(0))));

    test::ReportingChild child([&](const test::ReportingChild::Report& report) {
        // Reported before the first rewrite, so that Kill has a last report to return even if
        // write 1 is not finished.
        report(0);
        for (std::int64_t write = 1;; ++write) {
            // The report follows the finished write, so the file can be one write ahead of the
            // last report but not behind it.
            if (!Files::WriteBytes(path, Filled(WRITE_SIZE, contentOf(write)))) return;
            report(write);
        }
    });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitForReports(GetParam()));
    const std::int64_t done = *child.Kill();

    const auto bytes = Files::ReadBytes(path);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_FALSE(bytes->empty());
    // If the first byte is not that of the last reported write, the next write must have landed.
    // With done = 3, 'a' means write 3 and 'b' means write 4.
    const std::int64_t write = bytes->front() == contentOf(done) ? done : done + 1;
    ASSERT_EQ(bytes->front(), contentOf(write)) << "after " << done << " writes";
    // Only write 0 has the 1 MiB size. A shortened file fails here, and a mix of two contents
    // fails the count below.
    EXPECT_EQ(bytes->size(), write == 0 ? INITIAL_SIZE : WRITE_SIZE);
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), bytes->front()),
              static_cast<std::ptrdiff_t>(bytes->size()));
}

// The kill comes after different amounts of progress, so that it meets the loop at different
// points.
INSTANTIATE_TEST_SUITE_P(KillPoints, FilesKillTest, ::testing::Values(1, 3, 12));

} // namespace
} // namespace eng
