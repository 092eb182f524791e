/*
 * Reports consent as settled as soon as it is initialised and answers consent queries from flags
 * saved in the core. The prompt methods show nothing and only run their callback, so a caller
 * waiting for an answer carries on.
 */
#include "kit/ZVCore/Glue/ZVIDFAManager.hpp"

#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"

namespace ZVCore {

namespace {
constexpr std::string_view IDFA_HARD_ANSWERED = BucketCore::IDFA_HARD_ANSWERED;
constexpr std::string_view IDFA_HARD_ACCEPTED = BucketCore::IDFA_HARD_ACCEPTED;

// Without the core facade the caller's default is the answer, so each default must be the harmless
// reading of an unknown flag.
bool CoreBool(std::string_view key, bool defaultValue) {
    Umbrella::CoreAccess* core = Umbrella::Core();
    return core ? core->GetBool(key, defaultValue) : defaultValue;
}
} // namespace

void ZVIDFAManager::Initialise(CoreUIInterface* /*coreUI*/, DeviceSettingsManager* device,
                               EventsQueue* /*queue*/) {
    // Stored before the event is raised, so a listener that asks for the consent state finds the
    // device settings in place.
    m_deviceSettingsManager = device;
    CoreEvents::SendOnIDFACompleted();
}

bool ZVIDFAManager::IsIDFAAnswered() const {
    const DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    if (!device || !device->Settings().IsHardIDFAAvailable()) return false;
    return CoreBool(IDFA_HARD_ANSWERED, false);
}

bool ZVIDFAManager::IsIDFARejected() const {
    // Rejection needs an explicit answer: if the answered flag is true but the accepted flag is
    // missing, the default true makes this false.
    return IsIDFAAnswered() && !CoreBool(IDFA_HARD_ACCEPTED, true);
}

void ZVIDFAManager::TryShowSoftIDFAPopUp(const std::function<void()>& callback) {
    // Calling an empty std::function throws, so a missing callback is skipped.
    if (callback) callback();
}

void ZVIDFAManager::TryShowHardIDFAPopUp(const std::function<void()>& callback) {
    if (callback) callback();
}

void ZVIDFAManager::TryShowUsingTimeDelay(const std::function<void()>& callback) {
    if (callback) callback();
}

} // namespace ZVCore
