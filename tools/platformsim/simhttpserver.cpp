#include "simhttpserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMetaObject>
#include <QUrl>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <future>
#include <httplib.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>

// What the library's reading threads and this object's thread share. `closing` holds from the start of
// close() until every reading thread has ended: nobody may then wait for this object's thread, which is
// busy in close(). `generation` tells handler calls queued before a close from those after it.
struct SimHttpServer::Gate
{
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool closing = false;
    bool paused = false;
    int held = 0;
    quint64 generation = 0;
    QHash<QString, int> pending; // by path: read, answer not yet handed out
};

namespace {

// One thread per connection: a paused server still reads every request, however many clients wait.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Threads of connections that ended are joined here, so that a long run does not pile them up.
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            if (*it->done) {
                it->thread.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        m_threads.push_back({std::thread([fn = std::move(fn), done] {
                                 fn();
                                 *done = true;
                             }),
                             done});
    }

    void shutdown() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry &entry : m_threads)
            entry.thread.join();
        m_threads.clear();
    }

private:
    struct Entry
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::list<Entry> m_threads;
};

// The library keeps its accepted sockets to itself. This finds this process's sockets whose local end
// is the server's port (and whose far end is `remotePort`, unless 0) and shuts them down `how`.
void shutDownConnections(quint16 port, int how, int remotePort = 0)
{
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long fd = strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        sockaddr_in peer{};
        length = sizeof(peer);
        if (getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &length) == 0 &&
            (remotePort == 0 || ntohs(peer.sin_port) == remotePort))
            ::shutdown(int(fd), how);
    }
    closedir(dir);
}

// After a refused request the rest of the connection is unreadable: the answer says so, and once it is
// out (see the logger in listen()) the connection's reading side is shut, so that the library ends it.
void endAfterAnswer(httplib::Response &res)
{
    res.set_header("Connection", "close");
}

SimHttpRequest toSimRequest(const httplib::Request &req)
{
    SimHttpRequest request;
    request.method = QByteArray::fromStdString(req.method);
    request.target = QByteArray::fromStdString(req.target);
    request.localPort = quint16(req.local_port);
    for (const auto &header : req.headers) {
        // The library adds the connection's addresses as headers of its own.
        if (header.first == "REMOTE_ADDR" || header.first == "REMOTE_PORT" || header.first == "LOCAL_ADDR" ||
            header.first == "LOCAL_PORT")
            continue;
        const QByteArray name = QByteArray::fromStdString(header.first).toLower();
        const QByteArray value = QByteArray::fromStdString(header.second);
        if (request.headers.contains(name))
            request.headers[name] += ", " + value;
        else
            request.headers.insert(name, value);
    }

    // Path and query come from the target exactly as sent: signatures are checked on those bytes.
    QByteArray target = request.target;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const int slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const int question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    request.path = QUrl::fromPercentEncoding(rawPath);
    request.query.setQuery(QString::fromUtf8(request.rawQuery));
    request.body = QByteArray("");
    return request;
}

// Reads the body as sent. The platform takes multipart bodies apart itself, byte for byte, so the
// library's own multipart parser must not see the type while the body is read.
bool readBody(const httplib::Request &req, const httplib::ContentReader &reader, QByteArray &body,
              bool &tooLarge)
{
    // The request is the library's own non-const object; only its handler interface is const.
    auto &headers = const_cast<httplib::Headers &>(req.headers);
    const auto type = headers.find("Content-Type");
    std::string multipartType;
    if (type != headers.end() && req.is_multipart_form_data()) {
        multipartType = type->second;
        type->second = "application/octet-stream";
    }
    tooLarge = false;
    const bool read = reader([&body, &tooLarge](const char *data, size_t length) {
        if (qint64(body.size()) + qint64(length) > SimHttpServer::maxBodyBytes) {
            tooLarge = true;
            return false;
        }
        body.append(data, int(length));
        return true;
    });
    if (!multipartType.empty())
        type->second = multipartType;
    return read;
}

void writeResponse(const httplib::Request &req, httplib::Response &res, const SimHttpResponse &response)
{
    // Answers go out as the platform made them: no compression, no byte ranges.
    auto &request = const_cast<httplib::Request &>(req);
    request.headers.erase("Accept-Encoding");
    request.ranges.clear();
    res.status = response.status;
    res.set_header("Content-Type", response.contentType.toStdString());
    res.set_header("Cache-Control", "no-store");
    for (const auto &header : response.headers)
        res.set_header(header.first.toStdString(), header.second.toStdString());
    // A HEAD answer announces the length of the body the library leaves out.
    res.body = response.body.toStdString();
}

bool isBodyMethod(const std::string &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

} // namespace

struct SimHttpServer::Listener
{
    httplib::Server http;
    std::thread thread;
    std::future<void> finished;
};

SimHttpServer::SimHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_gate(std::make_shared<Gate>())
{
}

SimHttpServer::~SimHttpServer()
{
    close();
}

bool SimHttpServer::listen(quint16 port)
{
    close();
    auto listener = std::make_unique<Listener>();
    httplib::Server &http = listener->http;
    http.new_task_queue = [] { return new ConnectionThreads; };
    http.set_payload_max_length(size_t(maxBodyBytes));
    // Clients keep their connections for many requests, as with the real platform.
    http.set_keep_alive_max_count(1000);
    http.set_keep_alive_timeout(10);

    auto serve = [this](const httplib::Request &req, httplib::Response &res,
                        const httplib::ContentReader *reader) {
        QElapsedTimer clock;
        clock.start();
        SimHttpRequest request = toSimRequest(req);
        if (reader) {
            bool tooLarge = false;
            if (!readBody(req, *reader, request.body, tooLarge)) {
                const int status = tooLarge || res.status == 413 ? 413 : 400;
                writeResponse(req, res,
                              SimHttpResponse::error(status, QString::fromLatin1(simReasonPhrase(status))));
                endAfterAnswer(res);
                return;
            }
        }
        request.receiveMs = clock.elapsed();
        writeResponse(req, res, answer(request));
    };
    http.set_pre_routing_handler([serve](const httplib::Request &req, httplib::Response &res) {
        if (isBodyMethod(req.method)) {
            if (req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos)
                return httplib::Server::HandlerResponse::Unhandled;
            // The library would take "-4" for a huge length and read up to its time-out to skip it.
            const QByteArray lengthText = QByteArray::fromStdString(req.get_header_value("Content-Length"));
            if (req.has_header("Content-Length")) {
                bool ok = false;
                const qint64 length = lengthText.trimmed().toLongLong(&ok);
                const int refusal = !ok || length < 0 ? 400 : length > maxBodyBytes ? 413 : 0;
                if (refusal) {
                    writeResponse(
                        req, res,
                        SimHttpResponse::error(refusal, QString::fromLatin1(simReasonPhrase(refusal))));
                    endAfterAnswer(res);
                    return httplib::Server::HandlerResponse::Handled;
                }
                if (length > 0)
                    return httplib::Server::HandlerResponse::Unhandled;
            }
        }
        // No body: answered here, as the library's routing would read a POST without a length up to the
        // end of the connection.
        serve(req, res, nullptr);
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_logger([](const httplib::Request &req, const httplib::Response &res) {
        if (res.get_header_value("Connection") == "close")
            shutDownConnections(quint16(req.local_port), SHUT_RD, req.remote_port);
    });
    auto withBody = [serve](const httplib::Request &req, httplib::Response &res,
                            const httplib::ContentReader &reader) { serve(req, res, &reader); };
    http.Post(".*", withBody);
    http.Put(".*", withBody);
    http.Patch(".*", withBody);
    http.Delete(".*", withBody);

    const int bound =
        port == 0 ? http.bind_to_any_port("127.0.0.1") : (http.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return false;
    std::promise<void> finished;
    listener->finished = finished.get_future();
    listener->thread = std::thread([&http, finished = std::move(finished)]() mutable {
        http.listen_after_bind();
        finished.set_value();
    });
    // stop() does nothing before the library runs its accept loop; close() may come at once.
    while (!http.is_running() &&
           listener->finished.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    if (!http.is_running()) {
        listener->thread.join();
        return false;
    }
    m_listener = std::move(listener);
    m_port = quint16(bound);
    return true;
}

void SimHttpServer::close()
{
    if (!m_listener)
        return;
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->closing = true;
    }
    m_gate->changed.notify_all();
    m_listener->http.stop();
    // A connection accepted just before the stop may start reading after a first sweep: sweep until
    // every reading thread has ended.
    while (m_listener->finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        shutDownConnections(m_port, SHUT_RDWR);
    m_listener->thread.join();
    m_listener.reset();
    m_port = 0;
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->closing = false;
        ++m_gate->generation;
        m_gate->held = 0;
    }
}

void SimHttpServer::setPaused(bool paused)
{
    {
        std::lock_guard<std::mutex> lock(m_gate->mutex);
        m_gate->paused = paused;
    }
    m_gate->changed.notify_all();
}

bool SimHttpServer::isPaused() const
{
    std::lock_guard<std::mutex> lock(m_gate->mutex);
    return m_gate->paused;
}

int SimHttpServer::answersPending(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_gate->mutex);
    return m_gate->pending.value(path);
}

int SimHttpServer::heldRequests() const
{
    std::lock_guard<std::mutex> lock(m_gate->mutex);
    return m_gate->held;
}

// Runs on a reading thread of the library.
SimHttpResponse SimHttpServer::answer(const SimHttpRequest &request)
{
    const std::shared_ptr<Gate> gate = m_gate;
    // Closing: the connection is being dropped, whatever goes back is lost.
    const SimHttpResponse dropped = SimHttpResponse::error(503, QStringLiteral("Service Unavailable"));
    std::unique_lock<std::mutex> lock(gate->mutex);
    // Counted until this returns, whichever way (left before the lock, so under it).
    struct Pending
    {
        QHash<QString, int> &byPath;
        const QString &path;
        ~Pending() { --byPath[path]; }
    } pending{gate->pending, request.path};
    ++gate->pending[request.path];
    const bool exempt = !m_pauseExemptPrefix.isEmpty() && request.path.startsWith(m_pauseExemptPrefix);
    if (gate->paused && !gate->closing && !exempt) {
        ++gate->held;
        gate->changed.wait(lock, [&gate] { return !gate->paused || gate->closing; });
        --gate->held;
    }
    if (gate->closing)
        return dropped;

    // The handler touches the simulator's Qt objects: it runs on this object's thread.
    const quint64 generation = gate->generation;
    auto result = std::make_shared<std::optional<SimHttpResponse>>();
    QMetaObject::invokeMethod(
        this,
        [this, gate, generation, result, request] {
            {
                std::lock_guard<std::mutex> guard(gate->mutex);
                if (gate->closing || gate->generation != generation)
                    return;
            }
            SimHttpResponse response = m_handler(request);
            {
                std::lock_guard<std::mutex> guard(gate->mutex);
                *result = std::move(response);
            }
            gate->changed.notify_all();
        },
        Qt::QueuedConnection);
    gate->changed.wait(lock, [&gate, &result] { return result->has_value() || gate->closing; });
    if (gate->closing)
        return dropped;
    SimHttpResponse response = std::move(**result);
    if (response.delayMs > 0 && gate->changed.wait_for(lock, std::chrono::milliseconds(response.delayMs),
                                                       [&gate] { return gate->closing; }))
        return dropped;
    return response;
}
