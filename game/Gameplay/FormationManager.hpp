// The player's current formation identifier, as far as the battle needs it. Needs the formation shapes.
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <string>
#include <string_view>
#include <vector>

// Least form: filled in with army, weapons and upgrades.
class FormationManager final : public ZVCore::MonoSingleton<FormationManager> {
public:
    static constexpr const char* DEFAULT_FORMATION = "box";

    [[nodiscard]] std::string GetCurrentFormationClientID() const { return m_currentFormation; }
    // Any text is kept; the teams manager places an unknown identifier as an arrow.
    void SetCurrentFormationClientID(std::string_view id) { m_currentFormation = std::string(id); }
    // The ten identifiers in enumeration order.
    [[nodiscard]] std::vector<std::string> FormationClientIDs() const;
    // Empty for an index outside the list.
    [[nodiscard]] std::string GetFormationFromIndex(int index) const;

protected:
    void Init() override {}

private:
    std::string m_currentFormation = DEFAULT_FORMATION;
};
