/*
 * Answers calls meant for Android's Java side in C++: class and member names lead to registered
 * functions, scripted results or field values, and calls are logged. State() holds the shared
 * tables and on first use installs the activity, the view and the kit's plugins. The mutex guards
 * the tables, while registered bodies run after it is released. SendMessage goes the other way,
 * through SdkPump to the current engine. Reset empties the tables and logs, installs again and
 * cuts off messages already scheduled.
 */
#include "engine/sdk/AndroidBridge.hpp"

#include "engine/core/Engine.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/AndroidPlugins.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace eng::sdk {

// Text form used for the call log: null gives an empty string, 0.5f gives 0.500000 since
// std::to_string prints six decimals, and an object gives its class and id, such as
// android.view.View#2.
std::string BridgeValueText(const BridgeValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(float v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const BridgeObject& v) const {
            return v.className + "#" + std::to_string(v.id);
        }
    };
    return std::visit(Visitor{}, value);
}

namespace {

struct ClassEntry {
    std::map<std::string, BridgeMethod, std::less<>> statics;
    std::map<std::string, BridgeMethod, std::less<>> methods;
    std::map<std::string, BridgeValue, std::less<>> fields;
    // Fixed results for static calls, looked up before statics; Call does not read them.
    std::map<std::string, BridgeResult, std::less<>> scripted;
};

struct BridgeState {
    std::mutex mutex;
    std::map<std::string, ClassEntry, std::less<>> classes;
    std::uint64_t nextObject = 1;
    std::uint64_t generation = 0; // bumped by Reset, so messages sent before it are dropped
    BridgeObject activity;
    BridgeObject playerView;
    SdkCallLog calls;
    SdkCallLog messages;
};

void Install();

BridgeState& State() {
    static BridgeState state;
    // Installing registers through the public calls, which come back here: they find the state as is.
    static std::atomic<int> stage{0}; // 0 fresh, 1 installing, 2 ready
    int fresh = 0;
    // Only the thread that moves stage from 0 to 1 installs. Install calls State() again while
    // stage is 1, and the failed exchange lets it straight through instead of recursing.
    if (stage.load() != 2 && stage.compare_exchange_strong(fresh, 1)) {
        StaticRegistry::Register("eng.sdk.AndroidBridge", [] { AndroidBridge::Reset(); });
        Install();
        stage.store(2);
    }
    return state;
}

// The activity and view exist for the life of the app; the kit's plugins are registered on top.
void Install() {
    // Both objects are made before the lock is taken, because NewObject locks the same
    // non-recursive mutex. Numbering starts at 1, so when nothing else makes objects meanwhile the
    // activity is 1 and the view 2.
    BridgeObject activity = AndroidBridge::NewObject("android.app.Activity");
    BridgeObject view = AndroidBridge::NewObject("android.view.View");
    {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.activity = std::move(activity);
        state.playerView = std::move(view);
    }
    // Outside the lock for the same reason: plugins register through calls that take it.
    detail::InstallAndroidPlugins();
}

std::vector<std::string> ArgTexts(std::span<const BridgeValue> args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (const BridgeValue& arg : args)
        out.push_back(BridgeValueText(arg));
    return out;
}

} // namespace

void AndroidBridge::RegisterStatic(std::string className, std::string method, BridgeMethod body) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Indexing creates the class entry when it is new, and a second registration replaces the
    // first.
    state.classes[std::move(className)].statics[std::move(method)] = std::move(body);
}

void AndroidBridge::RegisterMethod(std::string className, std::string method, BridgeMethod body) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.classes[std::move(className)].methods[std::move(method)] = std::move(body);
}

void AndroidBridge::RegisterField(std::string className, std::string field, BridgeValue value) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.classes[std::move(className)].fields[std::move(field)] = std::move(value);
}

BridgeObject AndroidBridge::NewObject(std::string className) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return BridgeObject{std::move(className), state.nextObject++};
}

void AndroidBridge::ScriptStatic(std::string className, std::string method, BridgeResult result) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // This also creates the class entry, so a scripted call works on a class with nothing
    // registered.
    state.classes[std::move(className)].scripted[std::move(method)] = std::move(result);
}

void AndroidBridge::SendMessage(std::string objectName, std::string method, std::string argument,
                                double delaySeconds) {
    auto& state = State();
    std::uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        // Remembered now and compared when the message is due: sent at generation 0, it is dropped
        // if a Reset has made it 1.
        generation = state.generation;
    }
    std::string what = "bridge message " + objectName + "." + method;
    SdkPump::Schedule(std::move(what), delaySeconds,
                      [objectName = std::move(objectName), method = std::move(method),
                       argument = std::move(argument), generation] {
                          auto& state = State();
                          {
                              std::lock_guard lock(state.mutex);
                              if (state.generation != generation) return;
                          }
                          // Logged at delivery, not at sending, and also when no engine is alive
                          // to receive it.
                          state.messages.Add(objectName + "." + method, {argument});
                          if (Engine* engine = Engine::Current())
                              engine->PostMessage(objectName, method, argument);
                      });
}

BridgeResult AndroidBridge::CallStatic(std::string_view className, std::string_view method,
                                       std::vector<BridgeValue> args) {
    auto& state = State();
    // Logged before the lookup, so calls that fail are in the log too. Statics join class and
    // method with a dot, object calls with #.
    state.calls.Add(std::string(className) + "." + std::string(method), ArgTexts(args));
    BridgeMethod body;
    {
        std::lock_guard lock(state.mutex);
        auto cls = state.classes.find(className);
        if (cls == state.classes.end()) return BridgeResult::Fail("no class " + std::string(className));
        // A scripted result wins, and the registered body does not run.
        if (auto scripted = cls->second.scripted.find(method); scripted != cls->second.scripted.end())
            return scripted->second;
        auto found = cls->second.statics.find(method);
        if (found == cls->second.statics.end())
            return BridgeResult::Fail("no static method " + std::string(method) + " on " +
                                      std::string(className));
        // The body is copied out and called after the lock ends, so it may call the bridge itself
        // without deadlock.
        body = found->second;
    }
    return body(BridgeObject{}, args);
}

BridgeResult AndroidBridge::Call(const BridgeObject& object, std::string_view method,
                                 std::vector<BridgeValue> args) {
    auto& state = State();
    state.calls.Add(object.className + "#" + std::string(method), ArgTexts(args));
    if (!object) return BridgeResult::Fail("call on a null object");
    BridgeMethod body;
    {
        std::lock_guard lock(state.mutex);
        auto cls = state.classes.find(object.className);
        if (cls != state.classes.end()) {
            if (auto found = cls->second.methods.find(method); found != cls->second.methods.end())
                body = found->second;
        }
        // body is still empty when the class or the method is unknown, so one message serves both.
        if (!body) return BridgeResult::Fail("no method " + std::string(method) + " on " + object.className);
    }
    return body(object, args);
}

BridgeResult AndroidBridge::GetStatic(std::string_view className, std::string_view field) {
    auto& state = State();
    state.calls.Add(std::string(className) + "." + std::string(field));
    // No registered body runs here, so the lock can be held to the end.
    std::lock_guard lock(state.mutex);
    auto cls = state.classes.find(className);
    if (cls != state.classes.end()) {
        if (auto found = cls->second.fields.find(field); found != cls->second.fields.end())
            return BridgeResult::Ok(found->second);
    }
    return BridgeResult::Fail("no field " + std::string(field) + " on " + std::string(className));
}

BridgeObject AndroidBridge::CurrentActivity() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.activity;
}

BridgeObject AndroidBridge::PlayerView() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.playerView;
}

std::vector<SdkCall> AndroidBridge::Calls() {
    return State().calls.Entries();
}

std::vector<SdkCall> AndroidBridge::Messages() {
    return State().messages.Entries();
}

void AndroidBridge::ClearCalls() {
    State().calls.Clear();
    State().messages.Clear();
}

void AndroidBridge::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        // Scripted results and fields go with their classes.
        state.classes.clear();
        state.nextObject = 1;
        ++state.generation;
    }
    state.calls.Clear();
    state.messages.Clear();
    // After the unlock, since installing takes the lock. The cleared tables get their activity,
    // view and plugins back at once.
    Install();
}

} // namespace eng::sdk
