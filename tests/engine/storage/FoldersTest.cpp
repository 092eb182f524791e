/*
 * Checks which folders are chosen for persistent data and cache from explicit settings,
 * environment variables and the home folder, and that they exist with owner-only access once asked
 * for. Settings and environment are shared by the whole process, so the fixture clears them before
 * a test and puts the environment back afterwards. The table rows run within one test, so a row
 * sets or clears all of its inputs anew.
 */
#include "engine/storage/Folders.hpp"

#include "tests/engine/storage/StorageTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace eng {
namespace {

namespace fs = std::filesystem;

// A variable the lookup reads but this list lacks would let the machine's own setting into the
// results.
constexpr const char* ENV_NAMES[] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", Folders::DATA_DIR_ENV};

// Restores the variables the folder lookup reads.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : ENV_NAMES) {
            const char* value = std::getenv(name);
            // nullopt marks a variable that was unset, which is not the same as one set to an
            // empty string; TearDown restores the two differently.
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        Folders::Reset();
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        Folders::Reset();
    }

    // "{root}" in a setting stands for this test's scratch folder.
    std::string Expand(std::string text) const {
        const std::string marker = "{root}";
        // Only the first marker is replaced, and text without one, such as "rel/data", passes
        // through unchanged.
        if (const auto at = text.find(marker); at != std::string::npos)
            text.replace(at, marker.size(), m_root.Path());
        return text;
    }

    test::ScopedTempDir m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The first six strings are inputs and the last two the expected folders. An empty input means
// that the setting or variable is absent.
struct Case {
    const char* name;
    std::string setData, setCache, envData, xdgData, xdgCache, home;
    std::string data, cache;
};

TEST_F(FoldersTest, ResolvesInPriorityOrderAndCreatesPrivateFolders) {
    // When the data folder comes from SetDataDir or DATA_DIR_ENV, the cache defaults to its
    // subfolder, as in {root}/env/cache. Otherwise the two are resolved separately.
    const Case cases[] = {
        {"explicit beats env", "{root}/set", "", "{root}/env", "{root}/xd", "{root}/xc", "{root}/home",
         "{root}/set", "{root}/set/cache"},
        {"explicit cache", "{root}/set", "{root}/own-cache", "", "", "", "{root}/home", "{root}/set",
         "{root}/own-cache"},
        {"env beats xdg", "", "", "{root}/env", "{root}/xd", "{root}/xc", "{root}/home", "{root}/env",
         "{root}/env/cache"},
        {"xdg", "", "", "", "{root}/xd", "{root}/xc", "{root}/home", "{root}/xd/dravolk",
         "{root}/xc/dravolk"},
        {"relative xdg is ignored", "", "", "", "rel/data", "rel", "{root}/home",
         "{root}/home/.local/share/dravolk", "{root}/home/.cache/dravolk"},
        {"home only", "", "", "", "", "", "{root}/home2", "{root}/home2/.local/share/dravolk",
         "{root}/home2/.cache/dravolk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string has to undo the folder set by an earlier row, or the later rows would
        // not get as far as the environment.
        Folders::SetDataDir(Expand(c.setData));
        Folders::SetCacheDir(Expand(c.setCache));
        auto setOrClear = [&](const char* name, const std::string& value) {
            if (value.empty()) {
                ::unsetenv(name);
            } else {
                ::setenv(name, Expand(value).c_str(), 1);
            }
        };
        setOrClear(Folders::DATA_DIR_ENV, c.envData);
        setOrClear("XDG_DATA_HOME", c.xdgData);
        setOrClear("XDG_CACHE_HOME", c.xdgCache);
        setOrClear("HOME", c.home);

        for (const auto& [actual, expected] : {std::pair{Folders::PersistentDataPath(), Expand(c.data)},
                                               std::pair{Folders::TemporaryCachePath(), Expand(c.cache)}}) {
            EXPECT_EQ(actual, expected);
            EXPECT_TRUE(fs::is_directory(actual));
            // owner_all is 0700, so group and others have no access.
            EXPECT_EQ(fs::status(actual).permissions() & fs::perms::mask, fs::perms::owner_all) << actual;
        }
    }
}

TEST_F(FoldersTest, RelativeSettingsBecomeAbsolute) {
    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process, so it is put back at the end for later
    // tests.
    fs::current_path(m_root.Path());
    Folders::SetDataDir("relative/data");
    EXPECT_EQ(Folders::PersistentDataPath(), (m_root.Path() / "relative/data").string());
    fs::current_path(previous);
}

} // namespace
} // namespace eng
