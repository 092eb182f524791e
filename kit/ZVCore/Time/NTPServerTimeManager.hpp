// Fetches the current time from a time server over SNTP on a thread of its own, polled by a timed routine
// on CoroutineHelper, and keeps it advancing with the engine's real time. Retries without end until one
// answer arrives. Needs eng_net (UDP), eng_routines, eng_device (reachability). One per process.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Time/DateTime.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ZVCore {

class NTPServerTimeManager {
public:
    // Default server; SetServer overrides it.
    static constexpr std::string_view NTP_SERVER = "pool.ntp.org";
    static constexpr std::uint16_t NTP_SERVER_PORT = 123;
    static constexpr std::size_t NTP_BUFFER_SIZE = 48;
    // Leap indicator 0, version 4, mode 3 (client).
    static constexpr std::uint8_t NTP_HEADER = 0x23;
    // Real seconds the routine waits for the request thread.
    static constexpr float NTP_TIMEOUT = 2.0f;
    // Scaled seconds before a retry, and between reachability checks.
    static constexpr int RELOAD_WAIT_TIME_NO_CONNECTION = 3;

    // Raised each time a received time is set.
    static inline eng::Event<> OnNTPInitialised{eng::STATIC_HUB, "NTPServerTimeManager.OnNTPInitialised"};
    // Raised when a wait routine ends, after a time was set or once a retry was started.
    static inline eng::Event<> OnRequestCompleted{eng::STATIC_HUB, "NTPServerTimeManager.OnRequestCompleted"};

    NTPServerTimeManager() = default;
    // Disposes, stops its routines and joins its threads (a closed socket ends a blocked receive).
    ~NTPServerTimeManager();
    NTPServerTimeManager(const NTPServerTimeManager&) = delete;
    NTPServerTimeManager& operator=(const NTPServerTimeManager&) = delete;

    void Initialise();
    // Starts one attempt: the request thread and, on CoroutineHelper, the routine that waits for it.
    void RefreshNetworkTimeAsync();
    void SetTime(DateTime time);
    // Forgets the time and starts a fresh attempt.
    void Reset();
    // Ends the current attempt: closes its socket, so its thread finishes, and lets its routine end
    // quietly.
    void Dispose();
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

private:
    struct Attempt;
    struct RetiredThread {
        std::shared_ptr<Attempt> attempt;
        std::thread thread;
    };

    static void RequestTime(const std::shared_ptr<Attempt>& attempt);
    eng::Routine WaitForAnswer(std::shared_ptr<Attempt> attempt);
    void JoinFinishedThreads();

    std::shared_ptr<Attempt> m_attempt; // the current attempt; its thread shares it
    std::thread m_timeRequestThread;
    std::vector<RetiredThread> m_retiredThreads; // threads of disposed attempts, joined once done
    std::vector<eng::RoutineHandle> m_waitRoutines;
};

} // namespace ZVCore
