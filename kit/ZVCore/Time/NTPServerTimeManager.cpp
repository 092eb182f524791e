#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/net/UdpSocket.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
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

constexpr std::string_view LOG_CATEGORY = "NetworkTime";

// Network-time state, main thread only.
bool s_isTimeInitialized = false;
DateTime s_ntpDate{};
double s_updateTime = 0.0; // the engine's real time since start-up when s_ntpDate was set
NTPServerTimeManager::ServerAddress s_server = NTPServerTimeManager::DefaultServer();
NTPServerTimeManager::Resolver s_resolver;

void ResetStatics() {
    s_isTimeInitialized = false;
    s_ntpDate = DateTime{};
    s_updateTime = 0.0;
    s_server = NTPServerTimeManager::DefaultServer();
    s_resolver = nullptr;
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

// Where a request thread is; written by the thread, read by the main thread.
enum class Phase : int { Starting, Resolving, Exchanging, Ended };
// Why a thread ended without an answer.
enum class Failure : int { None, Socket, Lookup, Send, Receive };

std::string Describe(Failure failure) {
    switch (failure) {
    case Failure::Socket:
        return "no socket";
    case Failure::Lookup:
        return "the name does not resolve";
    case Failure::Send:
        return "the request could not be sent";
    case Failure::Receive:
    case Failure::None:
        break;
    }
    return "no answer";
}

std::string Named(const std::string& host, std::uint16_t port) {
    return host + ":" + std::to_string(port);
}

} // namespace

// One request: shared by the manager and its thread, so a thread of an old attempt only ever touches
// its own flag and buffer.
struct NTPServerTimeManager::Attempt {
    std::string host;
    std::uint16_t port = NTP_SERVER_PORT;
    Resolver resolve;
    std::atomic<Phase> phase{Phase::Starting};
    std::atomic<Failure> failure{Failure::None};
    eng::net::UdpSocket udpClient;
    // Set by the main thread at creation, cleared by the request thread (release) after it wrote
    // receivedTimeData; receivedTimeData is read only once this reads false (acquire).
    std::atomic<bool> threadRunning{true};
    std::optional<std::vector<std::uint8_t>> receivedTimeData;
};

NTPServerTimeManager::~NTPServerTimeManager() {
    m_quit = true;
    Dispose();
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance()) {
        for (const eng::RoutineHandle& routine : m_waitRoutines)
            helper->Stop(routine);
        helper->Stop(m_deferredStart);
    }
    for (RetiredThread& retired : m_retiredThreads) {
        if (!retired.thread.joinable()) continue;
        // A look-up can block for long: the thread owns its attempt and ends on its own.
        if (retired.attempt && retired.attempt->threadRunning.load(std::memory_order_acquire))
            retired.thread.detach();
        else
            retired.thread.join();
    }
}

void NTPServerTimeManager::Initialise() {
    RefreshNetworkTimeAsync();
}

void NTPServerTimeManager::RefreshNetworkTimeAsync() {
    if (m_attempt) Dispose();
    JoinFinishedThreads();
    if (m_quit) return;
    // Without the routine host (no engine, or the app is quitting) nothing could take an answer.
    CoroutineHelper* helper = CoroutineHelper::Instance();
    if (!helper) return;
    // One query at a time: a look-up that outlived its attempt would otherwise pile threads up.
    if (LookupStillRunning()) {
        if (!m_deferredStart.IsRunning()) m_deferredStart = helper->Run(StartWhenLookupEnds());
        return;
    }

    auto attempt = std::make_shared<Attempt>();
    attempt->host = s_server.host;
    attempt->port = s_server.port;
    attempt->resolve = s_resolver;
    m_attempt = attempt;

    StartRoutine(WaitForAnswer(attempt));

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
        attempt->phase.store(Phase::Resolving, std::memory_order_release);
        const std::optional<eng::net::UdpEndpoint> server =
            attempt->resolve ? attempt->resolve(attempt->host, attempt->port)
                             : eng::net::UdpSocket::Resolve(attempt->host, attempt->port);
        attempt->phase.store(Phase::Exchanging, std::memory_order_release);
        std::array<std::uint8_t, NTP_BUFFER_SIZE> request{};
        request[0] = NTP_HEADER;
        if (!server) {
            attempt->failure.store(Failure::Lookup, std::memory_order_relaxed);
        } else if (!socket.SendTo(request, *server).Ok()) {
            attempt->failure.store(Failure::Send, std::memory_order_relaxed);
        } else {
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
    } else {
        attempt->failure.store(Failure::Socket, std::memory_order_relaxed);
    }
    attempt->phase.store(Phase::Ended, std::memory_order_release);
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

    const bool ended = !attempt->threadRunning.load(std::memory_order_acquire);
    const bool answered = ended && attempt->receivedTimeData.has_value();
    const std::string server = Named(attempt->host, attempt->port);
    if (!answered) {
        std::string why = Describe(attempt->failure.load(std::memory_order_relaxed));
        if (!ended) {
            const Phase phase = attempt->phase.load(std::memory_order_acquire);
            why = phase == Phase::Starting    ? "the request did not start within 2 s"
                  : phase == Phase::Resolving ? "the name lookup took over 2 s"
                                              : "no answer within 2 s";
        }
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY, "no network time from " + server + ": " + why);
        // The query is over: a receive still waiting ends now.
        attempt->udpClient.Close();
        co_await eng::WaitSeconds(RELOAD_WAIT_TIME_NO_CONNECTION);
        while (eng::Device::Profile().reachability == eng::Reachability::None)
            co_await eng::WaitSeconds(RELOAD_WAIT_TIME_NO_CONNECTION);
        if (attempt != m_attempt) co_return;
        Reset();
    } else {
        const DateTime time = ReadTransmitTime(*attempt->receivedTimeData);
        const std::int64_t offset =
            time.time_since_epoch().count() / TICKS_PER_MILLISECOND - eng::Time::EpochMs();
        eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
                 "network time from " + server + ": offset " + (offset >= 0 ? "+" : "") +
                     std::to_string(offset) + " ms to the device clock");
        SetTime(time);
    }
    OnRequestCompleted.Raise();
}

eng::Routine NTPServerTimeManager::StartWhenLookupEnds() {
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             "the last name lookup of " + s_server.host + " has not ended; the next attempt waits for it");
    while (LookupStillRunning())
        co_await eng::NextFrame();
    RefreshNetworkTimeAsync();
}

void NTPServerTimeManager::StartRoutine(eng::Routine routine) {
    CoroutineHelper* helper = CoroutineHelper::Instance();
    if (!helper) return;
    std::erase_if(m_waitRoutines, [](const eng::RoutineHandle& running) { return !running.IsRunning(); });
    m_waitRoutines.push_back(helper->Run(std::move(routine)));
}

bool NTPServerTimeManager::LookupStillRunning() const {
    return std::any_of(m_retiredThreads.begin(), m_retiredThreads.end(), [](const RetiredThread& retired) {
        return retired.attempt && retired.attempt->threadRunning.load(std::memory_order_acquire) &&
               retired.attempt->phase.load(std::memory_order_acquire) <= Phase::Resolving;
    });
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
    m_quit = true;
    Dispose();
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance()) helper->Stop(m_deferredStart);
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
    s_server = ServerAddress{std::move(host), port};
}

const std::string& NTPServerTimeManager::ServerHost() noexcept {
    return s_server.host;
}

std::uint16_t NTPServerTimeManager::ServerPort() noexcept {
    return s_server.port;
}

std::optional<NTPServerTimeManager::ServerAddress> NTPServerTimeManager::ParseServer(std::string_view text) {
    const size_t colon = text.rfind(':');
    ServerAddress address{std::string(text.substr(0, colon)), NTP_SERVER_PORT};
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned port = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || port == 0 ||
            port > 65535)
            return std::nullopt;
        address.port = static_cast<std::uint16_t>(port);
    }
    const bool plainName = std::all_of(address.host.begin(), address.host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
    // A name starts with a letter or digit (a stray flag is no host).
    if (address.host.empty() || !plainName || !std::isalnum(static_cast<unsigned char>(address.host.front())))
        return std::nullopt;
    return address;
}

NTPServerTimeManager::ServerAddress NTPServerTimeManager::DefaultServer() {
    ServerAddress fallback{std::string(NTP_SERVER), NTP_SERVER_PORT};
    const char* setting = std::getenv(NTP_SERVER_ENV);
    if (setting == nullptr || *setting == '\0') return fallback;
    if (std::optional<ServerAddress> parsed = ParseServer(setting)) return *parsed;
    eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
             std::string(NTP_SERVER_ENV) + " is not a host or host:port; the default server is used");
    return fallback;
}

void NTPServerTimeManager::SetResolver(Resolver resolver) {
    s_resolver = std::move(resolver);
}

} // namespace ZVCore
