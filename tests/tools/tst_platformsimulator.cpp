// The simulated platform over real HTTP on 127.0.0.1: request checks, sign-in, broadcasts, uploads, pages.
#include "lmrplatformsimulator.h"
#include "simtestclient.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

using Params = QMap<QString, QString>;
// Registers the enum with the meta-type system so it can be a QTest data column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(LMRPlatformSimulator::ThirdLoginMode)

class TestPlatformSimulator : public QObject
{
    Q_OBJECT
private slots:
    // Starts the simulator once for all test functions and points the shared client at the port it
    // got.
    void initTestCase();
    // Runs before every test function and every data row, so each one starts from the simulator's
    // reset state.
    void init();

    void refusesBodyChangedAfterSigning_data();
    void refusesBodyChangedAfterSigning();
    void refusesWrongCredentials_data();
    void refusesWrongCredentials();

    void qrLoginConfirmsAfterPolls_data();
    void qrLoginConfirmsAfterPolls();
    void qrLoginWithoutPermissionAnswers505();
    void qrLoginConfirmedThroughControl();
    void externalSignIn_data();
    void externalSignIn();
    void externalSignInCodeIsSingleUse();

    void forcedAnswers_data();
    void forcedAnswers();
    void forcedAnswersQueueInOrder();

    void broadcastLifecycle();
    void resumingLivingBroadcast();
    void scheduledBroadcast();
    void createRefusals_data();
    void createRefusals();

    void coverUploadIsStoredAndServed();
    void coverUploadRefusals_data();
    void coverUploadRefusals();

    void messagePage_data();
    void messagePage();
    void cdnDetectionAndUploadTest();
    void topicsArePaged();
    void pauseStallsThePlatform();

private:
    // Adds the demo account's token and member id to extra; insert replaces existing keys, so
    // extra cannot override them.
    static Params demo(Params extra = {});
    // Sends check_login times times, keeps only the last reply, optionally reports its result, and
    // returns its access token or an empty string.
    QString pollQr(const QString &code, int times, int *lastResult = nullptr);
    // Posts a cover upload as multipart form data and returns the pending reply, which the caller
    // must finish and free.
    QNetworkReply *postMultipart(const Params &textFields, const QByteArray &image, qint64 time);

    // One simulator serves all tests on a local port; init resets it between tests rather than
    // restarting it.
    LMRPlatformSimulator m_sim;
    // Created in initTestCase once the base URL is known, which is why it is held by pointer.
    std::unique_ptr<SimTestClient> m_client;
};

void TestPlatformSimulator::pauseStallsThePlatform()
{
    const QString cdnList = QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action?domain=push.example");
    const QString cdnPath = QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action");

    // Paused by control: a platform request is read but not answered; controls still are.
    QCOMPARE(m_client->get(QStringLiteral("/__sim/pause")).json().value("paused").toBool(), true);
    // A separate asynchronous manager lets the test keep running while the held request stays
    // unanswered.
    QNetworkAccessManager manager;
    QNetworkReply *held = manager.get(QNetworkRequest(QUrl(m_client->url(cdnList))));
    // QTRY is needed because the request reaches the simulator only while the event loop runs; the
    // held request is counted but not yet in requests() for the path.
    QTRY_COMPARE(m_sim.heldRequests(), 1);
    QVERIFY(m_sim.requests(cdnPath).isEmpty());
    QCOMPARE(m_sim.answersPending(cdnPath), 1);
    // Control paths under /__sim are still answered while paused, so state can be read and resume
    // can be sent.
    QCOMPARE(m_client->get(QStringLiteral("/__sim/state")).json().value("paused").toBool(), true);
    QVERIFY(!held->isFinished());

    // Resumed: the held request is handled and answered.
    QCOMPARE(m_client->get(QStringLiteral("/__sim/resume")).json().value("paused").toBool(), false);
    QTRY_VERIFY(held->isFinished());
    // After resume the held request goes through normal handling, so it is recorded and its
    // pending answer count drops to zero.
    QCOMPARE(held->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(m_sim.requests(cdnPath).size(), 1);
    QCOMPARE(m_sim.answersPending(cdnPath), 0);
    delete held;

    // Pausing right after a request: that one is answered, the next one waits.
    m_sim.pauseAfterNext(cdnPath);
    QCOMPARE(m_client->get(cdnList).status, 200);
    QVERIFY(m_sim.isPaused());
    // The second request arrives after the pause took effect, so it is held until
    // setPaused(false).
    QNetworkReply *next = manager.get(QNetworkRequest(QUrl(m_client->url(cdnList))));
    QTRY_COMPARE(m_sim.heldRequests(), 1);
    m_sim.setPaused(false);
    QTRY_VERIFY(next->isFinished());
    QCOMPARE(next->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    delete next;
}

Params TestPlatformSimulator::demo(Params extra)
{
    // Both keys are overwritten even if the caller passed them, so rows needing another account
    // build their maps by hand.
    extra.insert(QStringLiteral("_accesstoken"), QStringLiteral("tk-demo-10001"));
    extra.insert(QStringLiteral("memberid"), QStringLiteral("10001"));
    return extra;
}

void TestPlatformSimulator::initTestCase()
{
    // start must succeed and give a real port before any test can reach the platform.
    QVERIFY(m_sim.start());
    QVERIFY(m_sim.port() > 0);
    // baseUrl comes from the running simulator, so the client is built only after start.
    m_client = std::make_unique<SimTestClient>(m_sim.baseUrl());
}

void TestPlatformSimulator::init()
{
    // Clears broadcasts, forced answers, pauses, modes and recorded requests left by the previous
    // test or data row.
    m_sim.reset();
}

void TestPlatformSimulator::refusesBodyChangedAfterSigning_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("result");
    // Empty from and to mean no edit, so the body is sent exactly as signed and the create should
    // succeed with result 1.
    QTest::newRow("untouched") << QByteArray() << QByteArray() << 1;
    // Each later row swaps the first occurrence of from for to after signing, changing a single
    // field's text while the sign value stays as computed for the original body.
    QTest::newRow("title changed") << QByteArray("title=Evening%20show") << QByteArray("title=Evening%20shoe")
                                   << 403;
    QTest::newRow("member changed") << QByteArray("memberid=10001") << QByteArray("memberid=10002") << 403;
    // Removing "&address=" drops the empty address field entirely, because its value is empty and
    // the next field starts right after it.
    QTest::newRow("field dropped") << QByteArray("&address=") << QByteArray() << 403;
    QTest::newRow("field added") << QByteArray("&sdkid=") << QByteArray("&cover=x&sdkid=") << 403;
    QTest::newRow("time changed") << QByteArray("time=1564567890") << QByteArray("time=1564567891") << 403;
    // The sign value gains a leading 0, so the signature text no longer equals the computed one.
    QTest::newRow("signature cut") << QByteArray("&sign=") << QByteArray("&sign=0") << 403;
}

void TestPlatformSimulator::refusesBodyChangedAfterSigning()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, result);
    // Signs at a fixed time with the demo credentials and sends "&live_category=1" as an extra
    // tail after the signed fields.
    QByteArray body = SimTestClient::signedBody(
        1564567890, demo({{"title", "Evening show"}, {"address", ""}, {"sdkid", SimTestClient::appId}}),
        "&live_category=1");
    // The QVERIFY guards against a row whose from text is not in the body; indexOf would then
    // return -1 and the edit would not land where the row intends.
    if (!from.isEmpty()) {
        QVERIFY(body.contains(from));
        body.replace(body.indexOf(from), from.size(), to);
    }
    const SimTestReply reply = m_client->post(QStringLiteral("/openapi/live_v2/create_live_video"), body);
    // Refusals still come back as HTTP 200; the outcome is carried only by the JSON result, and
    // msg is expected to be non-empty even on success.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.result(), result);
    QVERIFY(!reply.json().value(QLatin1String("msg")).toString().isEmpty());
    // A refused request changes nothing on the platform.
    QCOMPARE(m_sim.broadcast(QStringLiteral("SC20001")).isEmpty(), result != 1);
    // The simulator keeps what it saw for each path, so the test can check that it judged the
    // signature invalid exactly in the tampered rows.
    const LMRSimRequest seen = m_sim.lastRequest(QStringLiteral("/openapi/live_v2/create_live_video"));
    QCOMPARE(seen.signatureValid, result == 1);
    QCOMPARE(seen.result, result);
}

void TestPlatformSimulator::refusesWrongCredentials_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Params>("params");
    QTest::addColumn<int>("result");
    const QString permission = QStringLiteral("/live_v2/member_live_permission");
    // Only member_live_permission is checked here, with each row breaking one credential: the
    // token, the member it belongs to, the application id, or the member id.
    QTest::newRow("valid") << permission << demo() << 1;
    QTest::newRow("unknown token") << permission
                                   << Params{{"_accesstoken", "tk-nobody"}, {"memberid", "10001"}} << 406;
    QTest::newRow("no token") << permission << Params{{"memberid", "10001"}} << 406;
    QTest::newRow("token of another member")
        << permission << Params{{"_accesstoken", "tk-viewer-10002"}, {"memberid", "10001"}} << 406;
    QTest::newRow("another application id") << permission << demo({{"sdkid", "12345"}}) << 401;
    QTest::newRow("member id missing") << permission << Params{{"_accesstoken", "tk-demo-10001"}} << 400;
    // get_game_category_info is expected to answer 1 with no token at all, which shows the token
    // checks apply per operation.
    QTest::newRow("token-free operation")
        << QStringLiteral("/live_v2/get_game_category_info") << Params{{"memberid", "10001"}} << 1;
}

void TestPlatformSimulator::refusesWrongCredentials()
{
    QFETCH(QString, operation);
    QFETCH(Params, params);
    QFETCH(int, result);
    const SimTestReply reply = m_client->call(operation, params);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.result(), result);
    // A refusal must explain itself in msg; for a success msg is not checked here.
    if (result != 1)
        QVERIFY(!reply.json().value(QLatin1String("msg")).toString().isEmpty());
}

QString TestPlatformSimulator::pollQr(const QString &code, int times, int *lastResult)
{
    SimTestReply reply;
    // With times 0 no request is sent and the default reply is read.
    for (int i = 0; i < times; ++i)
        reply = m_client->call(QStringLiteral("/qrcode/check_login"), {{"code", code}, {"sdkid", "58261"}});
    if (lastResult)
        *lastResult = reply.result();
    // Only a confirmed poll carries accesstoken; other results give an empty string.
    return reply.data().toObject().value(QLatin1String("accesstoken")).toString();
}

void TestPlatformSimulator::qrLoginConfirmsAfterPolls_data()
{
    QTest::addColumn<int>("polls");
    QTest::newRow("first poll") << 0;
    QTest::newRow("after one") << 1;
    QTest::newRow("after three") << 3;
}

void TestPlatformSimulator::qrLoginConfirmsAfterPolls()
{
    QFETCH(int, polls);
    // The simulator lets each code be polled this many times before confirming; for example with
    // 3, polls one to three are not 1 and the fourth returns 1.
    m_sim.setQrPollsBeforeConfirm(polls);
    const QString code = QStringLiteral("0123456789abcdef0123456789");
    int result = 0;
    for (int i = 0; i < polls; ++i) {
        pollQr(code, 1, &result);
        // While waiting, a poll must neither confirm nor report 505.
        QVERIFY2(result != 1 && result != 505, qPrintable(QString::number(result)));
    }
    const SimTestReply reply =
        m_client->call(QStringLiteral("/qrcode/check_login"), {{"code", code}, {"sdkid", "58261"}});
    QCOMPARE(reply.result(), 1);
    const QJsonObject user = reply.data().toObject();
    QCOMPARE(user.value(QLatin1String("login_member_id")).toInt(), 10001);
    QVERIFY(!user.value(QLatin1String("login_nickname")).toString().isEmpty());
    // The avatar URL points back at the simulator, so it can be fetched and decoded below.
    QVERIFY(user.value(QLatin1String("login_avatar")).toString().startsWith(m_sim.baseUrl()));
    const QString token = user.value(QLatin1String("accesstoken")).toString();

    // The token it hands out is accepted, and the avatar is served.
    const SimTestReply info =
        m_client->call(QStringLiteral("/member/get_member_info"),
                       {{"_accesstoken", token}, {"memberid", "10001"}, {"sdkid", "58261"}});
    QCOMPARE(info.result(), 1);
    const SimTestReply avatar = m_client->get(user.value(QLatin1String("login_avatar")).toString());
    QCOMPARE(avatar.status, 200);
    QVERIFY(!QImage::fromData(avatar.body).isNull());
    // Another code has its own count.
    int other = 0;
    // A fresh code confirms on its first poll only when polls is 0, which shows each code keeps
    // its own poll count.
    pollQr(QStringLiteral("ffffffffffffffffffffffffff"), 1, &other);
    QCOMPARE(other == 1, polls == 0);
}

void TestPlatformSimulator::qrLoginWithoutPermissionAnswers505()
{
    // With one poll before confirm, the first poll gives result 0 and the second confirms.
    m_sim.setQrPollsBeforeConfirm(1);
    // Confirmed sign-ins use member 10002, whose confirmation the test expects to be answered with
    // 505 and no token.
    m_sim.setLoginAccount(QStringLiteral("10002"));
    int result = 0;
    pollQr(QStringLiteral("c1"), 1, &result);
    QCOMPARE(result, 0);
    QVERIFY(pollQr(QStringLiteral("c1"), 1, &result).isEmpty());
    QCOMPARE(result, 505);
    // A third poll repeats 505, so the outcome stays fixed for the code.
    pollQr(QStringLiteral("c1"), 1, &result);
    QCOMPARE(result, 505);
}

void TestPlatformSimulator::qrLoginConfirmedThroughControl()
{
    // -1 disables confirming by polling; only the control call confirmQrCode confirms.
    m_sim.setQrPollsBeforeConfirm(-1);
    int result = 0;
    // Five polls all leave the code unconfirmed; only the last result is checked.
    pollQr(QStringLiteral("c2"), 5, &result);
    QCOMPARE(result, 0);
    m_sim.confirmQrCode(QStringLiteral("c2"), QStringLiteral("10003"));
    // The token handed out is the one for member 10003 in the form tk-unverified-<id>.
    QCOMPARE(pollQr(QStringLiteral("c2"), 1, &result), QStringLiteral("tk-unverified-10003"));
    QCOMPARE(result, 1);
    // The QR picture for a code is a real image.
    const SimTestReply png = m_client->get(QStringLiteral("/www/qrcode/qrpng?code=c2"));
    QCOMPARE(png.status, 200);
    QVERIFY(!QImage::fromData(png.body, "PNG").isNull());
}

void TestPlatformSimulator::externalSignIn_data()
{
    QTest::addColumn<LMRPlatformSimulator::ThirdLoginMode>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("result");
    using Mode = LMRPlatformSimulator::ThirdLoginMode;
    // Page rows open the login page and follow a link on it; Auto rows get redirected straight
    // from the login URL.
    QTest::newRow("authorize link") << Mode::Page
                                    << QStringLiteral("/member/thirdlogin/authorize?member=10001")
                                    << QStringLiteral("code") << 1;
    QTest::newRow("authorize without permission")
        << Mode::Page << QStringLiteral("/member/thirdlogin/authorize?member=10002") << QStringLiteral("code")
        << 505;
    QTest::newRow("deny link") << Mode::Page << QStringLiteral("/member/thirdlogin/deny")
                               << QStringLiteral("error_code") << 0;
    QTest::newRow("automatic code") << Mode::AutoCode << QStringLiteral("/member/thirdlogin/login?type=1")
                                    << QStringLiteral("code") << 1;
    QTest::newRow("automatic error") << Mode::AutoError << QStringLiteral("/member/thirdlogin/login?type=1")
                                     << QStringLiteral("error_code") << 0;
}

void TestPlatformSimulator::externalSignIn()
{
    QFETCH(LMRPlatformSimulator::ThirdLoginMode, mode);
    QFETCH(QString, path);
    QFETCH(QString, item);
    QFETCH(int, result);
    m_sim.setThirdLoginMode(mode);
    // In page mode the login page must contain the very link the row follows next.
    if (mode == LMRPlatformSimulator::ThirdLoginMode::Page) {
        const SimTestReply page = m_client->get(QStringLiteral("/member/thirdlogin/login?type=1"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains(path.toUtf8()));
    }
    const SimTestReply redirect = m_client->get(path);
    // Every path answers with a redirect whose target query carries either code or error_code,
    // never both.
    QCOMPARE(redirect.status, 302);
    const QUrlQuery query(QUrl(QString::fromUtf8(redirect.location)));
    const QString value = query.queryItemValue(item);
    QVERIFY2(!value.isEmpty(), redirect.location.constData());
    QCOMPARE(query.hasQueryItem(QStringLiteral("code")), item == QLatin1String("code"));
    // The redirect target itself is also served by the simulator.
    QCOMPARE(m_client->get(QString::fromUtf8(redirect.location)).status, 200);
    if (item == QLatin1String("code")) {
        // Only a code is exchanged at pct_wb_login, and the row's result depends on the member the
        // code was issued for.
        const SimTestReply login =
            m_client->call(QStringLiteral("/member/pct_wb_login"), {{"code", value}, {"sdkid", "58261"}});
        QCOMPARE(login.result(), result);
    }
}

void TestPlatformSimulator::externalSignInCodeIsSingleUse()
{
    // Issues a code through control rather than the sign-in pages so the exchange alone is tested.
    const QString code = m_sim.issueThirdLoginCode(QStringLiteral("10001"));
    const Params params{{"code", code}, {"sdkid", "58261"}};
    const SimTestReply first = m_client->call(QStringLiteral("/member/pct_wb_login"), params);
    QCOMPARE(first.result(), 1);
    QCOMPARE(first.data().toObject().value(QLatin1String("accesstoken")).toString(),
             m_sim.accessToken(QStringLiteral("10001")));
    const SimTestReply second = m_client->call(QStringLiteral("/member/pct_wb_login"), params);
    // A second exchange of the same code must fail, but not with result 505.
    QVERIFY(second.result() != 1 && second.result() != 505);
}

void TestPlatformSimulator::forcedAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The forced body must match byte for byte, so key order and spacing in this text matter.
    QTest::newRow("result") << "result" << 200 << QByteArray(R"({"data":{"x":1},"msg":"xyz","result":302})");
    // An empty body column means the body is not compared.
    QTest::newRow("http error") << "http" << 503 << QByteArray();
    QTest::newRow("not json") << "raw" << 200 << QByteArray("not json");
}

void TestPlatformSimulator::forcedAnswers()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // Forced answers are keyed by the /openapi path; client calls name the operation without that
    // prefix, and lastRequest below finds the call under this path.
    const QString path = QStringLiteral("/openapi/pc_live_tool/check_version");
    if (kind == QLatin1String("result"))
        m_sim.forceResult(path, 302, QStringLiteral("xyz"), QJsonObject{{"x", 1}});
    else if (kind == QLatin1String("http"))
        m_sim.forceHttpStatus(path, 503);
    else
        m_sim.forceRawBody(path, "not json");

    // Another operation is not affected.
    QCOMPARE(m_client->call(QStringLiteral("/live_v2/get_game_category_info"), {{"memberid", "1"}}).result(),
             1);
    const SimTestReply forced =
        m_client->call(QStringLiteral("/pc_live_tool/check_version"), {{"sdkid", "58261"}});
    QCOMPARE(forced.status, status);
    if (!body.isEmpty())
        QCOMPARE(forced.body, body);
    // The request is still read and recorded as usual.
    const LMRSimRequest seen = m_sim.lastRequest(path);
    QVERIFY(seen.signatureValid);
    QCOMPARE(seen.httpStatus, status);
    // Only the next request is forced.
    const SimTestReply next =
        m_client->call(QStringLiteral("/pc_live_tool/check_version"), {{"sdkid", "58261"}});
    QCOMPARE(next.status, 200);
    QCOMPARE(next.result(), 1);
}

void TestPlatformSimulator::forcedAnswersQueueInOrder()
{
    // Two forced answers on one path queue up and are used one per request in the order forced, so
    // the third call is normal.
    const QString path = QStringLiteral("/openapi/live_v2/member_live_permission");
    m_sim.forceResult(path, 406, QStringLiteral("expired"));
    m_sim.forceHttpStatus(path, 500);
    const QString op = QStringLiteral("/live_v2/member_live_permission");
    QCOMPARE(m_client->call(op, demo()).result(), 406);
    QCOMPARE(m_client->call(op, demo()).status, 500);
    QCOMPARE(m_client->call(op, demo()).result(), 1);
}

void TestPlatformSimulator::broadcastLifecycle()
{
    // requestHandled carries the /openapi path as its argument, which the spy matches against
    // below.
    QSignalSpy handled(&m_sim, &LMRPlatformSimulator::requestHandled);
    const SimTestReply created = m_client->call(QStringLiteral("/live_v2/create_live_video"),
                                                demo({{"title", "Evening show"},
                                                      {"address", ""},
                                                      {"width", "1280"},
                                                      {"height", "720"},
                                                      {"sdkid", "58261"}}),
                                                "&live_category=1");
    QCOMPARE(created.result(), 1);
    const QJsonObject live = created.data().toObject();
    const QString scid = live.value(QLatin1String("scid")).toString();
    QVERIFY(!scid.isEmpty());
    const QString rtmp = live.value(QLatin1String("rtmpurl")).toString();
    QVERIFY2(rtmp.startsWith(QLatin1String("rtmp://127.0.0.1:1935/live/")), qPrintable(rtmp));
    // The last path segment of the RTMP URL is expected to be a key longer than four characters.
    QVERIFY(rtmp.section(QLatin1Char('/'), -1).size() > 4);
    // QTRY because the signal may be emitted only after the reply has been delivered.
    QTRY_VERIFY(handled.contains(QVariantList{QStringLiteral("/openapi/live_v2/create_live_video")}));

    // Reads one broadcast's status from get_live_status, giving -100 when the scid is missing from
    // the reply.
    auto status = [this, &scid] {
        const SimTestReply r =
            m_client->call(QStringLiteral("/live_v2/get_live_status"), {}, "&scids=" + scid.toLatin1());
        return r.data().toObject().value(scid).toInt(-100);
    };
    QCOMPARE(status(), 10);

    // One living broadcast per account: the platform names the running one.
    const SimTestReply again =
        m_client->call(QStringLiteral("/live_v2/create_live_video"),
                       demo({{"title", "Second"}, {"sdkid", "58261"}}), "&live_category=1");
    // A second create while one is living gives 501 and names the running broadcast's scid in
    // data.
    QCOMPARE(again.result(), 501);
    QCOMPARE(again.data().toObject().value(QLatin1String("scid")).toString(), scid);

    const SimTestReply heart = m_client->call(QStringLiteral("/live_v2/live_on_update_heart"),
                                              demo({{"scid", scid}, {"sdkid", "58261"}}), "&status=10");
    QCOMPARE(heart.result(), 1);
    QCOMPARE(m_sim.broadcast(scid).value(QLatin1String("heartbeats")).toArray().size(), 1);

    // The forced status applies to the next status read only: that read gives -2 and the following
    // one 10 again.
    m_sim.forceLiveStatus(-2);
    QCOMPARE(status(), -2);
    QCOMPARE(status(), 10);

    const SimTestReply finished = m_client->call(QStringLiteral("/live_v2/finish_live_video"),
                                                 demo({{"scid", scid}, {"sdkid", "58261"}}));
    QCOMPARE(finished.result(), 1);
    const QJsonObject figures = finished.data().toObject();
    // Every summary figure must be a JSON number.
    for (const char *key : {"duration", "goldcoins", "incr_fans", "comments", "max_online", "hits"})
        QVERIFY2(figures.value(QLatin1String(key)).isDouble(), key);
    QCOMPARE(status(), 11);

    // A finished broadcast cannot be resumed; finishing again repeats the figures.
    const SimTestReply resumed = m_client->call(QStringLiteral("/live_v2/create_live_video"),
                                                demo({{"scid", scid}, {"sdkid", "58261"}}));
    // Creating with the finished scid does not resume it.
    QVERIFY(resumed.result() != 1);
    const SimTestReply finishedAgain = m_client->call(QStringLiteral("/live_v2/finish_live_video"),
                                                      demo({{"scid", scid}, {"sdkid", "58261"}}));
    // Finishing again returns the same figures instead of new ones.
    QCOMPARE(finishedAgain.data().toObject(), figures);
    // The account may broadcast again.
    QCOMPARE(m_client
                 ->call(QStringLiteral("/live_v2/create_live_video"),
                        demo({{"title", "Next"}, {"sdkid", "58261"}}), "&live_category=1")
                 .result(),
             1);
}

void TestPlatformSimulator::resumingLivingBroadcast()
{
    // The living broadcast is added by control for member 10001, so create with its scid should
    // resume it with the same RTMP URL.
    const QString scid = m_sim.addLivingBroadcast(QStringLiteral("10001"));
    const SimTestReply status =
        m_client->call(QStringLiteral("/live_v2/get_live_status"), {}, "&scids=" + scid.toLatin1());
    QCOMPARE(status.data().toObject().value(scid).toInt(), 10);
    const SimTestReply resumed = m_client->call(QStringLiteral("/live_v2/create_live_video"),
                                                demo({{"scid", scid}, {"sdkid", "58261"}}));
    QCOMPARE(resumed.result(), 1);
    QCOMPARE(resumed.data().toObject().value(QLatin1String("scid")).toString(), scid);
    QCOMPARE(resumed.data().toObject().value(QLatin1String("rtmpurl")).toString(),
             m_sim.broadcast(scid).value(QLatin1String("rtmpurl")).toString());
    // Someone else's broadcast is not resumed.
    const QString foreign = m_sim.addLivingBroadcast(QStringLiteral("10003"));
    QVERIFY(m_client
                ->call(QStringLiteral("/live_v2/create_live_video"),
                       demo({{"scid", foreign}, {"sdkid", "58261"}}))
                .result() != 1);
}

void TestPlatformSimulator::scheduledBroadcast()
{
    const QString prevue = QStringLiteral("/live_v2/lastest_prevue");
    const Params params = demo({{"sdkid", "58261"}});
    QCOMPARE(m_client->call(prevue, params).data().toObject().value(QLatin1String("has_prevue")).toInt(), 0);

    // Ten minutes ahead, so the scheduled broadcast is still in the future when the prevue is
    // read.
    const qint64 start = QDateTime::currentSecsSinceEpoch() + 600;
    const QString scid =
        m_sim.addScheduledBroadcast(QStringLiteral("10001"), start, QStringLiteral("Morning talk"));
    const QJsonObject data = m_client->call(prevue, params).data().toObject();
    QCOMPARE(data.value(QLatin1String("has_prevue")).toInt(), 1);
    const QJsonObject info = data.value(QLatin1String("live_info")).toObject();
    QCOMPARE(info.value(QLatin1String("scid")).toString(), scid);
    QCOMPARE(info.value(QLatin1String("title")).toString(), QStringLiteral("Morning talk"));
    // JSON numbers arrive as doubles; a seconds-since-epoch value is stored exactly, so the cast
    // back compares equal to start.
    QCOMPARE(qint64(info.value(QLatin1String("live_start_time")).toDouble()), start);
    QVERIFY(info.value(QLatin1String("covers"))
                .toObject()
                .value(QLatin1String("s"))
                .toString()
                .startsWith(QLatin1String("http://127.0.0.1:")));
    QVERIFY(!info.value(QLatin1String("category_list")).toArray().isEmpty());

    const SimTestReply started =
        m_client->call(QStringLiteral("/live_v2/prevue_live_start"),
                       demo({{"scid", scid}, {"width", "1280"}, {"height", "720"}, {"sdkid", "58261"}}));
    QCOMPARE(started.result(), 1);
    QCOMPARE(started.data().toObject().value(QLatin1String("scid")).toString(), scid);
    QVERIFY(started.data()
                .toObject()
                .value(QLatin1String("rtmpurl"))
                .toString()
                .startsWith(QLatin1String("rtmp://")));
    // Starting the scheduled broadcast sets its status to 10 and removes it from the prevue.
    QCOMPARE(m_sim.broadcast(scid).value(QLatin1String("status")).toInt(), 10);
    QCOMPARE(m_client->call(prevue, params).data().toObject().value(QLatin1String("has_prevue")).toInt(), 0);
}

void TestPlatformSimulator::createRefusals_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<QByteArray>("category");
    QTest::addColumn<int>("result");
    // Every row goes through create_live_video with its category value appended as the
    // live_category field.
    const Params normal = demo({{"title", "Show"}, {"sdkid", "58261"}});
    Params unverified = normal;
    // insert replaces the demo token and member, giving an account that is refused with 505.
    unverified.insert(QStringLiteral("_accesstoken"), QStringLiteral("tk-unverified-10003"));
    unverified.insert(QStringLiteral("memberid"), QStringLiteral("10003"));
    QTest::newRow("normal") << normal << QByteArray("1") << 1;
    QTest::newRow("unverified account") << unverified << QByteArray("1") << 505;
    QTest::newRow("no title") << demo({{"title", " "}, {"sdkid", "58261"}}) << QByteArray("1") << 400;
    QTest::newRow("paid, whole coins")
        << demo({{"title", "Show"}, {"price", "30"}, {"sdkid", "58261"}}) << QByteArray("2") << 1;
    QTest::newRow("paid, price not a number")
        << demo({{"title", "Show"}, {"price", "ten"}, {"sdkid", "58261"}}) << QByteArray("2") << 400;
    QTest::newRow("class, known period") << demo({{"title", "Show"},
                                                  {"course_id", "502"},
                                                  {"period_id", "9002"},
                                                  {"price", "60"},
                                                  {"sdkid", "58261"}})
                                         << QByteArray("3") << 1;
    QTest::newRow("class, unknown period")
        << demo({{"title", "Show"}, {"course_id", "502"}, {"period_id", "1"}, {"sdkid", "58261"}})
        << QByteArray("3") << 400;
    // With cate_id and sub_cate_id the create succeeds even though live_category is empty.
    QTest::newRow("game")
        << demo({{"title", "Show"}, {"cate_id", "100"}, {"sub_cate_id", "2"}, {"sdkid", "58261"}})
        << QByteArray() << 1;
    QTest::newRow("unknown game")
        << demo({{"title", "Show"}, {"cate_id", "100"}, {"sub_cate_id", "99"}, {"sdkid", "58261"}})
        << QByteArray() << 400;
    // The normal params with an empty live_category and no game ids are refused with 400.
    QTest::newRow("no category at all") << normal << QByteArray() << 400;
}

void TestPlatformSimulator::createRefusals()
{
    QFETCH(Params, params);
    QFETCH(QByteArray, category);
    QFETCH(int, result);
    const SimTestReply reply =
        m_client->call(QStringLiteral("/live_v2/create_live_video"), params, "&live_category=" + category);
    QCOMPARE(reply.result(), result);
    // As above, a successful create must produce the broadcast SC20001 and a refused one must
    // leave nothing.
    QCOMPARE(m_sim.broadcast(QStringLiteral("SC20001")).isEmpty(), result != 1);
}

QNetworkReply *TestPlatformSimulator::postMultipart(const Params &textFields, const QByteArray &image,
                                                    qint64 time)
{
    // Laid out the way the client sends the cover: text parts with their values as in the form body.
    static QNetworkAccessManager manager;
    // Signs the text fields as an ordinary form body first, then splits it into parts, so the
    // signature covers exactly those values.
    const QByteArray form = SimTestClient::signedBody(time, textFields);
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const QByteArray &piece : form.split('&')) {
        const QList<QByteArray> kv = piece.split('=');
        // Pieces without '=' are skipped rather than sent as nameless parts.
        if (kv.size() < 2)
            continue;
        QHttpPart part;
        // Content-Type and Content-Transfer-Encoding are placed in the disposition value after a
        // CRLF, so each part carries three header lines.
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            "form-data; name=\"" + kv.at(0) +
                "\";\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit");
        part.setBody(kv.at(1));
        multi->append(part);
    }
    QHttpPart file;
    file.setHeader(
        QNetworkRequest::ContentDispositionHeader,
        "form-data; name=\"content\";filename=\"cover.jpg\";\r\nContent-Type:application/octet-stream");
    file.setBody(image);
    multi->append(file);
    // The boundary comes from the signing time, for example 1700000000 gives "--------1700000000".
    const QByteArray boundary = "--------" + QByteArray::number(time);
    multi->setBoundary(boundary);
    QNetworkRequest request(QUrl(m_sim.baseUrl() + QStringLiteral("/openapi/common/upload_image")));
    // Sets the multipart Content-Type by hand so it names the same boundary the body uses.
    request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    QNetworkReply *reply = manager.post(request, multi);
    // Parenting to the reply frees the multipart with the reply.
    multi->setParent(reply);
    return reply;
}

static QByteArray jpegBytes()
{
    // A solid 64 by 48 image saved as JPEG; the result is empty if no JPEG writer is available,
    // which the upload test checks.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

static QJsonObject waitJson(QNetworkReply *reply)
{
    // The spy is created before isFinished is checked, so a finish between the two is still
    // caught.
    QSignalSpy done(reply, &QNetworkReply::finished);
    // Waits up to 10 seconds; after a timeout the unfinished reply is read as is.
    if (!reply->isFinished())
        done.wait(10000);
    // A body that is not a JSON object gives an empty object, so result reads as 0.
    const QJsonObject object = QJsonDocument::fromJson(reply->readAll()).object();
    // Freed on the next event loop pass, so callers must not use the reply after this.
    reply->deleteLater();
    return object;
}

void TestPlatformSimulator::coverUploadIsStoredAndServed()
{
    const QByteArray jpeg = jpegBytes();
    QVERIFY(!jpeg.isEmpty());
    // The time 1700000000 also sets the multipart boundary.
    const QJsonObject reply = waitJson(postMultipart(demo({{"sdkid", "58261"}}), jpeg, 1700000000));
    QCOMPARE(reply.value(QLatin1String("result")).toInt(), 1);
    const QString url = reply.value(QLatin1String("data")).toString();
    // The upload answers with a URL under /uploads on the simulator, which lastRequest and get can
    // then use.
    QVERIFY2(url.startsWith(m_sim.baseUrl() + QStringLiteral("/uploads/")), qPrintable(url));
    QCOMPARE(m_sim.uploadedFile(url), jpeg);
    const SimTestReply served = m_client->get(url);
    QCOMPARE(served.status, 200);
    QCOMPARE(served.body, jpeg);
    QCOMPARE(served.contentType, QByteArray("image/jpeg"));

    const LMRSimRequest seen = m_sim.lastRequest(QStringLiteral("/openapi/common/upload_image"));
    QStringList names;
    for (const SimMultipartPart &part : seen.parts)
        names.append(part.name);
    // Expected order: time first and sign last around the signed fields in map key order
    // (_accesstoken, memberid, sdkid), then the file part named content.
    QCOMPARE(names, QStringList({"time", "_accesstoken", "memberid", "sdkid", "sign", "content"}));
    QVERIFY(seen.sdkidSigned);
}

void TestPlatformSimulator::coverUploadRefusals_data()
{
    QTest::addColumn<Params>("params");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<int>("result");
    QTest::newRow("not an image") << demo({{"sdkid", "58261"}}) << QByteArray("plain text") << false << 400;
    // Both an empty file and bytes that are not an image give 400.
    QTest::newRow("empty file") << demo({{"sdkid", "58261"}}) << QByteArray() << false << 400;
    QTest::newRow("text part changed after signing")
        << demo({{"sdkid", "58261"}}) << jpegBytes() << true << 403;
    QTest::newRow("unknown token") << Params{{"_accesstoken", "x"}, {"memberid", "10001"}, {"sdkid", "58261"}}
                                   << jpegBytes() << false << 406;
}

void TestPlatformSimulator::coverUploadRefusals()
{
    QFETCH(Params, params);
    QFETCH(QByteArray, image);
    QFETCH(bool, tamper);
    QFETCH(int, result);
    QNetworkReply *reply = nullptr;
    if (tamper) {
        // Signed for member 10001, sent for member 10002.
        QByteArray form = SimTestClient::signedBody(1700000000, params);
        form.replace("memberid=10001", "memberid=10002");
        // Same boundary format as postMultipart uses for this time.
        const QByteArray boundary = "--------1700000000";
        QByteArray body;
        for (const QByteArray &piece : form.split('&')) {
            const QList<QByteArray> kv = piece.split('=');
            // Text parts follow the same layout as postMultipart apart from the transfer-encoding
            // line.
            body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + kv.at(0) +
                    "\";\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" + kv.at(1) + "\r\n";
        }
        body += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"content\";filename=\"cover.jpg\";\r\n"
                "Content-Type:application/octet-stream\r\n\r\n" +
                image + "\r\n--" + boundary + "--\r\n";
        // Static for the same reason as in postMultipart: the reply must outlive this block.
        static QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(m_sim.baseUrl() + QStringLiteral("/openapi/common/upload_image")));
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        reply = manager.post(request, body);
    } else {
        reply = postMultipart(params, image, 1700000000);
    }
    // Refusals are read from the JSON result, not from the HTTP status.
    QCOMPARE(waitJson(reply).value(QLatin1String("result")).toInt(), result);
}

void TestPlatformSimulator::messagePage_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("goodSign");
    QTest::addColumn<int>("status");
    // The token row uses a valid signature, so the 403 comes from the token not matching member
    // 10001.
    QTest::newRow("signed page") << "10001"
                                 << "tk-demo-10001" << true << 200;
    QTest::newRow("wrong signature") << "10001"
                                     << "tk-demo-10001" << false << 403;
    QTest::newRow("token of another member") << "10001"
                                             << "tk-viewer-10002" << true << 403;
}

void TestPlatformSimulator::messagePage()
{
    QFETCH(QString, member);
    QFETCH(QString, token);
    QFETCH(bool, goodSign);
    QFETCH(int, status);
    const QString scid = m_sim.addLivingBroadcast(QStringLiteral("10001"));
    const QString t = QStringLiteral("1564567890");
    // The signed text is the page's query fields in this order; the sign is an MD5 hex digest of
    // that text, a fixed middle string and the time.
    const QString s = QStringLiteral("memberid=%1&scid=%2&token=%3").arg(member, scid, token);
    QString sign = SimTestClient::md5Hex(s + QStringLiteral("&q7wd2m0xke&") + t);
    // Swapping the middle string changes the digest, so the page refuses it.
    if (!goodSign)
        sign = SimTestClient::md5Hex(s + QStringLiteral("&wrong&") + t);
    const SimTestReply page =
        m_client->get(QStringLiteral("/www/web_live/live_message?%1&time=%2&sign=%3").arg(s, t, sign));
    QCOMPARE(page.status, status);
    // Refusals are also sent as HTML, so the content type is checked before the status decides
    // whether to go on.
    QVERIFY(page.contentType.startsWith("text/html"));
    if (status != 200)
        return;
    // A command link of the program's own scheme and a link for the browser.
    static const QRegularExpression command(QStringLiteral("href=\"(lumoratool://[^\"]+)\""));
    const QString html = QString::fromUtf8(page.body);
    const QRegularExpressionMatch m = command.match(html);
    QVERIFY(m.hasMatch());
    // The link is HTML-escaped in the page, so &amp; must become & before the query can be parsed.
    const QUrl link(m.captured(1).replace(QLatin1String("&amp;"), QLatin1String("&")));
    QCOMPARE(link.path(), QStringLiteral("/action"));
    const QUrlQuery query(link);
    QCOMPARE(query.queryItemValue(QStringLiteral("name")), QStringLiteral("push_sei"));
    QVERIFY(!query.queryItemValue(QStringLiteral("data")).isEmpty());
    // expiredin must be a positive number.
    QVERIFY(query.queryItemValue(QStringLiteral("expiredin")).toInt() > 0);
    // The page must also contain a plain https link for the browser.
    QVERIFY(html.contains(QLatin1String("href=\"https://")));
}

void TestPlatformSimulator::cdnDetectionAndUploadTest()
{
    const SimTestReply list =
        m_client->get(QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action?domain=push.example"));
    QCOMPARE(list.status, 200);
    const QJsonArray nodes = QJsonDocument::fromJson(list.body).array();
    // At least two nodes are expected, each giving the simulator's own address as ip so the speed
    // test below reaches it.
    QVERIFY(nodes.size() >= 2);
    for (const QJsonValue &node : nodes) {
        QVERIFY(!node.toObject().value(QLatin1String("province")).toString().isEmpty());
        QVERIFY(!node.toObject().value(QLatin1String("isp")).toString().isEmpty());
        QCOMPARE(node.toObject().value(QLatin1String("ip")).toString(),
                 QStringLiteral("127.0.0.1:%1").arg(m_sim.port()));
    }

    const QString ip = nodes.first().toObject().value(QLatin1String("ip")).toString();
    const QString url =
        QStringLiteral("http://%1/chinanetcenter/wangsu_test.flv?wsHost=push.example&v=1").arg(ip);
    // One mebibyte of '7' behind the fileData= prefix; the recorded body size must match the sent
    // one exactly.
    const QByteArray payload = "fileData=" + QByteArray(1048576, '7');
    QCOMPARE(m_client->post(url, payload).status, 200);
    const LMRSimRequest seen = m_sim.lastRequest(QStringLiteral("/chinanetcenter/wangsu_test.flv"));
    QCOMPARE(seen.body.size(), payload.size());

    // With a 400 ms delay the upload answers no sooner than that, which the timer checks.
    m_sim.setUploadTestDelay(400);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(m_client->post(url, payload).status, 200);
    QVERIFY(timer.elapsed() >= 400);
    // A body that is not in the fileData= form is refused with 400.
    QCOMPARE(m_client->post(url, "something else").status, 400);
}

void TestPlatformSimulator::topicsArePaged()
{
    // Fetches one page of ranked topics with the given page number and limit, returning the data
    // object.
    auto page = [this](int number, int limit) {
        return m_client
            ->call(QStringLiteral("/topic/get_rank_topics"), {{"memberid", "10001"}},
                   QStringLiteral("&page=%1&limit=%2").arg(number).arg(limit).toLatin1())
            .data()
            .toObject();
    };
    // "count" is the size of the page: a full page means more may follow, a short one is the last.
    const QJsonObject first = page(1, 50);
    QCOMPARE(first.value(QLatin1String("count")).toInt(), 50);
    QCOMPARE(first.value(QLatin1String("list")).toArray().size(), 50);
    QVERIFY(!first.value(QLatin1String("list"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QLatin1String("topic_name"))
                 .toString()
                 .isEmpty());
    const QJsonObject last = page(2, 50);
    const int rest = last.value(QLatin1String("count")).toInt();
    // Page two is short but not empty, so the full list holds between 51 and 99 topics, and page
    // three is empty.
    QVERIFY(rest > 0 && rest < 50);
    QCOMPARE(last.value(QLatin1String("list")).toArray().size(), rest);
    QVERIFY(page(3, 50).value(QLatin1String("list")).toArray().isEmpty());
    // The two pages must start with different topics.
    QVERIFY(first.value(QLatin1String("list")).toArray().first() !=
            last.value(QLatin1String("list")).toArray().first());

    const QJsonObject found = m_client
                                  ->call(QStringLiteral("/topic/search_topic_tip"),
                                         {{"memberid", "10001"}, {"key", "MUSIC"}}, "&page=1&limit=20")
                                  .data()
                                  .toObject();
    const QJsonArray hits = found.value(QLatin1String("list")).toArray();
    QVERIFY(!hits.isEmpty());
    for (const QJsonValue &hit : hits)
        QVERIFY(hit.toObject().value(QLatin1String("topic")).toString().contains(QLatin1String("Music")));
}

// Runs the tests with a QCoreApplication event loop, which QTRY and the signal spies need.
QTEST_GUILESS_MAIN(TestPlatformSimulator)
#include "tst_platformsimulator.moc"
