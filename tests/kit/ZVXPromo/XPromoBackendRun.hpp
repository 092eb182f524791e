// The kit's cross-promotion on the TLS test backend: a player signed in, the web-resource cache aimed at
// the backend's files, the counter service at the backend, cross-promotion enabled in the settings
// document, the creative player's templates. The test makes the managers it needs on top.
#pragma once

#include "content/templates/KitTemplates.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"
#include "kit/ZVCore/Web/WebResourcesManager.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"
#include "kit/ZVXPromo/LowLatencyCounters/XPromoLowLatencyCountersManager.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"
#include "tests/support/TestBackend.hpp"
#include "tests/support/XPromoBackend.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ZVXPromo::test {

class XPromoBackendRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_backend, nullptr);
        m_player = m_backend->AddPlayer("p1");
        m_xpromo = std::make_unique<eng::test::XPromoBackend>(*m_backend);
        m_source.document->xPromoSettings = std::make_shared<ZVGameSettings::GameSettings::XPromoSettings>();
        m_source.document->xPromoSettings->enableXPromo = true;
        m_source.document->xPromoSettings->interstitialNoFillAllowed = true;
        m_source.document->crossPromotionSettings =
            std::make_shared<ZVGameSettings::GameSettings::CrossPromotionSettings>();
    }

    // The kit, started on the backend.
    void StartKit() {
        m_run =
            std::make_unique<ZVServer::test::KitServerRun>(m_folder.Path(), m_backend.get(), nullptr, &m_web);
        eng::Preferences::AttachTo(m_run->engine);
        m_run->RegisterServerArea(nullptr, nullptr);
        m_run->server.GetAuthPlayer().authPlayerId = m_player.id;
        m_run->server.GetAuthPlayer().authCreationKey = m_player.creationKey;
        // Files and the counter service come over the same TLS server as the backend.
        ZVCore::WebContentClient::Current()->SetCaFile(m_backend->CaFile());
        m_web.Initialise();
        m_web.SetContentHostURL(m_xpromo->ContentHost());
        LowLatencyCounters::XPromoLowLatencyRequests::SetBaseUrls(m_backend->BaseUrl(), m_backend->BaseUrl());
        ZVServer::Requests::RegisterXPromoObjects();
        content::RegisterXPromoTemplates();
        m_settings.Initialise(&m_source);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&m_settings);
    }

    bool RunUntil(const std::function<bool()>& done) { return m_run->RunUntil(done); }

    std::unique_ptr<eng::test::TestBackend> m_backend = eng::test::TestBackend::Start();
    eng::test::TestBackendPlayer m_player;
    std::unique_ptr<eng::test::XPromoBackend> m_xpromo;
    ZVServer::test::ScratchFolder m_folder;
    ZVCore::WebResourcesManager m_web;
    SettingsSource m_source{std::make_shared<ZVGameSettings::GameSettings::GameSettings>()};
    std::unique_ptr<ZVServer::test::KitServerRun> m_run;
    ZVGameSettings::GameSettingsManager m_settings;
};

} // namespace ZVXPromo::test
