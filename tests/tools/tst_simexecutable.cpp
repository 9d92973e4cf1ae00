// The lumora-platform-sim program: options, the port line, control endpoints, clean stop.
#include "simtestclient.h"

#include <QJsonArray>
#include <QProcess>
#include <QtTest>
#include <csignal>

// Runs one shared simulator process for most tests, started once in initTestCase, and reaches it
// over HTTP through SimTestClient; refusesBadOptions and stopsCleanlyOnTerminate start their own
// short-lived processes instead.
class TestSimExecutable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlForcesAnswers_data();
    void controlForcesAnswers();
    void controlSteersSignInAndBroadcasts();
    void requestsCanBeReadBack();
    void badControlRequests_data();
    void badControlRequests();
    void refusesBadOptions_data();
    void refusesBadOptions();
    void stopsCleanlyOnTerminate();

private:
    static QString program();
    // Sends a GET to /__sim/ plus the given path and query, records a test failure if the status
    // differs from expectedStatus, and still returns the parsed JSON body.
    QJsonObject control(const QString &pathAndQuery, int expectedStatus = 200);

    // Started in initTestCase and left running for all the slots that follow, so simulator state
    // carries over from one test to the next unless a test resets it.
    QProcess m_process;
    // Passed as --data-dir; the temporary folder is removed when the test object is destroyed.
    QTemporaryDir m_data;
    // Stays null until initTestCase has read the port, so every slot depends on initTestCase
    // having succeeded.
    std::unique_ptr<SimTestClient> m_client;
};

QString TestSimExecutable::program()
{
    // If LMR_BIN_DIR is unset this becomes a bare root path, and the executable check in
    // initTestCase fails with that path as its message.
    return qEnvironmentVariable("LMR_BIN_DIR") + QStringLiteral("/lumora-platform-sim");
}

void TestSimExecutable::initTestCase()
{
    QVERIFY2(QFileInfo(program()).isExecutable(), qPrintable(program()));
    // --port 0 lets the program choose a free port; the first stdout line must then be that port
    // number, as decimal text.
    m_process.start(program(), {"--port", "0", "--qr-polls", "1", "--rtmp-base",
                                "rtmp://127.0.0.1:19350/app/", "--data-dir", m_data.path()});
    QVERIFY(m_process.waitForStarted());
    // Waits up to 10 seconds for the port line, since the process may need time to bind before
    // printing.
    QTRY_VERIFY_WITH_TIMEOUT(m_process.canReadLine(), 10000);
    const QByteArray first = m_process.readLine().trimmed();
    bool ok = false;
    const int port = first.toInt(&ok);
    // The parsed value must be a valid TCP port (1 to 65535); the raw line is shown on failure.
    QVERIFY2(ok && port > 0 && port < 65536, first.constData());
    m_client = std::make_unique<SimTestClient>(QStringLiteral("http://127.0.0.1:%1").arg(port));
    // Theme packages are written into the data folder.
    QVERIFY(QFile::exists(m_data.filePath(QStringLiteral("themes/101.zip"))));
}

void TestSimExecutable::cleanupTestCase()
{
    // Kills the process only if it is still running, then waits so that no child outlives the test
    // run.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QJsonObject TestSimExecutable::control(const QString &pathAndQuery, int expectedStatus)
{
    const SimTestReply reply = m_client->get(QStringLiteral("/__sim/") + pathAndQuery);
    // QCOMPARE expands to a bare return on failure, which cannot compile in a function returning
    // QJsonObject, so it is wrapped in a void lambda; the failure is still recorded.
    [&] { QCOMPARE(reply.status, expectedStatus); }();
    return reply.json();
}

void TestSimExecutable::controlForcesAnswers_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");
    // data is percent-encoded JSON {"a":1}; the forced answer must carry result 302, msg xyz and
    // that object as data.
    QTest::newRow("result with data")
        << QStringLiteral("result=302&msg=xyz&data=%7B%22a%22%3A1%7D") << 200 << 302;
    // With only an HTTP status or a raw body forced, the test expects result() to yield -1 because
    // no result field is compared.
    QTest::newRow("http status") << QStringLiteral("http=502") << 502 << -1;
    QTest::newRow("raw body") << QStringLiteral("raw=oops") << 200 << -1;
}

void TestSimExecutable::controlForcesAnswers()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(int, result);
    QVERIFY(control(QStringLiteral("force?path=/openapi/pc_live_tool/check_version&") + query)
                .value(QLatin1String("ok"))
                .toBool());
    const SimTestReply forced =
        m_client->call(QStringLiteral("/pc_live_tool/check_version"), {{"sdkid", "58261"}});
    QCOMPARE(forced.status, status);
    QCOMPARE(forced.result(), result);
    if (result == 302) {
        QCOMPARE(forced.json().value(QLatin1String("msg")).toString(), QStringLiteral("xyz"));
        QCOMPARE(forced.data().toObject().value(QLatin1String("a")).toInt(), 1);
    }
    // A second identical call answers normally with result 1, so each force is expected to affect
    // only one following call.
    QCOMPARE(m_client->call(QStringLiteral("/pc_live_tool/check_version"), {{"sdkid", "58261"}}).result(), 1);
}

void TestSimExecutable::controlSteersSignInAndBroadcasts()
{
    // --qr-polls 1: the second poll confirms.
    const QMap<QString, QString> poll{{"code", "exe-code"}, {"sdkid", "58261"}};
    // The first poll is still pending (0); with --qr-polls 1 the next one confirms (1).
    QCOMPARE(m_client->call(QStringLiteral("/qrcode/check_login"), poll).result(), 0);
    QCOMPARE(m_client->call(QStringLiteral("/qrcode/check_login"), poll).result(), 1);
    QVERIFY(control(QStringLiteral("login_account?member=10002")).value(QLatin1String("ok")).toBool());
    // Setting polls to 0 changes the next check_login for a fresh code to answer 505 instead of
    // pending.
    QVERIFY(control(QStringLiteral("qr/polls?n=0")).value(QLatin1String("ok")).toBool());
    QCOMPARE(m_client->call(QStringLiteral("/qrcode/check_login"), {{"code", "exe-2"}, {"sdkid", "58261"}})
                 .result(),
             505);
    // An explicit confirm for code exe-3 as member 10001 makes the very next poll for that code
    // succeed.
    QVERIFY(
        control(QStringLiteral("qr/confirm?code=exe-3&member=10001")).value(QLatin1String("ok")).toBool());
    QCOMPARE(m_client->call(QStringLiteral("/qrcode/check_login"), {{"code", "exe-3"}, {"sdkid", "58261"}})
                 .result(),
             1);

    const QString scid =
        control(QStringLiteral("living?member=10001")).value(QLatin1String("scid")).toString();
    QVERIFY(!scid.isEmpty());
    const QJsonObject state = control(QStringLiteral("state"));
    bool found = false;
    for (const QJsonValue &b : state.value(QLatin1String("broadcasts")).toArray()) {
        if (b.toObject().value(QLatin1String("scid")).toString() == scid) {
            found = true;
            // The push address follows --rtmp-base.
            QVERIFY(b.toObject()
                        .value(QLatin1String("rtmpurl"))
                        .toString()
                        .startsWith(QLatin1String("rtmp://127.0.0.1:19350/app/")));
            // Guards against a doubled slash where the stream path is joined to a base that
            // already ends in '/'.
            QVERIFY(
                !b.toObject().value(QLatin1String("rtmpurl")).toString().contains(QLatin1String("app//")));
        }
    }
    QVERIFY(found);
    // The newest living broadcast's push address, as plain text for scripts.
    const SimTestReply push = m_client->get(QStringLiteral("/__sim/push_url"));
    QCOMPARE(push.status, 200);
    // The plain-text push_url body, once trimmed, must equal the rtmpurl that the broadcast
    // endpoint reports for this scid.
    QCOMPARE(QString::fromUtf8(push.body.trimmed()), control(QStringLiteral("broadcast?scid=") + scid)
                                                         .value(QLatin1String("broadcast"))
                                                         .toObject()
                                                         .value(QLatin1String("rtmpurl"))
                                                         .toString());
    QVERIFY(control(QStringLiteral("live_status?scid=%1&status=-1").arg(scid))
                .value(QLatin1String("ok"))
                .toBool());
    // Reads this scid's entry from get_live_status data; -100 is returned when the entry is
    // missing, which marks an unknown broadcast.
    auto status = [&] {
        return m_client->call(QStringLiteral("/live_v2/get_live_status"), {}, "&scids=" + scid.toLatin1())
            .data()
            .toObject()
            .value(scid)
            .toInt(-100);
    };
    QCOMPARE(status(), -1);
    QVERIFY(control(QStringLiteral("force_live_status?status=11")).value(QLatin1String("ok")).toBool());
    // The forced status 11 is seen once; the following call falls back to the stored -1, so the
    // force is one-shot.
    QCOMPARE(status(), 11);
    QCOMPARE(status(), -1);
    // With status -1 the broadcast no longer counts as living, so push_url has nothing to return
    // and answers 404.
    QCOMPARE(m_client->get(QStringLiteral("/__sim/push_url")).status, 404);
    QVERIFY(control(QStringLiteral("reset")).value(QLatin1String("ok")).toBool());
    // After reset the broadcast is gone, so its entry is missing and the default -100 comes back.
    QCOMPARE(status(), -100);
}

void TestSimExecutable::requestsCanBeReadBack()
{
    // Clears the request log first so that only the call below can match the path filter.
    QVERIFY(control(QStringLiteral("requests/clear")).value(QLatin1String("ok")).toBool());
    // memberid and key are passed as signed parameters, while page and limit are appended raw,
    // outside the signature.
    m_client->call(QStringLiteral("/topic/search_topic_tip"), {{"memberid", "10001"}, {"key", "a b"}},
                   "&page=2&limit=5");
    const QJsonArray list = control(QStringLiteral("requests?path=/openapi/topic/search_topic_tip"))
                                .value(QLatin1String("requests"))
                                .toArray();
    QCOMPARE(list.size(), 1);
    const QJsonObject seen = list.first().toObject();
    QVERIFY(seen.value(QLatin1String("signature_valid")).toBool());
    QCOMPARE(seen.value(QLatin1String("sdkid_signed")).toBool(), false);
    QCOMPARE(seen.value(QLatin1String("signed_params")).toObject(),
             QJsonObject({{"key", "a b"}, {"memberid", "10001"}}));
    // Raw fields are kept as name/value pairs in the order sent: page, then limit.
    QCOMPARE(seen.value(QLatin1String("raw_fields")).toArray(),
             QJsonArray({QJsonArray{"page", "2"}, QJsonArray{"limit", "5"}}));
    QCOMPARE(seen.value(QLatin1String("result")).toInt(), 1);
}

void TestSimExecutable::badControlRequests_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::newRow("unknown command") << QStringLiteral("nothing") << 404;
    QTest::newRow("force without path") << QStringLiteral("force?result=1") << 400;
    QTest::newRow("force without answer") << QStringLiteral("force?path=/x") << 400;
    QTest::newRow("force with bad data") << QStringLiteral("force?path=/x&result=1&data=%7B") << 400;
    QTest::newRow("unknown member") << QStringLiteral("login_account?member=1") << 400;
    QTest::newRow("status of unknown broadcast") << QStringLiteral("live_status?scid=none&status=1") << 400;
    QTest::newRow("unknown layout") << QStringLiteral("live_config?layout=wide") << 400;
}

void TestSimExecutable::badControlRequests()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    // Every bad control request must both set the expected status and answer ok=false with a
    // non-empty error text.
    const QJsonObject reply = control(query, status);
    QCOMPARE(reply.value(QLatin1String("ok")).toBool(), false);
    QVERIFY(!reply.value(QLatin1String("error")).toString().isEmpty());
}

void TestSimExecutable::refusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("port not a number") << QStringList{"--port", "abc"};
    QTest::newRow("port too large") << QStringList{"--port", "70000"};
    QTest::newRow("poll count not a number") << QStringList{"--qr-polls", "x"};
    QTest::newRow("unknown layout") << QStringList{"--config-layout", "wide"};
}

// Each bad option must make the program exit normally with code 2, write a message to stderr and
// print nothing to stdout, so no port line appears.
void TestSimExecutable::refusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QProcess process;
    process.start(program(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(!process.readAllStandardError().isEmpty());
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestSimExecutable::stopsCleanlyOnTerminate()
{
    QProcess process;
    process.start(program(), {"--port", "0"});
    QVERIFY(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
    const int port = process.readLine().trimmed().toInt();
    QVERIFY(port > 0);
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The port is free again.
    SimTestClient client(QStringLiteral("http://127.0.0.1:%1").arg(port));
    // Status 0 means nothing answered on the old port, so the listening socket was closed on
    // shutdown.
    QCOMPARE(client.get(QStringLiteral("/")).status, 0);
}

QTEST_GUILESS_MAIN(TestSimExecutable)
#include "tst_simexecutable.moc"
