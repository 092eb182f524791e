/*
 * Holds one IPv4 datagram socket that several threads may use at once while another closes it. The
 * mutex guards the state, the two descriptors and a count of running calls, but it is not held
 * during sendto, poll or recvfrom. Those calls bracket their work with Acquire and Release, and
 * the descriptors stay open until the count is back to zero. An eventfd, polled beside the socket,
 * lets Close break into a waiting Receive. States run from Unbound over Open to Closed and never
 * back, so a closed socket cannot be bound again.
 */
#include "engine/net/UdpSocket.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace eng::net {

namespace {

// Larger than the biggest UDP payload over IPv4 (65507 bytes), so recvfrom has room for a whole
// datagram and cuts nothing off.
constexpr std::size_t MAX_DATAGRAM = 65536;

// Reads errno as it stands, so it must run before any later system call can overwrite it.
std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

sockaddr_in ToSockaddr(const UdpEndpoint& e) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(e.port);
    // The four bytes are already in network order, first dotted part first, so they are copied as
    // they are; only the port needs swapping.
    std::memcpy(&sa.sin_addr, e.address.data(), e.address.size());
    return sa;
}

UdpEndpoint FromSockaddr(const sockaddr_in& sa) {
    UdpEndpoint e;
    std::memcpy(e.address.data(), &sa.sin_addr, e.address.size());
    e.port = ntohs(sa.sin_port);
    return e;
}

} // namespace

std::string UdpEndpoint::ToString() const {
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) +
           "." + std::to_string(address[3]) + ":" + std::to_string(port);
}

UdpSocket::~UdpSocket() {
    Close();
    // Close has only asked the other calls to stop. Waiting for the count to reach zero keeps the
    // mutex, condition variable and descriptors alive until the last Release has finished with
    // them.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_users == 0; });
}

UdpOutcome UdpSocket::Bind() {
    std::lock_guard lock(m_mutex);
    // A failed attempt leaves the state Unbound, so Bind may be tried again; after a success or a
    // Close it is refused.
    if (m_state != State::Unbound) return {UdpStatus::Closed, "socket already bound or closed"};
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {UdpStatus::Error, ErrnoText("socket")};
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
        // The text is built before close, which may change errno.
        UdpOutcome failed{UdpStatus::Error, ErrnoText("bind")};
        ::close(fd);
        return failed;
    }
    // Non-blocking, so the write in Close cannot stall while it holds the mutex.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        UdpOutcome failed{UdpStatus::Error, ErrnoText("eventfd")};
        ::close(fd);
        return failed;
    }
    // The members are set only once both descriptors exist, so a failure above leaves nothing half
    // open.
    m_fd = fd;
    m_wakeFd = wake;
    m_state = State::Open;
    return {UdpStatus::Ok, {}};
}

std::optional<UdpEndpoint> UdpSocket::LocalEndpoint() const {
    // The lock is held through getsockname, so no use needs counting: closing the descriptor takes
    // the same lock. As Bind uses the wildcard address, the port is the useful part of the answer.
    std::lock_guard lock(m_mutex);
    if (m_state != State::Open) return std::nullopt;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return std::nullopt;
    return FromSockaddr(sa);
}

std::optional<UdpEndpoint> UdpSocket::Resolve(std::string_view host, std::uint16_t port) {
    // An embedded NUL would end the C string early and look up a shorter name than the caller
    // gave.
    if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const std::string name(host);
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
    std::optional<UdpEndpoint> result;
    for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in sa{};
            std::memcpy(&sa, ai->ai_addr, sizeof sa);
            result = FromSockaddr(sa);
            // No service name was passed to getaddrinfo, so the port has to come from the
            // argument.
            result->port = port;
            break;
        }
    }
    ::freeaddrinfo(found);
    return result;
}

UdpOutcome UdpSocket::SendTo(std::span<const std::uint8_t> data, const UdpEndpoint& to) {
    const std::optional<Handles> h = Acquire();
    if (!h) return {UdpStatus::Closed, "socket not open"};
    const sockaddr_in sa = ToSockaddr(to);
    const ssize_t sent = ::sendto(h->socket, data.data(), data.size(), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    // The outcome is settled before Release, which may close the descriptors and disturb errno. An
    // empty datagram is valid: 0 bytes sent equals size 0 and gives Ok.
    UdpOutcome outcome = sent == static_cast<ssize_t>(data.size()) ? UdpOutcome{UdpStatus::Ok, {}}
                         : sent < 0 ? UdpOutcome{UdpStatus::Error, ErrnoText("sendto")}
                                    : UdpOutcome{UdpStatus::Error, "datagram truncated"};
    Release();
    return outcome;
}

UdpOutcome UdpSocket::SendTo(std::span<const std::uint8_t> data, std::string_view host, std::uint16_t port) {
    // The look-up comes before the use is counted, so a name that fails to resolve reports Error
    // even on a closed socket.
    const std::optional<UdpEndpoint> to = Resolve(host, port);
    if (!to) return {UdpStatus::Error, "could not resolve " + std::string(host)};
    return SendTo(data, *to);
}

UdpDatagram UdpSocket::Receive(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    UdpDatagram result;
    const std::optional<Handles> h = Acquire();
    if (!h) {
        result.status = UdpStatus::Closed;
        return result;
    }
    const bool forever = timeout < std::chrono::milliseconds::zero();
    // A fixed deadline keeps the total wait bounded: each pass after an interrupt or an empty read
    // waits only for what is left.
    const Clock::time_point deadline = Clock::now() + (forever ? std::chrono::milliseconds::zero() : timeout);
    std::vector<std::uint8_t> buffer(MAX_DATAGRAM);
    for (;;) {
        int waitMs = -1;
        if (!forever) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of spinning with 0. Time already past
            // is clamped to 0, since a negative value would make poll wait for ever.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            waitMs = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
        }
        pollfd fds[2] = {{h->socket, POLLIN, 0}, {h->wake, POLLIN, 0}};
        const int ready = ::poll(fds, 2, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            result.error = ErrnoText("poll");
            break;
        }
        // Tested before the time-out and before reading, so closing wins over a datagram that is
        // already queued.
        if (fds[1].revents != 0 || !IsOpen()) {
            result.status = UdpStatus::Closed;
            break;
        }
        if (ready == 0) {
            result.status = UdpStatus::TimedOut;
            break;
        }
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // Must not block: poll can report a datagram that another thread takes first or the kernel
        // drops. The read then gives EAGAIN and the loop waits again.
        const ssize_t n = ::recvfrom(h->socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n < 0) {
            result.error = ErrnoText("recvfrom");
            break;
        }
        // A length of 0 is a real, empty datagram and is returned as Ok with no bytes.
        buffer.resize(static_cast<std::size_t>(n));
        result.status = UdpStatus::Ok;
        result.bytes = std::move(buffer);
        result.from = FromSockaddr(from);
        break;
    }
    Release();
    return result;
}

void UdpSocket::Close() {
    std::lock_guard lock(m_mutex);
    if (m_state == State::Closed) return;
    m_state = State::Closed;
    if (m_users == 0) {
        CloseHandlesLocked();
    } else {
        // The last user closes the descriptors once it has woken up.
        const std::uint64_t one = 1;
        // Nothing reads the eventfd, so it stays readable and one write wakes every waiting
        // Receive, however many there are.
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
}

bool UdpSocket::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_state == State::Open;
}

std::optional<UdpSocket::Handles> UdpSocket::Acquire() {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Open) return std::nullopt;
    ++m_users;
    return Handles{m_fd, m_wakeFd};
}

void UdpSocket::Release() {
    // Notified under the lock: the destructor may be waiting to free the condition variable.
    std::lock_guard lock(m_mutex);
    --m_users;
    // With two calls running at Close, the first Release takes the count from 2 to 1 and closes
    // nothing; the second reaches 0 and closes both descriptors.
    if (m_state == State::Closed && m_users == 0) CloseHandlesLocked();
    m_idle.notify_all();
}

// The caller holds m_mutex. A descriptor of -1 is skipped, which covers a socket closed before it
// was bound.
void UdpSocket::CloseHandlesLocked() {
    if (m_fd >= 0) ::close(m_fd);
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    m_fd = -1;
    m_wakeFd = -1;
}

} // namespace eng::net
