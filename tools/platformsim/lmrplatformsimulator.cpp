/*
 * Wraps a SimPlatform, which produces the answers, and a SimHttpServer, which runs on its own
 * QThread from start() to stop() and passes each request to platform->handle. Configuration and
 * inspection calls go straight to the platform. The pause state lives here in an atomic and is
 * copied to the server whenever it changes or a server is created. The platform reports each
 * handled request through onHandled, which may arm a pause and posts requestHandled to the
 * simulator's thread. port() and baseUrl() give a real port only after a successful start().
 */
#include "lmrplatformsimulator.h"

#include "simhttpserver.h"
#include "simplatform.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

const QString LMRPlatformSimulator::appId = QStringLiteral("58261");
const QString LMRPlatformSimulator::secret = QStringLiteral("q7wd2m0xke");

namespace {
// The private data folder lives as long as the process: files served earlier stay readable after stop().
QString privateDataDir()
{
    // A function-local static, created on the first call and removed with its contents when the
    // process exits.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/lumora-platform-sim-XXXXXX"));
    return dir.isValid() ? dir.path() : QString();
}
} // namespace

LMRPlatformSimulator::LMRPlatformSimulator(QObject *parent) : LMRPlatformSimulator(Options(), parent)
{
}

LMRPlatformSimulator::LMRPlatformSimulator(const Options &options, QObject *parent)
    : QObject(parent), m_options(options)
{
    if (m_options.dataDir.isEmpty())
        m_options.dataDir = privateDataDir() + QStringLiteral("/%1").arg(quintptr(this), 0, 16);
    m_platform = std::make_unique<SimPlatform>(m_options, m_options.dataDir);
    // The QPointer guards the queued emit, so a request handled while the simulator is being
    // destroyed does not emit on a deleted object.
    QPointer<LMRPlatformSimulator> self(this);
    m_platform->onHandled = [this, self](const QString &path) {
        {
            // Before the answer goes out: the requests that follow it find the server paused.
            QMutexLocker lock(&m_pauseMutex);
            // The pause is one-shot: the path is cleared on its first match, so only that request
            // arms it.
            if (!m_pauseAfterPath.isEmpty() && path == m_pauseAfterPath) {
                m_pauseAfterPath.clear();
                setPaused(true);
            }
        }
        // Runs on the server thread: hand the news to the simulator's own thread.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, path] {
                    if (self)
                        emit self->requestHandled(path);
                },
                Qt::QueuedConnection);
    };
    // Both run on the server thread; the pause is thread-safe.
    m_platform->onPause = [this](bool paused) { setPaused(paused); };
    // isPaused reads the atomic, so the server thread can poll it without the mutex.
    m_platform->isPaused = [this] { return isPaused(); };
}

LMRPlatformSimulator::~LMRPlatformSimulator()
{
    // stop() joins the server thread here, before m_platform is destroyed, because the server's
    // handler calls into the platform.
    stop();
}

bool LMRPlatformSimulator::start()
{
    // A simulator that is already running reports success without restarting.
    if (m_thread)
        return true;
    // Files are prepared before any thread exists, so a failure leaves nothing to stop.
    if (!m_platform->prepareFiles())
        return false;
    SimPlatform *platform = m_platform.get();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("lumora-platform-sim"));
    m_server =
        new SimHttpServer([platform](const SimHttpRequest &request) { return platform->handle(request); });
    m_server->setPauseExemptPrefix(QStringLiteral("/__sim/"));
    // A pause set before start() is carried into the new server.
    m_server->setPaused(m_paused);
    // The server has no parent, which moveToThread requires. It is moved before the thread starts,
    // so all its event handling happens on that thread.
    m_server->moveToThread(m_thread);
    // After quit, the thread's final deferred deletions remove the server.
    connect(m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    m_thread->start();
    bool listening = false;
    // Blocks the caller until listen has run on the server thread and returned its result. Port 0
    // lets the system choose.
    QMetaObject::invokeMethod(m_server, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(bool, listening),
                              Q_ARG(quint16, m_options.port));
    if (!listening) {
        // A failed listen still tears the thread down and leaves m_thread null, so start() can be
        // tried again.
        stop();
        return false;
    }
    // The bound port is read after listening, so the platform gets the real port even when 0 was
    // asked for.
    m_platform->setPort(m_server->port());
    return true;
}

void LMRPlatformSimulator::stop()
{
    if (!m_thread)
        return;
    // close runs on the server thread and blocks here until it is done, before the thread is told
    // to quit.
    QMetaObject::invokeMethod(m_server, "close", Qt::BlockingQueuedConnection);
    m_thread->quit();
    // wait() returns only after the thread's loop has ended, so no handler call into the platform
    // is still running afterwards.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_server = nullptr; // deleted with the thread's last events
}

bool LMRPlatformSimulator::isRunning() const
{
    return m_thread != nullptr;
}

quint16 LMRPlatformSimulator::port() const
{
    // Returns 0 while stopped, so baseUrl() then ends in ":0".
    return m_server ? m_server->port() : 0;
}

QString LMRPlatformSimulator::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString LMRPlatformSimulator::dataDir() const
{
    return m_options.dataDir;
}

void LMRPlatformSimulator::forceResult(const QString &path, int result, const QString &msg,
                                       const QJsonValue &data)
{
    // The kind field picks which of the other fields the platform uses for this forced answer.
    SimForcedAnswer answer;
    answer.kind = SimForcedAnswer::Result;
    answer.result = result;
    answer.msg = msg;
    answer.data = data;
    m_platform->force(path, answer);
}

void LMRPlatformSimulator::forceHttpStatus(const QString &path, int httpStatus)
{
    SimForcedAnswer answer;
    answer.kind = SimForcedAnswer::HttpStatus;
    answer.httpStatus = httpStatus;
    m_platform->force(path, answer);
}

void LMRPlatformSimulator::forceRawBody(const QString &path, const QByteArray &body)
{
    SimForcedAnswer answer;
    answer.kind = SimForcedAnswer::RawBody;
    answer.body = body;
    m_platform->force(path, answer);
}

void LMRPlatformSimulator::forceLiveStatus(int status, const QString &scid)
{
    m_platform->forceLiveStatus(status, scid);
}

void LMRPlatformSimulator::setBroadcastStatus(const QString &scid, int status)
{
    m_platform->setBroadcastStatus(scid, status);
}

void LMRPlatformSimulator::setQrPollsBeforeConfirm(int polls)
{
    m_platform->setQrPollsBeforeConfirm(polls);
}

void LMRPlatformSimulator::setLoginAccount(const QString &memberId)
{
    m_platform->setLoginAccount(memberId);
}

void LMRPlatformSimulator::confirmQrCode(const QString &code, const QString &memberId)
{
    m_platform->confirmQrCode(code, memberId);
}

void LMRPlatformSimulator::setThirdLoginMode(ThirdLoginMode mode)
{
    m_platform->setThirdLoginMode(mode);
}

QString LMRPlatformSimulator::issueThirdLoginCode(const QString &memberId)
{
    return m_platform->issueThirdLoginCode(memberId);
}

QString LMRPlatformSimulator::addLivingBroadcast(const QString &memberId)
{
    return m_platform->addLivingBroadcast(memberId);
}

QString LMRPlatformSimulator::addScheduledBroadcast(const QString &memberId, qint64 startTime,
                                                    const QString &title)
{
    return m_platform->addScheduledBroadcast(memberId, startTime, title);
}

void LMRPlatformSimulator::setLiveConfigLayout(LiveConfigLayout layout)
{
    m_platform->setLiveConfigLayout(layout);
}

void LMRPlatformSimulator::setVersionInfo(const QString &version, int forceUpgrade, const QString &url,
                                          const QString &description)
{
    m_platform->setVersionInfo(version, forceUpgrade, url, description);
}

void LMRPlatformSimulator::setUploadTestDelay(int ms)
{
    m_platform->setUploadTestDelay(ms);
}

void LMRPlatformSimulator::setUploadTestRate(qint64 bytesPerSecond)
{
    m_platform->setUploadTestRate(bytesPerSecond);
}

void LMRPlatformSimulator::setResultFigures(const QJsonObject &figures)
{
    m_platform->setResultFigures(figures);
}

QJsonObject LMRPlatformSimulator::broadcast(const QString &scid) const
{
    return m_platform->broadcast(scid);
}

QByteArray LMRPlatformSimulator::uploadedFile(const QString &url) const
{
    return m_platform->uploadedFile(url);
}

QString LMRPlatformSimulator::accessToken(const QString &memberId) const
{
    return m_platform->accessToken(memberId);
}

QList<LMRSimRequest> LMRPlatformSimulator::requests() const
{
    return m_platform->requests();
}

QList<LMRSimRequest> LMRPlatformSimulator::requests(const QString &path) const
{
    return m_platform->requests(path);
}

LMRSimRequest LMRPlatformSimulator::lastRequest(const QString &path) const
{
    // Returns a default-constructed request when no request of that path was kept.
    const QList<LMRSimRequest> matching = m_platform->requests(path);
    return matching.isEmpty() ? LMRSimRequest() : matching.last();
}

void LMRPlatformSimulator::clearRequests()
{
    m_platform->clearRequests();
}

void LMRPlatformSimulator::reset()
{
    m_platform->reset();
}

void LMRPlatformSimulator::setPaused(bool paused)
{
    // Stored first, so a server created later by start() picks it up. While running, the change
    // also goes straight to the server.
    m_paused = paused;
    if (m_server)
        m_server->setPaused(paused);
}

bool LMRPlatformSimulator::isPaused() const
{
    return m_paused;
}

int LMRPlatformSimulator::heldRequests() const
{
    // 0 while stopped; the same holds for answersPending.
    return m_server ? m_server->heldRequests() : 0;
}

int LMRPlatformSimulator::answersPending(const QString &path) const
{
    return m_server ? m_server->answersPending(path) : 0;
}

void LMRPlatformSimulator::pauseAfterNext(const QString &path)
{
    // The mutex pairs with the check in onHandled, so arming and firing cannot race. A new call
    // replaces a path that is armed but has not fired yet.
    QMutexLocker lock(&m_pauseMutex);
    m_pauseAfterPath = path;
}
