#include "throttledrelay.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Small socket buffers, so that a slow relay is felt by the sender at once instead of after
// megabytes of kernel buffering.
const int kSocketBuffer = 16 * 1024;
// The client's side gets a little more, and is read half of it at a time when throttled. With a
// smaller window opened in small bites, the sender's next segment never fits the window, the kernel
// counts the connection as stuck in zero-window probes, and the 15 s TCP user timeout libobs sets
// aborts a connection that is still carrying data. A congested path does not close the receiver's
// window like that.
const int kClientBuffer = 64 * 1024;
const double kThrottledRead = kClientBuffer / 2;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int connectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

ThrottledRelay::~ThrottledRelay()
{
    m_quit = true;
    if (m_thread.joinable())
        m_thread.join();
    closeFd(m_listener);
}

bool ThrottledRelay::openListener()
{
    // Close-on-exec: a child of the process (the engine's muxer) would otherwise keep the port open.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return false;
    int one = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &kClientBuffer, sizeof kClientBuffer);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(m_port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(m_listener, 4) != 0) {
        closeFd(m_listener);
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    return true;
}

bool ThrottledRelay::start(int targetPort)
{
    m_targetPort = targetPort;
    if (!openListener())
        return false;
    m_thread = std::thread(&ThrottledRelay::loop, this);
    return true;
}

void ThrottledRelay::loop()
{
    using Clock = std::chrono::steady_clock;
    int client = -1, server = -1;
    double tokens = 0;
    Clock::time_point last = Clock::now();
    std::vector<char> buffer(kClientBuffer);
    while (!m_quit) {
        if (m_down) {
            closeFd(client);
            closeFd(server);
            closeFd(m_listener); // refused, as by a server that is gone
            usleep(20 * 1000);
            continue;
        }
        if (m_listener < 0 && !openListener()) {
            usleep(20 * 1000);
            continue;
        }
        const int limit = m_limit;
        const Clock::time_point now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - last).count();
        last = now;
        tokens = limit > 0 ? std::min(tokens + elapsed * limit, std::max(limit / 20.0, kThrottledRead)) : 0;
        const bool mayRead = limit <= 0 || tokens >= kThrottledRead;

        pollfd fds[3] = {
            {m_listener, POLLIN, 0}, {client, short(mayRead ? POLLIN : 0), 0}, {server, POLLIN, 0}};
        if (::poll(fds, 3, 10) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                closeFd(client);
                closeFd(server);
                client = fd;
                server = connectTo(m_targetPort);
                if (server < 0) {
                    closeFd(client);
                } else {
                    ::setsockopt(server, SOL_SOCKET, SO_SNDBUF, &kSocketBuffer, sizeof kSocketBuffer);
                    ++m_connections;
                }
            }
            continue; // the other entries of fds were polled for the sockets just replaced
        }
        if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            size_t want = buffer.size();
            if (limit > 0)
                want = std::min(want, size_t(tokens));
            ssize_t n = ::recv(client, buffer.data(), want, 0);
            if (n <= 0 || !writeAll(server, buffer.data(), n)) {
                closeFd(client);
                closeFd(server);
            } else {
                m_upstream += n;
                if (limit > 0)
                    tokens -= double(n);
            }
        }
        if (server >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = ::recv(server, buffer.data(), buffer.size(), 0);
            if (n <= 0 || !writeAll(client, buffer.data(), n)) {
                closeFd(client);
                closeFd(server);
            }
        }
    }
    closeFd(client);
    closeFd(server);
}
