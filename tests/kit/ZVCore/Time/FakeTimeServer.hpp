// A time server on loopback for tests: answers every request with scripted datagrams, optionally from a
// second socket (another sender), and records the requests.
#pragma once

#include "engine/net/UdpSocket.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace ZVCore::TimeTestSupport {

// Polls in small real steps; loopback exchanges take milliseconds.
inline bool WaitReal(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class FakeTimeServer {
public:
    struct Reply {
        std::vector<std::uint8_t> bytes;
        bool fromOtherSender = false;
    };

    // A server-mode answer with the given transmit time stamp.
    static std::vector<std::uint8_t> Answer(std::uint32_t seconds, std::uint32_t fraction,
                                            std::uint8_t firstByte = 0x24) {
        // Bytes 40 to 43 take the seconds and 44 to 47 the fraction, most significant byte first:
        // seconds 0x01020304 is shifted by 24, 16, 8 and 0 and gives 01 02 03 04. The rest stays
        // zero apart from the first byte.
        std::vector<std::uint8_t> bytes(48, 0);
        bytes[0] = firstByte;
        for (int i = 0; i < 4; ++i) {
            bytes[40 + i] = static_cast<std::uint8_t>(seconds >> (24 - 8 * i));
            bytes[44 + i] = static_cast<std::uint8_t>(fraction >> (24 - 8 * i));
        }
        return bytes;
    }

    // Both sockets are bound before the thread starts, so Port can be read at once. A failed bind
    // leaves Ready false but the thread is started all the same, so a caller has to ask Ready
    // before using Port.
    explicit FakeTimeServer(std::vector<Reply> replies) : m_replies(std::move(replies)) {
        m_ready = m_socket.Bind().Ok() && m_other.Bind().Ok();
        m_thread = std::thread([this] { Serve(); });
    }
    // Serve blocks in Receive without a timeout, so the flag alone would not end it: closing the
    // socket makes Receive return with a status other than Ok, and then join can finish.
    ~FakeTimeServer() {
        m_stop = true;
        m_socket.Close();
        m_thread.join();
    }
    FakeTimeServer(const FakeTimeServer&) = delete;
    FakeTimeServer& operator=(const FakeTimeServer&) = delete;

    [[nodiscard]] bool Ready() const { return m_ready; }
    [[nodiscard]] std::uint16_t Port() const {
        const auto local = m_socket.LocalEndpoint();
        return local ? local->port : 0;
    }
    // Hands out a copy taken under the lock, because Serve may be appending on its own thread.
    [[nodiscard]] std::vector<std::vector<std::uint8_t>> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    [[nodiscard]] std::size_t RequestCount() const { return Requests().size(); }

private:
    void Serve() {
        while (!m_stop) {
            eng::net::UdpDatagram got = m_socket.Receive(eng::net::UdpSocket::NO_TIMEOUT);
            if (got.status != eng::net::UdpStatus::Ok) return;
            {
                // The request is recorded before the replies go out, so a client that holds an
                // answer finds its request already counted. The lock is released before sending.
                std::lock_guard lock(m_mutex);
                m_requests.push_back(got.bytes);
            }
            for (const Reply& reply : m_replies) {
                eng::net::UdpSocket& from = reply.fromOtherSender ? m_other : m_socket;
                (void)from.SendTo(reply.bytes, got.from);
            }
        }
    }

    eng::net::UdpSocket m_socket;
    eng::net::UdpSocket m_other;
    std::vector<Reply> m_replies;
    bool m_ready = false;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::vector<std::uint8_t>> m_requests;
    std::thread m_thread;
};

} // namespace ZVCore::TimeTestSupport
