/*
 * Types a message onto a UI text from a routine that adds one step, shows the result and waits.
 * SetText stores the message and starts the routine, and FinishMessage stops it and shows the
 * stored message whole. A step is one UTF-8 sequence or one complete tag pair, so no partial
 * character or open tag of a matched pair reaches the text.
 */
#include "kit/ZVGameplay/Utils/TextWriter.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVCore/Umbrella/Audio/AudioSoundList.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

namespace ZVGameplay {
namespace {

// Bytes of the UTF-8 sequence that starts with `lead`, so a letter is never shown half-written.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

void PlayTalk() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    const ZVAudio::AudioSoundList* sounds = audio ? audio->AudioSoundList() : nullptr;
    if (!sounds) return;
    ZVCore::Zorvel::PlaySFX(&sounds->Talk, 0, true, false, {}, ZVCore::Umbrella::AudioAccess::CHANNEL_SFX,
                            1.0f);
}

} // namespace

void TextWriter::OnCreate() {
    // A text assigned beforehand is kept; otherwise the one on the same object is used.
    if (!m_textComp.Get()) m_textComp = GetComponent<eng::UIText>();
    Show({});
}

void TextWriter::Show(std::string text) {
    if (eng::UIText* target = m_textComp.Get()) target->SetText(std::move(text));
}

std::string TextWriter::Shown() const {
    const eng::UIText* target = m_textComp.Get();
    return target ? target->Text() : std::string();
}

void TextWriter::SetText(std::string text, Callback callback) {
    // Must come first, or the earlier typing would go on writing over the new message.
    StopAllRoutines();
    Show({});
    m_message = std::move(text);
    StartRoutine(Type(std::move(callback)));
}

eng::Routine TextWriter::Type(Callback callback) {
    const std::string message = m_message;
    std::string shown;
    std::size_t i = 0;
    while (i < message.size()) {
        std::size_t next = i + SequenceLength(static_cast<unsigned char>(message[i]));
        const eng::UIText* target = m_textComp.Get();
        if (message[i] == '<' && target && target->RichText() && i + 2 < message.size() &&
            message[i + 2] == '>') {
            const char tag = message[i + 1];
            // Looks for the matching closing tag and takes everything up to its end as one step:
            // in "<b>Hi</b>!" the close starts at 5, so next becomes 9 and only "!" remains.
            // Without a close, the tag is typed like ordinary letters.
            for (std::size_t k = i + 2; k + 3 < message.size(); ++k) {
                if (message[k] == '<' && message[k + 1] == '/' && message[k + 2] == tag) {
                    next = std::min(k + 4, message.size());
                    break;
                }
            }
        }
        // A sequence cut off at the end of the message must not carry the index past it.
        next = std::min(next, message.size());
        shown.append(message, i, next - i);
        Show(shown);
        i = next;
        if (m_sound) PlayTalk();
        m_sound = !m_sound;
        co_await eng::WaitSeconds(m_letterPause);
    }
    // Reached one letter pause after the last step, or at once for an empty message.
    if (callback) callback();
}

void TextWriter::FinishMessage() {
    StopAllRoutines();
    Show(m_message);
}

void TextWriter::ClearMessage() {
    // m_message is kept, so FinishMessage can still show it afterwards.
    Show({});
}

} // namespace ZVGameplay
