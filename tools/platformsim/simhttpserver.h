#pragma once

#include "simhttpmessage.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

// The simulator's HTTP/1.1 server on 127.0.0.1 (cpp-httplib underneath): keep-alive, Content-Length
// and chunked bodies, "Expect: 100-continue", delayed answers. The library reads requests on its own
// threads; the handler always runs on this object's thread, one request at a time.
class SimHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<SimHttpResponse(const SimHttpRequest &)>;

    explicit SimHttpServer(Handler handler, QObject *parent = nullptr);
    ~SimHttpServer() override;

    // Must run in the server object's thread.
    Q_INVOKABLE bool listen(quint16 port);
    // Drops every connection; requests still waiting for an answer get none.
    Q_INVOKABLE void close();

    quint16 port() const { return m_port.load(); }

    // A stalled platform: while paused, connections are accepted and requests read, but none is handled
    // or answered. Resuming hands the held requests to the handler. Thread-safe.
    void setPaused(bool paused);
    bool isPaused() const;
    // Requests read and held by the pause (their clients may have given up meanwhile). Thread-safe.
    int heldRequests() const;
    // Requests for `path` read whose answer has not been handed to the library for sending yet: held,
    // being handled or delayed. Thread-safe.
    int answersPending(const QString &path) const;
    // Requests whose path starts with this are served even while paused (the simulator's own controls).
    // Set before listen().
    void setPauseExemptPrefix(const QString &prefix) { m_pauseExemptPrefix = prefix; }

    static constexpr qint64 maxBodyBytes = 64 * 1024 * 1024;

private:
    struct Gate;
    struct Listener;
    SimHttpResponse answer(const SimHttpRequest &request);

    Handler m_handler;
    QString m_pauseExemptPrefix;
    std::shared_ptr<Gate> m_gate;
    std::unique_ptr<Listener> m_listener;
    std::atomic<quint16> m_port{0};
};
