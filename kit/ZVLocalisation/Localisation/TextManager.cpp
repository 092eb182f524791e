/*
 * Chooses the language from the device and serves texts from a LocalisationManager it owns.
 * Initialise starts with a new manager, and InitializeInGame passes the device's code to
 * SetLanguage. Calls that change the language create the manager on demand through Manager(),
 * while the const readers answer with defaults when there is none.
 */
#include "kit/ZVLocalisation/Localisation/TextManager.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"

namespace ZVLocalisation::Localisation {
namespace {

// The debug switch goes back to off between tests.
const auto s_resetDebugSwitch =
    eng::StaticRegistry::Register([] { TextManager::DEBUG_TEST_MISSING_STRINGS = false; });

std::string DeviceLanguageCode() {
    // The core facade's answer has priority; the device profile is used when the facade is absent
    // or returns an empty code.
    if (const ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core()) {
        std::string code = core->DeviceGetLanguageCode();
        if (!code.empty()) return code;
    }
    return eng::Device::Profile().language;
}

} // namespace

TextManager::TextManager() = default;
TextManager::~TextManager() = default;

void TextManager::Initialise() {
    // Replacing the manager drops its loaded languages and invalidates pointers obtained from
    // GetLocalisationManager. InitializeInGame alone keeps both.
    m_localisationManager = std::make_unique<LocalisationManager>();
    InitializeInGame();
}

void TextManager::InitializeInGame() {
    Manager().SetLanguage(DeviceLanguageCode());
}

std::string TextManager::Get(std::string_view key) const {
    if (DEBUG_TEST_MISSING_STRINGS) return std::string(DEBUG_MISSING_STRING_TEXT);
    return m_localisationManager ? m_localisationManager->GetString(key)
                                 : std::string(LocalisationManager::FALLBACK_TEXT);
}

void TextManager::SetCurrentLanguage(std::string_view id) {
    Manager().SetLanguage(id);
}

std::string TextManager::GetCurrentLanguage() const {
    return m_localisationManager ? m_localisationManager->GetCurrentLanguage()
                                 : std::string(DEFAULT_LANGUAGE_ID);
}

LocalisationManager& TextManager::Manager() {
    if (!m_localisationManager) m_localisationManager = std::make_unique<LocalisationManager>();
    return *m_localisationManager;
}

} // namespace ZVLocalisation::Localisation
