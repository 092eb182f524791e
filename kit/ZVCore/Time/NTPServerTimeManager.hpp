// Fetches the current time from a time server over SNTP on a thread of its own, polled by a timed routine
// on CoroutineHelper, and keeps it advancing with the engine's real time. Retries without end until one
// answer arrives, with at most one query in flight: a thread still in its name lookup when its attempt
// timed out holds the next attempt back, and quitting leaves it to end on its own rather than wait for it.
// Each attempt's outcome is logged. Needs eng_net (UDP), eng_routines, eng_device (reachability). One per
// process.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/net/UdpSocket.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Time/DateTime.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ZVCore {

class NTPServerTimeManager {
public:
    // Default server; the environment variable NTP_SERVER_ENV ("host" or "host:port") or SetServer
    // overrides it.
    static constexpr std::string_view NTP_SERVER = "pool.ntp.org";
    static constexpr const char* NTP_SERVER_ENV = "DRAVOLK_NTP_SERVER";
    static constexpr std::uint16_t NTP_SERVER_PORT = 123;
    static constexpr std::size_t NTP_BUFFER_SIZE = 48;
    // Leap indicator 0, version 4, mode 3 (client).
    static constexpr std::uint8_t NTP_HEADER = 0x23;
    // Real seconds the routine waits for the request thread, name lookup included.
    static constexpr float NTP_TIMEOUT = 2.0f;
    // Scaled seconds before a retry, and between reachability checks.
    static constexpr int RELOAD_WAIT_TIME_NO_CONNECTION = 3;

    // Raised each time a received time is set.
    static inline eng::Event<> OnNTPInitialised{eng::STATIC_HUB, "NTPServerTimeManager.OnNTPInitialised"};
    // Raised when a wait routine ends, after a time was set or once a retry was started.
    static inline eng::Event<> OnRequestCompleted{eng::STATIC_HUB, "NTPServerTimeManager.OnRequestCompleted"};

    struct ServerAddress {
        std::string host;
        std::uint16_t port = NTP_SERVER_PORT;
        bool operator==(const ServerAddress&) const = default;
    };
    // Blocking look-up of a host's IPv4 endpoint; replaceable for tests.
    using Resolver = std::function<std::optional<eng::net::UdpEndpoint>(const std::string&, std::uint16_t)>;

    NTPServerTimeManager() = default;
    // Disposes, stops its routines and joins the threads that have ended (a closed socket ends a blocked
    // receive); one still in its name lookup is left to end on its own.
    ~NTPServerTimeManager();
    NTPServerTimeManager(const NTPServerTimeManager&) = delete;
    NTPServerTimeManager& operator=(const NTPServerTimeManager&) = delete;

    void Initialise();
    // Starts one attempt: the request thread and, on CoroutineHelper, the routine that waits for it. While
    // an earlier thread is still in its name lookup, the attempt starts once that lookup has ended.
    void RefreshNetworkTimeAsync();
    void SetTime(DateTime time);
    // Forgets the time and starts a fresh attempt.
    void Reset();
    // Ends the current attempt: closes its socket, so its thread finishes, and lets its routine end
    // quietly.
    void Dispose();
    // Disposes for good: no later attempt starts.
    void DoOnApplicationQuit();

    // Whether the current attempt's thread is still working.
    [[nodiscard]] bool IsRequestRunning() const noexcept;

    // The network time, advancing with the engine's real time; meaningful only while IsTimeInitialized.
    [[nodiscard]] static DateTime NTPDate();
    [[nodiscard]] static bool IsTimeInitialized() noexcept;
    static void SetIsTimeInitialized(bool initialized) noexcept;

    // The server attempts go to, from the next attempt on. ResetAllStatics restores the default.
    static void SetServer(std::string host, std::uint16_t port = NTP_SERVER_PORT);
    [[nodiscard]] static const std::string& ServerHost() noexcept;
    [[nodiscard]] static std::uint16_t ServerPort() noexcept;
    // "host" or "host:port" (port 1 to 65535); none for anything else.
    [[nodiscard]] static std::optional<ServerAddress> ParseServer(std::string_view text);
    // NTP_SERVER_ENV when it is set and parses, else NTP_SERVER on NTP_SERVER_PORT.
    [[nodiscard]] static ServerAddress DefaultServer();
    // Null: the system's look-up. ResetAllStatics restores it.
    static void SetResolver(Resolver resolver);

private:
    struct Attempt;
    struct RetiredThread {
        std::shared_ptr<Attempt> attempt;
        std::thread thread;
    };

    static void RequestTime(const std::shared_ptr<Attempt>& attempt);
    eng::Routine WaitForAnswer(std::shared_ptr<Attempt> attempt);
    eng::Routine StartWhenLookupEnds();
    void JoinFinishedThreads();
    // A retired thread is still resolving the server's name.
    [[nodiscard]] bool LookupStillRunning() const;
    void StartRoutine(eng::Routine routine);

    std::shared_ptr<Attempt> m_attempt; // the current attempt; its thread shares it
    std::thread m_timeRequestThread;
    std::vector<RetiredThread> m_retiredThreads; // threads of disposed attempts, joined once done
    std::vector<eng::RoutineHandle> m_waitRoutines;
    eng::RoutineHandle m_deferredStart;
    bool m_quit = false;
};

} // namespace ZVCore
