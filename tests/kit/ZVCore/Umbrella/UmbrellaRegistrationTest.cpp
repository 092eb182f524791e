/*
 * Checks how areas are registered with Umbrella. Each accessor gives null until the matching
 * Initialise call has run, and that call makes the area even when its manager pointers are null.
 * The first registration wins: later calls leave both the area object and its managers as they
 * were. Resetting the statics clears this state, so the fixture does it on both sides of each
 * test. The ad showing flag stands apart, since it can be read without an ads area.
 */
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/CrossPromotionAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVCore/Umbrella/RatingAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"
#include "kit/ZVLocalisation/Localisation/TextManager.hpp"
#include "kit/ZVServer/Player/PlayerHandler.hpp"
#include "kit/ZVServer/Requests/Player.hpp"
#include "kit/ZVServer/Server/Server.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace ZVCore {
namespace {

class UmbrellaRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }
};

TEST_F(UmbrellaRegistrationTest, EveryAreaIsMissingUntilRegistered) {
    const struct {
        const char* area;
        // The accessors return pointers to unrelated types, so each lambda converts its result to
        // const void* and one loop can check them all.
        std::function<const void*()> get;
    } areas[] = {
        {"Ads", [] { return static_cast<const void*>(Umbrella::Ads()); }},
        {"Analytics", [] { return static_cast<const void*>(Umbrella::Analytics()); }},
        {"Attribution", [] { return static_cast<const void*>(Umbrella::Attribution()); }},
        {"Audio", [] { return static_cast<const void*>(Umbrella::Audio()); }},
        {"Core", [] { return static_cast<const void*>(Umbrella::Core()); }},
        {"CrossPromotion", [] { return static_cast<const void*>(Umbrella::CrossPromotion()); }},
        {"GameCore", [] { return static_cast<const void*>(Umbrella::GameCore()); }},
        {"GameSettings", [] { return static_cast<const void*>(Umbrella::GameSettings()); }},
        {"GDPR", [] { return static_cast<const void*>(Umbrella::GDPR()); }},
        {"Haptics", [] { return static_cast<const void*>(Umbrella::Haptics()); }},
        {"Localisation", [] { return static_cast<const void*>(Umbrella::Localisation()); }},
        {"Market", [] { return static_cast<const void*>(Umbrella::Market()); }},
        {"Rating", [] { return static_cast<const void*>(Umbrella::Rating()); }},
        {"Server", [] { return static_cast<const void*>(Umbrella::Server()); }},
    };
    // This loop has to run before the first Initialise call, because a registered area stays until
    // the statics are reset.
    for (const auto& area : areas)
        EXPECT_EQ(area.get(), nullptr) << area.area;

    // Registering with no manager still makes the area: its operations answer the defaults.
    Umbrella::InitialiseAudioUmbrella(nullptr);
    Umbrella::InitialiseAdsUmbrella(nullptr);
    // The area must exist before it is used: ASSERT stops the test here, where EXPECT would go on
    // to call through a null pointer.
    ASSERT_NE(Umbrella::Audio(), nullptr);
    EXPECT_FALSE(Umbrella::Audio()->SFXEnabled());
    EXPECT_EQ(Umbrella::Audio()->AudioSoundList(), nullptr);
    ASSERT_NE(Umbrella::Ads(), nullptr);
    EXPECT_FALSE(Umbrella::Ads()->CanShowInterstitialAd("before_results"));
    // Registering audio and ads makes only those two areas; the server area is still missing.
    EXPECT_EQ(Umbrella::Server(), nullptr);
}

// Covers localisation, game core and server. In each case the two managers hold different values,
// so the answer shows which one the area is using.
TEST_F(UmbrellaRegistrationTest, ASecondRegistrationKeepsTheFirstManagers) {
    ZVLocalisation::Localisation::TextManager firstText, secondText;
    firstText.SetCurrentLanguage("fr");
    secondText.SetCurrentLanguage("de");
    Umbrella::InitialiseLocalisationUmbrella(&firstText);
    Umbrella::InitialiseLocalisationUmbrella(&secondText);
    // The second manager is set to de, so fr proves that the later call did not replace the first.
    EXPECT_EQ(Umbrella::Localisation()->GetCurrentLanguage(), "fr");

    ZVGameCore::ProgressManager firstProgress, secondProgress;
    ZVGameCore::LocalBank firstBank, secondBank;
    // Only the first progress manager is moved to level 4, which makes it recognisable through the
    // area.
    firstProgress.OverrideLevel(4);
    Umbrella::InitialiseGameCoreUmbrella(nullptr, &firstProgress, &firstBank);
    // Kept from before the second registration, so the test can tell that the same area object
    // stays. Callers may therefore hold on to the pointer across a repeated call.
    Umbrella::GameCoreAccess* gameCore = Umbrella::GameCore();
    Umbrella::InitialiseGameCoreUmbrella(nullptr, &secondProgress, &secondBank);
    EXPECT_EQ(Umbrella::GameCore(), gameCore);
    EXPECT_EQ(gameCore->ProgressManager()->GetCurrentLevel(), 4);
    // Banks carry no distinguishing value here, so they are compared by address.
    EXPECT_EQ(gameCore->Bank()->BaseBank(), &firstBank);

    ZVServer::Server::Server firstServer, secondServer;
    // Only the first server and the first player handler get data. A replaced pair would lose both
    // the id and the country.
    firstServer.GetAuthPlayer().authPlayerId = "first";
    ZVServer::Player::PlayerHandler firstPlayers, secondPlayers;
    auto player = std::make_shared<ZVServer::Requests::Player>();
    player->country = "NL";
    firstPlayers.SetPlayer(player);
    // The middle argument stays null; the player id and country are read from the other two.
    Umbrella::InitialiseServerUmbrella(&firstServer, nullptr, &firstPlayers);
    Umbrella::InitialiseServerUmbrella(&secondServer, nullptr, &secondPlayers);
    EXPECT_EQ(Umbrella::Server()->GetPlayerID(), "first");
    EXPECT_EQ(Umbrella::Server()->GetPlayerCountryCode(), "NL");
}

// IsAdShowing is a static member, so it can be called while Umbrella::Ads() is still null. It
// follows AdShowingFlag.
TEST_F(UmbrellaRegistrationTest, IsAdShowingAnswersBeforeTheAdsAreaExists) {
    ASSERT_EQ(Umbrella::Ads(), nullptr);
    EXPECT_FALSE(Umbrella::AdsAccess::IsAdShowing());
    AdShowingFlag::SetShowing(true);
    EXPECT_TRUE(Umbrella::AdsAccess::IsAdShowing());
    // The flag is cleared together with the other statics, so a shown ad does not leak into the
    // next test.
    eng::ResetAllStatics();
    EXPECT_FALSE(Umbrella::AdsAccess::IsAdShowing());
}

} // namespace
} // namespace ZVCore
