/*
 * Sends datagrams between UdpSocket objects on loopback and checks the status of calls made before
 * Bind, while open and after Close. Receive returns status, bytes, sender and error text in one
 * value, so a timeout or a close is an ordinary result for the caller to test. Ports are read back
 * from the bound sockets, not fixed, which avoids clashes with other programs.
 */
#include "engine/net/UdpSocket.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace eng::net {
namespace {

using namespace std::chrono_literals;

// Tests use just the address; port 0 is a filler.
constexpr UdpEndpoint LOOPBACK{{127, 0, 0, 1}, 0};

// Returns 0 when there is no local endpoint, which no bound socket has as its port.
std::uint16_t PortOf(const UdpSocket& socket) {
    const std::optional<UdpEndpoint> local = socket.LocalEndpoint();
    return local ? local->port : 0;
}

TEST(UdpSocketTest, ExchangesDatagramsOnLoopback) {
    UdpSocket client;
    UdpSocket server;
    ASSERT_TRUE(client.Bind().Ok());
    ASSERT_TRUE(server.Bind().Ok());
    ASSERT_NE(PortOf(server), 0);

    // The zero byte in the middle would cut the data short if it were handled as a C string.
    const std::vector<std::uint8_t> question{0x1B, 0x00, 0xFF, 0x7F};
    ASSERT_TRUE(client.SendTo(question, "localhost", PortOf(server)).Ok());

    const UdpDatagram got = server.Receive(2000ms);
    ASSERT_EQ(got.status, UdpStatus::Ok) << got.error;
    EXPECT_EQ(got.bytes, question);
    EXPECT_EQ(got.from, (UdpEndpoint{LOOPBACK.address, PortOf(client)}));

    // The sender address is good for the answer.
    const std::vector<std::uint8_t> answer(48, 0x24);
    ASSERT_TRUE(server.SendTo(answer, got.from).Ok());
    const UdpDatagram back = client.Receive(2000ms);
    ASSERT_EQ(back.status, UdpStatus::Ok) << back.error;
    EXPECT_EQ(back.bytes, answer);
    EXPECT_EQ(back.from.port, PortOf(server));
}

TEST(UdpSocketTest, ReceiveGivesUpAfterItsTimeout) {
    UdpSocket socket;
    ASSERT_TRUE(socket.Bind().Ok());

    const auto start = std::chrono::steady_clock::now();
    const UdpDatagram got = socket.Receive(20ms);

    EXPECT_EQ(got.status, UdpStatus::TimedOut);
    // Only the lower bound is checked, since a busy machine can wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_TRUE(got.bytes.empty());
}

TEST(UdpSocketTest, CloseFromAnotherThreadEndsABlockedReceive) {
    UdpSocket socket;
    ASSERT_TRUE(socket.Bind().Ok());

    // Starts as Ok, so Closed can only have come from the thread. The join orders that write
    // before the read below.
    UdpStatus status = UdpStatus::Ok;
    // Without a timeout, Close has to end the wait; if it did not, the join would hang.
    std::thread receiver([&] { status = socket.Receive(UdpSocket::NO_TIMEOUT).status; });
    std::this_thread::sleep_for(10ms); // usually lets the receiver block first; Closed either way
    socket.Close();
    receiver.join();

    EXPECT_EQ(status, UdpStatus::Closed);
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Receive(10ms).status, UdpStatus::Closed);
    EXPECT_EQ(socket.SendTo(std::vector<std::uint8_t>{1}, UdpEndpoint{LOOPBACK.address, 9}).status,
              UdpStatus::Closed);
    // Closing twice must do no harm.
    socket.Close();
}

TEST(UdpSocketTest, CallsOutsideTheOpenStateFailCleanly) {
    UdpSocket socket;
    EXPECT_EQ(socket.SendTo(std::vector<std::uint8_t>{1}, UdpEndpoint{LOOPBACK.address, 9}).status,
              UdpStatus::Closed);
    EXPECT_EQ(socket.Receive(0ms).status, UdpStatus::Closed);
    EXPECT_FALSE(socket.LocalEndpoint().has_value());

    ASSERT_TRUE(socket.Bind().Ok());
    // A second Bind on an open socket is refused.
    EXPECT_FALSE(socket.Bind().Ok());
    // The socket is open here, so an empty host gives Error and not Closed.
    EXPECT_EQ(socket.SendTo(std::vector<std::uint8_t>{1}, "", 9).status, UdpStatus::Error);
}

TEST(UdpSocketTest, ResolvesNamesAndNumericAddresses) {
    struct Case {
        const char* host;
        std::optional<UdpEndpoint> expected;
    };
    const Case cases[] = {
        {"localhost", UdpEndpoint{{127, 0, 0, 1}, 123}},
        {"127.0.0.1", UdpEndpoint{{127, 0, 0, 1}, 123}},
        {"10.20.30.40", UdpEndpoint{{10, 20, 30, 40}, 123}},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Compares optionals, so the empty host must give no endpoint at all, and the port must
        // come through unchanged.
        EXPECT_EQ(UdpSocket::Resolve(c.host, 123), c.expected) << c.host;
    }
    EXPECT_EQ((UdpEndpoint{{10, 20, 30, 40}, 123}).ToString(), "10.20.30.40:123");
}

} // namespace
} // namespace eng::net
