#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>
#include <functional>

class LMRApiService;

// One edge node of the CDN that carries the platform's streams, with the speeds measured on it.
struct CDNNode
{
    QString name; // province followed by isp
    QString ip;   // host (and port) of the upload test
    QString isp;
    QString province;
    int testCount = 0;
    QList<qint32> speeds; // bytes per second, one per finished upload

    // Sum of the speeds over their number, truncated; 0 without speeds.
    qint32 averageSpeed() const;
};

// The upload test's digits, built once per process on a thread of their own.
class LMRCDNPayload : public QObject
{
    Q_OBJECT

public:
    static LMRCDNPayload *instance();
    bool isReady(qint64 size) const;
    // Starts building when needed; ready() follows on the GUI thread.
    void prepare(qint64 size);
    // The first size digits, built here and now when they are not ready.
    QByteArray digits(qint64 size);

signals:
    void ready();

private:
    QByteArray m_digits;
    QThread *m_builder = nullptr;
    qint64 m_building = 0;
};

// Measures how fast this computer uploads to the CDN: asks the vendor's detection service for the
// nodes serving the push domain, then uploads a fixed payload to each node several times, one
// request at a time, and records the speed of every upload.
class LMRCDNChecker : public QObject
{
    Q_OBJECT

public:
    // Where the detection service runs and which push domain is tested.
    struct Hosts
    {
        QString detectionHost; // host[:port] of the vendor's detection service
        QString pushHost;      // the platform's RTMP push host name
    };
    // The built-in hosts; a platform other than the built-in one (-apihost) plays the vendor too.
    static Hosts hostsForApiHost(const QString &apiBaseHost);

    // api: the platform client the node list is fetched and the uploads are sent through.
    explicit LMRCDNChecker(LMRApiService *api, QObject *parent = nullptr, qint64 payloadSize = 0x100000,
                           int testsPerNode = 3);
    ~LMRCDNChecker() override;

    void setHosts(const Hosts &hosts) { m_hosts = hosts; }
    Hosts hosts() const { return m_hosts; }
    // Milliseconds since the epoch; replaceable so that timing can be checked exactly.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    qint64 payloadSize() const { return m_payloadSize; }
    int testsPerNode() const { return m_testsPerNode; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }
    const QList<CDNNode> &nodes() const { return m_nodes; }
    bool isRunning() const { return m_pending != nullptr || bool(m_waitForPayload); }

    QUrl detectionUrl() const;
    QUrl uploadUrl(const CDNNode &node, qint64 startTime) const;
    // "fileData=" and payloadSize digits; digit i is rand() after srand(i), modulo 10.
    static QByteArray uploadBody(qint64 payloadSize);

    void startCheck();
    void runNextTest();
    void resetResults();
    // Stops the request in flight; nothing more is measured or reported for it.
    void cancel();

signals:
    void updatedCDNList();
    void speedTestProgress(int percent);
    void finishedSpeedTest(bool succeed);
    void errorSpeedTest();

public slots:
    void finishedGetCDNIpList(const QByteArray &ipListData);
    void finishedUploadTest(const QByteArray &respData);
    void finishedUpdatedCDNList();
    void finishedError();
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);

private:
    qint64 now() const;

    QPointer<LMRApiService> m_api;
    Hosts m_hosts;
    const qint64 m_payloadSize;
    const int m_testsPerNode;
    int m_currentIndex = 0;
    QList<CDNNode> m_nodes;
    qint64 m_testStartTime = 0;
    std::function<qint64()> m_clock;
    QPointer<QNetworkReply> m_pending;
    bool m_listConnected = false;
    QMetaObject::Connection m_waitForPayload;
};
