// Every text of the game's screens and popups in each shipped language: the game booted with the device
// in English, French and German builds each screen and popup template, and every word they show comes
// from that language's file (so no text is fixed in English, none is missing); every key of the keys
// class has a text in each language.
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Misc/LocalisationKeys.hpp"
#include "game/UI/GameScreens.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using game::test::GameRun;
using ZVLocalisation::Localisation::LocalisationManager;
using ZVLocalisation::Localisation::LocalisedStrings;

void CollectTexts(const eng::Object& object, std::set<std::string>& texts) {
    if (const eng::UIText* text = object.GetComponent<eng::UIText>())
        if (!text->Text().empty()) texts.insert(text->Text());
    for (const eng::Object* child : object.Children())
        CollectTexts(*child, texts);
}

int Letters(const std::string& text) {
    int letters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '{' && text.find('}', i) != std::string::npos) {
            i = text.find('}', i);
            continue;
        }
        if (std::isalpha(c) || c >= 0x80) ++letters;
    }
    return letters;
}

// A language file's text as a pattern: placeholders ({0}, {1}...) match anything, letters any case.
std::regex TextPattern(const std::string& text) {
    std::string pattern;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            const std::size_t close = text.find('}', i);
            if (close != std::string::npos) {
                pattern += ".*";
                i = close;
                continue;
            }
        }
        if (std::string_view(".^$|()[]{}*+?\\\\").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return std::regex(pattern, std::regex::icase);
}

std::vector<std::regex> LanguageTexts(const char* language) {
    LocalisationManager manager;
    EXPECT_TRUE(manager.ReadLanguageFile(language));
    manager.SetLanguage(language);
    std::vector<std::regex> patterns;
    std::function<void(const LocalisedStrings&, const std::string&)> collect =
        [&](const LocalisedStrings& strings, const std::string& prefix) {
            for (const auto& [name, entry] : strings) {
                if (entry.group) {
                    collect(*entry.group, prefix + name + ".");
                } else if (const std::string text = manager.GetString(prefix + name); Letters(text) >= 2) {
                    // A text that is all placeholders ("{0}") would match anything.
                    patterns.push_back(TextPattern(text));
                }
            }
        };
    if (const auto* loaded = manager.GetLanguage()) collect(loaded->Strings(), "");
    return patterns;
}

// A text that spells a word went through the language file; numbers and marks need not.
bool FromLanguage(const std::string& text, const std::vector<std::regex>& patterns) {
    if (Letters(text) < 2) return true;
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::regex& pattern) { return std::regex_match(text, pattern); });
}

TEST(LocalisedTemplates, EveryScreenAndPopupTextIsTranslatedInEachShippedLanguage) {
    for (const char* language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        const std::vector<std::regex> patterns = LanguageTexts(language);
        const eng::test::ScratchDir dir("dravolk-localised-templates");
        eng::DeviceProfile device;
        device.language = language;
        GameRun run(dir.Path(), nullptr, device);
        run.WaitForNetwork(false);
        ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));

        for (const char* key : LocalisationKeys::ALL)
            EXPECT_NE(ZVCore::Zorvel::GetLocalisedText(key), LocalisationManager::FALLBACK_TEXT) << key;

        int built = 0;
        for (const char* folder : {"Prefabs/Screens", "Prefabs/Popups", "Prefabs/Ads", "Prefabs/Loading"}) {
            for (const eng::Template& prefab : eng::Templates::LoadAll(folder)) {
                SCOPED_TRACE(prefab.Name());
                eng::Object* object = prefab.Instantiate();
                ASSERT_NE(object, nullptr);
                // Some texts are filled in when the object starts.
                run.engine.RunFrame(GameRun::DT);
                std::set<std::string> texts;
                CollectTexts(*object, texts);
                for (const std::string& text : texts)
                    EXPECT_TRUE(FromLanguage(text, patterns)) << "not from the language file: " << text;
                eng::Destroy(object);
                run.engine.RunFrame(GameRun::DT);
                ++built;
            }
        }
        EXPECT_GT(built, 15);
    }
}

} // namespace
