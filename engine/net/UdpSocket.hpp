// IPv4 UDP socket with a blocking receive, for small request/answer protocols such as network time.
// POSIX sockets; Close() may come from another thread and wakes a blocked Receive().
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {

struct UdpEndpoint {
    std::array<std::uint8_t, 4> address{};
    std::uint16_t port = 0;

    [[nodiscard]] std::string ToString() const; // "a.b.c.d:port"
    bool operator==(const UdpEndpoint&) const = default;
};

enum class UdpStatus { Ok, TimedOut, Closed, Error };

struct UdpOutcome {
    UdpStatus status = UdpStatus::Error;
    std::string error;

    [[nodiscard]] bool Ok() const { return status == UdpStatus::Ok; }
};

struct UdpDatagram {
    UdpStatus status = UdpStatus::Error;
    std::vector<std::uint8_t> bytes;
    UdpEndpoint from;
    std::string error;
};

class UdpSocket {
public:
    static constexpr std::chrono::milliseconds NO_TIMEOUT{-1};

    UdpSocket() = default;
    // Closes, then waits for calls still running on other threads to return.
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Any local address, a port chosen by the system. Once only.
    [[nodiscard]] UdpOutcome Bind();
    [[nodiscard]] std::optional<UdpEndpoint> LocalEndpoint() const;

    // Blocking name look-up (numeric addresses and names); the first IPv4 address.
    [[nodiscard]] static std::optional<UdpEndpoint> Resolve(std::string_view host, std::uint16_t port);

    [[nodiscard]] UdpOutcome SendTo(std::span<const std::uint8_t> data, const UdpEndpoint& to);
    [[nodiscard]] UdpOutcome SendTo(std::span<const std::uint8_t> data, std::string_view host,
                                    std::uint16_t port);

    // Waits up to timeout (NO_TIMEOUT: for ever) for one datagram. Closed when the socket is or gets closed.
    [[nodiscard]] UdpDatagram Receive(std::chrono::milliseconds timeout);

    // Final; safe from any thread and more than once.
    void Close();
    [[nodiscard]] bool IsOpen() const;

private:
    enum class State { Unbound, Open, Closed };
    struct Handles {
        int socket;
        int wake;
    };

    // Keeps the descriptors alive while a call uses them outside the lock.
    std::optional<Handles> Acquire();
    void Release();
    void CloseHandlesLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    State m_state = State::Unbound;
    int m_fd = -1;
    int m_wakeFd = -1;
    int m_users = 0;
};

} // namespace eng::net
