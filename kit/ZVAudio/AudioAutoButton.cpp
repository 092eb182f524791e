/*
 * Checks once a frame whether button 0 went down while a selectable UI object is selected, and if
 * so plays the list's AutoButton sound through the audio facade.
 */
#include "kit/ZVAudio/AudioAutoButton.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UISelectable.hpp"
#include "engine/ui/UISelection.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"

namespace ZVAudio {

void AudioAutoButton::OnLateUpdate() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    // Covers the player's switch and the remote one; either being off silences the click.
    if (!audio || !audio->SFXEnabled()) return;
    const AudioSoundList* sounds = audio->AudioSoundList();
    if (!sounds || !sounds->AutoButton.audioClip) return;
    const eng::Input* input = eng::Input::Find();
    if (!input || !input->WentDown(0)) return;
    const eng::UISelection* selection = eng::UISelection::Find();
    const eng::Object* selected = selection ? selection->Selected() : nullptr;
    if (!selected || !selected->GetComponent<eng::UISelectable>() || selected->CompareTag(IGNORE_TAG)) return;
    // A factor of 1 leaves the reference's own volume unchanged.
    audio->PlayOneShotSFX(&sounds->AutoButton, 1.0f, ZVCore::Umbrella::AudioAccess::CHANNEL_SFX, 1.0f);
}

} // namespace ZVAudio
