// The cross-promotion records: the ads of the game's named locations with their location settings, the
// promoted-game campaigns with their creatives, and the bid predictions for them; plus the text
// mappings over them. Needs the record model.
#pragma once

#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Requests {

// One ad at one location.
class CrossPromotionAd : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "cross_promotion_ad";
    // Key of the location's CrossPromotionLocationInfo among the answer's helper objects.
    std::string locationId;
    std::string name;
    std::int32_t adIndex = 0;
    std::string videoUrl;
    std::int32_t loopCount = 0;
    std::string status;
    std::string actionUrl;
    std::string backupImageUrl;
    // Milliseconds.
    std::int64_t timer = 0;
    void AddMappings() override;
};

class CrossPromotionLocationInfo : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "cross_promotion_location";
    std::string name;
    bool mute = false;
    bool showAds = false;
    bool dailyReset = false;
    // The location's free parameters, as received.
    std::optional<ZVCore::Hashtable> customSettings;
    void AddMappings() override;
};

class XPromoCampaign : public ServerObjectBase {
public:
    std::string creativeID;
    std::string campaignID;
    // "ml", "testing" or "boost".
    std::string type;
    std::string clickUrl;
    std::string baltorCampaignName;
    std::int32_t impressionIndex = 0;
    float probability = 0;
    float minLtv = 0;
    float maxBid = 0;
    float minBid = 0;
    void AddMappings() override;
};

// The campaign answer's settings.
class XPromoStruct : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "xpromo_struct";
    float currentLtv = 0;
    std::int32_t maxImpressionsPerSession = 0;
    std::int32_t cooldownCount = 0;
    // Milliseconds.
    std::int32_t cooldownMs = 0;
    std::optional<std::vector<std::shared_ptr<XPromoCampaign>>> orderedCampaigns;
    std::optional<std::vector<std::shared_ptr<XPromoCampaign>>> weightedCampaigns;
    void AddMappings() override;
};

class XPromoCreative : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "xpromo_creative";

    class Timer : public ServerObjectBase {
    public:
        // "close", "skip" or "duration".
        std::string key;
        // Milliseconds.
        std::int32_t value = 0;
        void AddMappings() override;
    };

    // One step of a creative.
    class Stage : public ServerObjectBase {
    public:
        std::string url;
        // "html5", "gif", "jpg", "mp4" or "png".
        std::string assetType;
        std::optional<std::vector<std::shared_ptr<Timer>>> timers;
        void AddMappings() override;
    };

    std::string name;
    // "int", "rv", "ban" or "bigban".
    std::string adType;
    std::string targetGameID;
    // "landscape" or "portrait".
    std::string orientation;
    std::optional<std::vector<std::shared_ptr<Stage>>> stages;
    void AddMappings() override;
};

class XPromoPredict : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "xpromo_predict_creative";
    std::string campaignId;
    std::string creativeTargetGameId;
    float bid = 0;
    float model_bid = 0;
    float ltv = 0;
    // "int", "rv", "ban" or "bigban".
    std::string adType;
    std::string adUnit;
    void AddMappings() override;
};

class XPromoCampaignExtensions {
public:
    XPromoCampaignExtensions() = delete;
    enum class CampaignType : std::int32_t { ML = 0, TESTING = 1, BOOST = 2, DISABLED = 3 };

    // Exact, case-sensitive texts; anything else is DISABLED.
    [[nodiscard]] static CampaignType GetCampaignType(const XPromoCampaign& campaign);
    // The record's public fields by name; null when the result is not a table.
    [[nodiscard]] static std::optional<ZVCore::Hashtable> GetHashtable(XPromoCampaign& campaign);
};

class XPromoCreativeExtensions {
public:
    XPromoCreativeExtensions() = delete;
    enum class AdType : std::int32_t { INTERSTITIAL = 0, REWARD = 1, BANNER = 2, BIG_BANNER = 3 };
    enum class Orientation : std::int32_t { PORTRAIT = 0, LANDSCAPE = 1 };
    enum class AssetType : std::int32_t { HTML5 = 0, GIF = 1, JPG = 2, MP4 = 3, PNG = 4 };
    enum class TimerType : std::int32_t { CLOSE = 0, SKIP = 1, DURATION = 2 };

    // Unknown texts read as BANNER.
    [[nodiscard]] static AdType GetAdType(const XPromoCreative& creative);
    // "reward", "interstitial", "banner" or "unknown".
    [[nodiscard]] static std::string GetAnalyticsAdType(const XPromoCreative& creative);
    [[nodiscard]] static Orientation GetOrientation(const XPromoCreative& creative);
    // Unknown texts read as HTML5.
    [[nodiscard]] static AssetType GetAssetType(const XPromoCreative::Stage& stage);
    // Milliseconds of the first timer of that kind; -1 when there is none.
    [[nodiscard]] static std::int32_t GetTimerValue(const XPromoCreative::Stage& stage, TimerType type);
    [[nodiscard]] static std::optional<ZVCore::Hashtable> GetHashtable(XPromoCreative& creative);
    // "INTERSTITIAL", "REWARD", "BANNER", "BIG_BANNER".
    [[nodiscard]] static const char* AdTypeName(AdType type);
};

class XPromoPredictExtensions {
public:
    XPromoPredictExtensions() = delete;
    [[nodiscard]] static XPromoCreativeExtensions::AdType GetAdType(const XPromoPredict& prediction);
    [[nodiscard]] static XPromoCreativeExtensions::AdType AdTypeFromText(const std::string& text);
    // The text back; unknown values give "ban".
    [[nodiscard]] static std::string GetAdType(XPromoCreativeExtensions::AdType type);
};

// Registers the tags with the record factory.
void RegisterXPromoObjects();

} // namespace ZVServer::Requests
