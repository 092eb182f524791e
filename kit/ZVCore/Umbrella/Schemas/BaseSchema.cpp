/*
 * Fills an event's parameter table and checks what goes into it. Construction writes the common
 * values once, and later setters, typed or by key, end in Store, which either keeps a value or
 * logs why it was dropped. Reading the table for a provider first runs the virtual
 * ApplySpecialParams, so derived events can add values at that moment. The session ids are static
 * state shared by all events and emptied by a reset hook.
 */
#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Utils/Application.hpp"

#include <cmath>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

std::string AnalyticsSessionIds::gameSessionId;
std::string AnalyticsSessionIds::engineSessionId;

namespace {

constexpr std::string_view LOG_CATEGORY = "Analytics";

// The ids are defined above in this same source file, so they are constructed before this
// registration runs and the hook has live strings to clear.
const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register("ZVAnalytics::AnalyticsSessionIds", [] {
    AnalyticsSessionIds::gameSessionId.clear();
    AnalyticsSessionIds::engineSessionId.clear();
});

std::string_view KindName(ZVCore::ValueKind kind) {
    switch (kind) {
    case ZVCore::ValueKind::Bool:
        return "bool";
    case ZVCore::ValueKind::Int:
        return "int";
    case ZVCore::ValueKind::Long:
        return "long";
    case ZVCore::ValueKind::Float:
        return "float";
    case ZVCore::ValueKind::Double:
        return "double";
    case ZVCore::ValueKind::String:
        return "text";
    default:
        return "other";
    }
}

bool IsScalar(ZVCore::ValueKind kind) {
    return kind != ZVCore::ValueKind::Null && kind != ZVCore::ValueKind::Hashtable &&
           kind != ZVCore::ValueKind::ArrayList && kind != ZVCore::ValueKind::Unsupported;
}

void Dropped(std::string_view key, std::string_view why) {
    eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
             "parameter \"" + std::string(key) + "\" not stored: " + std::string(why));
}

} // namespace

// Room for 24 entries is reserved before the common parameters go in.
BaseSchema::BaseSchema(std::string eventName) : m_eventName(std::move(eventName)) {
    m_dataDict.Reserve(24);
    FillCommonParameters();
}

void BaseSchema::FillCommonParameters() {
    SetDictValue<P::EventInfoCreated>(ZVCore::TimeUtils::GetEpochTimeMills());
    SetDictValue<P::EventInfoCreatedNTP>(ZVCore::TimeUtils::GetEpochTimeMillsNTP());
    SetDictValue<P::EventInfoTimezoneOffset>(ZVCore::TimeUtils::GetUTCOffsetHours());
    // Both session ids are taken once, here. ApplySpecialParams does not refresh them, so an event
    // made before an id is set keeps the earlier text.
    SetDictValue<P::AppSessionID>(AnalyticsSessionIds::engineSessionId);
    SetDictValue<P::GameSessionID>(AnalyticsSessionIds::gameSessionId);
    SetDictValue<P::GameDeviceVersion>(ZVCore::Application::GetApplicationVersion());
    SetDictValue<P::ZorvelSDKVersion>(std::string(ZORVEL_SDK_VERSION));
    SetDictValue<P::GameInfoID>(std::string(GAME_ID));
    if (ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server()) {
        // Empty identities are not yet known: left out, as a missing value would be.
        if (std::string player = server->GetPlayerID(); !player.empty())
            SetDictValue<P::GamePlayerID>(std::move(player));
        if (std::string install = server->GetInstallID(); !install.empty())
            SetDictValue<P::AppInstallID>(std::move(install));
        if (std::string platform = server->GetPlatformID(); !platform.empty())
            SetDictValue<P::GameDevicePlatform>(std::move(platform));
        if (std::string segment = server->GetGameSegmentId(); !segment.empty())
            SetDictValue<P::GameSegmentID>(std::move(segment));
    }
    SetDictValue<P::GameVendorID>(ZVCore::VendorID::get());
}

void BaseSchema::Store(std::string_view key, ZVCore::ValueKind kind, const ZVCore::Value& value) {
    // Null is skipped without a warning and leaves any earlier value under the key in place; it
    // does not erase.
    if (value.IsNull()) return;
    if (value.Kind() != kind) {
        Dropped(key, "a " + std::string(KindName(value.Kind())) + " value for a " +
                         std::string(KindName(kind)) + " parameter");
        return;
    }
    // Must follow the kind test: AsString() is dereferenced, which relies on the value being a
    // String.
    if (kind == ZVCore::ValueKind::String && value.AsString()->size() > MAX_TEXT_BYTES) {
        Dropped(key, "text of " + std::to_string(value.AsString()->size()) + " bytes is over the limit");
        return;
    }
    // NaN and the infinities have no JSON number form.
    if ((kind == ZVCore::ValueKind::Float || kind == ZVCore::ValueKind::Double) &&
        !std::isfinite(value.ToDouble())) {
        Dropped(key, "not a finite number");
        return;
    }
    m_dataDict.Set(std::string(key), value);
}

void BaseSchema::SetParameter(std::string_view key, const ZVCore::Value& value) {
    const ZVCore::ValueKind catalogued = P::TypeOfKey(key);
    // A catalogued key is held to its catalogue type. For any other key the value's own kind is
    // passed to Store, so the kind test there passes and only the length and finite-number limits
    // apply.
    if (catalogued != ZVCore::ValueKind::Unsupported) {
        Store(key, catalogued, value);
        return;
    }
    if (value.IsNull()) return;
    if (!IsScalar(value.Kind())) {
        Dropped(key, "not a single value");
        return;
    }
    Store(key, value.Kind(), value);
}

std::string BaseSchema::GetTextParameter(std::string_view key) const {
    const ZVCore::Value* value = m_dataDict.Find(key);
    return value ? value->ToString() : std::string();
}

void BaseSchema::ApplySpecialParams() {
    SetDictValue<P::EventInfoType>(m_eventName);
    std::string player;
    // The player id may become known after the event was made, so it is asked for again. An empty
    // answer leaves the id stored earlier.
    if (ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server()) player = server->GetPlayerID();
    if (!player.empty()) SetDictValue<P::GamePlayerID>(std::move(player));
    SetDictValue<P::EventInfoSubmitted>(ZVCore::TimeUtils::GetEpochTimeMills());
}

// The copy is a snapshot that later setters do not alter.
ZVCore::Hashtable BaseSchema::GetDataHastable() {
    ApplySpecialParams();
    return m_dataDict;
}

// The reference follows later changes to this event and must not outlive it.
const ZVCore::Hashtable& BaseSchema::GetDataDictionary() {
    ApplySpecialParams();
    return m_dataDict;
}

} // namespace ZVAnalytics::Analytics
