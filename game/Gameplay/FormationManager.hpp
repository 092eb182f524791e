// The player's formations: the ids in play order (from the settings, or the cosmetic order when prize
// boxes hand them out), which are unlocked (cosmetics), the current one (saved index), cycling to the
// next, the first free formation, unlocks by level and the new-formation badge. Needs the settings
// document, the gameplay kit's cosmetics, save data and the gameplay events.
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class FormationManager final : public ZVCore::MonoSingleton<FormationManager> {
public:
    static constexpr const char* FORMATION_INDEX_KEY = "formation_index";
    static constexpr const char* FORMATION_USED_KEY = "formation_used";
    static constexpr const char* UNLOCKED_FORMATIONS_KEY = "unlocked_formations";
    static constexpr const char* FORMATION_UNLOCKED_POPUP = "Prefabs/Popups/PopUpFormationUnlocked";

    struct FormationInformation {
        std::string displayImage;
        std::string clientID;
        std::string localKey;
    };

    static inline eng::Event<> FormationUnlocked{eng::STATIC_HUB, "FormationManager.FormationUnlocked"};

    ~FormationManager() override;

    // Editor-set.
    std::vector<FormationInformation> m_formationInformation;

    // The id at the saved index; empty when the list is empty.
    [[nodiscard]] std::string GetCurrentFormationClientID() const;
    // Empty for an index outside the list.
    [[nodiscard]] std::string GetFormationFromIndex(int index) const;
    [[nodiscard]] const std::vector<std::string>& FormationClientIDs() const noexcept {
        return m_formationClientIDs;
    }
    // The play order as the settings would give it (a scene without settings sets it directly).
    // Also the cosmetic manager's catalogue: only these ids can be unlocked.
    void SetFormationClientIDs(std::vector<std::string> ids);
    [[nodiscard]] bool HasUnlockedFormation(std::string_view id) const;
    [[nodiscard]] int NumberOfFormationsUnlocked() const;
    void UnlockFormation(std::string_view id);
    [[nodiscard]] const FormationInformation* FindInformation(std::string_view id) const;
    [[nodiscard]] bool DoesHaveNewFormations() const;
    // The player cycles to the next unlocked formation.
    void FormationChanged();
    // Opens the unlock popup of the first locked formation whose level has come (not with prize boxes);
    // the id offered, empty when none.
    std::string CheckNextUnlock();
    void TryUnlockFirstFormation();
    [[nodiscard]] bool HasFormationChanged() const noexcept { return m_formationChanged; }

protected:
    void Init() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void ConfigureCosmetics() const;
    void GameSettingsReceived();

    std::vector<std::string> m_formationClientIDs;
    bool m_formationChanged = false;
    std::vector<std::function<void()>> m_unsubscribe;
};
