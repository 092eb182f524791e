// Low-end device test: download speed of a fixed test file from the content-delivery host, fetched each
// time the app goes to the background while the remote settings switch it on. Needs eng_routines,
// eng_net (through WebContentClient) and CoroutineHelper.
#pragma once

#include "engine/routines/Routine.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVCore {

class BandwidthTest {
public:
    static constexpr std::int32_t FILE_SIZE = 128000; // bytes
    static constexpr std::string_view DOWNLOAD_PATH =
        "mirevon-resources/creative-performance-check/test-file-125KB";
    // The content-delivery host is a setting: the default names no real host.
    static constexpr std::string_view DEFAULT_CONTENT_HOST_URL = "https://content.host.invalid/";
    static constexpr const char* CONTENT_HOST_URL_ENV = "DRAVOLK_CONTENT_HOST_URL";
    // A download still going after this long (clock seconds) counts as failed.
    static constexpr double DOWNLOAD_TIMEOUT_SECONDS = 30.0;

    BandwidthTest();
    // Stops a running download.
    ~BandwidthTest();
    BandwidthTest(const BandwidthTest&) = delete;
    BandwidthTest& operator=(const BandwidthTest&) = delete;

    void SetLowEndDeviceSupportTestEnabled(bool enabled) noexcept {
        m_isLowEndDeviceSupportTestEnabled = enabled;
    }
    [[nodiscard]] bool IsLowEndDeviceSupportTestEnabled() const noexcept {
        return m_isLowEndDeviceSupportTestEnabled;
    }

    // Going to the background starts a download unless one runs or one failed in this process.
    void DoOnApplicationPause(bool paused);

    // Base address of the test file; a missing final "/" is added. Empty restores the environment
    // variable, then the default.
    void SetContentHostURL(std::string_view url);
    [[nodiscard]] std::string ContentHostURL() const;
    [[nodiscard]] std::string DOWNLOAD_URL() const;

    // Bytes per second; 0 until measured, and a failed download leaves the last value.
    [[nodiscard]] float GetDownloadSpeed() const noexcept { return m_downloadSpeed; }
    // Seconds the last measured download took.
    [[nodiscard]] float GetDownloadTime() const noexcept { return m_downloadTime; }
    [[nodiscard]] bool IsDownloading() const noexcept { return m_downloadFileForTestCoroutine.IsRunning(); }
    [[nodiscard]] bool HasFailed() const noexcept { return m_failed; }

private:
    eng::Routine DownloadFileForTest(std::string url);

    bool m_isLowEndDeviceSupportTestEnabled = false;
    std::string m_contentHostURL;
    float m_downloadTime = 0.0f;
    float m_downloadSpeed = 0.0f;
    eng::RoutineHandle m_downloadFileForTestCoroutine;
    bool m_failed = false;
};

} // namespace ZVCore
