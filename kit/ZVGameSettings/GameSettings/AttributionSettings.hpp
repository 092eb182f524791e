// The install-attribution sections of the settings document: conversion values and custom events of the
// two attribution SDKs ("attrivoAttributionSettings", "baltorAttributionSettings"). Both classes are
// nested in the document. Needs the document (GameSettings.hpp).
#pragma once

#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

class CustomEventSettings : public ServerObjectBase {
public:
    std::optional<std::string> eventName;
    bool enabled = false;
    std::optional<std::vector<std::int32_t>> eventValues;

    void AddMappings() override;
};

class GameSettings::AttrivoAttributionSettings : public ServerObjectBase {
public:
    // Hours after which the conversion-value system turns off.
    std::int32_t systemDisableAfterHours = 0;
    std::int32_t attributionWindow = 0;
    std::optional<std::string> conversionMethod;
    std::optional<std::vector<float>> conversionTable;
    std::optional<std::vector<std::string>> conversionTableWithStrings;
    float averageRVAdRevenue = 0.0f;
    float averageIntAdRevenue = 0.0f;
    bool sendDataToAttrivo = false;
    // "customEventsSettings".
    std::optional<std::vector<std::shared_ptr<CustomEventSettings>>> customEventSettings;
    bool sendRevenueToAttrivo = false;
    // Seconds of idling after which the gameplay-time count restarts.
    std::int32_t idleThresholdSeconds = 0;

    void AddMappings() override;
};

class GameSettings::BaltorAttributionSettings : public ServerObjectBase {
public:
    std::int32_t attributionWindow = 0;
    std::optional<std::string> conversionMethod;
    std::optional<std::vector<float>> conversionTable;
    float averageRVAdRevenue = 0.0f;
    float averageIntAdRevenue = 0.0f;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings
