/*
 * Polls connectivity on its own thread. run sleeps one interval, then alternates a check with a
 * sleep and emits only when the result changes, so the first check always reports. checkConnected
 * copies the settings under the mutex, then either inspects the network interfaces or opens a TCP
 * connection to the probe host. Sleeps are cut into 50 ms slices, so requestInterruption stops the
 * loop within about one slice, plus any probe attempt under way.
 */
#include "lmrnetworkchecker.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QTcpSocket>

namespace {
// Upper bound of one probe connection attempt, so shutdown never waits long for it.
constexpr int MaxProbeTimeoutMs = 3000;
// Interruption is checked this often while sleeping.
constexpr int SleepSliceMs = 50;
} // namespace

LMRNetworkChecker::LMRNetworkChecker(QObject *parent) : QThread(parent)
{
}

void LMRNetworkChecker::setInterval(int ms)
{
    QMutexLocker lock(&m_mutex);
    // Intervals below 1 ms become 1.
    m_interval = qMax(1, ms);
}

int LMRNetworkChecker::interval() const
{
    QMutexLocker lock(&m_mutex);
    return m_interval;
}

void LMRNetworkChecker::setProbeHost(const QString &host, quint16 port)
{
    QMutexLocker lock(&m_mutex);
    m_probeHost = host;
    m_probePort = port;
}

bool LMRNetworkChecker::isConnected(const QVector<InterfaceState> &interfaces)
{
    for (const InterfaceState &i : interfaces) {
        if (i.up && i.running && !i.loopback && i.addressCount > 0)
            return true;
    }
    return false;
}

QVector<LMRNetworkChecker::InterfaceState> LMRNetworkChecker::systemInterfaces()
{
    QVector<InterfaceState> states;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : all) {
        const QNetworkInterface::InterfaceFlags flags = i.flags();
        InterfaceState s;
        s.up = flags.testFlag(QNetworkInterface::IsUp);
        s.running = flags.testFlag(QNetworkInterface::IsRunning);
        s.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        s.addressCount = i.addressEntries().size();
        states.append(s);
    }
    return states;
}

bool LMRNetworkChecker::checkConnected() const
{
    QString host;
    quint16 port = 0;
    int timeout = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Copies are taken so the lock is not held during the blocking connection attempt below.
        host = m_probeHost;
        port = m_probePort;
        // A probe waits at most one interval and never more than 3000 ms.
        timeout = qMin(m_interval, MaxProbeTimeoutMs);
    }
    if (host.isEmpty())
        return isConnected(systemInterfaces());

    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool connected = socket.waitForConnected(timeout);
    // abort closes the socket at once instead of waiting for a graceful disconnect.
    socket.abort();
    return connected;
}

void LMRNetworkChecker::run()
{
    // -1 matches neither status, so the first check always emits.
    int lastStatus = -1;
    if (sleepInterrupted())
        return;
    for (;;) {
        const int status = checkConnected() ? 1 : 0;
        if (status != lastStatus) {
            lastStatus = status;
            emit networkCheckerNotifyChanged(status);
        }
        if (sleepInterrupted())
            return;
    }
}

bool LMRNetworkChecker::sleepInterrupted()
{
    // The interval is read when each sleep starts, so a change takes effect from the next sleep
    // on.
    QDeadlineTimer deadline(interval());
    while (!deadline.hasExpired()) {
        if (isInterruptionRequested())
            return true;
        // Example: with 120 ms left the thread sleeps 50 ms; with 20 ms left it sleeps 20 ms; the
        // lower bound of 1 ms avoids a zero-length sleep.
        msleep(static_cast<unsigned long>(
            qMin<qint64>(SleepSliceMs, qMax<qint64>(1, deadline.remainingTime()))));
    }
    // Checked once more after the last slice, so a request made during it stops the loop before
    // another check runs.
    return isInterruptionRequested();
}
