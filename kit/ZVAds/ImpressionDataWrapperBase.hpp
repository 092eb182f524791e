// The provider-side holder of one pending impression of one format, with its load timing (paused time
// does not count as load time) and the competitor data the waterfall handed in. Needs the kit's clock.
#pragma once

#include "kit/ZVAds/AdTypes.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVAds {

// Keeps one impression record together with the timestamps and competitor data that belong to it.
// StartLoad stamps the start, pauses move that stamp forward, and GetLoadDuration subtracts it
// from the loaded time. Derived classes supply AdLoaded and AdPaid and fill the protected fields,
// since nothing in this base sets the record, the unique id or the loaded time. A record's
// presence is what counts as loaded.
template <class T> class ImpressionDataWrapperBase {
public:
    virtual ~ImpressionDataWrapperBase() = default;

    std::string AdImpressionLocation{};

    virtual void StartLoad() {
        m_loading = true;
        m_loadStartTime = Now();
    }
    [[nodiscard]] virtual const std::optional<T>& GetImpressionData() const { return m_impressionData; }
    // On resume the start moves forward by the length of the pause. A load started at 1000, paused
    // at 3000 and resumed at 8000 gets a start of 6000, so finishing at 9000 reports 3000 ms
    // instead of 8000. A resume with no earlier pause changes nothing.
    virtual void OnApplicationPause(bool isPaused) {
        if (isPaused) {
            m_lastPauseTime = Now();
        } else if (m_loading && m_lastPauseTime > 0) {
            m_loadStartTime += Now() - m_lastPauseTime;
        }
    }
    // A stamp of 0 means the event has not happened yet. Requiring the start to be earlier also
    // rejects a loaded time left from a previous load once a new one has begun.
    [[nodiscard]] virtual std::optional<std::int64_t> GetLoadDuration() const {
        if (m_loadedTime > 0 && m_loadStartTime > 0 && m_loadStartTime < m_loadedTime)
            return m_loadedTime - m_loadStartTime;
        return std::nullopt;
    }
    virtual void SetAdLocation(std::string adLocation) { AdImpressionLocation = std::move(adLocation); }
    virtual void SetCompetitorImpressionData(const CoreCompetitorImpressionData& data) {
        m_competitorImpressionData = data;
    }
    [[nodiscard]] virtual const std::string& GetAdUniqueID() const { return m_adUniqueId; }
    [[nodiscard]] virtual bool IsLoaded() const { return m_impressionData.has_value(); }
    [[nodiscard]] virtual CoreCompetitorImpressionData GetCompetitorImpressionData() = 0;
    virtual void AdLoaded(const T& impressionData) = 0;
    virtual void AdPaid(const T& impressionData) = 0;
    [[nodiscard]] virtual std::optional<double> GetRevenue() const = 0;
    [[nodiscard]] virtual std::string GetJsonRepresentation() const = 0;

protected:
    [[nodiscard]] static std::int64_t Now() { return ZVCore::TimeUtils::GetEpochTimeMills(); }

    std::optional<T> m_impressionData{};
    std::string m_adUniqueId{};
    bool m_loading = false;
    std::int64_t m_loadStartTime = 0;
    std::int64_t m_loadedTime = 0;
    std::int64_t m_lastPauseTime = 0;
    std::optional<CoreCompetitorImpressionData> m_competitorImpressionData{};
};

} // namespace ZVAds
