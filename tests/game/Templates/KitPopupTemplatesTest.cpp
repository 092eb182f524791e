/*
 * Builds the app update popup from its registered template and checks its component, its message
 * and that its button can be clicked without settings.
 */
#include "content/templates/KitTemplates.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVServer/Player/PopupForceUpgrade.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

TEST(KitPopupTemplates, TheAppUpdatePopupIsRegisteredWithItsMessageAndButton) {
    const eng::test::CleanStatics clean;
    eng::Engine engine;
    content::RegisterKitTemplates();
    // Checked apart from the build, so a missing registration is told from a template that fails
    // to build.
    ASSERT_TRUE(eng::Templates::Exists(content::FORCE_UPGRADE_POPUP_TEMPLATE));
    eng::Object* popup = eng::Template::FromPath(content::FORCE_UPGRADE_POPUP_TEMPLATE).Instantiate();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup->GetComponent<ZVServer::Player::PopupForceUpgrade>(), nullptr);
    // Finds the first text in the popup's tree, which is the message rather than the button's
    // caption.
    const eng::UIText* message = popup->GetComponentInChildren<eng::UIText>();
    ASSERT_NE(message, nullptr);
    // No language is loaded here: the message shows its key.
    EXPECT_EQ(message->Text(), "ForceUpgrade.Body");
    eng::UIButton* button = popup->GetComponentInChildren<eng::UIButton>();
    ASSERT_NE(button, nullptr);
    // Without settings there is no store link to open.
    button->Click();
    // The engine records opened addresses, so an empty list proves that the click opened none.
    EXPECT_TRUE(eng::OpenedUrls().empty());
}

} // namespace
