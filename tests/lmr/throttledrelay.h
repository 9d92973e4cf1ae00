#pragma once

#include <atomic>
#include <mutex>
#include <thread>

// A TCP relay on 127.0.0.1 in front of a local server, for one connection at a time: the bytes
// towards the server can be limited to a rate (a slow uplink), and the relay can go down (every
// connection cut, new ones refused) and come back on the same port.
class ThrottledRelay
{
public:
    ThrottledRelay() = default;
    ~ThrottledRelay();

    bool start(int targetPort);
    int port() const { return m_port; }

    // Bytes per second towards the server; 0: no limit.
    void setLimit(int bytesPerSecond) { m_limit = bytesPerSecond; }
    void setDown(bool down) { m_down = down; }
    // Bytes passed on to the server, all connections together.
    long long upstreamBytes() const { return m_upstream; }
    int connections() const { return m_connections; }

private:
    void loop();
    bool openListener();

    int m_targetPort = 0;
    int m_port = 0;
    int m_listener = -1;
    std::atomic<int> m_limit{0};
    std::atomic<bool> m_down{false};
    std::atomic<bool> m_quit{false};
    std::atomic<long long> m_upstream{0};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};
