/*
 * Checks how a device profile is built, loaded, edited and reset. Most tests either go through the
 * current profile held by eng::Device or apply JSON straight to a local DeviceProfile, which
 * leaves that shared state alone. Because the current profile is process-wide, the fixture resets
 * all statics before and after each test, so an override cannot leak into the next one. Profile
 * files live in a temporary directory that the fixture removes at the end.
 */
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

class DeviceProfileTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    // Runs even after a failed assertion, so a loaded profile and its file are dropped in that
    // case too.
    void TearDown() override {
        eng::ResetAllStatics();
        // The error_code overload does not throw, which suits cleanup; a directory that was never
        // created, as in tests that write no file, counts as nothing removed.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // The ofstream is a temporary, so it is flushed and closed at the end of its statement and the
    // returned path can be read at once.
    std::filesystem::path WriteFile(const std::string& text) {
        std::filesystem::create_directories(m_dir);
        const auto path = m_dir / "profile.json";
        std::ofstream(path) << text;
        return path;
    }

private:
    // The process id and the test name keep parallel test processes, and the tests within one
    // process, out of each other's directory. The name can be read here because gtest constructs
    // the fixture while its test is the current one.
    std::filesystem::path m_dir = std::filesystem::temp_directory_path() /
                                  ("eng-device-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(DeviceProfileTest, ProfileFileOverridesOnlyWhatItNames) {
    // Baseline taken before the load: fields the file does not name must still match it
    // afterwards.
    const eng::DeviceProfile machine = eng::Device::Profile();
    const auto path = WriteFile(R"({"screenWidth": 1080, "screenHeight": 1920, "systemMemoryMB": 3072,
                                    "platform": "android", "reachability": "none", "language": "DE",
                                    "country": "at"})");

    const eng::ProfileLoadResult result = eng::Device::LoadProfileFile(path);
    ASSERT_TRUE(result.ok) << result.error;

    const eng::DeviceProfile phone = eng::Device::Profile();
    EXPECT_EQ(phone.systemMemoryMB, 3072);
    EXPECT_TRUE(phone.IsAndroid());
    EXPECT_EQ(phone.reachability, eng::Reachability::None);
    // Case is normalised on load: the file's "DE" becomes "de" and its "at" becomes "AT".
    EXPECT_EQ(phone.language, "de");
    EXPECT_EQ(phone.country, "AT");
    // Neither processorCount nor uniqueId appears in the file, so the machine's own values have to
    // show through.
    EXPECT_EQ(phone.processorCount, machine.processorCount);
    EXPECT_EQ(phone.uniqueId, machine.uniqueId);

    // A reset drops the loaded file entirely and the profile is the machine's again.
    eng::ResetAllStatics();
    EXPECT_EQ(eng::Device::Profile(), machine);
}

// Round trip: a profile is written to JSON and read back over a default one. A field missing from
// either the writer or the reader would keep its default and break the final comparison, so a new
// field needs a distinctive value here as well.
TEST_F(DeviceProfileTest, EveryFieldSurvivesTheFileFormat) {
    eng::DeviceProfile custom;
    custom.screenWidth = 2400;
    custom.screenHeight = 1080;
    custom.dpi = 395.5f;
    custom.safeArea = {88.0f, 0.0f, 2224.0f, 1080.0f};
    custom.orientation = eng::ScreenOrientation::LandscapeRight;
    custom.refreshRate = 120;
    custom.systemMemoryMB = 3072;
    custom.model = "Phone X";
    custom.osName = "Android OS";
    custom.osVersion = "13";
    custom.processorType = "ARM64 FP ASIMD";
    custom.processorCount = 8;
    custom.uniqueId = "abc";
    custom.packageId = "com.example.other";
    custom.language = "pt";
    custom.country = "BR";
    // Larger than a 32-bit integer can hold, so the writer, the reader and the field all have to
    // keep 64 bits.
    custom.freeStorageMB = 5000000000LL;
    custom.freeMemoryMB = 700;
    custom.cachedMemoryMB = 300;
    custom.reachability = eng::Reachability::Carrier;
    custom.platform = eng::DevicePlatform::Android;
    custom.appVersion = "2.3.1";
    // Guards against an empty test: if custom equalled the default, a round trip that did nothing
    // would pass.
    ASSERT_NE(custom, eng::DeviceProfile{});

    eng::DeviceProfile loaded;
    const eng::ProfileLoadResult result =
        eng::ApplyDeviceProfileJson(loaded, eng::DeviceProfileToJson(custom));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(loaded, custom);
    // Derived from two loaded fields: 700 + 300 = 1000.
    EXPECT_EQ(loaded.FreeAndCachedMemoryMB(), 1000);
}

TEST_F(DeviceProfileTest, SafeAreaFollowsAResizeUnlessGiven) {
    // With no safeArea in the JSON, the area is recomputed to cover the new 720 x 1280 screen from
    // the origin.
    eng::DeviceProfile resized;
    ASSERT_TRUE(eng::ApplyDeviceProfileJson(resized, R"({"screenWidth": 720, "screenHeight": 1280})").ok);
    EXPECT_EQ(resized.safeArea, (eng::ScreenRect{0.0f, 0.0f, 720.0f, 1280.0f}));

    // An explicit safeArea wins over the resize: the screen is 2400 high, but the area stays at y
    // 80 with height 2300 and is not stretched to the full height.
    eng::DeviceProfile notched;
    ASSERT_TRUE(eng::ApplyDeviceProfileJson(
                    notched,
                    R"({"screenHeight": 2400, "safeArea": {"x": 0, "y": 80, "width": 1080, "height": 2300}})")
                    .ok);
    EXPECT_EQ(notched.safeArea, (eng::ScreenRect{0.0f, 80.0f, 1080.0f, 2300.0f}));
}

// One faulty JSON text and what loading it must report. The name becomes part of the gtest test
// name, so it may hold only letters, digits and underscores.
struct BadInput {
    const char* name;
    const char* json;
    // Text the error message must contain, so that whoever wrote the profile can find the faulty
    // key or value.
    const char* mentions;
    bool keepsModel; // the case also sets "model": "kept", which must still apply
};

class DeviceProfileBadInput : public DeviceProfileTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(DeviceProfileBadInput, IsReportedAndTheGoodFieldsStillApply) {
    const BadInput& c = GetParam();
    eng::DeviceProfile profile;
    const eng::ProfileLoadResult result = eng::ApplyDeviceProfileJson(profile, c.json);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.mentions), std::string::npos) << result.error;
    // Tells a partial load from a rejected one. Text that is not a JSON object applies nothing and
    // leaves the default model, while a single bad field still lets "kept" through.
    EXPECT_EQ(profile.model, c.keepsModel ? "kept" : eng::DeviceProfile{}.model);
}

// The first two cases fail as a whole; the others have one bad entry beside a good model.
// 99999999999 is beyond the 32-bit maximum of 2147483647, the rect lacks y, width and height, and
// the misspelt key must be reported instead of being silently ignored. For the unknown enum the
// error has to quote the value, "sideways".
INSTANTIATE_TEST_SUITE_P(
    Profiles, DeviceProfileBadInput,
    ::testing::Values(
        BadInput{"NotJson", R"({"model": "kept", screenWidth: 1)", "not a JSON object", false},
        BadInput{"Array", R"([{"model": "kept"}])", "not a JSON object", false},
        BadInput{"WrongType", R"({"model": "kept", "dpi": "high"})", "dpi", true},
        BadInput{"NegativeSize", R"({"model": "kept", "screenWidth": -5})", "screenWidth", true},
        BadInput{"TooBig", R"({"model": "kept", "systemMemoryMB": 99999999999})", "systemMemoryMB", true},
        BadInput{"UnknownEnum", R"({"model": "kept", "orientation": "sideways"})", "sideways", true},
        BadInput{"BrokenRect", R"({"model": "kept", "safeArea": {"x": 1}})", "safeArea", true},
        BadInput{"UnknownKey", R"({"model": "kept", "screenWidht": 720})", "screenWidht", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceProfileTest, MissingFileIsAnErrorAndChangesNothing) {
    const eng::DeviceProfile before = eng::Device::Profile();
    // The failure comes back in the result, and the comparison below shows the current profile was
    // not touched on the way.
    EXPECT_FALSE(eng::Device::LoadProfileFile("/nonexistent/profile.json").ok);
    EXPECT_EQ(eng::Device::Profile(), before);
}

// Fixed defaults are compared exactly, while values that depend on the machine running the test
// only get a lower bound or a shape check.
TEST_F(DeviceProfileTest, MachineDefaultsAreSane) {
    const eng::DeviceProfile machine = eng::Device::Profile();
    EXPECT_EQ(machine.screenWidth, 1080);
    EXPECT_EQ(machine.screenHeight, 1920);
    EXPECT_EQ(machine.orientation, eng::ScreenOrientation::Portrait);
    EXPECT_EQ(machine.refreshRate, 60);
    EXPECT_FLOAT_EQ(machine.dpi, 420.0f);
    EXPECT_EQ(machine.packageId, "com.dazezozorev.dravolk");
    EXPECT_EQ(machine.platform, eng::DevicePlatform::Other);
    EXPECT_GT(machine.systemMemoryMB, 0);
    EXPECT_GE(machine.processorCount, 1);
    EXPECT_FALSE(machine.osName.empty());
    EXPECT_EQ(machine.language.size(), 2u);
    EXPECT_GE(machine.freeStorageMB, 0);

    // The id is derived, never the raw machine id.
    std::ifstream in("/etc/machine-id");
    std::string raw;
    // Skipped where the file is missing or empty, since there is then no raw id to compare with.
    if (std::getline(in, raw) && !raw.empty()) {
        EXPECT_EQ(machine.uniqueId.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(machine.uniqueId.size(), 32u);
        // A machine id normally has the same shape, 32 lowercase hex digits, so the two checks
        // above could not tell it from a derived one.
        EXPECT_NE(machine.uniqueId, raw);
    }
}

TEST_F(DeviceProfileTest, EditChangesTheCurrentProfile) {
    // The callback gets the profile by reference, and its changes are visible through Profile()
    // once Edit returns.
    eng::Device::Edit([](eng::DeviceProfile& p) {
        p.reachability = eng::Reachability::Carrier;
        p.systemMemoryMB = 1023;
    });
    EXPECT_EQ(eng::Device::Profile().reachability, eng::Reachability::Carrier);
    EXPECT_EQ(eng::Device::Profile().systemMemoryMB, 1023);

    // SetProfile replaces the whole profile, so both edits above are gone and the result equals a
    // default-constructed profile, not the machine's.
    eng::Device::SetProfile(eng::DeviceProfile{});
    EXPECT_EQ(eng::Device::Profile(), eng::DeviceProfile{});
}

} // namespace
