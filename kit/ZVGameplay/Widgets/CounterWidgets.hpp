// Counters that roll towards a new value: the wallet's coins, one named resource, the experience bar.
// Every m_valueDelay seconds the shown value closes 1/m_valueInterpSpeed of the gap (integer counters
// finish one unit at a time), with an optional haptic tick; the text changes only when the value does.
// Needs eng_ui, eng_routines, the wallet and the gameplay state managers. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVGameplay {

// 1234567 as "1,234,567".
[[nodiscard]] std::string GroupedNumber(std::int64_t value);
// `value` through a numeric format such as "#,##0" or "$ #,##0": the text before the first digit
// placeholder, the number (grouped when the placeholders hold a ','), then the text after the last one.
// A format without placeholders (a missing localisation, say) gives the plain number.
[[nodiscard]] std::string FormatNumber(std::int64_t value, std::string_view format);

// The integer counters' shared rolling.
class RollingCounter : public eng::Component {
public:
    int m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    bool m_hapticsEnabled = false;
    float m_timeBetweenHaptics = 0.2f;
    ZVCore::HapticType m_hapticType = ZVCore::HapticType::LIGHT;

    // Animated: the shown value rolls from the old target; otherwise it jumps.
    void SetValue(std::int64_t newValue, bool animate);
    [[nodiscard]] std::int64_t Value() const noexcept { return m_value; }
    [[nodiscard]] std::int64_t ShownValue() const noexcept { return m_followValue; }

protected:
    void StartRolling();
    virtual void RefreshText() = 0;

    std::int64_t m_value = 0;
    std::int64_t m_followValue = 0;

private:
    eng::Routine Roll();
    void HapticTick();

    float m_hapticTimer = 0.0f;
};

class CoinWidget final : public RollingCounter {
public:
    static constexpr const char* MONEY_FORMAT = "Generic.MoneyFormat";

    eng::Handle<eng::UIText> m_currentMoney;
    std::string m_currencySuffix;
    std::string m_currencyPrefix;
    bool m_localised = false;

    void HandleMoneyEarned(std::int64_t rewardAmount, const std::string& currencyID, std::int64_t diffAmount);

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;
    void RefreshText() override;

private:
    eng::EventToken m_token;
    bool m_subscribed = false;
};

class ResourcesWidget final : public RollingCounter {
public:
    eng::Handle<eng::UIText> m_currentValue;
    std::string m_resource;
    std::string m_resourceSuffix;
    std::string m_resourcePrefix;

    void Init();
    void HandleResourceChanged(const std::string& resource, std::int64_t newAmmount);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void RefreshText() override;

private:
    eng::EventToken m_token;
};

class ExperienceWidget final : public eng::Component {
public:
    int m_valueInterpSpeed = 4;
    float m_valueDelay = 0.03f;
    float m_stepValue = 0.02f;
    eng::Handle<eng::UIText> m_levelText;
    eng::Handle<eng::UIText> m_nextLevelText;
    eng::Handle<eng::UIImage> m_progressImage;
    std::string m_suffix;
    std::string m_prefix;

    void Init();
    void SetValue(float newValue, bool animate);
    void HandleXPChanged(float value) { SetValue(value, true); }
    void HandleLevelUp(int level, int reward);
    [[nodiscard]] float ShownValue() const noexcept { return m_followValue; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::Routine Roll();
    void RefreshFill();

    float m_value = 0.0f;
    float m_followValue = 0.0f;
    eng::EventToken m_xpToken;
    eng::EventToken m_levelToken;
};

} // namespace ZVGameplay
