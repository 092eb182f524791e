/*
 * Checks how language files are loaded, chosen and read, using JSON texts set as resource
 * overrides in place of real files. The fixture hides the real assets and supplies a small English
 * file, and a test then adds or replaces files before it asks TextManager or LocalisationManager
 * for a language. Checks compare the language chosen, its version and the texts it gives. The last
 * suite works without that fixture and reads the shipped files, so it resets the resources first.
 */
#include "kit/ZVLocalisation/Localisation/LocalisationManager.hpp"

#include "kit/ZVLocalisation/Localisation/TextManager.hpp"
#include "kit/ZVLocalisation/Localisation/UITextLookup.hpp"
#include "tests/kit/ZVAudio/KitServiceTest.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ZVLocalisation::Localisation {
namespace {

constexpr const char* KEY_NOT_FOUND = "-KEY NOT FOUND-";

// Calling this again with the same id replaces the earlier text, which the version test uses to
// offer newer content for a language already loaded.
void File(const std::string& id, const std::string& json) {
    eng::Resources::SetOverride("Configs/Localisation/Localisation_" + id, json);
}

// The Play text carries the locale, so "Play en" shows which language answered. Both strings are
// pasted in without escaping, so neither may hold a quote or a backslash.
std::string Language(const std::string& locale, const std::string& hello, int version = 1) {
    return R"({"locale": ")" + locale + R"(", "version": )" + std::to_string(version) +
           R"(, "text": {"Hello": ")" + hello + R"(", "Menu": {"Play": "Play )" + locale + R"("}}})";
}

class LocalisationTest : public ZVCore::test::KitServiceTest {
protected:
    void SetUp() override {
        KitServiceTest::SetUp();
        // Only the files a test writes exist.
        eng::Resources::SetAssetsRoot(std::string(::testing::TempDir()) + "no-assets");
        // English ends the fallback chain, so the fallback cases need it in place before their own
        // files are added.
        File("en", Language("en", "Hello"));
    }
};

// The full code is tried first, then the part before the underscore, then English. "pt_BR" has no
// file and becomes "pt", while "zz_PT" leads to "zz", which has none either, and so to "en". The
// suffix is not tried by itself, and a path such as "../pt" does not reach the "pt" file.
TEST_F(LocalisationTest, TheDeviceLanguageFallsBackToItsBaseThenToEnglish) {
    File("pt", Language("pt", "Olá"));
    File("fr_CA", Language("fr_CA", "Allô"));
    const struct {
        const char* device;
        const char* language;
        const char* hello;
    } cases[] = {
        {"pt", "pt", "Olá"},   {"pt_BR", "pt", "Olá"},   {"fr_CA", "fr_CA", "Allô"},
        {"zz", "en", "Hello"}, {"zz_PT", "en", "Hello"}, {"_pt", "en", "Hello"},
        {"", "en", "Hello"},   {"../pt", "en", "Hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // The device language must be set before Initialise, where the choice is made. A new
        // TextManager for each case keeps languages loaded earlier out of the result.
        eng::Device::Edit([&](eng::DeviceProfile& profile) { profile.language = c.device; });
        TextManager text;
        text.Initialise();
        EXPECT_EQ(text.GetCurrentLanguage(), c.language);
        EXPECT_EQ(text.Get("Hello"), c.hello);
    }
}

// "Menu.Sub.Key" is cut into the group "Menu" and the name "Sub.Key", so it finds "Deep" and not
// the nested "Deeper". A key that ends on a group or a list gives the not-found text, as do an
// empty key and one that starts with a dot.
TEST_F(LocalisationTest, KeysSplitAtTheFirstDotAndAMissingTextSaysSo) {
    File("en", R"({"locale": "en", "version": 1, "text": {"Hello": "Hello", "List": ["a", "b"],
        "Menu": {"Play": "Play", "Sub.Key": "Deep", "Sub": {"Key": "Deeper"}}}})");
    LocalisationManager manager;
    EXPECT_EQ(manager.GetString("Hello"), KEY_NOT_FOUND) << "no current language yet";
    manager.SetLanguage("en");
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"Hello", "Hello"},         {"Menu.Play", "Play"},           {"Menu.Sub.Key", "Deep"},
        {"Missing", KEY_NOT_FOUND}, {"Menu.Missing", KEY_NOT_FOUND}, {"Menu", KEY_NOT_FOUND},
        {"List", KEY_NOT_FOUND},    {"Hello.Play", KEY_NOT_FOUND},   {"", KEY_NOT_FOUND},
        {".Hello", KEY_NOT_FOUND},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager.GetString(c.key), c.text) << c.key;
}

TEST_F(LocalisationTest, AFileThatDoesNotParseIsReportedAndTheChainGoesOnToEnglish) {
    // The stored flag says whether "de" is kept in spite of the error. If it is not, the manager
    // ends on English and Hello comes from there.
    const struct {
        const char* name;
        const char* json;
        bool stored;
        const char* hello;
    } cases[] = {
        {"not JSON", R"({"locale": "de", "version": 1, "text": {"Hello": "Hallo")", false, "Hello"},
        {"not an object", R"(["de"])", false, "Hello"},
        {"no version", R"({"locale": "de", "text": {"Hello": "Hallo"}})", false, "Hello"},
        {"a text version", R"({"locale": "de", "version": "1", "text": {"Hello": "Hallo"}})", false, "Hello"},
        {"no texts", R"({"locale": "de", "version": 1})", false, "Hello"},
        {"no locale", R"({"version": 1, "text": {"Hello": "Hallo"}})", false, "Hello"},
        // The locale was read: the texts before the bad member are kept.
        {"a number among the texts", R"({"locale": "de", "version": 1, "text": {"Hello": "Hallo", "Count": 3,
            "Later": "Später"}})",
         true, "Hallo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        File("de", c.json);
        eng::LogCapture log;
        LocalisationManager manager;
        manager.SetLanguage("de");
        EXPECT_TRUE(log.Contains("The text file is not in JSON format, ", eng::LogLevel::Error));
        EXPECT_EQ(manager.DoLanguageExist("de"), c.stored);
        EXPECT_EQ(manager.GetCurrentLanguage(), c.stored ? "de" : "en");
        EXPECT_EQ(manager.GetString("Hello"), c.hello);
        // "Later" stands after the number in the file, so its absence shows that reading stopped
        // at the bad member.
        if (c.stored) {
            EXPECT_EQ(manager.GetString("Later"), KEY_NOT_FOUND);
        }
    }
}

TEST_F(LocalisationTest, ALanguageIsReplacedOnlyByAHigherVersionOfItsLocale) {
    LocalisationManager manager;
    manager.SetLanguage("en");
    File("en", Language("en", "Hello again"));
    // Version 1 against version 1 is no advance, so the read returns false and "Hello again" is
    // not taken over.
    EXPECT_FALSE(manager.ReadLanguageFile("en")) << "the same version keeps the first";
    manager.SetLanguage("en");
    EXPECT_EQ(manager.GetString("Hello"), "Hello");

    File("en", Language("en", "Hi", 2));
    // Setting the language that is already current still reads its file, and version 2 beats the
    // stored 1.
    manager.SetLanguage("en");
    EXPECT_EQ(manager.GetString("Hello"), "Hi");
    EXPECT_EQ(manager.GetCurrentVersion(), 2);

    // A file stored under another locale than its name: nothing is loaded under the name.
    File("nl", Language("be", "Hallo"));
    // The file named "nl" declares the locale "be", so its texts are stored as "be". The current
    // language name changes to "nl" although the texts in use remain the English ones of version
    // 2.
    manager.SetLanguage("nl");
    EXPECT_EQ(manager.GetCurrentLanguage(), "nl");
    EXPECT_TRUE(manager.DoLanguageExist("be"));
    EXPECT_FALSE(manager.DoLanguageExist("nl"));
    EXPECT_EQ(manager.GetString("Hello"), "Hi") << "the current language stays as it was";
}

TEST_F(LocalisationTest, UITextLookupFillsItsTextWhenTheKeyChanges) {
    TextManager text;
    text.Initialise();
    // The component has no pointer to the TextManager of its own. It must be registered here
    // before the object becomes active and looks up its key.
    ZVCore::Umbrella::InitialiseLocalisationUmbrella(&text);
    struct Counter final : UITextLookup::IDelegate {
        int count = 0;
        void OnTextLocalised() override { ++count; }
    } counter;

    eng::Object& object = eng::Object::Create("Label");
    // Kept inactive while the components are added, so that the key and the delegate are in place
    // when activation triggers the first lookup. That lookup accounts for the first count.
    object.SetActive(false);
    eng::UIText& label = object.AddComponent<eng::UIText>();
    UITextLookup& lookup = object.AddComponent<UITextLookup>();
    lookup.m_stringKey = "Menu.Play";
    lookup.SetDelegate(&counter);
    object.SetActive(true);
    EXPECT_EQ(label.Text(), "Play en") << "looked up when created";
    lookup.SetText("Menu.Play");
    EXPECT_EQ(counter.count, 1) << "the same key is not looked up again";
    lookup.SetText("Hello");
    EXPECT_EQ(label.Text(), "Hello");
    EXPECT_EQ(counter.count, 2);
}

TEST_F(LocalisationTest, TheDebugSwitchMarksEveryText) {
    TextManager text;
    text.Initialise();
    TextManager::DEBUG_TEST_MISSING_STRINGS = true;
    EXPECT_EQ(text.Get("Hello"), "_0_");
    // The switch is a static, so it would outlast this test if it were not reset. The loaded texts
    // belong to the instance and survive the reset.
    eng::ResetAllStatics();
    EXPECT_EQ(text.Get("Hello"), "Hello");
}

// The shipped language files: each parses whole and has exactly the English keys.
TEST(ShippedLanguageFiles, EachLanguageHasEveryEnglishKey) {
    eng::Resources::Reset();
    // Flattens nested groups into dotted keys, so "Play" inside "Menu" becomes "Menu.Play". It is
    // a std::function because the lambda has to call itself by name.
    std::function<void(const LocalisedStrings&, const std::string&, std::set<std::string>&)> collect =
        [&](const LocalisedStrings& strings, const std::string& prefix, std::set<std::string>& keys) {
            for (const auto& [name, entry] : strings) {
                if (entry.group)
                    collect(*entry.group, prefix + name + ".", keys);
                else
                    keys.insert(prefix + name);
            }
        };
    std::set<std::string> english;
    for (const char* id : {"en", "fr", "de"}) {
        SCOPED_TRACE(id);
        eng::LogCapture log;
        LocalisationManager manager;
        // Reading the file directly makes an unreadable one fail here. SetLanguage alone could
        // fall back to English and hide it.
        ASSERT_TRUE(manager.ReadLanguageFile(id));
        EXPECT_TRUE(log.Entries().empty());
        manager.SetLanguage(id);
        ASSERT_EQ(manager.GetCurrentLanguage(), id);
        std::set<std::string> keys;
        collect(manager.GetLanguage()->Strings(), "", keys);
        // English comes first in the list and sets the reference. Comparing whole sets catches
        // extra keys as well as absent ones.
        if (english.empty()) english = keys;
        EXPECT_EQ(keys, english);
        for (const char* key :
             {"PopupNoConnection.NoAdToShow", "HomeMenu.Castle", "PopUpSettings.ConsentManagement"})
            EXPECT_NE(manager.GetString(key), KEY_NOT_FOUND) << key;
    }
    // Guards against files that agree with each other just because they are nearly empty.
    EXPECT_GT(english.size(), 150u);
}

} // namespace
} // namespace ZVLocalisation::Localisation
