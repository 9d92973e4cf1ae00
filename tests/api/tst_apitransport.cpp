/*
 * Sends LMRApiService requests to a local HttpCapture server that m_bench starts before each test
 * and stops after it, then checks both what goes out on the wire and what reaches the callbacks.
 * ApiReceiver records each delivery into an ApiLog through named slots: finish, error, raw and
 * upload progress. Lambda handlers instead receive LMRApiReply values. Deliveries are
 * asynchronous, so checks wait with QTRY_* or qWaitFor and then make sure nothing further arrives.
 * Tests cover signed posts, reply parsing, HTTP, connection and time-out failures, owners
 * destroyed mid-request, unresolved slot names, raw requests and multipart upload.
 */
#include "apireceiver.h"
#include "apitestbench.h"
#include "httpcapture.h"
#include "lmrapiservice.h"
#include "lmrtestwait.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <algorithm>

namespace {

// One multipart section, holding its trimmed header lines and its body kept as raw bytes so binary
// content can be compared exactly.
struct Part
{
    QList<QByteArray> headerLines;
    QByteArray body;
};

// Splits a multipart body on its boundary, keeping each part's raw header lines.
QList<Part> splitMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<Part> parts;
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // A "--" right after the delimiter marks the closing delimiter, which ends the walk.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        // The search includes the preceding CRLF because that CRLF belongs to the next delimiter,
        // not to the body. It also means a bare "--" inside the content cannot end a part.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const int split = chunk.indexOf("\r\n\r\n");
        Part part;
        // Splitting on LF and then trimming strips the CR left by each CRLF line ending.
        part.headerLines = chunk.left(split).split('\n');
        for (QByteArray &line : part.headerLines)
            line = line.trimmed();
        part.body = chunk.mid(split + 4);
        parts << part;
        // Skips the CRLF so that pos lands on the next delimiter for the following loop check.
        pos = next + 2;
    }
    return parts;
}

QByteArray partName(const Part &part)
{
    // The name comes from the first header line only; when there is no match, the name is empty.
    const QRegularExpression re(QStringLiteral("name=\"([^\"]*)\""));
    return re.match(QString::fromLatin1(part.headerLines.value(0))).captured(1).toLatin1();
}

} // namespace

class TestApiTransport : public QObject
{
    Q_OBJECT

    ApiTestBench m_bench;
    // Returned by m_bench.start in init and used by every test to set replies and read captured
    // requests.
    HttpCapture *m_server = nullptr;

    LMRApiService *api() { return LMRApiService::instance(); }

private Q_SLOTS:
    void init()
    {
        m_server = m_bench.start("tok");
        // Stops the test early if the bench could not start a server.
        QVERIFY(m_server);
    }

    void cleanup() { m_bench.stop(); }

    void signedRequestOnTheWire()
    {
        ApiLog log;
        ApiReceiver receiver(&log);
        // page and limit are sent after the sign as raw fields; only memberid is signed, and sdkid
        // is appended unsigned. The regex below captures the time and the sign so the hash can be
        // recomputed.
        api()->getRankTopics("42", 2, 20, &receiver, ApiReceiver::callbacks());
        QVERIFY(m_server->waitForRequests(1));
        const CapturedRequest request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/openapi/topic/get_rank_topics"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!request.hasHeader("Authorization"));
        QVERIFY(!request.hasHeader("Cookie"));

        const QRegularExpression re(QStringLiteral("^time=(\\d+)&memberid=42&sdkid=58261&sign=([0-9a-f]{32})"
                                                   "&page=2&limit=20$"));
        const auto match = re.match(QString::fromLatin1(request.body));
        QVERIFY2(match.hasMatch(), request.body.constData());
        // Raw trailing fields and the appended id stay out of the signature.
        const QByteArray signText = "memberid=42&q7wd2m0xke&" + match.captured(1).toLatin1();
        QCOMPARE(match.captured(2).toLatin1(),
                 QCryptographicHash::hash(signText, QCryptographicHash::Md5).toHex());
        // Waits until the reply has actually been delivered once as a finish.
        QTRY_COMPARE(log.finishCalls, 1);
    }

    void envelope_data()
    {
        // Any 200 body ends in a finish with a result and an object. Non-JSON, arrays and empty
        // bodies give -1 with an empty object. A text result keeps the object but reports -1.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("result");
        QTest::addColumn<QJsonObject>("object");
        QTest::newRow("success") << QByteArray(R"({"result":1,"msg":"ok","data":{"scid":"x"}})") << 1
                                 << QJsonObject{
                                        {"result", 1}, {"msg", "ok"}, {"data", QJsonObject{{"scid", "x"}}}};
        QTest::newRow("platform code") << QByteArray(R"({"result":505,"msg":"no"})") << 505
                                       << QJsonObject{{"result", 505}, {"msg", "no"}};
        QTest::newRow("empty object") << QByteArray("{}") << -1 << QJsonObject();
        QTest::newRow("text result") << QByteArray(R"({"result":"1"})") << -1 << QJsonObject{{"result", "1"}};
        QTest::newRow("not json") << QByteArray("<html>502</html>") << -1 << QJsonObject();
        QTest::newRow("array") << QByteArray("[1,2]") << -1 << QJsonObject();
        QTest::newRow("empty body") << QByteArray() << -1 << QJsonObject();
    }

    void envelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, result);
        QFETCH(QJsonObject, object);
        m_server->setReply(200, body);
        ApiLog log;
        ApiReceiver receiver(&log);
        api()->checkVersion(&receiver, ApiReceiver::callbacks());
        QTRY_COMPARE(log.finishCalls, 1);
        QCOMPARE(log.result, result);
        QCOMPARE(log.object, object);
        // Even unparseable bodies never reach the error or raw slots.
        QCOMPARE(log.errorCalls, 0);
        QCOMPARE(log.rawCalls, 0);
    }

    void httpFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("400") << 400;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("503") << 503;
    }

    void httpFailure()
    {
        // An HTTP error status reaches only the error slot, even though the body looks like a
        // success.
        QFETCH(int, status);
        m_server->setReply(status, R"({"result":1})");
        ApiLog log;
        ApiReceiver receiver(&log);
        const QPointer<QNetworkReply> reply = api()->checkVersion(&receiver, ApiReceiver::callbacks());
        QTRY_COMPARE(log.errorCalls, 1);
        // The reply goes only after both its error and its finish have been handed on.
        QTRY_VERIFY(reply.isNull());
        QCOMPARE(log.errorCalls, 1);
        // No late finish arrives after the reply is gone.
        QCOMPARE(log.finishCalls, 0);
    }

    void modalErrorSlotGetsNoFinish()
    {
        m_server->setReply(500, R"({"result":1})");
        ApiLog log;
        ApiReceiver receiver(&log);
        // Modal receivers get the same single error and no finish.
        receiver.setModal(true);
        const QPointer<QNetworkReply> reply = api()->checkVersion(&receiver, ApiReceiver::callbacks());
        QTRY_COMPARE(log.errorCalls, 1);
        QTRY_VERIFY(reply.isNull());
        QCOMPARE(log.finishCalls, 0);
    }

    void connectionRefused()
    {
        QTcpServer probe;
        // Binds an ephemeral port and closes it again so nothing listens there, which makes the
        // request's connection be refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        api()->setBaseHost(QStringLiteral("http://127.0.0.1:%1").arg(port));

        ApiLog log;
        ApiReceiver receiver(&log);
        const QPointer<QNetworkReply> reply = api()->getLiveStatus("s1", &receiver, ApiReceiver::callbacks());
        QCOMPARE(log.errorCalls, 0); // never from inside the call that sent it
        QTRY_COMPARE(log.errorCalls, 1);
        QTRY_VERIFY(reply.isNull());
        QCOMPARE(log.errorCalls, 1);
        QCOMPARE(log.finishCalls, 0);
    }

    // A server that accepts the connection and never answers: the request ends as a network failure
    // once nothing was exchanged for the transfer time-out, for signed, raw and upload requests alike.
    void silentServerEndsAsNetworkFailure_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("signed") << 0;
        QTest::newRow("raw get") << 1;
        QTest::newRow("upload") << 2;
    }

    void silentServerEndsAsNetworkFailure()
    {
        QFETCH(int, kind);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        // The sockets are held open and never read, so the connection stays up but silent until
        // the 300 ms transfer time-out ends the request.
        QList<QTcpSocket *> held; // accepted and never answered
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = silent.nextPendingConnection())
                held << socket;
        });
        const QString host = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        api()->setBaseHost(host);
        api()->setTransferTimeout(300);

        ApiLog log;
        ApiReceiver receiver(&log);
        if (kind == 0)
            api()->getLiveStatus("s1", &receiver, ApiReceiver::callbacks());
        else if (kind == 1)
            api()->getRaw(QUrl(host + QStringLiteral("/x")), &receiver, ApiReceiver::callbacks());
        else
            api()->uploadImage(QStringLiteral("10001"), QByteArray(64, 'j'), &receiver,
                               ApiReceiver::callbacks());
        // The 10 s bound is far above the 300 ms time-out, which leaves room for slow machines.
        QVERIFY(QTest::qWaitFor([&] { return log.errorCalls == 1; }, 10000));
        // Proves the connection was accepted, so the failure came from the time-out rather than
        // from a refused connection.
        QVERIFY(!held.isEmpty());
        QCOMPARE(log.finishCalls + log.rawCalls, 0);
        // Restores the default so later tests are not cut short by the 300 ms setting.
        api()->setTransferTimeout(LMRApiService::DefaultTransferTimeoutMs);
        qDeleteAll(held);
    }

    // The broadcast's own requests answer a handler: once, parsed, whichever way the request ends.
    void handlerGetsOneParsedAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // answered is false only for the HTTP failure. A 200 with a body that is not JSON still
        // counts as answered, with result -1.
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("scid");
        QTest::newRow("success") << 200 << QByteArray(R"({"result":1,"data":{"scid":"x"}})") << true << 1
                                 << "x";
        QTest::newRow("platform code")
            << 200 << QByteArray(R"({"result":505,"msg":"no"})") << true << 505 << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>502</html>") << true << -1 << "";
        QTest::newRow("http failure")
            << 500 << QByteArray(R"({"result":1,"data":{"scid":"x"}})") << false << -1 << "";
    }

    void handlerGetsOneParsedAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->setReply(status, body);
        QObject owner;
        QList<LMRApiReply> answers;
        api()->getLiveStatus("s1", &owner, [&answers](const LMRApiReply &reply) { answers << reply; });
        QCOMPARE(answers.size(), 0); // never from inside the call that sent it
        QTRY_COMPARE(answers.size(), 1);
        // Gives any second delivery 100 ms to show up before the count is checked again.
        lmrWaitNothingMoreArrives(100);
        QCOMPARE(answers.size(), 1);
        QTEST(answers.first().answered, "answered");
        QTEST(answers.first().result, "result");
        QTEST(answers.first().data().value(QStringLiteral("scid")).toString(), "scid");
    }

    void handlerOfDestroyedOwnerIsNotCalled()
    {
        // With the server holding its answer, the request is still pending when the owner is
        // deleted.
        m_server->setHold(true);
        auto *owner = new QObject;
        int calls = 0;
        api()->finishLiveVideo({{"memberid", "42"}, {"scid", "s"}}, owner,
                               [&calls](const LMRApiReply &) { ++calls; });
        QVERIFY(m_server->waitForRequests(1));
        delete owner;
        // The pending request is aborted: the server sees its client go away.
        QTRY_VERIFY(m_server->clientsGone());
        lmrWaitNothingMoreArrives(100);
        QCOMPARE(calls, 0);
    }

    void destroyedReceiverCancelsAndGetsNothing()
    {
        m_server->setHold(true);
        ApiLog log;
        auto *receiver = new ApiReceiver(&log);
        api()->getMemberInfo("42", receiver, ApiReceiver::callbacks());
        QVERIFY(m_server->waitForRequests(1));
        delete receiver;
        // The pending request is aborted: the server sees its client go away.
        QTRY_VERIFY(m_server->clientsGone());
        // Whatever the abort queued has been handed on.
        QCoreApplication::sendPostedEvents();
        // delivered() would report any slot call at all, so this covers finish, error and raw
        // together.
        QVERIFY(!log.delivered());
    }

    void receiverDestroyedWhileReplyQueued()
    {
        ApiLog log;
        auto *receiver = new ApiReceiver(&log);
        const QPointer<QNetworkReply> reply = api()->checkVersion(receiver, ApiReceiver::callbacks());
        // Runs after the service has queued its own handling of the same signal.
        connect(reply, &QNetworkReply::finished, this, [receiver] { delete receiver; });
        // The reply goes with its receiver; then the queued handling runs.
        QTRY_VERIFY(reply.isNull());
        // Flushes the queued handling so the check below sees what it did.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!log.delivered());
    }

    // A slot name the receiver lacks is reported when the request is made (the reply would be
    // lost without a trace); the reply then reaches nothing, and the request still goes out.
    void unknownSlotNameIsReported()
    {
        ApiLog log;
        ApiReceiver receiver(&log);
        QStringList reported;
        LMRApiRoute::setUnresolvedHandler(
            [&reported](const QString &description) { reported << description; });
        // The expected warning is required: QTest fails the test if the warning is never printed.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchSlot.*ApiReceiver")));
        const LMRApiCallbacks callbacks{{"onApiFinishApi", "noSuchSlot"}, {"onApiError", "errorRequest"}};
        const QPointer<QNetworkReply> reply = api()->checkVersion(&receiver, callbacks);
        // Cleared at once, because the handler writes into a local list captured by reference.
        LMRApiRoute::setUnresolvedHandler(nullptr);
        QCOMPARE(reported.size(), 1);
        QVERIFY(reported.first().contains(QStringLiteral("noSuchSlot")));
        QVERIFY(m_server->waitForRequests(1));
        // The reply has come back and been handled (and gone).
        QTRY_VERIFY(reply.isNull());
        QVERIFY(!log.delivered());

        // The helper checks its names at once, before any request.
        LMRApiRoute::setUnresolvedHandler(
            [&reported](const QString &description) { reported << description; });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("didFinsh")));
        const LMRApiCallbacks built = LMRApiRoute::replies(&receiver, "didFinsh", "errorRequest");
        LMRApiRoute::setUnresolvedHandler(nullptr);
        // Only the misspelled finish name is reported; the valid error name stays in the returned
        // map.
        QCOMPARE(reported.size(), 2);
        QCOMPARE(built.value(QStringLiteral("onApiError")), QStringLiteral("errorRequest"));
    }

    void rawRequests_data()
    {
        QTest::addColumn<bool>("post");
        QTest::newRow("get") << false;
        QTest::newRow("post") << true;
    }

    void rawRequests()
    {
        QFETCH(bool, post);
        // An explicit length keeps the control bytes. Raw delivery must hand these bytes over
        // unchanged and never route them through finish.
        const QByteArray payload("not json \x01\x02", 11);
        m_server->setReply(200, payload);
        ApiLog log;
        ApiReceiver receiver(&log);
        const QUrl url(m_server->baseUrl() + "/cdn/probe?x=1");
        if (post)
            api()->postRaw(url, "a=1&b=%20", &receiver, ApiReceiver::callbacks());
        else
            api()->getRaw(url, &receiver, ApiReceiver::callbacks());
        QTRY_COMPARE(log.rawCalls, 1);
        QCOMPARE(log.raw, payload);
        QCOMPARE(log.finishCalls, 0);

        const CapturedRequest request = m_server->requests().first();
        QCOMPARE(request.target, QByteArray("/cdn/probe?x=1"));
        QCOMPARE(request.method, post ? QByteArray("POST") : QByteArray("GET"));
        // A POST body is sent verbatim, with no re-encoding of %20. A GET carries neither a body
        // nor a Content-Type.
        QCOMPARE(request.body, post ? QByteArray("a=1&b=%20") : QByteArray());
        QCOMPARE(request.header("Content-Type"),
                 post ? QByteArray("application/x-www-form-urlencoded") : QByteArray());
    }

    void coverUploadParts()
    {
        // '+', '/' and '=' show that the token part is percent-encoded (t%2Bk%2F%3D) while the
        // sign covers the raw token.
        api()->setAccessToken("t+k/=");
        // The explicit length of 16 keeps the embedded NUL. The CR LF and "--" bytes test whether
        // the file survives multipart framing byte for byte.
        QByteArray image("\xff\xd8\xff\xe0\r\n--\0\x01"
                         "binary",
                         16);
        image += QByteArray(5000, 'j');
        ApiLog log;
        ApiReceiver receiver(&log);
        api()->uploadImage("42", image, &receiver, ApiReceiver::callbacks());
        QVERIFY(m_server->waitForRequests(1));
        QTRY_COMPARE(log.finishCalls, 1);
        const CapturedRequest request = m_server->requests().first();
        QCOMPARE(request.target, QByteArray("/openapi/common/upload_image"));

        const QRegularExpression ct(QStringLiteral("^multipart/form-data; boundary=(--------\\d+)$"));
        const auto match = ct.match(QString::fromLatin1(request.header("Content-Type")));
        QVERIFY2(match.hasMatch(), request.header("Content-Type").constData());
        const QList<Part> parts = splitMultipart(request.body, match.captured(1).toLatin1());

        QList<QByteArray> names;
        for (const Part &part : parts)
            names << partName(part);
        // time comes first, and the file part comes last, after sign.
        QCOMPARE(names, (QList<QByteArray>{"time", "_accesstoken", "memberid", "sdkid", "sign", "content"}));

        // The first five parts are text fields that share one exact header layout.
        for (int i = 0; i < 5; ++i) {
            const QList<QByteArray> expected{"Content-Disposition: form-data; name=\"" + names.at(i) + "\";",
                                             "Content-Type: text/plain; charset=UTF-8",
                                             "Content-Transfer-Encoding: 8bit"};
            QCOMPARE(parts.at(i).headerLines, expected);
        }
        QCOMPARE(parts.at(1).body, QByteArray("t%2Bk%2F%3D"));
        QCOMPARE(parts.at(2).body, QByteArray("42"));
        QCOMPARE(parts.at(3).body, QByteArray("58261"));
        const QByteArray signText =
            "_accesstoken=t+k/=&memberid=42&sdkid=58261&q7wd2m0xke&" + parts.at(0).body;
        QCOMPARE(parts.at(4).body, QCryptographicHash::hash(signText, QCryptographicHash::Md5).toHex());

        // Compared exactly, including the missing spaces after ';' and ':' in these file-part
        // headers.
        const QList<QByteArray> fileHeaders{
            "Content-Disposition: form-data; name=\"content\";filename=\"cover.jpg\";",
            "Content-Type:application/octet-stream"};
        QCOMPARE(parts.at(5).headerLines, fileHeaders);
        QCOMPARE(parts.at(5).body, image);

        // Qt closes with a (0, 0) report; before that the whole body went out.
        const bool complete = std::any_of(log.uploads.cbegin(), log.uploads.cend(), [&image](const auto &p) {
            return p.first == p.second && p.second >= image.size();
        });
        QVERIFY(complete);
    }
};

QTEST_GUILESS_MAIN(TestApiTransport)
#include "tst_apitransport.moc"
