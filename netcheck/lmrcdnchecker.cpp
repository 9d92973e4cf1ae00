/*
 * Runs the CDN upload test. startCheck fetches the node list through the API service, and
 * finishedGetCDNIpList parses it. Through the updatedCDNList signal, finishedUpdatedCDNList then
 * resets the results and calls runNextTest. runNextTest uploads to the current node until that
 * node has testsPerNode results, then moves to the next node, and reports finishedSpeedTest once
 * past the last node. Each finishedUploadTest records a speed and calls runNextTest again. The
 * payload digits come from a process-wide singleton built on a worker thread, and a test that
 * finds them unready waits for its ready signal. The request in flight is kept in m_pending so
 * that cancel can abort it.
 */
#include "lmrcdnchecker.h"

#include "lmrapiroute.h"
#include "lmrapiservice.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QThread>
#include <cstdlib>

namespace {

// hostsForApiHost compares the configured API host against this exact string.
const char *const BuiltInApiHost = "https://openapi.lumora.tv";
const char *const BuiltInDetectionHost = "cdndetect.lumora.tv";
const char *const BuiltInPushHost = "push.lumora.tv";

// Digit i is the first rand() after srand(i), modulo 10. Seeding the generator a million times takes
// seconds, so the digits are built once per process, away from the GUI thread, with a private
// generator state where the C library offers one (the same sequence as srand/rand).
QByteArray buildDigits(qint64 size)
{
    // Every byte is written below, so the array starts uninitialized.
    QByteArray digits(int(size), Qt::Uninitialized);
#ifdef __GLIBC__
    // With glibc's reentrant generator, the process-wide rand() state is left untouched while the
    // digits are built on another thread.
    char stateBuffer[128];
    random_data state{};
    // The initial seed does not matter, because each index reseeds the state before drawing.
    initstate_r(1, stateBuffer, sizeof stateBuffer, &state);
    for (qint64 i = 0; i < size; ++i) {
        int32_t value = 0;
        srandom_r(unsigned(i), &state);
        random_r(&state, &value);
        // random_r yields a non-negative value, so value % 10 is always a single digit.
        digits[int(i)] = char('0' + value % 10);
    }
#else
    for (qint64 i = 0; i < size; ++i) {
        std::srand(unsigned(i));
        digits[int(i)] = char('0' + std::rand() % 10);
    }
#endif
    return digits;
}

} // namespace

qint32 CDNNode::averageSpeed() const
{
    if (speeds.isEmpty())
        return 0;
    qint32 sum = 0;
    for (qint32 speed : speeds)
        sum += speed;
    // Example: speeds 3 and 4 give 7 / 2 = 3.5, truncated to 3.
    return qint32(float(sum) / float(speeds.size()));
}

LMRCDNChecker::Hosts LMRCDNChecker::hostsForApiHost(const QString &apiBaseHost)
{
    const QUrl api(apiBaseHost);
    if (apiBaseHost.isEmpty() || apiBaseHost == QLatin1String(BuiltInApiHost) || api.host().isEmpty())
        return {QString::fromLatin1(BuiltInDetectionHost), QString::fromLatin1(BuiltInPushHost)};
    return {api.authority(), api.host()};
}

// api is dereferenced at once, so it must not be null.
LMRCDNChecker::LMRCDNChecker(LMRApiService *api, QObject *parent, qint64 payloadSize, int testsPerNode)
    : QObject(parent), m_api(api), m_hosts(hostsForApiHost(api->baseHost())), m_payloadSize(payloadSize),
      m_testsPerNode(testsPerNode)
{
    // Built while the node list is fetched.
    LMRCDNPayload::instance()->prepare(m_payloadSize);
}

LMRCDNChecker::~LMRCDNChecker()
{
    // Aborts and deletes any reply in flight, so no reply reaches a destroyed checker.
    cancel();
}

qint64 LMRCDNChecker::now() const
{
    // An installed clock replaces wall time in both the start and the end of each upload
    // measurement.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QUrl LMRCDNChecker::detectionUrl() const
{
    return QUrl(QStringLiteral("http://") + m_hosts.detectionHost +
                QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action?domain=") + m_hosts.pushHost);
}

QUrl LMRCDNChecker::uploadUrl(const CDNNode &node, qint64 startTime) const
{
    // The start time goes into the query as v=, so uploads started in different milliseconds have
    // different URLs.
    return QUrl(QString::asprintf("http://%s/chinanetcenter/wangsu_test.flv?wsHost=",
                                  node.ip.toLatin1().constData()) +
                m_hosts.pushHost + QString::asprintf("&v=%lld", static_cast<long long>(startTime)));
}

LMRCDNPayload *LMRCDNPayload::instance()
{
    // Created on first use; the one instance lives until the process exits and is shared by every
    // checker.
    static LMRCDNPayload payload;
    return &payload;
}

bool LMRCDNPayload::isReady(qint64 size) const
{
    return m_digits.size() >= size;
}

void LMRCDNPayload::prepare(qint64 size)
{
    // Returns early when enough digits already exist or a running build already covers the size. A
    // larger size starts another build alongside the first.
    if (isReady(size) || (m_builder && m_building >= size))
        return;
    m_building = size;
    // The result lives on the heap so the thread and the finished handler can share it; the
    // handler deletes it.
    auto *result = new QByteArray;
    QThread *builder = QThread::create([result, size] { *result = buildDigits(size); });
    m_builder = builder;
    // Because this object is the context, the handler runs on this object's thread, not on the
    // builder thread.
    connect(builder, &QThread::finished, this, [this, builder, result] {
        // A smaller build that finishes later never replaces a larger one.
        if (result->size() > m_digits.size())
            m_digits = *result;
        delete result;
        // m_builder is cleared only if no newer build has replaced it since.
        if (m_builder == builder)
            m_builder = nullptr;
        builder->deleteLater();
        // ready is emitted for every finished build, even one whose result was dropped, so waiters
        // re-check isReady.
        emit ready();
    });
    builder->start(QThread::LowPriority);
}

QByteArray LMRCDNPayload::digits(qint64 size)
{
    // Builds synchronously on the calling thread, which can take seconds; left() trims a longer
    // stored string to size.
    if (!isReady(size))
        m_digits = buildDigits(size);
    return m_digits.left(int(size));
}

QByteArray LMRCDNChecker::uploadBody(qint64 payloadSize)
{
    return QByteArrayLiteral("fileData=") + LMRCDNPayload::instance()->digits(payloadSize);
}

void LMRCDNChecker::startCheck()
{
    // The list signal is connected only once, however often startCheck runs.
    if (!m_listConnected) {
        connect(this, &LMRCDNChecker::updatedCDNList, this, &LMRCDNChecker::finishedUpdatedCDNList);
        m_listConnected = true;
    }
    // A previous request or payload wait is dropped before the new fetch starts.
    cancel();
    // Replies go to the slots named here by string, so those names must keep matching the public
    // slots.
    m_pending = m_api->getRaw(detectionUrl(), this,
                              LMRApiRoute::rawReplies(this, "finishedGetCDNIpList", "finishedError"));
}

void LMRCDNChecker::finishedGetCDNIpList(const QByteArray &ipListData)
{
    m_pending = nullptr;
    const QJsonDocument doc = QJsonDocument::fromJson(ipListData);
    // A reply that is not a JSON array keeps the previous node list, and the test still runs over
    // that list.
    if (doc.isArray()) {
        m_nodes.clear();
        const QJsonArray list = doc.array();
        for (const QJsonValue &value : list) {
            const QJsonObject item = value.toObject();
            CDNNode node;
            node.province = item.value(QStringLiteral("province")).toString();
            node.isp = item.value(QStringLiteral("isp")).toString();
            node.ip = item.value(QStringLiteral("ip")).toString();
            node.name = node.province + node.isp;
            m_nodes.append(node);
        }
    }
    emit updatedCDNList();
}

void LMRCDNChecker::finishedUpdatedCDNList()
{
    m_currentIndex = 0;
    resetResults();
    runNextTest();
}

void LMRCDNChecker::resetResults()
{
    for (CDNNode &node : m_nodes) {
        node.testCount = 0;
        node.speeds.clear();
    }
}

void LMRCDNChecker::runNextTest()
{
    // An empty node list ends the run as a failure.
    if (m_nodes.isEmpty()) {
        emit finishedSpeedTest(false);
        return;
    }
    // Moves on once the current node has testsPerNode results. Example with 3 tests per node:
    // after node 0's third upload, testCount 3 moves the index to 1.
    if (m_currentIndex < m_nodes.size() && m_nodes.at(m_currentIndex).testCount >= m_testsPerNode)
        ++m_currentIndex;
    // Past the last node, every node has been measured and the run succeeds; a negative index set
    // through setCurrentIndex also ends it this way.
    if (m_currentIndex < 0 || m_currentIndex >= m_nodes.size()) {
        emit finishedSpeedTest(true);
        return;
    }
    LMRCDNPayload *payload = LMRCDNPayload::instance();
    if (!payload->isReady(m_payloadSize)) {
        // Resumed once the digits exist; the measurement starts only then.
        if (!m_waitForPayload)
            m_waitForPayload = connect(payload, &LMRCDNPayload::ready, this, [this] {
                disconnect(m_waitForPayload);
                m_waitForPayload = {};
                runNextTest();
            });
        payload->prepare(m_payloadSize);
        return;
    }
    const QByteArray body = uploadBody(m_payloadSize);
    // The clock starts after the body is built, so building the payload is not counted against the
    // upload speed.
    m_testStartTime = now();
    m_pending = m_api->postRaw(
        uploadUrl(m_nodes.at(m_currentIndex), m_testStartTime), body, this,
        LMRApiRoute::rawReplies(this, "finishedUploadTest", "finishedError", "onUploadProgress"));
}

void LMRCDNChecker::finishedUploadTest(const QByteArray &)
{
    m_pending = nullptr;
    // A reply that arrives after the index has moved off the list records nothing.
    if (m_currentIndex < 0 || m_currentIndex >= m_nodes.size())
        return;
    CDNNode &node = m_nodes[m_currentIndex];
    ++node.testCount;
    // An upload within the same millisecond counts as one millisecond rather than dividing by zero.
    const qint64 elapsed = qMax<qint64>(1, now() - m_testStartTime);
    // Example: 1,048,576 bytes in 500 ms gives 1,048,576 × 1000 / 500 = 2,097,152 bytes per
    // second.
    node.speeds.append(qint32(double(m_payloadSize) * 1000.0 / double(elapsed)));
    runNextTest();
}

void LMRCDNChecker::finishedError()
{
    m_pending = nullptr;
    // Any failed request, whether the list fetch or an upload, ends the whole test; no further
    // uploads are made.
    emit errorSpeedTest();
}

void LMRCDNChecker::onUploadProgress(qint64 bytesSent, qint64)
{
    if (bytesSent == 0 || m_nodes.isEmpty() || m_currentIndex >= m_nodes.size())
        return;
    // Example: 2 nodes, 3 tests and a 1 MiB payload make a 6 MiB total. On node 1 after its first
    // upload, done is (1 + 3 × 1) MiB plus the bytes sent, so 0.5 MiB sent gives 4.5 / 6 = 75
    // percent.
    const qint64 total = qint64(m_nodes.size()) * m_testsPerNode * m_payloadSize;
    const qint64 done =
        qint64(m_nodes.at(m_currentIndex).testCount + m_testsPerNode * m_currentIndex) * m_payloadSize +
        bytesSent;
    // The form's field name makes the last upload a few bytes longer than its digits.
    emit speedTestProgress(qMin(100, int(float(done) * 100.0f / float(total))));
}

void LMRCDNChecker::cancel()
{
    if (m_waitForPayload) {
        disconnect(m_waitForPayload);
        m_waitForPayload = {};
    }
    if (!m_pending)
        return;
    // Deleted at once: the aborted request's queued reports then reach nobody.
    QNetworkReply *reply = m_pending.data();
    m_pending = nullptr;
    reply->abort();
    delete reply;
}
