// The creative player's stage templates: each builds with the part the player looks for, the count-down
// buttons hide their button until the time is up, and the audio and information buttons reach their
// controllers.
#include "content/templates/KitTemplates.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIButton.hpp"
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

using ZVXPromo::UI::XPromoMediaState;

TEST(XPromoTemplates, EachStageTemplateBuildsWithWhatThePlayerNeeds) {
    // Constructed before the engine and therefore destroyed after it.
    const eng::test::CleanStatics clean;
    eng::Engine engine;
    content::RegisterKitTemplates();
    eng::Object* cta = eng::Templates::Instantiate(XPromoMediaState::CTA_TEMPLATE);
    ASSERT_NE(cta, nullptr);
    EXPECT_NE(cta->GetComponent<eng::UIButton>(), nullptr);
    // Skip and close share one count-down component, so both go through the same checks, with the
    // path traced to tell which one failed. The pointers are asserted rather than expected because
    // the button is dereferenced right after.
    for (const char* path : {XPromoMediaState::SKIP_TEMPLATE, XPromoMediaState::CLOSE_TEMPLATE}) {
        SCOPED_TRACE(path);
        eng::Object* root = eng::Templates::Instantiate(path);
        ASSERT_NE(root, nullptr);
        auto* counter = root->GetComponent<ZVXPromo::UI::BaseTimerCount>();
        ASSERT_NE(counter, nullptr);
        ASSERT_NE(counter->m_timerText.Get(), nullptr);
        ASSERT_NE(counter->m_timerSprite.Get(), nullptr);
        ASSERT_NE(counter->m_button.Get(), nullptr);
        EXPECT_NE(counter->m_button.Get()->GetComponent<eng::UIButton>(), nullptr);
        // No frame runs anywhere in this test, so the button has to be hidden already when
        // Instantiate returns, not by a first update.
        EXPECT_FALSE(counter->m_button.Get()->ActiveSelf());
    }
    eng::Object* audio = eng::Templates::Instantiate(XPromoMediaState::AUDIO_TEMPLATE);
    ASSERT_NE(audio, nullptr);
    auto* controller = audio->GetComponent<ZVXPromo::UI::AdAudioController>();
    ASSERT_NE(controller, nullptr);
    // The results are read straight after the click, so the button must be wired to its controller
    // at build time and act at once.
    audio->GetComponent<eng::UIButton>()->Click();
    EXPECT_FALSE(controller->IsAudioEnabled());
    EXPECT_TRUE(controller->m_AudioOffGB.Get()->ActiveSelf());
    eng::Object* info = eng::Templates::Instantiate(XPromoMediaState::INFO_TEMPLATE);
    ASSERT_NE(info, nullptr);
    auto* policy = info->GetComponent<ZVXPromo::UI::InfoButtonController>();
    ASSERT_NE(policy, nullptr);
    ASSERT_NE(policy->GetPolicyClickButton(), nullptr);
    // Checked before the click as well, so that the active state afterwards can only come from the
    // click.
    EXPECT_FALSE(policy->m_policyObject.Get()->ActiveSelf());
    info->GetComponent<eng::UIButton>()->Click();
    EXPECT_TRUE(policy->m_policyObject.Get()->ActiveSelf());
}

} // namespace
