#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/net/UdpSocket.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"

#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

namespace ZVCore {
namespace {

// Seconds from 1900-01-01 (the protocol's era 0) to 1970-01-01.
constexpr std::int64_t NTP_TO_UNIX_SECONDS = 2'208'988'800;
constexpr std::size_t TRANSMIT_SECONDS_OFFSET = 40;
constexpr std::size_t TRANSMIT_FRACTION_OFFSET = 44;
constexpr std::uint8_t MODE_MASK = 0x07;
constexpr std::uint8_t MODE_SERVER = 4;

// Network-time state, main thread only.
bool s_isTimeInitialized = false;
DateTime s_ntpDate{};
double s_updateTime = 0.0; // the engine's real time since start-up when s_ntpDate was set
std::string s_serverHost(NTPServerTimeManager::NTP_SERVER);
std::uint16_t s_serverPort = NTPServerTimeManager::NTP_SERVER_PORT;

void ResetStatics() {
    s_isTimeInitialized = false;
    s_ntpDate = DateTime{};
    s_updateTime = 0.0;
    s_serverHost = std::string(NTPServerTimeManager::NTP_SERVER);
    s_serverPort = NTPServerTimeManager::NTP_SERVER_PORT;
}

[[maybe_unused]] const eng::ResetHookId s_resetHook =
    eng::StaticRegistry::Register("NTPServerTimeManager", &ResetStatics);

std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
           (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
}

// A full-length server-mode datagram; anything else is not an answer to our request.
bool IsServerAnswer(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= NTPServerTimeManager::NTP_BUFFER_SIZE && (bytes[0] & MODE_MASK) == MODE_SERVER;
}

// The transmit time stamp, read as era 0 and rounded to the millisecond.
DateTime ReadTransmitTime(std::span<const std::uint8_t> answer) {
    const std::uint64_t seconds = ReadBigEndian32(answer, TRANSMIT_SECONDS_OFFSET);
    const std::uint64_t fraction = ReadBigEndian32(answer, TRANSMIT_FRACTION_OFFSET);
    const auto millis = static_cast<std::int64_t>((fraction * 1000 + (std::uint64_t(1) << 31)) >> 32);
    const std::int64_t unixMillis =
        (static_cast<std::int64_t>(seconds) - NTP_TO_UNIX_SECONDS) * 1000 + millis;
    return DateTime{Ticks{unixMillis * TICKS_PER_MILLISECOND}};
}

} // namespace

// One request: shared by the manager and its thread, so a thread of an old attempt only ever touches
// its own flag and buffer.
struct NTPServerTimeManager::Attempt {
    std::string host;
    std::uint16_t port = NTP_SERVER_PORT;
    eng::net::UdpSocket udpClient;
    // Set by the main thread at creation, cleared by the request thread (release) after it wrote
    // receivedTimeData; receivedTimeData is read only once this reads false (acquire).
    std::atomic<bool> threadRunning{true};
    std::optional<std::vector<std::uint8_t>> receivedTimeData;
};

NTPServerTimeManager::~NTPServerTimeManager() {
    Dispose();
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance()) {
        for (const eng::RoutineHandle& routine : m_waitRoutines)
            helper->Stop(routine);
    }
    for (RetiredThread& retired : m_retiredThreads) {
        if (retired.thread.joinable()) retired.thread.join();
    }
}

void NTPServerTimeManager::Initialise() {
    RefreshNetworkTimeAsync();
}

void NTPServerTimeManager::RefreshNetworkTimeAsync() {
    if (m_attempt) Dispose();
    JoinFinishedThreads();
    // Without the routine host (no engine, or the app is quitting) nothing could take an answer.
    CoroutineHelper* helper = CoroutineHelper::Instance();
    if (!helper) return;

    auto attempt = std::make_shared<Attempt>();
    attempt->host = s_serverHost;
    attempt->port = s_serverPort;
    m_attempt = attempt;

    std::erase_if(m_waitRoutines, [](const eng::RoutineHandle& routine) { return !routine.IsRunning(); });
    m_waitRoutines.push_back(helper->Run(WaitForAnswer(attempt)));

    try {
        m_timeRequestThread = std::thread(&NTPServerTimeManager::RequestTime, attempt);
    } catch (const std::system_error&) {
        // Counts as a failed attempt: the routine retries.
        attempt->threadRunning.store(false, std::memory_order_release);
    }
}

void NTPServerTimeManager::RequestTime(const std::shared_ptr<Attempt>& attempt) {
    attempt->receivedTimeData.reset();
    eng::net::UdpSocket& socket = attempt->udpClient;
    if (socket.Bind().Ok()) {
        const std::optional<eng::net::UdpEndpoint> server =
            eng::net::UdpSocket::Resolve(attempt->host, attempt->port);
        std::array<std::uint8_t, NTP_BUFFER_SIZE> request{};
        request[0] = NTP_HEADER;
        if (server && socket.SendTo(request, *server).Ok()) {
            // Until the server's answer, a failure or the socket's closing. Datagrams from other senders,
            // short ones and ones that are not server replies are not the answer: keep listening.
            for (;;) {
                eng::net::UdpDatagram datagram = socket.Receive(eng::net::UdpSocket::NO_TIMEOUT);
                if (datagram.status != eng::net::UdpStatus::Ok) break;
                if (datagram.from == *server && IsServerAnswer(datagram.bytes)) {
                    attempt->receivedTimeData = std::move(datagram.bytes);
                    break;
                }
            }
        }
        socket.Close();
    }
    attempt->threadRunning.store(false, std::memory_order_release);
}

eng::Routine NTPServerTimeManager::WaitForAnswer(std::shared_ptr<Attempt> attempt) {
    const double start = eng::Time::RealtimeSinceStartup();
    while (attempt->threadRunning.load(std::memory_order_acquire) &&
           eng::Time::RealtimeSinceStartup() - start < NTP_TIMEOUT) {
        co_await eng::NextFrame();
    }
    // Disposed or replaced meanwhile: another routine (or none) owns what comes next.
    if (attempt != m_attempt) co_return;

    const bool answered =
        !attempt->threadRunning.load(std::memory_order_acquire) && attempt->receivedTimeData.has_value();
    if (!answered) {
        co_await eng::WaitSeconds(RELOAD_WAIT_TIME_NO_CONNECTION);
        while (eng::Device::Profile().reachability == eng::Reachability::None)
            co_await eng::WaitSeconds(RELOAD_WAIT_TIME_NO_CONNECTION);
        if (attempt != m_attempt) co_return;
        Reset();
    } else {
        SetTime(ReadTransmitTime(*attempt->receivedTimeData));
    }
    OnRequestCompleted.Raise();
}

void NTPServerTimeManager::SetTime(DateTime time) {
    s_updateTime = eng::Time::RealtimeSinceStartup();
    s_ntpDate = time;
    s_isTimeInitialized = true;
    OnNTPInitialised.Raise();
}

void NTPServerTimeManager::Reset() {
    s_isTimeInitialized = false;
    Dispose();
    RefreshNetworkTimeAsync();
}

void NTPServerTimeManager::Dispose() {
    if (m_attempt) m_attempt->udpClient.Close(); // ends a receive that is still blocked
    if (m_timeRequestThread.joinable()) {
        m_retiredThreads.push_back(RetiredThread{m_attempt, std::move(m_timeRequestThread)});
    }
    m_attempt.reset();
    JoinFinishedThreads();
}

void NTPServerTimeManager::DoOnApplicationQuit() {
    Dispose();
}

void NTPServerTimeManager::JoinFinishedThreads() {
    // A thread still resolving the host name is left for later rather than blocking the main thread.
    std::erase_if(m_retiredThreads, [](RetiredThread& retired) {
        if (retired.attempt && retired.attempt->threadRunning.load(std::memory_order_acquire)) return false;
        if (retired.thread.joinable()) retired.thread.join();
        return true;
    });
}

bool NTPServerTimeManager::IsRequestRunning() const noexcept {
    return m_attempt && m_attempt->threadRunning.load(std::memory_order_acquire);
}

DateTime NTPServerTimeManager::NTPDate() {
    const double elapsed = eng::Time::RealtimeSinceStartup() - s_updateTime;
    return s_ntpDate + Ticks{std::llround(elapsed * 1e7)};
}

bool NTPServerTimeManager::IsTimeInitialized() noexcept {
    return s_isTimeInitialized;
}

void NTPServerTimeManager::SetIsTimeInitialized(bool initialized) noexcept {
    s_isTimeInitialized = initialized;
}

void NTPServerTimeManager::SetServer(std::string host, std::uint16_t port) {
    s_serverHost = std::move(host);
    s_serverPort = port;
}

const std::string& NTPServerTimeManager::ServerHost() noexcept {
    return s_serverHost;
}

std::uint16_t NTPServerTimeManager::ServerPort() noexcept {
    return s_serverPort;
}

} // namespace ZVCore
