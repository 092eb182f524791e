/*
 * Decides whether an offline player may go on, and polls the device so that a returning connection
 * raises an event. CheckCanPlay goes from the reachability test to the popup, and a missing piece
 * on the way lets play continue. Initialise must come first: before it there is no settings
 * object, so the device counts as online. The polling routine runs on CoroutineHelper and can
 * outlast the manager, so it reaches it through a weak pointer.
 */
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/UI/PopUpForceConnection.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"

#include <optional>

namespace ZVCore {
namespace {

std::optional<NetworkSettingsManager::ForceConnectionRule> CurrentRule() {
    Umbrella::GameSettingsAccess* access = Umbrella::GameSettings();
    if (!access) return std::nullopt;
    const auto settings = access->GetForceConnectionSettings();
    if (!settings) return std::nullopt;
    return NetworkSettingsManager::ForceConnectionRule{settings->enabled, settings->showAfterXGames,
                                                       settings->showAfterXBoots,
                                                       settings->showAfterXSessions};
}

} // namespace

NetworkSettingsManager::NetworkSettingsManager() = default;

// m_self goes first, so a watch that is not stopped here finds an expired pointer at its next look
// and ends by itself.
NetworkSettingsManager::~NetworkSettingsManager() {
    m_self.reset();
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance(); helper && m_watch.IsRunning())
        helper->Stop(m_watch);
}

void NetworkSettingsManager::Initialise(CoreUIInterface* del) {
    m_delegate = del;
    m_settings = std::make_unique<NetworkSettings>();
    // A repeated call renews the delegate and the settings but keeps the running watch; a second
    // one would raise each restored connection twice.
    if (m_watch.IsRunning()) return;
    if (CoroutineHelper* helper = CoroutineHelper::Instance()) m_watch = helper->Run(WatchConnection(m_self));
}

eng::Routine NetworkSettingsManager::WatchConnection(std::weak_ptr<NetworkSettingsManager*> self) {
    // Starting from true means a start online raises nothing, while a start offline is logged as a
    // loss and its recovery is raised.
    bool wasReachable = true;
    while (true) {
        // The lock ends with this block, before the wait. Held across it, the pointer would not
        // expire and would still name a destroyed manager.
        if (const std::shared_ptr<NetworkSettingsManager*> alive = self.lock()) {
            const bool reachable = !(**alive).IsInAirplaneMode();
            if (reachable && !wasReachable) {
                eng::Log(eng::LogLevel::Info, "Network", "connection back");
                OnConnectionRestored.Raise();
            } else if (!reachable && wasReachable) {
                eng::Log(eng::LogLevel::Info, "Network", "connection lost");
            }
            wasReachable = reachable;
        } else {
            co_return;
        }
        eng::WaitRealSeconds wait(CONNECTION_CHECK_SECONDS);
        co_await wait;
    }
}

bool NetworkSettingsManager::IsInAirplaneMode() const {
    return m_settings && m_settings->IsAirplaneMode();
}

// A count equal to its threshold passes: with thresholds 3, 2 and 1, counts of 3, 2 and 1 require
// a connection, while 10, 9 and 0 do not.
bool NetworkSettingsManager::RequiresConnection(const ForceConnectionRule& rule, const PlayCounts& counts) {
    if (!rule.enabled) return false;
    return counts.games >= rule.showAfterXGames && counts.boots >= rule.showAfterXBoots &&
           counts.sessions >= rule.showAfterXSessions;
}

NetworkSettingsManager::PlayCounts NetworkSettingsManager::CurrentPlayCounts() {
    const Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return {};
    return PlayCounts{core->GetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, 0),
                      core->GetInt(BucketUseStats::STATS_BOOT_COUNT, 0),
                      core->GetInt(BucketUseStats::STATS_SESSION_COUNT, 0)};
}

// A return before the popup drops `closeCallback` uncalled, so on true the caller must go on by
// itself.
bool NetworkSettingsManager::CheckCanPlay(std::function<void()> closeCallback) {
    if (!IsInAirplaneMode()) return true;
    CoreUIInterface* ui = m_delegate.Get();
    if (!ui) return true;
    const eng::Template popupTemplate = ui->GetForceConnectionPopUp();
    if (!popupTemplate) return true;
    const std::optional<ForceConnectionRule> rule = CurrentRule();
    if (!rule || !RequiresConnection(*rule, CurrentPlayCounts())) return true;
    // False would tell the caller a popup is open that nothing will ever close.
    return PopUpBase::ShowPopup<PopUpForceConnection>(popupTemplate, std::move(closeCallback)) == nullptr;
}

} // namespace ZVCore
