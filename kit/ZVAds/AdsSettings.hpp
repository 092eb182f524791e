// The ads area's reads of the remote settings document, through the facade. Needs the settings classes.
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <memory>

namespace ZVAds {

// The current settings document; null without the settings area or a document.
[[nodiscard]] std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> CurrentGameSettings();
// Its "adSettings"; null without them.
[[nodiscard]] std::shared_ptr<ZVGameSettings::GameSettings::AdSettings> CurrentAdSettings();
// "adSettings.mediatorJsonMaxCount", 4000 without it or while it is 0 or less.
[[nodiscard]] std::int64_t MediatorJsonMaxCount();

} // namespace ZVAds
