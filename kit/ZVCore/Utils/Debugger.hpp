// The kit's logging facade. In this system it produces no output: every call is accepted and has no
// observable effect, so call sites stay as the kit writes them. Init reads the per-category switches of
// the settings resource.
#pragma once

#include "kit/ZVCore/Utils/DebuggerSettings.hpp"
#include "kit/ZVCore/Utils/SharedSystems.hpp"

#include <span>
#include <string_view>

namespace ZVCore {

class Hashtable;

class Debugger {
public:
    Debugger() = delete;

    enum class Severity : int { MESSAGE = 1, WARNING = 16, ERROR = 256 };
    enum class Colour : int { WHITE = 0, RED = 1, BLUE = 2, GREEN = 3, YELLOW = 4, BLACK = 5 };

    using Systems = SharedSystems::Systems;

    // Called once at start-up with the category names (SharedSystems::Names()): loads the settings
    // resource (DebuggerSettingsScriptable::RESOURCE_PATH) when there is one.
    static void Init(std::span<const std::string_view> gameSystems);
    // The settings Init loaded; null before Init or without the resource.
    [[nodiscard]] static const DebuggerSettingsScriptable* Settings() noexcept;

    static void Log(std::string_view /*message*/, Systems = Systems::OTHER, Colour = Colour::WHITE) {}
    static void Warning(std::string_view /*message*/, Systems = Systems::OTHER, Colour = Colour::YELLOW) {}
    static void Error(std::string_view /*message*/, Systems = Systems::OTHER, Colour = Colour::RED) {}
    static void Assert(bool /*condition*/, std::string_view /*message*/, Systems = Systems::OTHER) {}
    static void LogHashtableAsJson(const Hashtable&, Systems = Systems::OTHER) {}
    static void PrintHashTableAsServerObject(const Hashtable&, Systems = Systems::OTHER) {}
    template <class Dictionary>
    static void PrintDictionaryAsServerObject(const Dictionary&, Systems = Systems::OTHER) {}
    static void PrintHashTableKeys(const Hashtable&, Systems = Systems::OTHER) {}

    static void LogSync(std::string_view /*message*/, Systems = Systems::OTHER, Colour = Colour::WHITE) {}
    static void WarningSync(std::string_view /*message*/, Systems = Systems::OTHER, Colour = Colour::YELLOW) {
    }
    static void ErrorSync(std::string_view /*message*/, Systems = Systems::OTHER, Colour = Colour::RED) {}
    static void AssertSync(bool /*condition*/, std::string_view /*message*/, Systems = Systems::OTHER) {}
    static void LogHashtableAsJsonSync(const Hashtable&, Systems = Systems::OTHER) {}
    static void PrintHashTableAsServerObjectSync(const Hashtable&, Systems = Systems::OTHER) {}
    template <class Dictionary>
    static void PrintDictionaryAsServerObjectSync(const Dictionary&, Systems = Systems::OTHER) {}
    static void PrintHashTableKeysSync(const Hashtable&, Systems = Systems::OTHER) {}

    static void SetLoggingEnabled(bool) {}
    static void EnableDebugPopups(bool) {}
    static void EnableAllSystems(bool) {}
    static void SetLoggingLevel(Severity) {}
    static void IgnoreStackTrace(bool) {}
    static void CloseFileStream() {}
};

} // namespace ZVCore
