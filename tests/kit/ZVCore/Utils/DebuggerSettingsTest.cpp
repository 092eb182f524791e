#include "kit/ZVCore/Utils/DebuggerSettings.hpp"
#include "kit/ZVCore/Utils/Debugger.hpp"
#include "kit/ZVCore/Utils/EditorAttributes.hpp"
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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
    const DebuggerSetting original{SharedSystems::Systems::SAVE_DATA, true};
    const DebuggerSetting clone = original.Clone();
    EXPECT_EQ(clone.m_debugSystem, SharedSystems::Systems::SAVE_DATA);
    EXPECT_TRUE(clone.m_isEnabled);
    EXPECT_EQ(clone.SystemName(), "SAVE_DATA");
}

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

TEST(SortingLayerAttribute, LayersInOrder) {
    EXPECT_EQ(SortingLayerAttribute::s_layers.front(), "RateUsPopUp");
    EXPECT_EQ(SortingLayerAttribute::s_layers.back(), "IDFAPopUp");
    EXPECT_EQ(SortingLayerAttribute("LoadingScreen").m_layerName, "LoadingScreen");
}

} // namespace
} // namespace ZVCore
