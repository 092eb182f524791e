/*
 * Times one download of a file of known size and turns it into a speed. A pause starts the
 * DownloadFileForTest routine on the shared CoroutineHelper; the routine waits for the request,
 * then either stores the time and speed or sets m_failed, which blocks further downloads. The
 * routine writes to this object's members, so the destructor stops it first.
 */
#include "kit/ZVCore/UseStats/BandwidthTest.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/net/HttpRequest.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"

#include <cstdlib>
#include <memory>
#include <utility>

namespace ZVCore {
namespace {

constexpr std::string_view LOG_CATEGORY = "UseStats";

// A download whose routine is stopped must not go on in the background.
struct AbortUnlessDone {
    std::shared_ptr<eng::net::HttpRequest> request;
    // Runs on every way out of the routine, including the destruction of its suspended frame; a
    // finished request is left alone.
    ~AbortUnlessDone() {
        if (request && !request->IsDone()) request->Abort();
    }
};

} // namespace

BandwidthTest::BandwidthTest() = default;

BandwidthTest::~BandwidthTest() {
    if (!m_downloadFileForTestCoroutine.IsRunning()) return;
    // ExistingInstance rather than Instance, so that tearing down does not ask for a new helper.
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance())
        helper->Stop(m_downloadFileForTestCoroutine);
}

void BandwidthTest::SetContentHostURL(std::string_view url) {
    m_contentHostURL = std::string(url);
}

// Picks the first non-empty source on every call, so a changed setting takes effect at the next
// download.
std::string BandwidthTest::ContentHostURL() const {
    std::string url = m_contentHostURL;
    if (url.empty()) {
        const char* fromEnvironment = std::getenv(CONTENT_HOST_URL_ENV);
        url = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment
                                                                     : std::string(DEFAULT_CONTENT_HOST_URL);
    }
    // The default is not empty, so there is a last character to look at whichever source was
    // picked.
    if (url.back() != '/') url.push_back('/');
    return url;
}

std::string BandwidthTest::DOWNLOAD_URL() const {
    return ContentHostURL() + std::string(DOWNLOAD_PATH);
}

void BandwidthTest::DoOnApplicationPause(bool paused) {
    if (!paused || !m_isLowEndDeviceSupportTestEnabled) return;
    if (m_failed || m_downloadFileForTestCoroutine.IsRunning()) return;
    if (eng::Engine::Current() == nullptr) return;
    if (CoroutineHelper* helper = CoroutineHelper::Instance())
        m_downloadFileForTestCoroutine = helper->Run(DownloadFileForTest(DOWNLOAD_URL()));
}

eng::Routine BandwidthTest::DownloadFileForTest(std::string url) {
    WebContentClient* client = WebContentClient::Current();
    // Having no client is not a failed test: m_failed stays false and a later pause tries again.
    if (client == nullptr) co_return;
    const double started = eng::Time::RealtimeSinceStartup();
    AbortUnlessDone guard{client->Get(std::move(url))};
    const std::shared_ptr<eng::net::HttpRequest> request = guard.request;
    // Named: a co_await temporary that owns captures is destroyed twice by g++ 12.
    eng::WaitUntil finished([request, started] {
        return request->IsDone() || eng::Time::RealtimeSinceStartup() - started > DOWNLOAD_TIMEOUT_SECONDS;
    });
    co_await finished;
    const double elapsed = eng::Time::RealtimeSinceStartup() - started;
    // Asked again after the wait, so a request that finished just as the limit passed still counts
    // as finished.
    const bool timedOut = !request->IsDone();
    if (timedOut) request->Abort();

    if (request->Result() != eng::net::HttpResult::Success) {
        // Not tried again in this process: a device that cannot reach the host would fetch on every pause.
        m_failed = true;
        const std::string reason = timedOut                       ? std::string("no answer in time")
                                   : request->ErrorText().empty() ? std::string("no answer")
                                                                  : request->ErrorText();
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "download speed test failed: " + reason);
        co_return;
    }
    // A download timed at no time at all gives no speed; the next pause measures again.
    if (elapsed <= 0.0) co_return;
    m_downloadTime = static_cast<float>(elapsed);
    // Bytes over seconds: 128000 bytes in 2 s give 64000 bytes per second.
    m_downloadSpeed = static_cast<float>(FILE_SIZE) / m_downloadTime;
}

} // namespace ZVCore
