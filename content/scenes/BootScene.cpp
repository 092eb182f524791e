// The first scene: the popup canvas and the "Bootstrap" object with the start-up component, the splash
// and every interface component that configures a kit module, wired as the editor would.
#include "content/scenes/Scenes.hpp"

#include "content/audio/GameSounds.hpp"
#include "content/templates/KitTemplates.hpp"
#include "game/Misc/ProjectSaveDataInterface.hpp"
#include "game/Server/GameServerInterface.hpp"

#include "kit/ZVAds/AdsInterface.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVAudio/Interface/DefaultAudioContent.hpp"
#include "kit/ZVCore/Input/CoreInputInterface.hpp"
#include "kit/ZVCore/Startup/Bootstrap.hpp"
#include "kit/ZVCore/Startup/SplashScreenInterface.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionInterface.hpp"
#include "kit/ZVGDPR/GDPRInterface.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"
#include "kit/ZVGameSettings/Interface/GameSettingsInterface.hpp"
#include "kit/ZVMarket/MarketInterface.hpp"
#include "kit/ZVRating/RatingInterface.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/ui/Canvas.hpp"

#include <memory>

namespace content {
namespace {

// Popups and the loading screen draw above every scene canvas.
constexpr int POPUP_CANVAS_SORTING_ORDER = 100;

// An interface component on its own child of the start-up object.
template <class T> T& AddInterface(eng::Object& bootstrap, const char* name) {
    return eng::Object::Create(name, &bootstrap).AddComponent<T>();
}

// The consent texts' keys and version; the title, body and revoke texts without tracking keep their
// default keys.
std::shared_ptr<ZVGDPR::GDPRData> GameConsentTexts() {
    auto data = std::make_shared<ZVGDPR::GDPRData>();
    data->revokeConsentIosKey = "GDPR.IosRevokeConsent";
    data->revokeConsentAndroidKey = "GDPR.AndroidRevokeConsent";
    data->titleKey = "GDPR.Title";
    data->footerKey = "GDPR.Footer";
    ZVGDPR::GDPRData::BodyLink body;
    body.bodyKey = "GDPR.Body";
    body.linkKey = "GDPR.Link";
    data->bodyLinks.push_back(body);
    data->version = "1.0";
    data->acceptButton = "GDPR.IAgree";
    data->privacyPolicyVersion = "1.0";
    return data;
}

} // namespace

void BuildBootScene() {
    // The canvas popups go under until the main scene registers its own; it outlives the scene change,
    // as the loading screen on it stays up until the splash completes.
    eng::Object& canvasRoot = eng::Object::Create("KitCanvas");
    canvasRoot.SetPersistent(true);
    eng::Canvas& popupCanvas = eng::Object::Create("PopupCanvas", &canvasRoot).AddComponent<eng::Canvas>();
    popupCanvas.SetSortingOrder(POPUP_CANVAS_SORTING_ORDER);
    popupCanvas.SetScaleMode(eng::CanvasScaleMode::ExpandToScreen);

    eng::Object& root = eng::Object::Create("Bootstrap");

    auto& coreUI = AddInterface<ZVCore::CoreUIInterface>(root, "CoreUIInterface");
    coreUI.m_canvas = popupCanvas;
    coreUI.m_prefabInfoPopUp = eng::Template::FromPath(INFO_POPUP_TEMPLATE);
    coreUI.m_prefabForceConnectionPopUp = eng::Template::FromPath(FORCE_CONNECTION_POPUP_TEMPLATE);

    auto& gameCore = AddInterface<ZVGameCore::GameCoreInterface>(root, "GameCoreInterface");
    gameCore.m_loadingScreenPrefab = eng::Template::FromPath(LOADING_SCREEN_TEMPLATE);
    gameCore.m_bankType = ZVGameCore::BankType::LOCAL_BANK;

    auto& input = AddInterface<ZVCore::CoreInputInterface>(root, "CoreInputInterface");
    auto& server = AddInterface<GameServerInterface>(root, "ServerInterface");
    server.m_prefabForceUpgradePopUp = eng::Template::FromPath(FORCE_UPGRADE_POPUP_TEMPLATE);
    // The game runs no client-side A/B tests yet.
    server.m_clientAB = std::make_shared<const ZVServer::ClientAB::ClientABTestScriptable>();
    auto& saveData = AddInterface<ProjectSaveDataInterface>(root, "SaveDataInterface");
    auto& ads = AddInterface<ZVAds::AdsInterface>(root, "AdsInterface");
    ads.m_prefabInterstitialClear = eng::Template::FromPath(CLEAR_INTERSTITIAL_TEMPLATE);
    ads.m_prefabRewardAdBlocker = eng::Template::FromPath(REWARD_AD_BLOCKER_TEMPLATE);
    ads.m_prefabAdBreakPopup = eng::Template::FromPath(AD_BREAK_POPUP_TEMPLATE);
    ads.m_prefabBannerBackground = eng::Template::FromPath(BANNER_BACKGROUND_TEMPLATE);
    auto& audio = AddInterface<ZVAudio::Interface::AudioInterface>(root, "AudioInterface");
    // The mixer, its snapshots and the sound list (generated placeholder clips).
    ZVAudio::Interface::ApplyDefaultAudioContent(audio, GameSoundList());
    auto& gdpr = AddInterface<ZVGDPR::GDPRInterface>(root, "GDPRInterface");
    gdpr.m_gdprData = GameConsentTexts();
    gdpr.m_prefabGDPR = eng::Template::FromPath(GDPR_POPUP_TEMPLATE);
    auto& gameSettings =
        AddInterface<ZVGameSettings::Interface::GameSettingsInterface>(root, "GameSettingsInterface");
    // The baked default document (assets/Configs/GameSettings.json) until a cached or downloaded one.
    gameSettings.m_gameSettingsScriptable = ZVGameSettings::GameSettingsScriptable::Load();
    auto& rating = AddInterface<ZVRating::RatingInterface>(root, "RatingInterface");
    rating.m_prefabRatingPopUp = eng::Template::FromPath(RATE_POPUP_TEMPLATE);
    auto& market = AddInterface<ZVMarket::MarketInterface>(root, "MarketInterface");
    auto& crossPromotion =
        AddInterface<ZVCrossPromotion::CrossPromotionInterface>(root, "CrossPromotionInterface");
    crossPromotion.m_prefabCrossPromotionAmbient = eng::Template::FromPath(CROSS_PROMOTION_AMBIENT_TEMPLATE);
    crossPromotion.m_prefabCrossPromotionInterstitial =
        eng::Template::FromPath(CROSS_PROMOTION_INTERSTITIAL_TEMPLATE);
    crossPromotion.m_prefabCrossPromotionBanner = eng::Template::FromPath(CROSS_PROMOTION_BANNER_TEMPLATE);

    // Added last, so the interfaces above are created before the start-up reads them.
    auto& splash = root.AddComponent<ZVCore::SplashScreenInterface>();
    splash.m_mainSceneName = MAIN_SCENE;
    splash.m_splashScreenPrefab = eng::Template::FromPath(SPLASH_SCREEN_TEMPLATE);

    auto& bootstrap = root.AddComponent<ZVCore::Bootstrap>();
    bootstrap.m_coreUIInterface = coreUI;
    bootstrap.m_inputInterface = input;
    bootstrap.m_serverInterface = server;
    bootstrap.m_saveDataInterface = eng::Handle<ZVCore::SaveDataInterface>(saveData);
    bootstrap.m_adsInterface = ads;
    bootstrap.m_audioInterface = audio;
    bootstrap.m_gdprInterface = gdpr;
    bootstrap.m_gameSettingsInterface = gameSettings;
    bootstrap.m_ratingInterface = rating;
    bootstrap.m_marketInterface = market;
    bootstrap.m_crossPromotionInterface = crossPromotion;
    bootstrap.m_gameCoreInterface = gameCore;
}

} // namespace content
