/*
 * Assembles the whole settings document and judges whether a received one is fit to use.
 * AddMappings builds one key table from the base document's keys, the kit's sections and the
 * game's sections. CheckKeys later walks that same table against the raw JSON, and both
 * IsWellFormed and WrongKindKeys read their answer from its result. IsNewer separately rejects a
 * document that belongs to another game.
 */
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include "kit/ZVGameSettings/GameSettings/AttributionSettings.hpp"
#include "kit/ZVServer/Server/ServerObjectFactory.hpp"

#include <algorithm>
#include <array>

namespace ZVGameSettings::GameSettings {
namespace {

using ZVCore::Value;
using ZVServer::Server::FieldKind;

// The document identity and the game it is for: they say nothing about its settings.
constexpr std::array<std::string_view, 6> IDENTITY_KEYS = {"object_id",  "object_type", "deleted_on",
                                                           "created_on", "updated_on",  "gameID"};

bool IsIdentityKey(std::string_view key) {
    return std::find(IDENTITY_KEYS.begin(), IDENTITY_KEYS.end(), key) != IDENTITY_KEYS.end();
}

// Whether a JSON value can fill a field of the kind the way the document's own parse would.
bool Fits(FieldKind kind, const Value& value) {
    // Numbers and text go through the casts of ServerObjectBase, so a value counts as fitting when
    // it converts, whereas a bool has to be a JSON bool. For tables and lists just the outer kind
    // is tested: a list with unsuitable elements still fits.
    switch (kind) {
    case FieldKind::String:
        return ServerObjectBase::TryToCastText(value).has_value();
    case FieldKind::Int:
        return ServerObjectBase::TryToCastInt(value).has_value();
    case FieldKind::Long:
        return ServerObjectBase::TryToCastLong(value).has_value();
    case FieldKind::Float:
        return ServerObjectBase::TryToCastFloat(value).has_value();
    case FieldKind::Bool:
        return value.IsBool();
    case FieldKind::Table:
    case FieldKind::Object:
    case FieldKind::IntDictionary:
        return value.IsHashtable();
    case FieldKind::StringArray:
    case FieldKind::IntArray:
    case FieldKind::FloatArray:
    case FieldKind::ObjectArray:
        return value.IsArrayList();
    }
    return false;
}

} // namespace

// These three sections exist before any JSON is read, so their defaults apply even when the
// document leaves them out. The other section pointers start null and must be tested before use.
GameSettings::GameSettings()
    : audioSettings(std::make_shared<AudioSettings>()), gdpr(std::make_shared<GDPR>()),
      ratingsSettings(std::make_shared<RatingsSettings>()) {}

bool GameSettings::IsNewer(const ServerObjectBase* cacheData) const {
    // An unset gameID also compares unequal, so a document that names no game is refused too.
    if (gameID != GAME_ID) return false;
    return ServerObjectDocument::IsNewer(cacheData);
}

void GameSettings::AddMappings() {
    // The base document's keys have to be registered as well; of the identity keys, the list below
    // holds just gameID.
    ServerObjectDocument::AddMappings();
    AddMapping("adPlacementProviderWaterfall", &GameSettings::adPlacementProviderWaterfall);
    AddMapping("adSettings", &GameSettings::adSettings);
    AddMapping("audioSettings", &GameSettings::audioSettings);
    AddMapping("abGroup", &GameSettings::abGroup);
    // Key and member differ in spelling here; the quoted key is the one that must match the JSON.
    AddMapping("analyticsSampling", &GameSettings::analitycsSamplingSettings);
    AddMapping("crossPromotionGlobalSettings", &GameSettings::crossPromotionSettings);
    AddMapping("firehoseSettings", &GameSettings::firehoseSettings);
    AddMapping("forceConnectionSettings", &GameSettings::forceConnectionSettings);
    AddMapping("gameCoreSettings", &GameSettings::gameCoreSettings);
    AddMapping("gdpr", &GameSettings::gdpr);
    AddMapping("gameID", &GameSettings::gameID);
    AddMapping("idfaSettings", &GameSettings::idfaSettings);
    AddMapping("peltoSettings", &GameSettings::peltoSettings);
    AddMapping("links", &GameSettings::links);
    AddMapping("mutationHistorySettings", &GameSettings::mutationHistorySettings);
    AddMapping("pushNotificationInfos", &GameSettings::pushNotificationInfos);
    AddMapping("pushNotificationSettings", &GameSettings::pushNotificationSettings);
    AddMapping("ratingsSettings", &GameSettings::ratingsSettings);
    AddMapping("webImageSettings", &GameSettings::webImageSettings);
    AddMapping("baltorAttributionSettings", &GameSettings::baltorAttributionSettings);
    AddMapping("attrivoAttributionSettings", &GameSettings::attrivoAttributionSettings);
    AddMapping("xPromoSettings", &GameSettings::xPromoSettings);
    AddMapping("adSettingsOrvanta", &GameSettings::adSettingsOrvanta);
    AddMapping("geoviaSettings", &GameSettings::geoviaSettings);
    AddMapping("surveyGameSettings", &GameSettings::surveyGameSettings);
    ProjectAddMappings();
}

// A caller that passes this to GetXPromoNoFillCooldown gets 0 back when neither the ad section nor
// a positive xPromoNoFillCooldown is there.
std::int64_t GameSettings::GetInterstitialGlobalCoolDown() const {
    return adSettings ? adSettings->interstitialGlobalCoolDown : 0;
}

// One fitting settings key is enough, even beside wrong ones. With {"gameID": "dravolk",
// "abGroup": "b", "gdpr": []} abGroup counts and gdpr is reported as the wrong kind, so the
// document passes; with gameID alone the count is 0 and it fails.
bool GameSettings::IsWellFormed() {
    if (!GetResponseData()) return true;
    const KeyCheck check = CheckKeys();
    return check.usableSettingsKeys > 0;
}

std::vector<std::string> GameSettings::WrongKindKeys() {
    return CheckKeys().wrongKind;
}

GameSettings::KeyCheck GameSettings::CheckKeys() {
    KeyCheck check;
    const std::optional<ZVCore::Hashtable>& data = GetResponseData();
    if (!data) return check;
    // The walk goes over the mapped keys, not the JSON's, so an unknown key in the document is
    // neither counted nor reported.
    for (const auto& [key, map] : GetKeyTable()) {
        const Value* value = data->Find(key);
        // A missing or null key counts neither for nor against the document.
        if (value == nullptr || value->IsNull() || !map.field) continue;
        if (!Fits(map.field->Kind(), *value)) {
            check.wrongKind.emplace_back(key);
            continue;
        }
        // Identity keys reach the kind check above but never add to the count, or a document with
        // no settings at all would pass as usable.
        if (!IsIdentityKey(key)) ++check.usableSettingsKeys;
    }
    return check;
}

void GameSettings::RegisterType() {
    ZVServer::Server::ServerObjectFactory::RegisterType<GameSettings>(TYPE_TAG);
}

// Null means either no document or no such section. The returned pointer shares ownership, so the
// section stays valid after the document is released.
std::shared_ptr<ForceConnectionSettings>
GameSettingsExtensions::GetForceConnectionSettings(const GameSettings* settings) {
    return settings ? settings->forceConnectionSettings : nullptr;
}

std::shared_ptr<AdPlacementProviderWaterfall>
GameSettingsExtensions::GetAdPlacementProviderWaterfallSettings(const GameSettings* settings) {
    return settings ? settings->adPlacementProviderWaterfall : nullptr;
}

} // namespace ZVGameSettings::GameSettings
