// The facade's localisation area: forwards to the text manager.
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"

#include "kit/ZVLocalisation/Localisation/TextManager.hpp"

namespace ZVCore {
namespace {

// Without a text manager the getters return an empty string, not the fallback text or default
// language id that TextManager itself would give.
class LocalisationAccessImpl final : public Umbrella::LocalisationAccess {
public:
    explicit LocalisationAccessImpl(ZVLocalisation::Localisation::TextManager* textManager)
        : textManager(textManager) {}

    std::string GetLocalisedString(std::string_view key) override {
        return textManager ? textManager->Get(key) : std::string();
    }
    void SetCurrentLanguage(std::string_view language) override {
        if (textManager) textManager->SetCurrentLanguage(language);
    }
    std::string GetCurrentLanguage() override {
        return textManager ? textManager->GetCurrentLanguage() : std::string();
    }

private:
    // Not owned and not tracked: unlike a handle it does not turn null, so the text manager must
    // outlive the use of this area.
    ZVLocalisation::Localisation::TextManager* textManager;
};

} // namespace

// Only the first call installs an area; a later text manager is ignored while one is present.
void Umbrella::InitialiseLocalisationUmbrella(ZVLocalisation::Localisation::TextManager* textManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_localisationAccess) return;
    umbrella.m_localisationAccess = std::make_unique<LocalisationAccessImpl>(textManager);
}

} // namespace ZVCore
