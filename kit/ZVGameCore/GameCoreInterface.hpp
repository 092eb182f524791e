// Scene component that configures the game core: the loading-screen template, the reward currency, the
// wallet kind and the currencies a backend wallet tracks. Needs eng_core and eng_scenes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVGameCore/BankType.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"

#include <string>
#include <vector>

namespace ZVGameCore {

class GameCoreInterface : public eng::Component, public BaseBank::IDelegate {
public:
    [[nodiscard]] const eng::Template& GetLoadingScreenPrefab() const noexcept {
        return m_loadingScreenPrefab;
    }
    [[nodiscard]] BankType GetBankType() const noexcept { return m_bankType; }
    [[nodiscard]] std::string GetGameRewardCurrencyID() override { return m_gameRewardCurrencyID; }
    [[nodiscard]] const std::vector<std::string>& GetGameCurrenciesPelto() override { return m_currencies; }

    // Editor-set.
    eng::Template m_loadingScreenPrefab;
    std::string m_gameRewardCurrencyID;
    BankType m_bankType = BankType::LOCAL_BANK;
    std::vector<std::string> m_currencies;
};

} // namespace ZVGameCore
