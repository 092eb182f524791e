/*
 * Covers the debug categories and the settings that switch them on or off, from the defaults built
 * in code to the JSON resource that Debugger::Init lays over them. Settings loaded by Init are
 * held in static state, so the loading test runs under CleanStatics and checks that a reset of all
 * statics drops them. A last test pins the order of the sorting layers.
 */
#include "kit/ZVCore/Utils/DebuggerSettings.hpp"
#include "kit/ZVCore/Utils/Debugger.hpp"
#include "kit/ZVCore/Utils/EditorAttributes.hpp"
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace ZVCore {
namespace {

TEST(DebuggerSettings, NewSettingsHoldEveryCategoryDisabledAndSortedByName) {
    const DebuggerSettingsScriptable settings;
    EXPECT_TRUE(settings.m_debugConsoleEnabled);
    ASSERT_EQ(settings.m_debuggerSettings.size(), 49u);
    std::set<SharedSystems::Systems> seen;
    for (const DebuggerSetting& setting : settings.m_debuggerSettings) {
        EXPECT_FALSE(setting.m_isEnabled);
        EXPECT_FALSE(setting.SystemName().empty());
        seen.insert(setting.m_debugSystem);
    }
    // 49 entries with 49 distinct systems means that each system appears exactly once.
    EXPECT_EQ(seen.size(), 49u);
    EXPECT_TRUE(std::is_sorted(
        settings.m_debuggerSettings.begin(), settings.m_debuggerSettings.end(),
        [](const auto& a, const auto& b) { return TextLess{}(a.SystemName(), b.SystemName()); }));
}

TEST(DebuggerSettings, SetAllEnabledAndClone) {
    DebuggerSettingsScriptable settings;
    settings.SetAllEnabled(true);
    EXPECT_TRUE(std::all_of(settings.m_debuggerSettings.begin(), settings.m_debuggerSettings.end(),
                            [](const DebuggerSetting& s) { return s.m_isEnabled; }));
    // Built as enabled, so the clone cannot pass by falling back to the disabled default.
    const DebuggerSetting original{SharedSystems::Systems::SAVE_DATA, true};
    const DebuggerSetting clone = original.Clone();
    EXPECT_EQ(clone.m_debugSystem, SharedSystems::Systems::SAVE_DATA);
    EXPECT_TRUE(clone.m_isEnabled);
    EXPECT_EQ(clone.SystemName(), "SAVE_DATA");
}

// MAX_SYSTEMS is both a count and an enumerator; the enumerator is not a category, so its name is
// empty.
TEST(SharedSystems, NamesMatchTheEnumeration) {
    EXPECT_EQ(SharedSystems::MAX_SYSTEMS, 49);
    EXPECT_EQ(SharedSystems::Names().size(), 49u);
    EXPECT_EQ(SharedSystems::Name(SharedSystems::Systems::SERVER), "SERVER");
    EXPECT_EQ(SharedSystems::Name(SharedSystems::Systems::OTHER), "OTHER");
    EXPECT_EQ(SharedSystems::Name(SharedSystems::Systems::MAX_SYSTEMS), "");
    // The facade accepts everything and does nothing.
    Debugger::Init(SharedSystems::Names());
    Debugger::Log("message", SharedSystems::Systems::SAVE_DATA, Debugger::Colour::GREEN);
}

TEST(DebuggerSettings, InitLoadsTheSettingsResourceOverTheDefaults) {
    const eng::test::CleanStatics clean;
    using Systems = SharedSystems::Systems;
    const std::string path(DebuggerSettingsScriptable::RESOURCE_PATH);
    // Only the first entry changes anything. The unknown name and the bare 7 are not added, and
    // SERVER without "isEnabled" stays disabled, so the list still has 49 entries.
    eng::Resources::SetOverride(path, std::string_view(R"({"debugConsoleEnabled": false, "debuggerSettings": [
        {"debugSystem": "SAVE_DATA", "isEnabled": true}, {"debugSystem": "NO_SUCH", "isEnabled": true},
        {"debugSystem": "SERVER"}, 7]})"));
    // Must exist before Init, whose warning about skipped entries is checked below.
    eng::LogCapture log;
    Debugger::Init(SharedSystems::Names());
    const DebuggerSettingsScriptable* settings = Debugger::Settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->m_debugConsoleEnabled);
    EXPECT_TRUE(settings->IsEnabled(Systems::SAVE_DATA));
    EXPECT_FALSE(settings->IsEnabled(Systems::SERVER));
    EXPECT_EQ(settings->m_debuggerSettings.size(), 49u);
    EXPECT_TRUE(log.Contains("skipped", eng::LogLevel::Warning));

    // Unreadable: reported, and no settings.
    for (const char* bad : {"[1]", "{\"debuggerSettings\": 5}", "not json"}) {
        // The three texts fail in turn on a root that is not an object, a list that is not an
        // array, and a parse error. Settings were loaded just before, so the null result also
        // shows that a failed Init does not keep the earlier ones.
        eng::Resources::SetOverride(path, std::string_view(bad));
        Debugger::Init(SharedSystems::Names());
        EXPECT_EQ(Debugger::Settings(), nullptr) << bad;
    }
    EXPECT_TRUE(log.Contains("debugger settings", eng::LogLevel::Error));

    // The app's own resource.
    eng::Resources::Reset();
    // With the override gone, Init must recover from the failures above; the console flag is true
    // again, unlike in the override.
    Debugger::Init(SharedSystems::Names());
    ASSERT_NE(Debugger::Settings(), nullptr);
    EXPECT_TRUE(Debugger::Settings()->m_debugConsoleEnabled);
    eng::ResetAllStatics();
    EXPECT_EQ(Debugger::Settings(), nullptr);
}

// Pins only the two ends of the list; the attribute keeps the layer name it is given.
TEST(SortingLayerAttribute, LayersInOrder) {
    EXPECT_EQ(SortingLayerAttribute::s_layers.front(), "RateUsPopUp");
    EXPECT_EQ(SortingLayerAttribute::s_layers.back(), "IDFAPopUp");
    EXPECT_EQ(SortingLayerAttribute("LoadingScreen").m_layerName, "LoadingScreen");
}

} // namespace
} // namespace ZVCore
