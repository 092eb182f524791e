// The Android bridge simulator: calls by class and method name on registered plugin classes, and
// messages from the plugin side to scene objects. Needs eng_core and the SDK pump.
#pragma once

#include "engine/sdk/BridgeValue.hpp"
#include "engine/sdk/SdkCallLog.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

// `self` is empty for static methods.
using BridgeMethod = std::function<BridgeResult(const BridgeObject& self, std::span<const BridgeValue> args)>;

// Static and instance calls and static fields are answered synchronously on the caller's thread; unknown
// names fail as a plugin-side exception would. Messages (object name, method name, one string argument)
// go through Engine::PostMessage after a scripted latency. The kit's plugins and the few Android classes
// it touches are installed by default (AndroidPlugins). Every game-side call is logged.
class AndroidBridge {
public:
    // ---- plugin side (simulators and tests) ----
    static void RegisterStatic(std::string className, std::string method, BridgeMethod body);
    // An instance method of every object of that class.
    static void RegisterMethod(std::string className, std::string method, BridgeMethod body);
    static void RegisterField(std::string className, std::string field, BridgeValue value);
    [[nodiscard]] static BridgeObject NewObject(std::string className);
    // Every later call of that static method answers `result` (until Reset), whatever is registered.
    static void ScriptStatic(std::string className, std::string method, BridgeResult result);
    // A message to the scene objects named `objectName`, posted to the engine `delaySeconds` from now on a
    // later frame (NEVER: dropped). It reaches OnMessage in the platform-message phase after that.
    static void SendMessage(std::string objectName, std::string method, std::string argument,
                            double delaySeconds = 0.0);

    // ---- game side ----
    // Unknown classes, methods and fields fail with an error, as a plugin-side exception would.
    [[nodiscard]] static BridgeResult CallStatic(std::string_view className, std::string_view method,
                                                 std::vector<BridgeValue> args = {});
    [[nodiscard]] static BridgeResult Call(const BridgeObject& object, std::string_view method,
                                           std::vector<BridgeValue> args = {});
    [[nodiscard]] static BridgeResult GetStatic(std::string_view className, std::string_view field);
    // The app's activity (the usual context argument) and the view the game draws into.
    [[nodiscard]] static BridgeObject CurrentActivity();
    [[nodiscard]] static BridgeObject PlayerView();

    // Game-side calls as "Class.method" (static), "Class#method" (instance) or "Class.field" (field
    // reads), with the arguments as text.
    [[nodiscard]] static std::vector<SdkCall> Calls();
    // Messages as posted to the engine: "Object.method" with the argument.
    [[nodiscard]] static std::vector<SdkCall> Messages();
    static void ClearCalls();

    // Drops registrations, scripts, logs and pending messages, then installs the default plugins again.
    static void Reset();
};

} // namespace eng::sdk
