/*
 * Checks, for each LMRApiService call, the exact HTTP request it sends to the capturing server
 * from the test bench. operations() holds one row per call: a lambda that issues it, the expected
 * path under /openapi, the parameters that must be signed, whether the id trails them unsigned,
 * and the text expected after the signature. signedOperation runs once per row: it waits for the
 * request and the finish callback, parses the form body, checks each value's encoding and order,
 * and recomputes the md5 signature. init starts the bench with kToken before each test, and
 * cleanup stops it afterwards.
 */
#include "apireceiver.h"
#include "apitestbench.h"
#include "httpcapture.h"
#include "lmrapiservice.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <functional>
#include <vector>

using Params = QMap<QString, QString>;

namespace {

// Holds a space, a plus and a slash, so the body must carry it as tok%20en%2B%2F1 while the
// signature uses the raw text.
const QString kToken = QStringLiteral("tok en+/1");

struct Operation
{
    const char *name;
    std::function<void(LMRApiService *, QObject *, const LMRApiCallbacks &)> call;
    // Compared with the whole request target after /openapi, including any query string, such as
    // ?version=v1 for getLiveConfig.
    QString path;
    // Being a QMap, the keys come out sorted, and the test requires the body fields in that same
    // order.
    Params signedParams; // raw values
    bool unsignedAppId;  // the id is appended after the parameters and left out of the signature
    // Expected verbatim after the 32-digit signature, such as &page=3&limit=15, and empty when
    // nothing follows it.
    QString tail;
};

const std::vector<Operation> &operations()
{
    // Built once on first use; signedOperation_data and signedOperation index this same vector, so
    // each row's index refers to the same entry in both.
    static const std::vector<Operation> ops = {
        {"checkQRCodeLogin",
         [](auto *a, auto *r, auto &c) { a->checkQRCodeLogin("c o&de", r, c); },
         "/qrcode/check_login",
         {{"code", "c o&de"}, {"sdkid", "58261"}},
         false,
         ""},
        {"thirdLogin",
         [](auto *a, auto *r, auto &c) { a->thirdLogin("xyz", r, c); },
         "/member/pct_wb_login",
         {{"code", "xyz"}, {"sdkid", "58261"}},
         false,
         ""},
        {"getLiveConfig",
         [](auto *a, auto *r, auto &c) { a->getLiveConfig(r, c); },
         "/live_v2/get_live_config?version=v1",
         {{"_accesstoken", kToken}},
         true,
         ""},
        {"getMemberInfo",
         [](auto *a, auto *r, auto &c) { a->getMemberInfo("1234", r, c); },
         "/member/get_member_info",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"sdkid", "58261"}},
         false,
         ""},
        {"createLiveVideoWithCategory normal",
         [](auto *a, auto *r, auto &c) {
             // The title with a space and non-ASCII characters tests encoding of UTF-8 values, and
             // live_category appears only after the signature, not among the signed fields.
             a->createLiveVideoWithCategory(
                 {{"memberid", "1234"}, {"title", QString::fromUtf8("我的 直播")}, {"live_category", "1"}}, r,
                 c);
         },
         "/live_v2/create_live_video",
         {{"_accesstoken", kToken},
          {"memberid", "1234"},
          {"sdkid", "58261"},
          {"title", QString::fromUtf8("我的 直播")}},
         false,
         "&live_category=1"},
        {"createLiveVideoWithCategory game",
         [](auto *a, auto *r, auto &c) {
             // With no live_category given, the tail still ends in an empty &live_category=, while
             // cate_id and sub_cate_id are signed.
             a->createLiveVideoWithCategory({{"memberid", "1234"}, {"cate_id", "100"}, {"sub_cate_id", "7"}},
                                            r, c);
         },
         "/live_v2/create_live_video",
         {{"_accesstoken", kToken},
          {"cate_id", "100"},
          {"memberid", "1234"},
          {"sdkid", "58261"},
          {"sub_cate_id", "7"}},
         false,
         "&live_category="},
        {"createLiveVideo",
         [](auto *a, auto *r, auto &c) {
             a->createLiveVideo({{"memberid", "1234"}, {"scid", "S-1"}}, r, c);
         },
         "/live_v2/create_live_video",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"scid", "S-1"}, {"sdkid", "58261"}},
         false,
         ""},
        {"finishLiveVideo",
         [](auto *a, auto *r, auto &c) {
             a->finishLiveVideo({{"memberid", "1234"}, {"scid", "S-1"}}, r, c);
         },
         "/live_v2/finish_live_video",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"scid", "S-1"}, {"sdkid", "58261"}},
         false,
         ""},
        {"prevueLiveStart",
         [](auto *a, auto *r, auto &c) {
             a->prevueLiveStart({{"memberid", "1234"}, {"scid", "P-9"}}, r, c);
         },
         "/live_v2/prevue_live_start",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"scid", "P-9"}, {"sdkid", "58261"}},
         false,
         ""},
        {"shareWeiboLiveVideo",
         [](auto *a, auto *r, auto &c) { a->shareWeiboLiveVideo("1234", "S-1", r, c); },
         "/live_v2/share_weibo_live_video",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"scid", "S-1"}, {"sdkid", "58261"}},
         false,
         ""},
        {"getMemberLivePermission",
         [](auto *a, auto *r, auto &c) { a->getMemberLivePermission("1234", r, c); },
         "/live_v2/member_live_permission",
         {{"_accesstoken", kToken}, {"memberid", "1234"}},
         true,
         ""},
        {"getLiveStatus",
         [](auto *a, auto *r, auto &c) { a->getLiveStatus("S-1", r, c); },
         "/live_v2/get_live_status",
         {},
         true,
         "&scids=S-1"},
        {"updateLiveHeart",
         [](auto *a, auto *r, auto &c) { a->updateLiveHeart("1234", "S-1", -2, r, c); },
         "/live_v2/live_on_update_heart",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"scid", "S-1"}, {"sdkid", "58261"}},
         false,
         "&status=-2"},
        {"getLastestPrevue",
         [](auto *a, auto *r, auto &c) { a->getLastestPrevue("1234", r, c); },
         "/live_v2/lastest_prevue",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"sdkid", "58261"}},
         false,
         ""},
        {"getRankTopics",
         [](auto *a, auto *r, auto &c) { a->getRankTopics("1234", 3, 15, r, c); },
         "/topic/get_rank_topics",
         {{"memberid", "1234"}},
         true,
         "&page=3&limit=15"},
        {"searchTopics",
         [](auto *a, auto *r, auto &c) {
             a->searchTopics("1234", QString::fromUtf8("游戏 #1"), 1, 10, r, c);
         },
         "/topic/search_topic_tip",
         {{"key", QString::fromUtf8("游戏 #1")}, {"memberid", "1234"}},
         true,
         "&page=1&limit=10"},
        {"getMemberPeriodList",
         [](auto *a, auto *r, auto &c) { a->getMemberPeriodList("1234", r, c); },
         "/live_v2/member_period_list",
         {{"_accesstoken", kToken}, {"memberid", "1234"}},
         true,
         ""},
        {"checkPeriodStatus",
         [](auto *a, auto *r, auto &c) { a->checkPeriodStatus("1234", "88", r, c); },
         "/live_v2/check_period_status",
         {{"_accesstoken", kToken}, {"memberid", "1234"}, {"period_id", "88"}},
         true,
         ""},
        {"getGameCategoryInfo",
         [](auto *a, auto *r, auto &c) { a->getGameCategoryInfo("1234", r, c); },
         "/live_v2/get_game_category_info",
         {{"memberid", "1234"}},
         true,
         ""},
        {"getTemplateList",
         [](auto *a, auto *r, auto &c) { a->getTemplateList(2, 1, r, c); },
         "/pc_live_tool/template_list",
         {{"sdkid", "58261"}},
         false,
         "&page=2&screen=1"},
        {"checkVersion",
         [](auto *a, auto *r, auto &c) { a->checkVersion(r, c); },
         "/pc_live_tool/check_version",
         {{"sdkid", "58261"}},
         false,
         ""},
    };
    return ops;
}

QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

class TestApiCatalogue : public QObject
{
    Q_OBJECT

    ApiTestBench m_bench;
    HttpCapture *m_server = nullptr;

    // Every test goes through LMRApiService::instance() and never constructs its own service.
    LMRApiService *api() { return LMRApiService::instance(); }

private Q_SLOTS:
    void init()
    {
        // QTest runs init before every test function, so each test gets its own capture; QVERIFY
        // fails the test if start returns no server.
        m_server = m_bench.start(kToken);
        QVERIFY(m_server);
    }

    void cleanup() { m_bench.stop(); }

    void signedOperation_data()
    {
        QTest::addColumn<int>("index");
        // One data row per table entry, named after the operation and carrying only its index.
        for (int i = 0; i < int(operations().size()); ++i)
            QTest::newRow(operations()[size_t(i)].name) << i;
    }

    void signedOperation()
    {
        QFETCH(int, index);
        const Operation &op = operations()[size_t(index)];
        ApiLog log;
        ApiReceiver receiver(&log);
        op.call(api(), &receiver, ApiReceiver::callbacks());
        // After the request arrives, QTRY_COMPARE keeps the event loop turning until the finish
        // callback has run exactly once.
        QVERIFY(m_server->waitForRequests(1));
        QTRY_COMPARE(log.finishCalls, 1);
        QCOMPARE(log.result, 1);

        const CapturedRequest request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(QString::fromLatin1(request.target), "/openapi" + op.path);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

        // The body must be time, then optional fields, then sign with 32 hex digits, then the
        // tail, and the lazy group stops at the first &sign=. For example,
        // time=T&sdkid=58261&sign=H&scids=S-1 yields the fields sdkid=58261 and the tail
        // &scids=S-1.
        const QRegularExpression re(QStringLiteral("^time=(\\d+)(&.*?)?&sign=([0-9a-f]{32})(.*)$"));
        const auto match = re.match(QString::fromLatin1(request.body));
        QVERIFY2(match.hasMatch(), request.body.constData());
        const QString time = match.captured(1);
        QCOMPARE(match.captured(4), op.tail);

        QStringList fields = match.captured(2).mid(1).split('&', Qt::SkipEmptyParts);
        // For these rows the last field must be sdkid=58261; it is dropped here because it is not
        // signed.
        if (op.unsignedAppId) {
            QVERIFY(!fields.isEmpty());
            QCOMPARE(fields.takeLast(), QStringLiteral("sdkid=58261"));
        }
        QStringList keys;
        QStringList signPairs;
        for (const QString &field : qAsConst(fields)) {
            const QString key = field.section('=', 0, 0);
            const QString encoded = field.section('=', 1);
            const QString value = QUrl::fromPercentEncoding(encoded.toLatin1());
            // Re-encoding the decoded value must give back the exact bytes sent, so the service
            // has to encode exactly as QUrl::toPercentEncoding does.
            QVERIFY2(QUrl::toPercentEncoding(value) == encoded.toLatin1(), qPrintable(field));
            QCOMPARE(value, op.signedParams.value(key, "<missing>"));
            keys << key;
            signPairs << key + '=' + value;
        }
        // The same keys in the same sorted order, so neither a missing nor an extra signed field
        // passes.
        QCOMPARE(keys, op.signedParams.keys());
        // The signed text is the raw key=value pairs joined by &, then the fixed key string and
        // the time. With no signed fields, as for getLiveStatus once sdkid is dropped, only the
        // key string and the time remain.
        const QString signText =
            signPairs.isEmpty() ? "q7wd2m0xke&" + time : signPairs.join('&') + "&q7wd2m0xke&" + time;
        QCOMPARE(match.captured(3), md5(signText));
    }

    // The request must carry no body at all: Content-Length 0, with neither a Content-Type nor
    // chunked transfer encoding.
    void courseAdminUrlIsAnEmptyPost()
    {
        ApiLog log;
        ApiReceiver receiver(&log);
        api()->getCourseAdminUrl(&receiver, ApiReceiver::callbacks());
        QVERIFY(m_server->waitForRequests(1));
        QTRY_COMPARE(log.finishCalls, 1);
        const CapturedRequest request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/openapi/live_v2/course_live_admin_url"));
        QVERIFY(request.body.isEmpty());
        QCOMPARE(request.header("Content-Length"), QByteArray("0"));
        QVERIFY(!request.hasHeader("Content-Type"));
        QVERIFY(!request.hasHeader("Transfer-Encoding"));
    }

    // The token is changed right after the call is made; the body must still contain first, so the
    // token has to be read when the call is made, not when the request is sent.
    void tokenIsTakenWhenTheRequestIsBuilt()
    {
        ApiLog log;
        ApiReceiver receiver(&log);
        api()->setAccessToken("first");
        api()->getLiveConfig(&receiver, ApiReceiver::callbacks());
        api()->setAccessToken("second");
        QVERIFY(m_server->waitForRequests(1));
        QVERIFY2(m_server->requests().first().body.contains("&_accesstoken=first&"),
                 m_server->requests().first().body.constData());
    }
};

QTEST_GUILESS_MAIN(TestApiCatalogue)
#include "tst_apicatalogue.moc"
