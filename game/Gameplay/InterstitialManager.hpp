// The interstitial before and after the fight-over screen: one pending callback, run once when the ad
// system reports the ad finished (at once when no ad is shown); the ad locations; and the status of the
// last fight-over screen. Needs the static wrapper.
#pragma once

#include "game/UI/LevelCompleteStatus.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <functional>
#include <string_view>

class InterstitialManager final : public ZVCore::MonoSingleton<InterstitialManager> {
public:
    using Callback = std::function<void()>;

    // A pending callback that has not run yet is dropped.
    void TryShowAd(std::string_view location, Callback closed);

protected:
    void Init() override {}

private:
    Callback m_closed;
    // Which request the finished handler belongs to: only the latest one runs the callback.
    int m_request = 0;
};

class AdLocations {
public:
    AdLocations() = delete;
    static constexpr const char* BEFORE_RESULTS = "before_results";
    static constexpr const char* AFTER_RESULTS = "after_results";
};

class PreviousGameStats {
public:
    PreviousGameStats() = delete;
    [[nodiscard]] static LevelCompleteStatus GetStatusOfLastGame() noexcept;
    static void SetStatusOfLastGame(LevelCompleteStatus status) noexcept;
};
