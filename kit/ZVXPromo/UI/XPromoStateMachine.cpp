#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/OpenUrl.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ZVXPromo::UI {

using ZVServer::Requests::XPromoCreativeExtensions;
using TimerType = XPromoCreativeExtensions::TimerType;

bool IsOpenableUrl(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" || scheme == "market";
}

XPromoState::XPromoState(AssetType type, std::string assetTypeText, std::string url, std::int32_t skipTimer,
                         std::int32_t closeTimer, std::int32_t durationTimer, const std::string& clickUrl,
                         std::string campaignID, std::string creativeID)
    : m_type(type), m_hasCTA(type == AssetType::HTML5), m_closeButtonTimer(ToSeconds(closeTimer)),
      m_duration(ToSeconds(durationTimer)), m_skipButtonTimer(ToSeconds(skipTimer)),
      m_click_url(clickUrl == url ? std::string() : clickUrl), m_url(std::move(url)),
      m_campaignID(std::move(campaignID)), m_creativeID(std::move(creativeID)),
      m_assetType(std::move(assetTypeText)) {}

std::int32_t XPromoState::ToSeconds(std::int32_t milliseconds) noexcept {
    return milliseconds < 1000 ? 0 : milliseconds / 1000;
}

void XPromoState::OnStart(IDelegate* delegate) {
    m_appAdData.clear();
    m_delegate = delegate;
}

void XPromoState::OnExit() {
    EndStage(false);
}

void XPromoState::OnSkipped() {
    EndStage(true);
}

void XPromoState::EndStage(bool skipped) {
    IDelegate* delegate = std::exchange(m_delegate, nullptr);
    const std::string appData = std::exchange(m_appAdData, {});
    if (!delegate) return;
    if (skipped)
        delegate->OnStageSkipped(appData);
    else
        delegate->OnStageExit(appData);
}

void XPromoState::OnUrlOpened(const std::string& url, bool isInfo) {
    if (url.find_first_not_of(" \t\r\n") == std::string::npos) return;
    ZVCore::Umbrella::AttributionAccess* attribution = ZVCore::Umbrella::Attribution();
    const bool direct = isInfo || !m_crossPromoInfo || !attribution;
    // A link that is refused leads nowhere, so it is no click-through either.
    if (direct && !IsOpenableUrl(url)) {
        OpenChecked(url);
        return;
    }
    if (!isInfo && m_delegate) m_delegate->OnUrlOpened(m_appAdData);
    if (direct) {
        m_onURLOpened = true;
        OpenChecked(url);
        return;
    }
    // The attribution click answers with the store link to open; a failure opens nothing.
    attribution->AttributeCrossPromoClick(
        *m_crossPromoInfo,
        [this, alive = std::weak_ptr<bool>(m_alive)](bool success, std::optional<std::string> link) {
            if (!alive.lock()) return;
            m_onURLOpened = true;
            if (success && link && link->find_first_not_of(" \t\r\n") != std::string::npos)
                OpenChecked(*link);
        });
}

void XPromoState::Refuse(const std::string& reason) {
    eng::Log(eng::LogLevel::Warning, "xpromo", "creative refused: " + reason);
    if (ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) core->RemoveCachedResource(Url());
    OnExit();
}

void XPromoState::OpenChecked(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        eng::Log(eng::LogLevel::Warning, "xpromo", "A creative's link with a refused scheme was not opened.");
        return;
    }
    eng::OpenUrl(url);
}

XPromoStateMachineManager::XPromoStateMachineManager(std::string appAdId, std::string adUniqueId,
                                                     std::vector<XPromoStatePtr>& states, Callback failed,
                                                     Callback skipped, Callback finished, Callback clicked)
    : m_stateList(states), m_skipped(std::move(skipped)), m_finished(std::move(finished)),
      m_failed(std::move(failed)), m_clicked(std::move(clicked)), m_appAdId(std::move(appAdId)),
      m_adUniqueId(std::move(adUniqueId)) {}

void XPromoStateMachineManager::Start() {
    if (m_stateList.empty()) {
        if (m_failed) m_failed();
        return;
    }
    ChangeState(GetCurrentState());
}

XPromoStatePtr XPromoStateMachineManager::GetCurrentState() {
    if (!m_stateList.empty()) {
        m_currentState = m_stateList.front();
        m_nextState = m_stateList.size() > 1 ? m_stateList[1] : nullptr;
        m_stateList.erase(m_stateList.begin());
    } else {
        m_currentState = nullptr;
        m_nextState = nullptr;
    }
    ++m_stateIndex;
    return m_currentState;
}

void XPromoStateMachineManager::ChangeState(XPromoStatePtr state) {
    m_statePreliminaryIndex = 0;
    if (!state) {
        if (m_failed) m_failed();
        return;
    }
    m_currentState = std::move(state);
    m_currentState->OnStart(this);
}

void XPromoStateMachineManager::PostTouches(const std::string& appData) const {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::AdTouchesSchema>(
            m_appAdId, m_adUniqueId, appData, m_stateIndex, m_statePreliminaryIndex));
}

void XPromoStateMachineManager::OnStageSkipped(const std::string& appData) {
    PostTouches(appData);
    if (m_nextState)
        ChangeState(GetCurrentState());
    else if (m_finished)
        m_finished();
}

void XPromoStateMachineManager::OnStageExit(const std::string& appData) {
    PostTouches(appData);
    if (m_finished) m_finished();
}

void XPromoStateMachineManager::OnUrlOpened(const std::string& appData) {
    PostTouches(appData);
    ++m_statePreliminaryIndex;
    if (m_clicked) m_clicked();
}

void DisplayDriverManager::InitializeCrossPromo(XPromoAdPtr ad, FailedCallback xPromofailed) {
    m_serverOvbject = std::move(ad);
    m_XPromofailed = std::move(xPromofailed);
    m_stateList.clear();
    if (!m_serverOvbject || !m_serverOvbject->Creative().stages) return;
    const XPromoCampaign* campaign = m_serverOvbject->Campaign();
    const std::string clickUrl = campaign ? campaign->clickUrl : std::string();
    const std::string campaignID = campaign ? campaign->campaignID : std::string();
    const std::string creativeID = campaign ? campaign->creativeID : std::string();
    for (const auto& stage : *m_serverOvbject->Creative().stages) {
        if (!stage) continue;
        const AssetType type = XPromoCreativeExtensions::GetAssetType(*stage);
        if (type != AssetType::HTML5 && type != AssetType::JPG && type != AssetType::PNG &&
            type != AssetType::MP4) {
            if (m_XPromofailed) m_XPromofailed(m_serverOvbject);
            continue;
        }
        const std::int32_t skip = XPromoCreativeExtensions::GetTimerValue(*stage, TimerType::SKIP);
        const std::int32_t close = XPromoCreativeExtensions::GetTimerValue(*stage, TimerType::CLOSE);
        const std::int32_t duration = XPromoCreativeExtensions::GetTimerValue(*stage, TimerType::DURATION);
        if (type == AssetType::HTML5)
            m_stateList.push_back(std::make_shared<XPromoHTMLState>(
                type, stage->assetType, stage->url, skip, close, duration, clickUrl, campaignID, creativeID));
        else
            m_stateList.push_back(std::make_shared<XPromoMediaState>(
                type, stage->assetType, stage->url, skip, close, duration, clickUrl, campaignID, creativeID));
    }
}

void DisplayDriverManager::DisplayCrossPromo(
    const XPromoAdInfo& adInfo, std::shared_ptr<ZVAttribution::CrossPromoAttributionInfo> crossPromoInfo,
    Callback failed, Callback skipped, Callback finished, Callback clicked) {
    for (const auto& state : m_stateList) {
        state->SetCrossPromoInfo(crossPromoInfo);
        state->SetAdInfo(adInfo);
    }
    const std::string appAdId = m_serverOvbject ? m_serverOvbject->Creative().objectID : std::string();
    m_stateMachine = std::make_unique<XPromoStateMachineManager>(appAdId, adInfo.adUnitId, m_stateList,
                                                                 std::move(failed), std::move(skipped),
                                                                 std::move(finished), std::move(clicked));
    m_stateMachine->Start();
}

} // namespace ZVXPromo::UI
