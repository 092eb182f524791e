/*
 * Decides whether attribution runs on this install, then lets privacy consent start and stop the
 * SDK. Initialise sets the SDK up and calls CheckGDPRState, which leads to StartAttrivo or to a
 * refusal; later consent events take the same path. StartAttrivo makes the cross-promotion
 * manager, and the SDK's own started report makes the events manager. Until each exists, calls
 * meant for it are dropped, and clicks are answered with false.
 */
#include "kit/ZVAttribution/AttrivoProvider.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/InstallAttribution.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVAttribution/AttrivoCrossPromoManager.hpp"
#include "kit/ZVAttribution/AttrivoEventsManager.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/Glue/SdkSettings.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVGDPR/GDPREvents.hpp"
#include "kit/ZVGameSettings/GameSettings/AttributionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"

namespace ZVAttribution {

namespace {

constexpr std::string_view LOG_CATEGORY = "Attribution";

std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> Document() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    return access ? access->GetGameSettings() : nullptr;
}

} // namespace

AttrivoProvider::AttrivoProvider() : m_self(std::make_shared<AttrivoProvider*>(this)) {}

AttrivoProvider::~AttrivoProvider() {
    // The SDK's listener holds weak handles to this, so a callback arriving after this point does
    // nothing.
    m_self.reset();
    // Set only at the end of a full Initialise; the early returns there leave nothing to undo.
    if (m_subscribed) {
        ZVGDPR::GDPREvents::GDPRCanTrackEvent.Unsubscribe(this, &AttrivoProvider::CheckGDPRState);
        ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(eng::EventToken(this, "customer user id"));
        ZVServer::Events::ServerEvents::GotPlayer.Unsubscribe(eng::EventToken(this, "customer user id"));
    }
}

bool AttrivoProvider::ShouldInitialise() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    ZVCore::UseStatsManager* useStats = core ? core->GetUseStats() : nullptr;
    if (!core || !useStats) return false;
    const int boots = useStats->GetNumberOfBoots();
    // On the first boot the flag is not needed; from the second on it must have been stored by an
    // earlier run.
    const bool migrated = core->GetBool(ZVCore::BucketAttribution::MIGRATED_TO_ATTRIVO, false);
    // An install from before this SDK came never starts it.
    if (boots > 1 && !migrated) return false;
    // Written before the age check, so asking has a lasting effect: an install is marked even when
    // its age then rules it out.
    core->SetBool(ZVCore::BucketAttribution::MIGRATED_TO_ATTRIVO, true);
    const auto document = Document();
    const auto section = document ? document->attrivoAttributionSettings : nullptr;
    // The default is 2500 hours times 3600000, or 9000000000 milliseconds, more than 32 bits hold,
    // hence the cast before multiplying. An install exactly at the limit is already too old.
    const std::int64_t limit = (section ? static_cast<std::int64_t>(section->systemDisableAfterHours)
                                        : DISABLE_AFTER_HOURS_DEFAULT) *
                               HOURS_TO_MILLIS_COEFF;
    return ZVCore::TimeUtils::GetEpochTimeMills() - useStats->GetInstallTime() < limit;
}

void AttrivoProvider::Initialise() {
    const auto document = Document();
    // ShouldInitialise stands first so that its flag is stored even while no settings document is
    // there.
    const bool run = ShouldInitialise() && document != nullptr;
    m_enableAttrivoRevenueSdk = document && document->attrivoAttributionSettings &&
                                document->attrivoAttributionSettings->sendRevenueToAttrivo;
    if (!run) {
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY, "attribution does not run on this install");
        return;
    }
    m_devKey = ZVCore::SdkSettings::Get(ZVCore::SdkSettings::ATTRIBUTION_DEV_KEY);
    m_appID = ZVCore::SdkSettings::Get(ZVCore::SdkSettings::ATTRIBUTION_APP_ID);
    // Without a key nothing is set up or subscribed, so a later consent event cannot start the
    // SDK. An empty app id does not stop the setup.
    if (m_devKey.empty()) {
        eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                 "no attribution developer key is set: attribution stays off");
        return;
    }
    eng::sdk::InstallAttribution::SetDebugLog(false);
    eng::sdk::InstallAttribution::RevenueSetDebugLog(false);
    eng::sdk::AttributionListener listener;
    // The listener is handed to the SDK and may outlive this object, so the callbacks that need
    // the provider lock this handle first.
    const Self self = m_self;
    listener.started = [self] {
        if (const auto alive = self.lock()) (**alive).OnAttrivoStarted();
    };
    listener.conversionDataSuccess = [](std::string) {
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY, "onConversionDataSuccess");
    };
    listener.conversionDataFail = [](std::string error) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "onConversionDataFail: " + error);
    };
    listener.appOpenAttribution = [](std::string) {
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY, "onAppOpenAttribution");
    };
    listener.appOpenAttributionFailure = [](std::string error) {
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "onAppOpenAttributionFailure: " + error);
    };
    listener.storeLinkGenerated = [self](std::string link) {
        if (const auto alive = self.lock())
            if ((**alive).m_attrivoCrossPromoManager)
                (**alive).m_attrivoCrossPromoManager->OnOpenStoreLinkGenerated(link);
    };
    eng::sdk::InstallAttribution::Init(m_devKey, m_appID, std::move(listener));
    m_initialised = true;
    // The customer id is set before consent is checked, because that check may start the SDK
    // straight away.
    SetCustomerUserID();
    // Covers an answer given before this object subscribes. The argument is ignored; the state is
    // read from the consent area.
    CheckGDPRState(false);
    ZVGDPR::GDPREvents::GDPRCanTrackEvent.Subscribe(this, &AttrivoProvider::CheckGDPRState);
    // The install id is part of the customer id, so both player events send it again with what the
    // server area then holds.
    ZVServer::Events::ServerEvents::NewPlayer.Subscribe(this, "customer user id",
                                                        [this](const auto&) { SetCustomerUserID(); });
    ZVServer::Events::ServerEvents::GotPlayer.Subscribe(this, "customer user id",
                                                        [this](const auto&) { SetCustomerUserID(); });
    m_subscribed = true;
}

void AttrivoProvider::CheckGDPRState(bool /*canTrack*/) {
    ZVCore::Umbrella::GDPRAccess* gdpr = ZVCore::Umbrella::GDPR();
    // With no consent area all three are false, which takes the same path as a region where the
    // rules do not apply: the SDK starts.
    const bool applies = gdpr && gdpr->DoesGDPRApply();
    const bool answered = gdpr && gdpr->HasAnsweredGDPR();
    const bool consented = gdpr && gdpr->HasGivenConsent();
    if (applies && !answered) {
        // Nothing is tracked before an in-region player has answered.
        return;
    }
    if (applies && !consented) {
        m_userDeclined = true;
        // Has an effect only once the SDK has reported its start; before that, the refusal is just
        // remembered.
        CheckUserDeclined();
        return;
    }
    if (m_userDeclined) {
        // Consent after a refusal: the SDK runs again.
        m_userDeclined = false;
        // If the refusal was withdrawn before the SDK was actually stopped, there is nothing to
        // resume and clearing the flag is enough.
        if (m_stopped) {
            eng::sdk::InstallAttribution::Stop(false);
            m_stopped = false;
        }
    }
    StartAttrivo();
}

void AttrivoProvider::StartAttrivo() {
    // Consent events can come repeatedly. The flag stays set after a stop, so resuming goes
    // through Stop(false) and not through a second Start.
    if (m_attrivoStarted) return;
    eng::sdk::InstallAttribution::Start();
    if (m_enableAttrivoRevenueSdk) eng::sdk::InstallAttribution::RevenueStart();
    m_attrivoStarted = true;
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::AttrivoStartCalledSchema>());
    // Made here and not in OnAttrivoStarted, so clicks and impressions are taken before the SDK
    // reports back.
    m_attrivoCrossPromoManager = std::make_unique<AttrivoCrossPromoManager>();
}

void AttrivoProvider::CheckUserDeclined() {
    // Stops the SDK only after its started report, and once per refusal. A refusal that comes
    // between Start and that report is carried out when OnAttrivoStarted calls this again.
    if (!m_userDeclined || !m_attrivoStartCallbackCalled || m_stopped) return;
    eng::sdk::InstallAttribution::Stop(true);
    m_stopped = true;
}

void AttrivoProvider::OnAttrivoStarted() {
    // A repeated report must not build a new events manager, whose counts and completed names
    // would begin again from nothing.
    if (m_attrivoStartCallbackCalled) return;
    m_attrivoStartCallbackCalled = true;
    CheckUserDeclined();
    m_attrivoEventsManager = std::make_unique<AttrivoEventsManager>(m_enableAttrivoRevenueSdk);
}

void AttrivoProvider::SetCustomerUserID() {
    ZVCore::Hashtable id;
    id.Set("vendorID", ZVCore::VendorID::get());
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    // Without a server area the id is sent with an empty install id; the player events can replace
    // it later.
    id.Set("app_install_id", server ? server->GetInstallID() : std::string());
    if (const std::optional<std::string> json =
            ZVCore::JsonSerializer::JsonEncode(ZVCore::Value(std::move(id)), true))
        eng::sdk::InstallAttribution::SetCustomerUserId(*json);
}

void AttrivoProvider::DoOnApplicationPause(bool pause) {
    if (m_attrivoEventsManager) m_attrivoEventsManager->DoOnApplicationPause(pause);
}

// Levels reached before the SDK reports its start are not kept for later.
void AttrivoProvider::SendLevelAchievedEvent(int level, std::optional<float> score) {
    if (m_attrivoEventsManager) m_attrivoEventsManager->SendLevelAchievedEvent(level, score);
}

void AttrivoProvider::SendEvent(std::string_view eventName, const Parameters& parameters, int value) {
    if (m_attrivoEventsManager) m_attrivoEventsManager->SendAttrivoEvent(eventName, parameters, value);
}

void AttrivoProvider::AttributeCrossPromoClick(const CrossPromoAttributionInfo& info,
                                               ClickCallback callback) {
    if (m_attrivoCrossPromoManager) {
        m_attrivoCrossPromoManager->AttributeClick(&info, std::move(callback));
        // The callback has been moved from, so the refusal below is only for the time before
        // StartAttrivo.
        return;
    }
    if (callback) callback(false, std::nullopt);
}

void AttrivoProvider::AttributeCrossPromoImpression(const CrossPromoAttributionInfo& info) {
    if (m_attrivoCrossPromoManager) m_attrivoCrossPromoManager->AttributeImpression(&info);
}

} // namespace ZVAttribution
