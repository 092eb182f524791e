/*
 * Fills the consent popup's texts and shows one of two decline buttons, as the game settings ask.
 * Accept and decline write their answer into the popup's schema and then close it.
 */
#include "kit/ZVCore/Glue/ZVIDFAPopUp.hpp"

#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"

namespace ZVCore {

namespace {

// An unset text is skipped, and without the localisation facade the key itself is shown, so the
// label is not left blank.
void SetLocalised(const eng::Handle<eng::UIText>& text, std::string_view key) {
    eng::UIText* held = text.Get();
    if (!held) return;
    Umbrella::LocalisationAccess* localisation = Umbrella::Localisation();
    held->SetText(localisation ? localisation->GetLocalisedString(key) : std::string(key));
}

} // namespace

void ZVIDFAPopUp::OnCreate() {
    CreateSchema();
    Umbrella::GameSettingsAccess* settings = Umbrella::GameSettings();
    // No document or no section: the real decline button.
    const bool softForceAccept = settings && settings->GetIDFASoftForceAccept().value_or(false);
    // The two buttons get opposite states from the same flag, so just one is active when both are
    // set in the editor.
    if (eng::Object* decline = m_declineButton.Get()) decline->SetActive(!softForceAccept);
    if (eng::Object* fake = m_fakeDeclineButton.Get()) fake->SetActive(softForceAccept);
    SetLocalised(m_titleText, "IDFA.Title");
    SetLocalised(m_descriptionText, "IDFA.Description");
    SetLocalised(m_declineText, "IDFA.DontAllowButton");
    SetLocalised(m_declineFakeText, "IDFA.DontAllowButton");
    SetLocalised(m_acceptText, "IDFA.Accept");
}

void ZVIDFAPopUp::Init(bool placement) {
    // A placement popup gives 0, any other 1; without a schema nothing is recorded.
    if (const auto schema = GetSchema()) schema->SetValue(placement ? 0 : 1);
}

void ZVIDFAPopUp::OnDeclinePressed() {
    // The answer is written before Close, so the schema already holds it when closing begins.
    if (const auto schema = GetSchema()) schema->SetCloseType("reject");
    Close(false);
}

void ZVIDFAPopUp::OnAcceptPressed() {
    if (const auto schema = GetSchema()) schema->SetCloseType("accept");
    Close(false);
}

// Closes without writing a close type, so neither "accept" nor "reject" is recorded here.
void ZVIDFAPopUp::SoftPopupClosed() {
    Close(false);
}

} // namespace ZVCore
