// The remote settings document: one backend document (tag "game", id "settings") holding a section per
// JSON key for the kit and for the game. Needs the backend record model (zv_server).
#pragma once

#include "kit/ZVGameSettings/GameSettings/AdProviderSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/AdSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/AnalyticsSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/ConsentSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/NotificationSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"
#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVGameSettings::GameSettings {

class GameSettings : public ZVServer::Requests::ServerObjectDocument {
public:
    static constexpr std::string_view TYPE_TAG = "game";
    static constexpr std::string_view OBJECT_ID = "settings";
    // Only documents of this game may replace a cached settings document.
    static constexpr std::string_view GAME_ID = "dravolk";

    // The kit's attribution sections (AttributionSettings.hpp).
    class AttrivoAttributionSettings;
    class BaltorAttributionSettings;

    // The game's and the gameplay kit's sections: defined in kit/ZVGameSettings/Gameplay/ and
    // kit/ZVGameSettings/Game/, one header per class named after it (Gameplay/GameplaySettings.hpp,
    // Game/Upgrades.hpp, ...). The document's own hook ProjectAddMappings (GameSettingsProject.cpp)
    // registers the game's top-level keys over them.
    class GameplaySettings;
    class PrizeBoxSettings;
    class CosmeticSettings;
    class ProgressRewardSettings;
    class UpgradeSettings;
    class VideoRewardButtonSettings;
    class ThresHold;
    class ArcherSettings;
    class ExtraUnitSettings;
    class EconomySettings;
    class Upgrades;
    class PlayerLevel;
    class FormationSettings;
    class ProjectPushNotificationSettings;

    // "default" A/B group; the audio, consent and rating sections with their defaults; the rest null.
    GameSettings();

    // The game's sections (null until their key arrives).
    std::shared_ptr<GameplaySettings> gameplaySettings;
    std::shared_ptr<VideoRewardButtonSettings> gameOverVideoRewardButton;
    std::shared_ptr<VideoRewardButtonSettings> offlineEarningsVideoRewardButton;
    std::shared_ptr<EconomySettings> economySettings;
    std::shared_ptr<Upgrades> upgrades;
    std::optional<std::vector<std::shared_ptr<PlayerLevel>>> playerLevels;
    std::shared_ptr<FormationSettings> formationSettings;
    std::shared_ptr<ProjectPushNotificationSettings> projectPushNotificationSettings;

    std::optional<std::string> gameID;
    std::string abGroup = "default";

    // The kit's sections.
    std::shared_ptr<AdPlacementProviderWaterfall> adPlacementProviderWaterfall;
    std::shared_ptr<AdSettings> adSettings;
    std::shared_ptr<AudioSettings> audioSettings;
    std::shared_ptr<AnalyticsSamplingSettings> analitycsSamplingSettings;
    std::shared_ptr<CrossPromotionSettings> crossPromotionSettings;
    std::shared_ptr<FirehoseSettings> firehoseSettings;
    std::shared_ptr<ForceConnectionSettings> forceConnectionSettings;
    std::shared_ptr<GameCoreSettings> gameCoreSettings;
    std::shared_ptr<GDPR> gdpr;
    std::shared_ptr<ZVIDFASettings> idfaSettings;
    std::shared_ptr<PeltoSettings> peltoSettings;
    std::shared_ptr<Links> links;
    std::shared_ptr<MutationHistorySettings> mutationHistorySettings;
    std::optional<std::vector<std::shared_ptr<PushNotificationInfo>>> pushNotificationInfos;
    std::shared_ptr<PushNotificationSettings> pushNotificationSettings;
    std::shared_ptr<RatingsSettings> ratingsSettings;
    std::shared_ptr<WebImageSettings> webImageSettings;
    std::shared_ptr<BaltorAttributionSettings> baltorAttributionSettings;
    std::shared_ptr<AttrivoAttributionSettings> attrivoAttributionSettings;
    std::shared_ptr<XPromoSettings> xPromoSettings;
    std::shared_ptr<AdSettingsOrvanta> adSettingsOrvanta;
    std::shared_ptr<GeoviaSettings> geoviaSettings;
    std::shared_ptr<SurveyGameSettings> surveyGameSettings;

    // A document of another game is never newer; otherwise the document rule.
    [[nodiscard]] bool IsNewer(const ZVServer::Requests::ServerObjectBase* cacheData) const override;
    void AddMappings() override;

    // Null without an ad section.
    [[nodiscard]] std::shared_ptr<AdSettings> GetAdSettings() const { return adSettings; }
    // 0 without an ad section.
    [[nodiscard]] std::int64_t GetInterstitialGlobalCoolDown() const;

    // Whether the JSON this document was read from can stand in for the last good one: it carries at
    // least one settings key holding the JSON kind its field takes (a table for a section, a list for an
    // array...). A key of the wrong kind leaves its field at the default and the rest is still used. A
    // document not read from JSON is well formed.
    [[nodiscard]] bool IsWellFormed();
    [[nodiscard]] bool IsUsable() override { return IsWellFormed(); }
    // The keys of the JSON this document was read from whose value is of the wrong kind for its field.
    [[nodiscard]] std::vector<std::string> WrongKindKeys();

    // Registers the document's tag with the backend type registry (the first registration of a tag wins).
    static void RegisterType();

private:
    struct KeyCheck {
        int usableSettingsKeys = 0;
        std::vector<std::string> wrongKind;
    };

    // The game's top-level keys, registered after the kit's.
    void ProjectAddMappings();
    [[nodiscard]] KeyCheck CheckKeys();
};

class GameSettingsExtensions {
public:
    GameSettingsExtensions() = delete;

    // Null for a null document.
    [[nodiscard]] static std::shared_ptr<ForceConnectionSettings>
    GetForceConnectionSettings(const GameSettings* settings);
    [[nodiscard]] static std::shared_ptr<AdPlacementProviderWaterfall>
    GetAdPlacementProviderWaterfallSettings(const GameSettings* settings);
};

} // namespace ZVGameSettings::GameSettings
