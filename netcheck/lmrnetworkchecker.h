#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

// Watches, on its own thread, whether the computer has a usable network connection and reports each
// change (1 connected, 0 not). The first report comes one interval after the start.
class LMRNetworkChecker : public QThread
{
    Q_OBJECT

public:
    struct InterfaceState
    {
        bool up = false;
        bool running = false;
        bool loopback = false;
        int addressCount = 0;
    };

    explicit LMRNetworkChecker(QObject *parent = nullptr);

    // Time between two checks (and before the first); 5000 ms unless changed before start().
    void setInterval(int ms);
    int interval() const;

    // With a probe host, "connected" means a TCP connection to host:port opens in time, instead of
    // looking at the network interfaces. Set it before start().
    void setProbeHost(const QString &host, quint16 port);

    // Connected when at least one interface is up, running, not loopback and has an address.
    static bool isConnected(const QVector<InterfaceState> &interfaces);
    static QVector<InterfaceState> systemInterfaces();

    // One evaluation of the connected test.
    bool checkConnected() const;

signals:
    void networkCheckerNotifyChanged(int status);

protected:
    void run() override;

private:
    // Sleeps one interval; true when interruption was requested meanwhile.
    bool sleepInterrupted();

    mutable QMutex m_mutex;
    int m_interval = 5000;
    QString m_probeHost;
    quint16 m_probePort = 0;
};
