// A language file on arbitrary text, read as the localisation manager reads its resources: nothing may
// crash, and whatever language it yields answers every lookup.
#include "engine/core/Log.hpp"
#include "engine/scenes/Resources.hpp"
#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using ZVLocalisation::Localisation::LocalisationManager;
    static const bool quiet = [] {
        (void)eng::SetLogSink([](eng::LogLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    eng::Resources::SetOverride(std::string(LocalisationManager::FILEFOLDER) + "/" +
                                    std::string(LocalisationManager::BASEFILENAME) + "fz",
                                text);
    LocalisationManager manager;
    manager.SetLanguage("fz_ZZ");
    for (const char* key : {"", "Android/Okay", "AdBreakPopup", "a/b/c", "locale", "text", "version"})
        (void)manager.GetString(key);
    (void)manager.GetCurrentVersion();
    (void)manager.GetCurrentLanguage();
    eng::Resources::Reset();
    return 0;
}
