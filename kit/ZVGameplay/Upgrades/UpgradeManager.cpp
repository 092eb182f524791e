/*
 * Keeps the upgrades by name, with their curves and saved levels, and answers the game's questions
 * about them. The state sits in one Registry behind State(). Upgrades are registered first;
 * Configure then marks the manager ready, listens for application pauses and makes the first
 * offline check. Upgrade raises and saves a level and tells the listeners. A pause saves a time
 * stamp, and a resume turns the time since then into the offline earnings popup if the player was
 * away long enough.
 */
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/Upgrades/OfflineEarningsPopUp.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeSchemas.hpp"
#include "kit/ZVGameplay/Utils/NumberFormat.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ZVGameplay {

struct UpgradeManager::Entry {
    std::string name;
    UpgradeData data;
    int level = 0;
};

namespace {

constexpr const char* LOG_TAG = "UpgradeManager";

// `entries` owns the records and `order` points into them, which holds because single entries are
// never erased. The transparent comparison lets a string_view be looked up without building a
// string.
struct Registry {
    std::vector<UpgradeManager::Entry*> order;
    std::map<std::string, std::unique_ptr<UpgradeManager::Entry>, std::less<>> entries;
    bool localised = false;
    bool initialised = false;
    bool hasOfflineEarnings = false;
    std::string offlineEarningsKey;
    float minTimeAway = UpgradeManager::MIN_TIME_AWAY;
    float maxTimeAway = UpgradeManager::MAX_TIME_AWAY;
    std::shared_ptr<const UpgradeManager::VideoRewardButtonSettings> offlineButtonSettings;
    std::string lastUpgrade;
    std::optional<eng::EventToken> pauseToken;
    std::set<std::string, std::less<>> unknownLogged;
};

// Built on first use, so it is ready however early a caller comes. The same first call registers
// the reset hook.
Registry& State() {
    static Registry registry;
    [[maybe_unused]] static const eng::ResetHookId hook = eng::StaticRegistry::Register(LOG_TAG, [] {
        // Unsubscribes first, because the assignment below discards the token; the old
        // subscription would live on and the next Configure would add a second.
        if (registry.pauseToken)
            ZVCore::CoreEvents::highPriorityOnApplicationPause.Unsubscribe(*registry.pauseToken);
        registry = Registry{};
    });
    return registry;
}

void LogUnknown(std::string_view name) {
    if (!State().unknownLogged.emplace(name).second) return;
    eng::Log(eng::LogLevel::Warning, LOG_TAG, "no upgrade named '" + std::string(name) + "' is registered");
}

// Once per name: the game asks for its upgrades every frame, before and after they are registered.
void LogUnknown(std::string_view name);

// The lambda takes an unsigned char since std::tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Number placed into a format: a localisation key when localised strings are on.
std::string PlaceInto(const std::string& format, const std::string& number) {
    if (State().localised) return ZVCore::Zorvel::GetLocalisedText(format, {number});
    const ZVCore::FormatArg arg(number);
    return ZVCore::FormatComposite(format, std::span<const ZVCore::FormatArg>(&arg, 1));
}

// Writes a whole number without decimals, so 3.0 becomes "3", while 2.5 goes through FormatArg.
// The bound keeps the cast within 64 bits; NaN and infinity fail the test and take the other path.
std::string ValueText(float value) {
    if (std::nearbyint(value) == value && std::fabs(value) < 1e15f)
        return std::to_string(static_cast<std::int64_t>(value));
    return ZVCore::FormatArg(value).Text();
}

// Whole seconds of a millisecond setting; a negative one falls back to `fallback` (logged).
float WindowSeconds(std::int64_t milliseconds, float fallback, const char* what) {
    if (milliseconds < 0) {
        eng::Log(eng::LogLevel::Warning, LOG_TAG,
                 std::string("negative offline ") + what + " in the settings: using " +
                     std::to_string(static_cast<int>(fallback)) + " s");
        return fallback;
    }
    // Divides as integers, so 90,500 ms gives 90 s.
    return static_cast<float>(milliseconds / 1000);
}

} // namespace

// The getters below go through here. An unknown name gives null, and they then answer with a
// neutral value such as 0, -1, false or an empty string.
const UpgradeManager::Entry* UpgradeManager::Find(std::string_view name) {
    Registry& state = State();
    auto it = state.entries.find(name);
    if (it == state.entries.end()) {
        LogUnknown(name);
        return nullptr;
    }
    return it->second.get();
}

void UpgradeManager::Register(std::string_view name, std::shared_ptr<const UpgradeSettings> settings,
                              int defaultLevel) {
    // An upgrade without settings is still registered, with empty curves, so that its name and
    // saved level work and UpdateUpgrade can supply the curves later.
    if (!settings) {
        eng::Log(eng::LogLevel::Error, LOG_TAG, "upgrade '" + std::string(name) + "' has no settings");
        Register(name, UpgradeData{}, defaultLevel);
        return;
    }
    Register(name, UpgradeData::FromSettings(*settings), defaultLevel);
}

void UpgradeManager::Register(std::string_view name, UpgradeData data, int defaultLevel) {
    Registry& state = State();
    // The first registration wins; a second one changes neither the curves nor the level.
    if (state.entries.contains(name)) {
        eng::Log(eng::LogLevel::Error, LOG_TAG, "upgrade '" + std::string(name) + "' is already registered");
        return;
    }
    auto entry = std::make_unique<Entry>();
    entry->name = std::string(name);
    entry->data = std::move(data);
    // A saved level goes before the default, and a negative one counts as 0. It is stored under
    // the upgrade's name, so a renamed upgrade starts from its default again.
    entry->level = std::max(ZVCore::Zorvel::GetInt(UPGRADE_LEVEL_KEY, defaultLevel, name), 0);
    // The pointer is taken before ownership passes to the map. The Entry stays at its heap address
    // throughout, so this pointer remains valid.
    state.order.push_back(entry.get());
    state.entries.emplace(entry->name, std::move(entry));
}

// Registers the one upgrade whose value is the money earned per minute away. A later call replaces
// the name, the time window and the button settings, so one offline upgrade is in force at a time.
void UpgradeManager::RegisterOfflineEarnings(std::string_view name,
                                             std::shared_ptr<const UpgradeSettings> settings,
                                             std::shared_ptr<const VideoRewardButtonSettings> buttons,
                                             int defaultLevel) {
    Registry& state = State();
    state.offlineButtonSettings = std::move(buttons);
    // The window has to be read before the last line moves `settings` away.
    state.minTimeAway =
        settings ? WindowSeconds(settings->minTimeAway, MIN_TIME_AWAY, "minimum") : MIN_TIME_AWAY;
    state.maxTimeAway =
        settings ? WindowSeconds(settings->maxTimeAway, MAX_TIME_AWAY, "maximum") : MAX_TIME_AWAY;
    state.hasOfflineEarnings = true;
    state.offlineEarningsKey = std::string(name);
    Register(name, std::move(settings), defaultLevel);
}

// Uses the default time window and leaves the stored button settings as they are.
void UpgradeManager::RegisterOfflineEarnings(std::string_view name, UpgradeData data, int defaultLevel) {
    Registry& state = State();
    state.minTimeAway = MIN_TIME_AWAY;
    state.maxTimeAway = MAX_TIME_AWAY;
    state.hasOfflineEarnings = true;
    state.offlineEarningsKey = std::string(name);
    Register(name, std::move(data), defaultLevel);
}

void UpgradeManager::UpdateUpgrade(std::string_view name, std::shared_ptr<const UpgradeSettings> settings) {
    Registry& state = State();
    auto it = state.entries.find(name);
    if (it == state.entries.end()) {
        LogUnknown(name);
        return;
    }
    // Swaps the curves only; the player's level stays. A button shows the new figures at its next
    // Refresh.
    it->second->data = settings ? UpgradeData::FromSettings(*settings) : UpgradeData{};
}

// Call it after registering the offline upgrade: the check below is skipped without one, and the
// next chance is the following resume. Calling it again is allowed, and the token test keeps the
// pause subscription single.
void UpgradeManager::Configure(bool useLocalisedStrings) {
    Registry& state = State();
    state.localised = useLocalisedStrings;
    state.initialised = true;
    if (!state.pauseToken)
        state.pauseToken = ZVCore::CoreEvents::highPriorityOnApplicationPause.Subscribe(
            [](bool paused) { OnApplicationPause(paused); });
    if (state.hasOfflineEarnings) CheckOfflineEarnings();
    // Raised last, so that listeners find the manager configured and the offline check done.
    Configured.Raise();
}

// Checks neither money nor level cap; the caller does that first, as UpgradeButton does. The new
// level is saved before the event, so listeners already read it.
bool UpgradeManager::Upgrade(std::string_view name, bool videoReward) {
    Registry& state = State();
    auto it = state.entries.find(name);
    if (it == state.entries.end()) {
        LogUnknown(name);
        return false;
    }
    Entry& entry = *it->second;
    // At the largest int the level stays put, but the event and the reports still go out.
    if (entry.level < std::numeric_limits<int>::max()) ++entry.level;
    ZVCore::Zorvel::SetInt(UPGRADE_LEVEL_KEY, entry.level, name);
    const std::string upgraded = entry.name;
    UpgradeUpgraded.Raise(upgraded);
    PostProgression(Lower(upgraded), entry.level);
    // An upgrade earned with an ad is reported twice, as progress and as an accepted offer.
    if (videoReward)
        PostInteraction(Lower(upgraded),
                        ZVAnalytics::Analytics::PlayerInteractionSchema::InteractionAction::ACCEPT, 0);
    // Set after the event, so a listener that asks for the last upgrade while it runs still gets
    // the one before.
    state.lastUpgrade = upgraded;
    return true;
}

// Starts a new absence from now. Called on pause, when the popup pays and when the clock has gone
// back.
void UpgradeManager::ResetOfflineTime() {
    ZVCore::Zorvel::SetLong(WHILE_AWAY_TIME_STAMP_KEY, ZVCore::TimeUtils::GetEpochTimeSeconds());
}

void UpgradeManager::OnApplicationPause(bool paused) {
    const Registry& state = State();
    // Until Configure has run, a pause must not overwrite the stamp, or the absence before this
    // start would be lost.
    if (!state.hasOfflineEarnings || !state.initialised) return;
    if (paused)
        ResetOfflineTime();
    else
        CheckOfflineEarnings();
}

// Measures the time since the stamp and opens the popup for it. The stamp isn't moved when the
// popup opens; the popup does that when it pays.
void UpgradeManager::CheckOfflineEarnings() {
    Registry& state = State();
    if (!state.hasOfflineEarnings) return;
    const std::int64_t now = ZVCore::TimeUtils::GetEpochTimeSeconds();
    // With no stamp saved yet, `now` is the fallback, so a first start counts as 0 seconds away.
    const std::int64_t stamp = ZVCore::Zorvel::GetLong(WHILE_AWAY_TIME_STAMP_KEY, now);
    const std::int64_t away = now - stamp;
    if (away < 0) {
        // The device clock went back: count the next absence from now rather than from the future.
        eng::Log(eng::LogLevel::Warning, LOG_TAG, "the time-away stamp lies in the future: reset to now");
        ResetOfflineTime();
        return;
    }
    // The absence must be longer than the minimum, not equal to it. An open popup keeps its
    // amount, and no second one is stacked on it.
    if (static_cast<float>(away) <= state.minTimeAway || OfflineEarningsPopUp::IsShowing()) return;
    // Time beyond the maximum earns nothing more: with a maximum of 3600 s, 10,000 s away count as
    // 3600.
    const auto time = static_cast<std::int64_t>(std::min(static_cast<float>(away), state.maxTimeAway));
    OfflineEarningsPopUp* popup =
        ZVCore::PopUpBase::ShowPopup<OfflineEarningsPopUp>(OFFLINE_POPUP_PATH, nullptr);
    if (!popup) {
        eng::Log(eng::LogLevel::Error, LOG_TAG, std::string("no popup template at ") + OFFLINE_POPUP_PATH);
        return;
    }
    // The upgrade's value at its current level serves as the earnings per minute.
    popup->Configure(time, GetValue(state.offlineEarningsKey), state.offlineButtonSettings);
}

bool UpgradeManager::IsRegistered(std::string_view name) {
    return State().entries.contains(name);
}

bool UpgradeManager::IsConfigured() {
    return State().initialised;
}

bool UpgradeManager::Localised() {
    return State().localised;
}

namespace {
// A negative level stands for the current one, which is why UpgradeButton can pass -1 to reach the
// format argument.
int Resolve(int level, int current) {
    return level < 0 ? current : level;
}
} // namespace

int UpgradeManager::GetLevel(std::string_view name) {
    const Entry* entry = Find(name);
    return entry ? entry->level : 0;
}

std::int64_t UpgradeManager::GetCost(std::string_view name, int level) {
    const Entry* entry = Find(name);
    return entry ? entry->data.GetCost(Resolve(level, entry->level)) : 0;
}

float UpgradeManager::GetValue(std::string_view name, int level) {
    const Entry* entry = Find(name);
    // The internal cap applies here, so this is the value for the game to work with.
    return entry ? entry->data.GetValue(Resolve(level, entry->level), true) : 0.0f;
}

std::string UpgradeManager::GetCostFormatted(std::string_view name, int level, std::string_view format) {
    const Entry* entry = Find(name);
    if (!entry) return {};
    const std::int64_t cost = entry->data.GetCost(Resolve(level, entry->level));
    return PlaceInto(entry->data.GetCostFormat(), FormatWholeNumber(cost, format.empty() ? "#,##0" : format));
}

std::string UpgradeManager::GetValueFormatted(std::string_view name, int level) {
    const Entry* entry = Find(name);
    if (!entry) return {};
    // Passes false, so the text follows the level past an internal cap: with a cap of 10, level 12
    // shows the value of level 12, while GetValue returns that of level 10.
    return PlaceInto(entry->data.GetBenefitFormat(),
                     ValueText(entry->data.GetValue(Resolve(level, entry->level), false)));
}

std::string UpgradeManager::GetName(std::string_view name) {
    const Entry* entry = Find(name);
    if (!entry) return {};
    return State().localised ? ZVCore::Zorvel::GetLocalisedText(entry->data.GetName())
                             : entry->data.GetName();
}

int UpgradeManager::GetOrder(std::string_view name) {
    const Entry* entry = Find(name);
    // UpgradeButton takes -1 as no fixed place among its siblings.
    return entry ? entry->data.GetOrder() : -1;
}

bool UpgradeManager::IsAtLevelCap(std::string_view name, int level) {
    const Entry* entry = Find(name);
    return entry && entry->data.IsAtLevelCap(Resolve(level, entry->level));
}

std::string UpgradeManager::GetCostAdLocation(std::string_view name) {
    const Entry* entry = Find(name);
    return entry ? entry->data.GetRewardAdLocation() : std::string();
}

int UpgradeManager::GetCantAffordVideoRewardTarget(std::string_view name) {
    const Entry* entry = Find(name);
    // UpgradeButton reads -1 as never offering an ad for being short of money.
    return entry ? entry->data.GetNumberOfUpgradesUnaffordableBeforeFreeOffer() : -1;
}

bool UpgradeManager::GetAdPersists(std::string_view name) {
    const Entry* entry = Find(name);
    return entry && entry->data.GetAdPersists();
}

int UpgradeManager::GetGamesPlayedThisBootForVideoReward(std::string_view name) {
    const Entry* entry = Find(name);
    return entry ? entry->data.GetGamesPlayedThisBootForVideoReward() : 0;
}

int UpgradeManager::GetAttemptsWhilstAvailableBeforeUpgradeHint(std::string_view name) {
    const Entry* entry = Find(name);
    return entry ? entry->data.GetAttemptsWhilstAvailableBeforeUpgradeHint() : -1;
}

int UpgradeManager::GetFreeUpgradeAfterUpgradingChance(std::string_view name) {
    const Entry* entry = Find(name);
    return entry ? entry->data.GetFreeUpgradeAfterUpgradingChance() : 0;
}

bool UpgradeManager::GetFreeUpgradeAfterUpgrading(std::string_view name) {
    const Entry* entry = Find(name);
    return entry && entry->data.GetFreeUpgradeAfterUpgrading();
}

// Returns a reference into the registry, whose text changes with the next upgrade; copy it to keep
// it.
const std::string& UpgradeManager::GetLastUpgradeType() {
    return State().lastUpgrade;
}

void UpgradeManager::LastUpgradePurchasedForVideo(std::string_view type) {
    Registry& state = State();
    // Clears the name only while it is still the latest, so an upgrade made since then isn't
    // forgotten.
    if (state.lastUpgrade == type) state.lastUpgrade.clear();
}

float UpgradeManager::GetMinTimeAway() {
    return State().minTimeAway;
}

float UpgradeManager::GetMaxTimeAway() {
    return State().maxTimeAway;
}

} // namespace ZVGameplay
