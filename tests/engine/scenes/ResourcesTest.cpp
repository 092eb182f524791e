/*
 * Checks how Resources finds files, refuses paths, applies overrides and picks its root, using
 * real files in a scratch folder. The fixture's constructor writes the files and points Resources
 * at them; its destructor resets Resources and deletes the folder. Root and overrides are state
 * shared by the whole process, so a test that calls Reset must choose a root again before it can
 * read the scratch files.
 */
#include "engine/scenes/Resources.hpp"

#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first. Binary mode and the view's explicit length keep zero bytes
// and line ends exactly as given.
void WriteFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A scratch folder holding "assets/" and, beside it, a file the assets must never reach.
class ResourcesTest : public ::testing::Test {
protected:
    ResourcesTest() {
        // mkdtemp replaces the six X's in place and creates the folder, so it needs a writable
        // string, which then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "eng-resources-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_scratch = pattern;
        m_assets = m_scratch / "assets";
        WriteFile(m_assets / "Configs/Localisation/Localisation_en.json", R"({"en":1})");
        WriteFile(m_assets / "Configs/Diffs/DiffVersions.txt", "1,2");
        // The length is spelled out because a plain C string would end at the zero byte and leave
        // one byte of the three.
        WriteFile(m_assets / "Configs/pelto_cache_serialized.bytes", std::string("\x01\x00\x02", 3));
        WriteFile(m_assets / "Configs/Archive.v2.txt", "archive");
        WriteFile(m_assets / "Configs/Both.json", "json");
        WriteFile(m_assets / "Configs/Both.txt", "txt");
        WriteFile(m_assets / "Configs/Bom.txt", "\xEF\xBB\xBFhi");
        WriteFile(m_scratch / "secret.txt", "secret");
        // The link's own path looks harmless and lies inside the assets; only following it shows
        // that the target is outside.
        fs::create_symlink(m_scratch / "secret.txt", m_assets / "Configs/Leak.txt");
        Resources::SetAssetsRoot(m_assets.string());
    }
    ~ResourcesTest() override {
        Resources::Reset();
        // The overload with an error code does not throw on a failed removal, as an exception must
        // not leave a destructor.
        std::error_code error;
        fs::remove_all(m_scratch, error);
    }

    fs::path m_scratch;
    fs::path m_assets;
};

TEST_F(ResourcesTest, FindsFilesByPathWithOrWithoutTheirExtension) {
    struct Case {
        const char* path;
        std::optional<std::string> text;
    };
    // A name must match whole: "Localisation" does not find Localisation_en. A dot in the name
    // does not count as its extension, so "Archive.v2" still finds Archive.v2.txt.
    const Case cases[] = {
        {"Configs/Localisation/Localisation_en", R"({"en":1})"},
        {"Configs/Localisation/Localisation_en.json", R"({"en":1})"},
        {"Configs/Diffs/DiffVersions", "1,2"},
        {"Configs/pelto_cache_serialized", std::string("\x01\x00\x02", 3)},
        {"Configs/Archive.v2", "archive"},
        {"Configs/Both", "json"}, // the first by name
        {"Configs/Localisation/Localisation", std::nullopt},
        {"Configs/Localisation", std::nullopt}, // a folder
        {"Configs/Localisation/", std::nullopt},
        {"Configs/Nope", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Resources::LoadText(c.path), c.text);
        EXPECT_EQ(Resources::Exists(c.path), c.text.has_value());
        EXPECT_EQ(Resources::LoadBytes(c.path).has_value(), c.text.has_value());
    }
    // Text drops a byte-order mark; bytes keep it.
    EXPECT_EQ(Resources::LoadText("Configs/Bom"), "hi");
    EXPECT_EQ(Resources::LoadBytes("Configs/Bom")->size(), 5u);
}

TEST_F(ResourcesTest, PathsCannotReachOutsideTheAssetsFolder) {
    LogCapture capture;
    const std::string absoluteSecret = (m_scratch / "secret.txt").string();
    // Paths with ".." are refused even when they lead back inside, as "Configs/../Configs/Both"
    // does, and backslashes count as separators. The absolute path and the link name files that
    // exist, so a miss there is a refusal and not an absent file.
    for (const std::string& path :
         {std::string("../secret"), std::string("../secret.txt"), std::string("Configs/../../secret"),
          std::string("Configs/../Configs/Both"), std::string("Configs\\..\\..\\secret"),
          std::string("/etc/hostname"), absoluteSecret, std::string(), std::string("Configs/Leak"),
          std::string("Configs/Leak.txt")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Resources::LoadText(path), std::nullopt);
        EXPECT_EQ(Resources::LoadBytes(path), std::nullopt);
        EXPECT_FALSE(Resources::Exists(path));
        EXPECT_EQ(Resources::ResolveFile(path), std::nullopt);
    }
    // An override must not open a way round the path rules: its key is refused as well.
    Resources::SetOverride("../secret", "planted");
    EXPECT_EQ(Resources::LoadText("../secret"), std::nullopt);
    EXPECT_TRUE(capture.Contains("rejected", LogLevel::Warning));
    EXPECT_TRUE(capture.Contains("outside the assets folder", LogLevel::Warning));
}

TEST_F(ResourcesTest, OverridesWinOverFilesUntilReset) {
    Resources::SetOverride("Configs/Localisation/Localisation_en", R"({"en":2})");
    // A key stored with an extension answers with and without it, just like a file, but not to the
    // mere prefix "On" below.
    Resources::SetOverride("Configs/Generated/Only.json", "only");
    Resources::SetOverride("Configs/Raw", std::vector<std::uint8_t>{0, 1, 2});

    EXPECT_EQ(Resources::LoadText("Configs/Localisation/Localisation_en"), R"({"en":2})");
    EXPECT_EQ(Resources::LoadText("Configs/Generated/Only"), "only");
    EXPECT_EQ(Resources::LoadText("Configs/Generated/Only.json"), "only");
    EXPECT_FALSE(Resources::Exists("Configs/Generated/On"));
    EXPECT_EQ(Resources::LoadBytes("Configs/Raw"), (std::vector<std::uint8_t>{0, 1, 2}));

    Resources::Reset();
    // Reset drops the root along with the overrides, so it is set again to show that the file
    // behind the override is intact.
    Resources::SetAssetsRoot(m_assets.string());
    EXPECT_EQ(Resources::LoadText("Configs/Localisation/Localisation_en"), R"({"en":1})");
    EXPECT_FALSE(Resources::Exists("Configs/Generated/Only"));
    EXPECT_FALSE(Resources::Exists("Configs/Raw"));
}

TEST_F(ResourcesTest, TheAssetsRootComesFromTheSetterThenTheEnvironmentThenTheBuild) {
    const char* saved = std::getenv("DRAVOLK_ASSETS_DIR");
    // Copied into a string because changing the environment can invalidate the pointer from
    // getenv.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    // Clears the root set by the fixture, which would otherwise win over the two sources tested
    // next.
    Resources::Reset();

    ::unsetenv("DRAVOLK_ASSETS_DIR");
    // Unquoted, DRAVOLK_ASSETS_DIR is the build's macro; the quoted name is the environment
    // variable.
    EXPECT_EQ(Resources::AssetsRoot(), DRAVOLK_ASSETS_DIR);
    ::setenv("DRAVOLK_ASSETS_DIR", m_assets.c_str(), 1);
    // No Reset comes between, so the environment is consulted again instead of the earlier answer
    // being kept.
    EXPECT_EQ(Resources::AssetsRoot(), m_assets.string());
    EXPECT_EQ(Resources::LoadText("Configs/Diffs/DiffVersions"), "1,2");
    Resources::SetAssetsRoot((m_scratch / "elsewhere").string());
    EXPECT_EQ(Resources::AssetsRoot(), (m_scratch / "elsewhere").string());
    // The chosen root has no such file, and the environment's folder, which does, is not tried as
    // a fallback.
    EXPECT_FALSE(Resources::Exists("Configs/Diffs/DiffVersions"));

    if (previous) {
        ::setenv("DRAVOLK_ASSETS_DIR", previous->c_str(), 1);
    } else {
        ::unsetenv("DRAVOLK_ASSETS_DIR");
    }
}

} // namespace
} // namespace eng
