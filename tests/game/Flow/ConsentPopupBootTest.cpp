// The game booted for an in-region player whose settings ask through the kit's own consent popup: the
// popup comes through the start-up popup queue with its texts in the device language, accepting by its
// buttons stores the answer, and the queue goes on once the player closes it.
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GDPRAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGDPR/PopUpGDPR.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::test::GameRun;

// One language's expected texts. The popup shows body and revoke in the same text object: body
// while it asks, revoke once the player has accepted.
struct LanguageCase {
    const char* language;
    const char* title;
    const char* body;
    const char* agree;
    const char* noThanks;
    const char* revoke;
};

// The name is a slash-separated path of children from the popup's root. Both the object and its
// UIText have to exist, since the result is a reference.
eng::UIText& TextOf(eng::Object& root, const char* name) {
    eng::Object* object = root.FindChild(name);
    EXPECT_NE(object, nullptr) << name;
    return *object->GetComponent<eng::UIText>();
}

// Clicks the button component directly, with no pointer position involved. ASSERT_NE returns from
// this helper only, so after a missing object the calling test runs on with the failure recorded.
void Press(eng::Object& root, const char* name) {
    eng::Object* object = root.FindChild(name);
    ASSERT_NE(object, nullptr) << name;
    object->GetComponent<eng::UIButton>()->Click();
}

// Each language boots its own game and takes the same steps: the popup appears, another event is
// queued behind it, the tick enables OK, OK stores the answer, and closing the popup releases the
// queued event.
TEST(ConsentPopupBoot, TheKitsPopupAsksThroughTheStartUpQueueInTheDeviceLanguage) {
    const LanguageCase cases[] = {
        {"en", "Your privacy", "We use your data to improve the game and to show you relevant ads.",
         "I agree", "No thanks", "You can withdraw your consent at any time in the settings."},
        {"fr", "Ta vie privée",
         "Nous utilisons tes données pour améliorer le jeu et t'afficher des publicités "
         "pertinentes.",
         "J'accepte", "Non merci", "Tu peux retirer ton consentement à tout moment dans les paramètres."},
        {"de", "Deine Privatsphäre",
         "Wir nutzen deine Daten, um das Spiel zu verbessern und dir passende Werbung zu zeigen.",
         "Ich stimme zu", "Nein danke",
         "Du kannst deine Einwilligung jederzeit in den Einstellungen widerrufen."},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        // Created per language and declared before the run, so it outlives it. An answer left over
        // from the previous language would make the HasAnsweredGDPR check below fail.
        const eng::test::ScratchDir dir("dravolk-consent-boot");
        eng::DeviceProfile device;
        // The country is the same in all three cases, so the texts can differ only through the
        // device language.
        device.country = "FR";
        device.language = c.language;
        GameRun run(dir.Path(), nullptr, device);
        run.WaitForNetwork(false);

        ZVGDPR::PopUpGDPR* popup = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            const auto found = eng::Object::FindAllOfType<ZVGDPR::PopUpGDPR>(false);
            popup = found.empty() ? nullptr : found.front();
            return popup != nullptr;
        })) << "the consent popup did not show";
        ZVCore::EventsQueue* queue = ZVCore::Umbrella::Core()->EventsQueue();
        ASSERT_TRUE(queue->IsQueueActive());
        // The next start-up popup waits for the consent answer.
        bool nextRan = false;
        // Queued, rather than run at once, shows that the popup still holds the queue. The event's
        // only effect is to set nextRan, which tells the checks below when the queue moves on.
        ASSERT_EQ(queue->Subscribe(
                      ZVCore::EventsQueue::Event(&nextRan, "next", [&nextRan] { nextRan = true; }), 90),
                  ZVCore::EventsQueue::SubscribeResult::Queued);
        EXPECT_FALSE(ZVCore::Umbrella::GDPR()->HasAnsweredGDPR());

        eng::Object& root = popup->Owner();
        EXPECT_EQ(TextOf(root, "Panel/Title").Text(), c.title);
        EXPECT_EQ(TextOf(root, "Panel/Texts/Body").Text(), c.body);
        EXPECT_EQ(TextOf(root, "Panel/AcceptGroup/OkButton/Label").Text(), c.agree);
        // The game's settings allow a refusal.
        EXPECT_EQ(TextOf(root, "Panel/NoThanksButton/Label").Text(), c.noThanks);
        EXPECT_TRUE(root.FindChild("Panel/NoThanksButton")->ActiveInHierarchy());
        eng::UIButton* ok = root.FindChild("Panel/AcceptGroup/OkButton")->GetComponent<eng::UIButton>();
        EXPECT_FALSE(ok->IsInteractable()) << "OK before the tick";

        Press(root, "Panel/AcceptGroup/TickBox");
        EXPECT_TRUE(ok->IsInteractable());
        Press(root, "Panel/AcceptGroup/OkButton");
        // The fallback of -1 keeps a missing answer apart from the stored 1.
        EXPECT_EQ(ZVCore::Umbrella::Core()->GetInt("agreed_", -1, "1.0"), 1);
        EXPECT_TRUE(ZVCore::Umbrella::GDPR()->HasGivenConsent());
        // The revoke information stays up until the player closes it.
        EXPECT_EQ(TextOf(root, "Panel/Texts/Body").Text(), c.revoke);
        // The predicate never holds, so the game runs for the full 0.5. If accepting alone
        // released the queue, nextRan could turn true in this time.
        run.RunUntil([] { return false; }, 0.5);
        EXPECT_FALSE(nextRan);

        Press(root, "Panel/RevokeGroup/CloseButton");
        ASSERT_TRUE(run.RunUntil([&] { return nextRan; }, 10.0)) << "the start-up queue was not let go";
        EXPECT_TRUE(eng::Object::FindAllOfType<ZVGDPR::PopUpGDPR>(false).empty());
    }
}

} // namespace
