// The facade's localisation area (abstract; kit/ZVLocalisation implements it). Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <string>
#include <string_view>

namespace ZVCore {

class Umbrella::LocalisationAccess {
public:
    virtual ~LocalisationAccess() = default;

    // "" without the text manager.
    [[nodiscard]] virtual std::string GetLocalisedString(std::string_view key) = 0;
    virtual void SetCurrentLanguage(std::string_view language) = 0;
    [[nodiscard]] virtual std::string GetCurrentLanguage() = 0;
};

} // namespace ZVCore
