// Every catalogue operation of the API client against the simulated platform over real HTTP:
// what the platform receives (path, signed fields, raw fields) and what the client hands back.
#include "lmrapiservice.h"
#include "lmrplatformsimulator.h"
#include "lmrtestwait.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QtTest>
#include <functional>

using Params = QMap<QString, QString>;

// Counts how often the client calls back and keeps the last result and reply, so each row can
// check that exactly one callback ran and what it carried.
class CatalogueReceiver : public QObject
{
    Q_OBJECT
public:
    int finished = 0;
    int errors = 0;
    int result = 0;
    QJsonObject reply;

    static LMRApiCallbacks callbacks()
    {
        // Pairs each callback key with a slot name of this class as a string; the strings match
        // didFinish and errorRequest exactly, so renaming a slot means changing them here too.
        return {{QStringLiteral("onApiFinishApi"), QStringLiteral("didFinish")},
                {QStringLiteral("onApiError"), QStringLiteral("errorRequest")}};
    }

public slots:
    // object may be null, in which case an empty reply is stored; result and reply hold only the
    // most recent call, so the finished count is what shows whether more than one arrived.
    void didFinish(int r, QJsonObject *object)
    {
        ++finished;
        result = r;
        reply = object ? *object : QJsonObject();
    }
    // Only counted; the error path carries no data that the tests read.
    void errorRequest() { ++errors; }
};

// What a row needs on the platform before it runs.
enum class Fixture { None, Living, Scheduled, ThirdCode };
// Declared as a metatype so Fixture can be a column of the QTest data table.
Q_DECLARE_METATYPE(Fixture)

struct FixtureData
{
    // scid is set for the Living and Scheduled fixtures and code for ThirdCode; in every other row
    // both stay empty.
    QString scid;
    QString code;
};

using Operation =
    std::function<QNetworkReply *(LMRApiService *, const FixtureData &, QObject *, const LMRApiCallbacks &)>;

class TestCatalogueSimulator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void operations_data();
    void operations();
    void failuresReachTheReceiver_data();
    void failuresReachTheReceiver();
    void pageAddressesAreAccepted();

private:
    // The keys must equal the data tags of operations_data exactly, because operations() picks its
    // call by QTest::currentDataTag().
    static QMap<QString, Operation> &table();
    LMRPlatformSimulator m_sim;
};

// Called twice, once for the upload and once for the comparison, and the test expects both calls
// to give identical bytes.
static QByteArray coverJpeg()
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QMap<QString, Operation> &TestCatalogueSimulator::table()
{
    // Built once on first use and kept for the whole run; every lambda has the same signature so
    // operations() can call any of them alike.
    static QMap<QString, Operation> ops{
        {"checkQRCodeLogin",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             // The same code appears in the expected signed values of the checkQRCodeLogin row.
             return api->checkQRCodeLogin(QStringLiteral("0123456789abcdef0123456789"), r, c);
         }},
        {"thirdLogin", [](LMRApiService *api, const FixtureData &f, QObject *r,
                          const LMRApiCallbacks &c) { return api->thirdLogin(f.code, r, c); }},
        {"getLiveConfig", [](LMRApiService *api, const FixtureData &, QObject *r,
                             const LMRApiCallbacks &c) { return api->getLiveConfig(r, c); }},
        {"getMemberInfo",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->getMemberInfo(QStringLiteral("10001"), r, c);
         }},
        {"uploadImage",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->uploadImage(QStringLiteral("10001"), coverJpeg(), r, c);
         }},
        {"createLiveVideoWithCategory",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             // The title holds an ampersand and spaces, so the signed value compared later proves
             // it survives form encoding; live_category is expected as a raw field after the
             // signature, not among the signed keys.
             return api->createLiveVideoWithCategory({{"memberid", "10001"},
                                                      {"title", "Evening show & more"},
                                                      {"address", ""},
                                                      {"width", "1280"},
                                                      {"height", "720"},
                                                      {"price", "0"},
                                                      {"live_category", "1"}},
                                                     r, c);
         }},
        {"createLiveVideoWithCategory (game)",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             // This call passes no live_category, yet the row expects "live_category=" with an
             // empty value among the raw fields.
             return api->createLiveVideoWithCategory({{"memberid", "10001"},
                                                      {"title", "Kart race"},
                                                      {"address", ""},
                                                      {"cate_id", "100"},
                                                      {"sub_cate_id", "1"}},
                                                     r, c);
         }},
        {"createLiveVideo (resume)",
         [](LMRApiService *api, const FixtureData &f, QObject *r, const LMRApiCallbacks &c) {
             // Resumes the broadcast that the Living fixture created, through its scid.
             return api->createLiveVideo({{"memberid", "10001"}, {"scid", f.scid}}, r, c);
         }},
        {"finishLiveVideo",
         [](LMRApiService *api, const FixtureData &f, QObject *r, const LMRApiCallbacks &c) {
             return api->finishLiveVideo({{"memberid", "10001"}, {"scid", f.scid}}, r, c);
         }},
        {"prevueLiveStart",
         [](LMRApiService *api, const FixtureData &f, QObject *r, const LMRApiCallbacks &c) {
             return api->prevueLiveStart(
                 {{"memberid", "10001"}, {"scid", f.scid}, {"width", "720"}, {"height", "1280"}}, r, c);
         }},
        {"shareWeiboLiveVideo",
         [](LMRApiService *api, const FixtureData &f, QObject *, const LMRApiCallbacks &) {
             // This call takes no receiver and no callbacks, which is why its row sets callback to
             // false and expects neither slot to run.
             return api->shareWeiboLiveVideo(QStringLiteral("10001"), f.scid);
         }},
        {"getMemberLivePermission",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->getMemberLivePermission(QStringLiteral("10001"), r, c);
         }},
        {"getLiveStatus", [](LMRApiService *api, const FixtureData &f, QObject *r,
                             const LMRApiCallbacks &c) { return api->getLiveStatus(f.scid, r, c); }},
        {"updateLiveHeart",
         [](LMRApiService *api, const FixtureData &f, QObject *, const LMRApiCallbacks &) {
             // The 10 passed here reaches the platform as the raw field "status=10".
             return api->updateLiveHeart(QStringLiteral("10001"), f.scid, 10);
         }},
        {"getLastestPrevue",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->getLastestPrevue(QStringLiteral("10001"), r, c);
         }},
        {"getRankTopics",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             // Page 2 and limit 5 reach the platform as the raw fields "page=2&limit=5".
             return api->getRankTopics(QStringLiteral("10001"), 2, 5, r, c);
         }},
        {"searchTopics",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->searchTopics(QStringLiteral("10001"), QStringLiteral("Music Night"), 1, 10, r, c);
         }},
        {"getCourseAdminUrl", [](LMRApiService *api, const FixtureData &, QObject *r,
                                 const LMRApiCallbacks &c) { return api->getCourseAdminUrl(r, c); }},
        {"getMemberPeriodList",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->getMemberPeriodList(QStringLiteral("10001"), r, c);
         }},
        {"checkPeriodStatus",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->checkPeriodStatus(QStringLiteral("10001"), QStringLiteral("9001"), r, c);
         }},
        {"getGameCategoryInfo",
         [](LMRApiService *api, const FixtureData &, QObject *r, const LMRApiCallbacks &c) {
             return api->getGameCategoryInfo(QStringLiteral("10001"), r, c);
         }},
        {"getTemplateList", [](LMRApiService *api, const FixtureData &, QObject *r,
                               const LMRApiCallbacks &c) { return api->getTemplateList(1, 1, r, c); }},
        {"checkVersion", [](LMRApiService *api, const FixtureData &, QObject *r,
                            const LMRApiCallbacks &c) { return api->checkVersion(r, c); }},
    };
    return ops;
}

// Both hosts point at the simulator, so API calls and the page addresses built by the client all
// go to the local server.
void TestCatalogueSimulator::initTestCase()
{
    QVERIFY(m_sim.start());
    LMRApiService *api = LMRApiService::instance();
    api->setNetworkManager(QSharedPointer<QNetworkAccessManager>(new QNetworkAccessManager));
    api->setBaseHost(m_sim.baseUrl());
    api->setWebHost(m_sim.baseUrl());
}

void TestCatalogueSimulator::init()
{
    // Clears the simulator before every row; with zero polls before confirmation, the QR login
    // check is confirmed at once.
    m_sim.reset();
    m_sim.setQrPollsBeforeConfirm(0);
    // The rows expect "tk-demo-10001" as the signed token, which is the token the simulator issues
    // here for member 10001.
    LMRApiService::instance()->setAccessToken(m_sim.accessToken(QStringLiteral("10001")));
}

void TestCatalogueSimulator::operations_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("query");
    // Keys are listed in ascending order: they are compared with the keys of the signed parameters
    // and also form the expected body order after "time".
    QTest::addColumn<QStringList>("signedKeys"); // empty with sdkidSigned false: only the id, unsigned
    QTest::addColumn<bool>("sdkidSigned");
    QTest::addColumn<Params>("values");   // expected values of some signed fields
    QTest::addColumn<QString>("rawTail"); // fields after the signature, "k=v&k=v"; "$scid" = the fixture's
    QTest::addColumn<bool>("callback");   // false: the client registers no receiver
    QTest::addColumn<QStringList>("replyKeys"); // members of "data" the callers read; "$scid" = the fixture's

    // Shared expected values: the token alone, and the token with the member id, for rows that
    // sign those fields.
    const Params token{{"_accesstoken", "tk-demo-10001"}};
    const Params member{{"_accesstoken", "tk-demo-10001"}, {"memberid", "10001"}};
    const QStringList user{"login_member_id", "login_avatar", "login_nickname", "accesstoken"};
    const QStringList live{"scid", "rtmpurl"};
    QTest::newRow("checkQRCodeLogin")
        << Fixture::None << "/openapi/qrcode/check_login" << QByteArray() << QStringList{"code", "sdkid"}
        << true << Params{{"code", "0123456789abcdef0123456789"}} << "" << true << user;
    QTest::newRow("thirdLogin") << Fixture::ThirdCode << "/openapi/member/pct_wb_login" << QByteArray()
                                << QStringList{"code", "sdkid"} << true << Params{} << "" << true << user;
    // The only row with a query string; with sdkidSigned false, sdkid follows the signed token at
    // the end of the body.
    QTest::newRow("getLiveConfig") << Fixture::None << "/openapi/live_v2/get_live_config"
                                   << QByteArray("version=v1") << QStringList{"_accesstoken"} << false
                                   << token << "" << true << QStringList{"standard", "high", "fluent"};
    QTest::newRow("getMemberInfo") << Fixture::None << "/openapi/member/get_member_info" << QByteArray()
                                   << QStringList{"_accesstoken", "memberid", "sdkid"} << true << member << ""
                                   << true
                                   << QStringList{"avatar", "sent_goldcoin", "receive_goldcoin", "focustotal",
                                                  "fanstotal"};
    QTest::newRow("uploadImage") << Fixture::None << "/openapi/common/upload_image" << QByteArray()
                                 << QStringList{"_accesstoken", "memberid", "sdkid"} << true << member << ""
                                 << true << QStringList();
    // The empty address is still signed, and the expected values check it is sent as an empty
    // string.
    QTest::newRow("createLiveVideoWithCategory")
        << Fixture::None << "/openapi/live_v2/create_live_video" << QByteArray()
        << QStringList{"_accesstoken", "address", "height", "memberid", "price", "sdkid", "title", "width"}
        << true << Params{{"title", "Evening show & more"}, {"address", ""}, {"memberid", "10001"}}
        << "live_category=1" << true << live;
    QTest::newRow("createLiveVideoWithCategory (game)")
        << Fixture::None << "/openapi/live_v2/create_live_video" << QByteArray()
        << QStringList{"_accesstoken", "address", "cate_id", "memberid", "sdkid", "sub_cate_id", "title"}
        << true << Params{{"cate_id", "100"}, {"sub_cate_id", "1"}} << "live_category=" << true << live;
    // Resuming signs only the member, the scid, the token and sdkid, unlike the create rows above.
    QTest::newRow("createLiveVideo (resume)")
        << Fixture::Living << "/openapi/live_v2/create_live_video" << QByteArray()
        << QStringList{"_accesstoken", "memberid", "scid", "sdkid"} << true << member << "" << true << live;
    QTest::newRow("finishLiveVideo") << Fixture::Living << "/openapi/live_v2/finish_live_video"
                                     << QByteArray()
                                     << QStringList{"_accesstoken", "memberid", "scid", "sdkid"} << true
                                     << member << "" << true
                                     << QStringList{"goldcoins",  "incr_fans", "comments",
                                                    "max_online", "hits",      "duration"};
    QTest::newRow("prevueLiveStart") << Fixture::Scheduled << "/openapi/live_v2/prevue_live_start"
                                     << QByteArray() << QStringList{"_accesstoken", "height", "memberid",
                                                                    "scid",         "sdkid",  "width"}
                                     << true << Params{{"width", "720"}, {"height", "1280"}} << "" << true
                                     << live;
    // callback is false because this call registers no receiver.
    QTest::newRow("shareWeiboLiveVideo")
        << Fixture::Living << "/openapi/live_v2/share_weibo_live_video" << QByteArray()
        << QStringList{"_accesstoken", "memberid", "scid", "sdkid"} << true << member << "" << false
        << QStringList();
    QTest::newRow("getMemberLivePermission")
        << Fixture::None << "/openapi/live_v2/member_live_permission" << QByteArray()
        << QStringList{"_accesstoken", "memberid"} << false << member << "" << true
        << QStringList{"single_pay", "course_pay", "secret"};
    // Nothing is signed here; the fixture's scid is sent as the raw field "scids" and is also
    // expected as a key of the reply data.
    QTest::newRow("getLiveStatus") << Fixture::Living << "/openapi/live_v2/get_live_status" << QByteArray()
                                   << QStringList() << false << Params{} << "scids=$scid" << true
                                   << QStringList{"$scid"};
    QTest::newRow("updateLiveHeart") << Fixture::Living << "/openapi/live_v2/live_on_update_heart"
                                     << QByteArray()
                                     << QStringList{"_accesstoken", "memberid", "scid", "sdkid"} << true
                                     << member << "status=10" << false << QStringList();
    QTest::newRow("getLastestPrevue")
        << Fixture::Scheduled << "/openapi/live_v2/lastest_prevue" << QByteArray()
        << QStringList{"_accesstoken", "memberid", "sdkid"} << true << member << "" << true
        << QStringList{"has_prevue", "live_info"};
    QTest::newRow("getRankTopics") << Fixture::None << "/openapi/topic/get_rank_topics" << QByteArray()
                                   << QStringList{"memberid"} << false << Params{{"memberid", "10001"}}
                                   << "page=2&limit=5" << true
                                   << QStringList{"list", "page", "limit", "count"};
    QTest::newRow("searchTopics") << Fixture::None << "/openapi/topic/search_topic_tip" << QByteArray()
                                  << QStringList{"key", "memberid"} << false << Params{{"key", "Music Night"}}
                                  << "page=1&limit=10" << true << QStringList{"list"};
    // The unsigned operation: no signed keys, no raw fields and no reply keys; operations() checks
    // its empty body separately.
    QTest::newRow("getCourseAdminUrl")
        << Fixture::None << "/openapi/live_v2/course_live_admin_url" << QByteArray() << QStringList() << false
        << Params{} << "" << true << QStringList();
    QTest::newRow("getMemberPeriodList")
        << Fixture::None << "/openapi/live_v2/member_period_list" << QByteArray()
        << QStringList{"_accesstoken", "memberid"} << false << member << "" << true << QStringList{"list"};
    QTest::newRow("checkPeriodStatus")
        << Fixture::None << "/openapi/live_v2/check_period_status" << QByteArray()
        << QStringList{"_accesstoken", "memberid", "period_id"} << false << Params{{"period_id", "9001"}}
        << "" << true << QStringList{"status"};
    QTest::newRow("getGameCategoryInfo")
        << Fixture::None << "/openapi/live_v2/get_game_category_info" << QByteArray()
        << QStringList{"memberid"} << false << Params{{"memberid", "10001"}} << "" << true << QStringList();
    // The arguments 1 and 1 in the table appear as the raw fields "page=1&screen=1".
    QTest::newRow("getTemplateList") << Fixture::None << "/openapi/pc_live_tool/template_list" << QByteArray()
                                     << QStringList{"sdkid"} << true << Params{} << "page=1&screen=1" << true
                                     << QStringList{"list"};
    QTest::newRow("checkVersion") << Fixture::None << "/openapi/pc_live_tool/check_version" << QByteArray()
                                  << QStringList{"sdkid"} << true << Params{} << "" << true
                                  << QStringList{"version", "force_upgrade", "url", "description"};
}

void TestCatalogueSimulator::operations()
{
    QFETCH(Fixture, fixture);
    QFETCH(QString, path);
    QFETCH(QByteArray, query);
    QFETCH(QStringList, signedKeys);
    QFETCH(bool, sdkidSigned);
    QFETCH(Params, values);
    QFETCH(QString, rawTail);
    QFETCH(bool, callback);
    QFETCH(QStringList, replyKeys);

    FixtureData f;
    // The fixture is created first because its scid or code is needed both by the call and by the
    // placeholders replaced below; the scheduled broadcast starts 300 seconds from now.
    if (fixture == Fixture::Living)
        f.scid = m_sim.addLivingBroadcast(QStringLiteral("10001"));
    else if (fixture == Fixture::Scheduled)
        f.scid =
            m_sim.addScheduledBroadcast(QStringLiteral("10001"), QDateTime::currentSecsSinceEpoch() + 300);
    else if (fixture == Fixture::ThirdCode)
        f.code = m_sim.issueThirdLoginCode(QStringLiteral("10001"));
    rawTail.replace(QLatin1String("$scid"), f.scid);
    replyKeys.replaceInStrings(QStringLiteral("$scid"), f.scid);

    // QVERIFY(op) fails the row when the table has no entry for this data tag.
    const Operation op = table().value(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(op);
    CatalogueReceiver receiver;
    // The spy is made before the call; QTRY_VERIFY then polls until the simulator reports a
    // request for this path, with the path as the signal's only argument.
    QSignalSpy handled(&m_sim, &LMRPlatformSimulator::requestHandled);
    op(LMRApiService::instance(), f, &receiver, CatalogueReceiver::callbacks());
    QTRY_VERIFY(handled.contains(QVariantList{path}));

    // What the platform received.
    const LMRSimRequest seen = m_sim.lastRequest(path);
    QCOMPARE(seen.method, QByteArray("POST"));
    QCOMPARE(seen.rawQuery, query);
    const bool courseAdmin = path.endsWith(QLatin1String("/course_live_admin_url"));
    if (courseAdmin) {
        // The one unsigned operation: an empty POST without a content type.
        QVERIFY(seen.body.isEmpty());
        QVERIFY(!seen.headers.contains("content-type"));
        // An empty POST still carries a content length of zero.
        QCOMPARE(seen.headers.value("content-length"), QByteArray("0"));
    } else {
        if (path.endsWith(QLatin1String("/upload_image")))
            QVERIFY(seen.contentType.startsWith("multipart/form-data; boundary=--------"));
        else
            QCOMPARE(seen.contentType, QByteArray("application/x-www-form-urlencoded"));
        // On failure the first 300 bytes of the body are printed to show what was signed.
        QVERIFY2(seen.signatureValid, seen.body.left(300).constData());
        QStringList keys = seen.signedParams.keys();
        QCOMPARE(keys, signedKeys);
        QCOMPARE(seen.sdkidSigned, sdkidSigned);
        QCOMPARE(seen.sdkid, LMRPlatformSimulator::appId);
        // Body order: time, the parameters in key order, the unsigned id last.
        QStringList order;
        for (const auto &field : seen.fields)
            order.append(field.first);
        // For updateLiveHeart this gives time, _accesstoken, memberid, scid, sdkid; for
        // getLiveConfig, where sdkid is unsigned, it gives time, _accesstoken and then sdkid
        // appended last.
        QStringList expectedOrder = QStringList{"time"} + signedKeys;
        if (!sdkidSigned)
            expectedOrder.append(QStringLiteral("sdkid"));
        QCOMPARE(order, expectedOrder);
        // Only the fields named in the row's values are compared; other signed fields are checked
        // by key alone.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(seen.signedParams.value(it.key()), it.value());
        QStringList raw;
        for (const auto &field : seen.rawFields)
            raw.append(field.first + QLatin1Char('=') + field.second);
        // Raw fields are joined as "k=v&k=v" in the order received; getRankTopics, for example,
        // gives "page=2&limit=5", and rows without raw fields expect the empty string.
        QCOMPARE(raw.join(QLatin1Char('&')), rawTail);
    }
    // Every row, including the unsigned one, must have been answered with HTTP 200 and a platform
    // result of 1.
    QCOMPARE(seen.httpStatus, 200);
    QCOMPARE(seen.result, 1);

    // What the client handed back.
    if (!callback) {
        // For calls that register no receiver, neither slot may have run once the helper has
        // waited.
        lmrWaitNothingMoreArrives(50);
        QCOMPARE(receiver.finished + receiver.errors, 0);
        return;
    }
    // Waits until the finished slot has run exactly once, then requires no error on top of it.
    QTRY_COMPARE(receiver.finished, 1);
    QCOMPARE(receiver.errors, 0);
    QCOMPARE(receiver.result, 1);
    const QJsonValue data = receiver.reply.value(QLatin1String("data"));
    // The whole reply object must equal what the simulator sent, not only the data member.
    QCOMPARE(receiver.reply, seen.replyObject());
    if (path.endsWith(QLatin1String("/upload_image"))) {
        QVERIFY(data.isString());
        // The data string is the key under which the simulator stored the upload, and the stored
        // bytes must equal the cover.
        QCOMPARE(m_sim.uploadedFile(data.toString()), coverJpeg());
    } else if (courseAdmin) {
        // The address starts with the loopback host because the web host was set to the simulator.
        QVERIFY(data.toString().startsWith(QLatin1String("http://127.0.0.1:")));
    } else if (path.endsWith(QLatin1String("/get_game_category_info"))) {
        QVERIFY(data.isArray() && !data.toArray().isEmpty());
        for (const char *key : {"id", "title", "icon", "push_action"})
            QVERIFY2(data.toArray().first().toObject().contains(QLatin1String(key)), key);
    }
    // For rows whose data is not an object, toObject() gives an empty object, so those rows list
    // no reply keys.
    for (const QString &key : qAsConst(replyKeys))
        QVERIFY2(data.toObject().contains(key), qPrintable(key));
}

void TestCatalogueSimulator::failuresReachTheReceiver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("finished");
    QTest::addColumn<int>("errors");
    QTest::addColumn<int>("result");
    QTest::newRow("platform refusal") << "result" << 1 << 0 << 302;
    // An HTTP failure reaches only the error slot; the other three kinds still reach the finished
    // slot, each with its own result.
    QTest::newRow("HTTP error") << "http" << 0 << 1 << 0;
    QTest::newRow("not JSON") << "raw" << 1 << 0 << -1;
    QTest::newRow("stale token") << "token" << 1 << 0 << 406;
}

void TestCatalogueSimulator::failuresReachTheReceiver()
{
    QFETCH(QString, kind);
    QFETCH(int, finished);
    QFETCH(int, errors);
    QFETCH(int, result);
    const QString path = QStringLiteral("/openapi/live_v2/member_live_permission");
    if (kind == QLatin1String("result"))
        m_sim.forceResult(path, 302, QStringLiteral("xyz"));
    else if (kind == QLatin1String("http"))
        m_sim.forceHttpStatus(path, 500);
    else if (kind == QLatin1String("raw"))
        m_sim.forceRawBody(path, "<html>gateway</html>");
    else
        LMRApiService::instance()->setAccessToken(QStringLiteral("tk-expired"));
    CatalogueReceiver receiver;
    LMRApiService::instance()->getMemberLivePermission(QStringLiteral("10001"), &receiver,
                                                       CatalogueReceiver::callbacks());
    // Waits for the first callback, then lets more time pass so a second callback for the same
    // request would be counted.
    QTRY_COMPARE(receiver.finished + receiver.errors, 1);
    lmrWaitNothingMoreArrives(50);
    QCOMPARE(receiver.finished, finished);
    QCOMPARE(receiver.errors, errors);
    if (finished) {
        QCOMPARE(receiver.result, result);
        if (result == 302)
            QCOMPARE(LMRApiService::errorMessage(&receiver.reply), QStringLiteral("(302) - xyz"));
    }
}

void TestCatalogueSimulator::pageAddressesAreAccepted()
{
    LMRApiService *api = LMRApiService::instance();
    const QString scid = m_sim.addLivingBroadcast(QStringLiteral("10001"));
    QNetworkAccessManager manager;
    // Blocks for up to 10 seconds on a separate manager, returns the HTTP status, which is 0 when
    // the reply has none, and fills body with what arrived.
    auto get = [&manager](const QString &url, QByteArray *body) {
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(10000);
        *body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    };
    QByteArray body;
    // The signed message page address of the client passes the platform's check.
    QCOMPARE(get(api->liveMessageUrl(QStringLiteral("10001"), scid), &body), 200);
    // The page body must contain the expected link prefix.
    QVERIFY(body.contains("lumoratool://"));
    // The QR picture address.
    QCOMPARE(get(api->qrCodeUrl(QStringLiteral("0123456789abcdef0123456789")), &body), 200);
    // The QR address must return a body that decodes as a PNG image.
    QVERIFY(!QImage::fromData(body, "PNG").isNull());
}

QTEST_GUILESS_MAIN(TestCatalogueSimulator)
#include "tst_catalogue_simulator.moc"
