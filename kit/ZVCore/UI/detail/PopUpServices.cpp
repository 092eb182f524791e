/*
 * Looks up the facade area anew on each call and falls back to a neutral result when it is absent:
 * null, false, -1 or no action. The popup event functions are tied together only by the integer
 * key, which OpenPopupEvent returns and the join and close calls take.
 */
#include "kit/ZVCore/UI/detail/PopUpServices.hpp"

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace ZVCore::detail {

using ZVAnalytics::Analytics::PlayerPopupSchema;

eng::Canvas* CoreCanvas() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetCanvas() : nullptr;
}

bool RegisterCoreCanvas(eng::Canvas* canvas) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (!core) return false;
    core->SetCanvas(canvas);
    return true;
}

bool IsInAirplaneMode() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core && core->IsAirplaneMode();
}

void PlayButtonNegative() {
    Umbrella::AudioAccess* audio = Umbrella::Audio();
    if (!audio) return;
    const ZVAudio::AudioSoundList* sounds = audio->AudioSoundList();
    if (!sounds) return;
    // The clip is passed by its address inside the sound list; no copy is made here.
    audio->PlaySFX(&sounds->ButtonNegative, 0, true, false, nullptr, Umbrella::AudioAccess::CHANNEL_SFX,
                   1.0f);
}

int OpenPopupEvent(const std::string& popupType) {
    Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics();
    if (!analytics) return -1;
    return analytics->AddEventWithKey(std::make_shared<PlayerPopupSchema>(popupType));
}

// Joining can also open: a key with no event gets a fresh one, while a key held by another event
// type gives null.
std::shared_ptr<PlayerPopupSchema> JoinPopupEvent(int key) {
    Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics();
    return analytics ? analytics->GetOrJoinEventWithKey<PlayerPopupSchema>(key) : nullptr;
}

void ClosePopupEvent(int key) {
    if (Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics())
        analytics->CloseEventWithKey<PlayerPopupSchema>(key);
}

} // namespace ZVCore::detail
