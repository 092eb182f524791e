/*
 * Looks up a key's text, substitutes the key when there is none, then fills in the arguments.
 */
#include "game/Misc/GameText.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"

#include <set>

namespace {

// Built on first use, so it is ready whatever the order of static initialisation.
std::set<std::string, std::less<>>& Reported() {
    static std::set<std::string, std::less<>> keys;
    return keys;
}

const auto REPORTED_RESET = eng::StaticRegistry::Register([] { Reported().clear(); });

} // namespace

std::string GameText(std::string_view key, std::span<const ZVCore::FormatArg> formatting) {
    if (key.empty()) return {};
    std::string text = ZVCore::Zorvel::GetLocalisedText(key);
    if (text.empty() || text == ZVLocalisation::Localisation::LocalisationManager::FALLBACK_TEXT) {
        // emplace reports true only for a new key, which limits the warning to one per key until
        // the registry's reset.
        if (Reported().emplace(key).second)
            eng::Log(eng::LogLevel::Warning, "localisation", "no text for " + std::string(key));
        text = std::string(key);
    }
    return formatting.empty() ? text : ZVCore::FormatComposite(text, formatting);
}
