// One start of the market for tests: the backend client aimed at the test backend and signed in as one
// player, the market, and the wallet of the given kind over it, all keeping their files in a folder that
// later runs of the same test share.
#pragma once

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/MarketAccess.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/PeltoBank.hpp"
#include "kit/ZVMarket/Market/InventoryItemManager.hpp"
#include "kit/ZVMarket/Market/MutationHistoryManager.hpp"
#include "kit/ZVMarket/MarketInterface.hpp"
#include "kit/ZVMarket/MarketManager.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"
#include "tests/support/MarketBackend.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ZVMarket::test {

inline constexpr const char* COIN = "coin";
inline constexpr const char* GEM = "gem";

class MarketRun {
public:
    // With `withCanvas` the core has a canvas for popups.
    MarketRun(const std::filesystem::path& dataDir, eng::test::TestBackend& backend,
              const eng::test::TestBackendPlayer& player, std::vector<std::string> currencies = {COIN, GEM},
              bool withCanvas = false)
        : run(dataDir, &backend, withCanvas ? &coreUI : nullptr) {
        if (withCanvas) {
            ZVCore::CoreUIInterface& ui =
                eng::Object::Create("CoreUI").AddComponent<ZVCore::CoreUIInterface>();
            ui.m_canvas =
                eng::Object::Create("Canvas", &eng::Object::Create("UI")).AddComponent<eng::Canvas>();
            coreUI.Initialise(&ui);
        }
        eng::Preferences::AttachTo(run.engine);
        run.RegisterServerArea(nullptr, nullptr);
        run.server.GetAuthPlayer().authPlayerId = player.id;
        run.server.GetAuthPlayer().authCreationKey = player.creationKey;
        ZVCore::Umbrella::InitialiseMarketUmbrella(&market);
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, nullptr, &bank);
        eng::Object& root = eng::Object::Create("Interfaces");
        gameCore = &root.AddComponent<ZVGameCore::GameCoreInterface>();
        gameCore->m_gameRewardCurrencyID = COIN;
        gameCore->m_bankType = ZVGameCore::BankType::PELTO_BANK;
        gameCore->m_currencies = std::move(currencies);
        marketInterface = &root.AddComponent<MarketInterface>();
        market.Initialise(marketInterface);
        bank.InitialiseBank(gameCore);
    }
    ~MarketRun() { bank.Dispose(); }

    [[nodiscard]] Market::MutationHistoryManager& Log() { return *market.MutationHistory(); }
    // Frames until the log holds nothing pending and the backend applied all of it.
    bool RunUntilSynced(const eng::test::MarketBackend& backend) {
        return run.RunUntil([&] {
            return Log().PendingMutations().empty() &&
                   backend.AppliedIndex() == Log().CurrentMutationIndex() - 1;
        });
    }
    static void SetReachable(bool reachable) {
        eng::Device::Edit([reachable](eng::DeviceProfile& profile) {
            profile.reachability = reachable ? eng::Reachability::LocalNetwork : eng::Reachability::None;
        });
    }

    ZVCore::CoreUI coreUI;
    ZVServer::test::KitServerRun run;
    MarketManager market;
    ZVGameCore::PeltoBank bank;
    ZVGameCore::GameCoreInterface* gameCore = nullptr;
    MarketInterface* marketInterface = nullptr;
};

// A backend with a player and a small market: coin and gem, a sword item, a shield sold for coin, a
// chest lootbox and a product whose grant is broken.
struct MarketWorld {
    MarketWorld() {
        if (!backend) return;
        player = backend->AddPlayer("p1");
        market = std::make_unique<eng::test::MarketBackend>(*backend);
        market->SetCurrencies({COIN, GEM});
        market->AddItem("sword", "sword-client");
        market->AddItem("shield", "shield-client");
        market->AddProduct(
            {"shield_pack", "Shield pack", {{COIN, 100}}, {{"shield", 1}}, false, true, true, 1});
        market->AddProduct({"chest", "Chest", {{COIN, 30}}, {}, true, true, true, 2});
        market->SetLootboxContents("chest", {{"sword", 2}, {GEM, 5}});
    }
    std::unique_ptr<eng::test::TestBackend> backend = eng::test::TestBackend::Start();
    eng::test::TestBackendPlayer player;
    std::unique_ptr<eng::test::MarketBackend> market;
    ZVServer::test::ScratchFolder folder;
};

} // namespace ZVMarket::test
