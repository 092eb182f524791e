#include "kit/ZVUserInterface/PopUpSettings.hpp"
#include "kit/ZVUserInterface/FeedbackEmail.hpp"
#include "tests/kit/ZVGameplay/GameplayKitRun.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/scenes/Templates.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZVUserInterface {
namespace {

using KitRun = ZVGameplay::test::GameplayKitRun;

// A space becomes %20, since a plus sign could be read literally in a mail link, and a real plus
// becomes %2B. In the recipient the @ stays, but ? and = are escaped, so the first unescaped ? is
// the one that starts the subject.
TEST(FeedbackEmailTest, SubjectAndBodyAreEscapedWithSpacesAsPercentTwentyAndNothingAddsFields) {
    EXPECT_EQ(FeedbackEmailUrl("help@example.com", "Dravolk feedback", "Player id: a+b&c=d"),
              "mailto:help@example.com?subject=Dravolk%20feedback&body=Player%20id%3A%20a%2Bb%26c%3Dd");
    // A recipient cannot smuggle in a header of its own.
    EXPECT_EQ(FeedbackEmailUrl("a@b.c?bcc=x@y.z", "", ""), "mailto:a@b.c%3Fbcc%3Dx@y.z?subject=&body=");
}

// Sound and music toggles that know their four states, an empty haptics group and a privacy button.
eng::Object& BuildSettings() {
    // Both toggles share this controller. Its four state names must match those given to each
    // UIAnimator below.
    auto controller = std::make_shared<eng::AnimatorController>();
    for (const char* state : {"On", "Off", "SlideOn", "SlideOff"})
        controller->AddState(eng::StateSpec{.name = state, .length = 0.1f});
    eng::Object& root = eng::Object::Create("PopUpSettings");
    PopUpSettings& popup = root.AddComponent<PopUpSettings>();
    auto toggle = [&](const char* name) {
        eng::Object& object = eng::Object::Create(name, &root);
        object.AddComponent<eng::Animator>(controller);
        ZVCore::UIAnimator& animator = object.AddComponent<ZVCore::UIAnimator>();
        for (const char* state : {"On", "Off", "SlideOn", "SlideOff"})
            animator.AddState(state);
        return eng::Handle<ZVCore::UIAnimator>(animator);
    };
    popup.m_soundToggle = toggle("Sound");
    popup.m_musicToggle = toggle("Music");
    eng::Object& group = eng::Object::Create("HapticGroup", &root);
    // The group has no children; the test only looks at whether the pop-up switches it off.
    popup.m_hapticToggleGroup = group;
    popup.m_privacyPolicyButton = eng::Object::Create("Privacy", &root);
    return root;
}

// One pass through the pop-up's life, in which each step builds on the one before.
TEST(PopUpSettingsTest, TogglesFollowTheRemoteSwitchesAndTheMailNeedsAConnection) {
    eng::KeyValueStore store;
    auto document = std::make_shared<ZVGameplay::test::Settings>();
    document->audioSettings = std::make_shared<ZVGameSettings::GameSettings::AudioSettings>();
    // Sound is on and music off, so a pop-up that treated both toggles alike would fail one of the
    // two checks.
    document->audioSettings->enableSFX = true;
    document->audioSettings->enableMusic = false;
    KitRun run(store, document);
    // Must come before the button press, which looks the pop-up up by this path.
    eng::Templates::Register(PopUpSettings::POPUP_PATH, BuildSettings);
    eng::Object::Create("SettingsButton").AddComponent<SettingsButton>().OnPress();
    // Gives the pop-up time to start and apply the settings before its toggles are read.
    run.RunFor(0.1);
    eng::Object* root = eng::Object::Find("PopUpSettings");
    ASSERT_NE(root, nullptr);
    PopUpSettings* popup = root->GetComponent<PopUpSettings>();
    EXPECT_TRUE(popup->m_soundToggle.Get()->Owner().ActiveSelf());
    EXPECT_FALSE(popup->m_musicToggle.Get()->Owner().ActiveSelf());
    // No haptics area here: no haptics toggle.
    EXPECT_FALSE(popup->m_hapticToggleGroup.Get()->ActiveSelf());
    // With no connection the press opens no link and brings up an information pop-up instead.
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::None; });
    popup->OnEmailPressed();
    EXPECT_TRUE(eng::OpenedUrls().empty());
    EXPECT_NE(eng::Object::Find("PopUpInfo"), nullptr);
    // A local network is connection enough, and the same button now opens exactly one link.
    eng::Device::Edit(
        [](eng::DeviceProfile& profile) { profile.reachability = eng::Reachability::LocalNetwork; });
    popup->OnEmailPressed();
    ASSERT_EQ(eng::OpenedUrls().size(), 1u);
    // Finding the text at position 0 means the link starts with it.
    EXPECT_EQ(eng::OpenedUrls().front().rfind("mailto:", 0), 0u);
    popup->OnClosePressed();
    // Closing is not immediate, so half a second passes before the object is looked for.
    run.RunFor(0.5);
    EXPECT_EQ(eng::Object::Find("PopUpSettings"), nullptr);
}

} // namespace
} // namespace ZVUserInterface
