/*
 * Checks how LMRApiService builds signed request bodies and derived URLs. A body starts with time,
 * lists the parameters in key order with percent-encoded values, places sdkid, and ends with an
 * MD5 sign over the sorted raw pairs, a fixed key and the time. The local md5 helper recomputes
 * that sign so each test can compare whole strings. The singleton is fetched fresh in each test
 * and deleted in cleanup, so host, token and time-out settings made by one test are not left
 * behind for the next.
 */
#include "lmrapiservice.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTest>

using Params = QMap<QString, QString>;

namespace {

// Fixed timestamp passed to every formBody, signParams and liveMessageUrl call, so bodies and
// signs come out the same on every run.
const qint64 kTime = 1564567890;

// Lowercase hex MD5 of the UTF-8 bytes, always 32 digits, in the same form as the sign= field of
// the expected bodies.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

class TestApiSigning : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function; deleting the singleton drops the host and token changes made
    // by liveMessageUrl and qrCodeUrlFollowsHost.
    void cleanup() { delete LMRApiService::instance(); }

    // QMap keeps keys sorted, so code comes before sdkid. The blank becomes %20 rather than '+'.
    // Because sdkid is already given, it stays in key order and is not appended a second time.
    void workedExample()
    {
        const Params params{{"code", "a b"}, {"sdkid", "58261"}};
        QCOMPARE(
            LMRApiService::instance()->formBody(kTime, params),
            QStringLiteral("time=1564567890&code=a%20b&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee"));
    }

    void emptyParameters()
    {
        // With no parameters the body still carries time, the appended sdkid and a non-empty sign,
        // since the sign text still holds the key and the time.
        QCOMPARE(LMRApiService::instance()->formBody(kTime, {}),
                 QStringLiteral("time=1564567890&sdkid=58261&sign=4df4566d215d94c280d3c7ead7548aa5"));
    }

    void valueEncoding_data()
    {
        // Rows cover field separators (&, =), '+', which would otherwise read as a blank, '%',
        // which would otherwise start an escape, and URL delimiters. Multi-byte text is encoded
        // byte by byte from UTF-8 (é becomes C3 A9), while the unreserved set passes through
        // unchanged.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("blank") << "a b"
                               << "a%20b";
        QTest::newRow("ampersand") << "x&y"
                                   << "x%26y";
        QTest::newRow("equals") << "x=y"
                                << "x%3Dy";
        QTest::newRow("plus") << "1+1"
                              << "1%2B1";
        QTest::newRow("percent and slash") << "50%/?#"
                                           << "50%25%2F%3F%23";
        QTest::newRow("chinese") << QString::fromUtf8("直播") << "%E7%9B%B4%E6%92%AD";
        QTest::newRow("latin accent") << QString::fromUtf8("é") << "%C3%A9";
        QTest::newRow("unreserved kept") << "AZaz09-._~"
                                         << "AZaz09-._~";
        QTest::newRow("empty") << ""
                               << "";
    }

    void valueEncoding()
    {
        QFETCH(QString, value);
        QFETCH(QString, encoded);
        // memberid sorts before title, so the expected body lists memberid first and the appended
        // sdkid after both.
        const Params params{{"title", value}, {"memberid", "7"}};
        const QString body = LMRApiService::instance()->formBody(kTime, params);
        // The sign is taken over the raw value, not the encoded one, so for 'a b' the hashed text
        // holds a literal blank.
        const QString sign = md5(QStringLiteral("memberid=7&title=%1&q7wd2m0xke&1564567890").arg(value));
        QCOMPARE(
            body,
            QStringLiteral("time=1564567890&memberid=7&title=%1&sdkid=58261&sign=%2").arg(encoded, sign));
    }

    void appIdPlacement_data()
    {
        // Rows cover sdkid absent (appended after every field and left out of the sign text),
        // present (sorted among the keys, signed and written once), and present with a different
        // value (kept as given, never replaced).
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("signText");
        QTest::newRow("absent: appended after all, unsigned")
            << Params{{"memberid", "5"}, {"zz", "1"}} << "time=1564567890&memberid=5&zz=1&sdkid=58261&sign="
            << "memberid=5&zz=1&q7wd2m0xke&1564567890";
        QTest::newRow("present: in key order, signed, once")
            << Params{{"memberid", "5"}, {"zz", "1"}, {"sdkid", "58261"}}
            << "time=1564567890&memberid=5&sdkid=58261&zz=1&sign="
            << "memberid=5&sdkid=58261&zz=1&q7wd2m0xke&1564567890";
        QTest::newRow("present with another id is kept as given")
            << Params{{"sdkid", "999"}} << "time=1564567890&sdkid=999&sign="
            << "sdkid=999&q7wd2m0xke&1564567890";
    }

    void appIdPlacement()
    {
        QFETCH(Params, params);
        QFETCH(QString, expected);
        QFETCH(QString, signText);
        // The expected body ends at sign=, so the row's own recomputed hash is appended before
        // comparing.
        QCOMPARE(LMRApiService::instance()->formBody(kTime, params), expected + md5(signText));
    }

    void accessTokenComesFirst()
    {
        // '_' (0x5F) sorts before lowercase letters (0x61 and up), so _accesstoken comes first in
        // both the body and the sign text. signParams yields the same MD5 of that sorted text.
        const Params params{
            {"scid", "s"}, {"memberid", "1"}, {"code", "c"}, {"sdkid", "58261"}, {"_accesstoken", "tok"}};
        const QString body = LMRApiService::instance()->formBody(kTime, params);
        QVERIFY2(
            body.startsWith("time=1564567890&_accesstoken=tok&code=c&memberid=1&scid=s&sdkid=58261&sign="),
            qPrintable(body));
        QCOMPARE(LMRApiService::instance()->signParams(kTime, params),
                 md5("_accesstoken=tok&code=c&memberid=1&scid=s&sdkid=58261&q7wd2m0xke&1564567890"));
    }

    void errorMessage_data()
    {
        // Messages take the form "(result) - msg". result falls back to -1 when it is missing or
        // not a number (the text "1"), and msg falls back to empty.
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("expected");
        QTest::newRow("result and msg") << QJsonObject{{"result", 302}, {"msg", "xyz"}} << "(302) - xyz";
        QTest::newRow("negative") << QJsonObject{{"result", -5}, {"msg", "m"}} << "(-5) - m";
        QTest::newRow("missing result") << QJsonObject{{"msg", "m"}} << "(-1) - m";
        QTest::newRow("text result") << QJsonObject{{"result", "1"}, {"msg", "m"}} << "(-1) - m";
        QTest::newRow("empty object") << QJsonObject() << "(-1) - ";
    }

    void errorMessage()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, expected);
        QCOMPARE(LMRApiService::errorMessage(&reply), expected);
    }

    // A null reply gives a null QString rather than the "(-1) - " of an empty object.
    void errorMessageOfNoReply() { QCOMPARE(LMRApiService::errorMessage(nullptr), QString()); }

    void liveMessageUrl()
    {
        // The URL is built from the web host, not the base host. It carries memberid, scid, token
        // and time in that order, followed by a sign.
        LMRApiService *api = LMRApiService::instance();
        api->setAccessToken("tok");
        api->setWebHost("http://127.0.0.1:8000");
        QCOMPARE(
            api->liveMessageUrl("42", "sc1", kTime),
            QStringLiteral("http://127.0.0.1:8000/www/web_live/live_message?memberid=42&scid=sc1&token=tok"
                           "&time=1564567890&sign=417c64de87a02ac75f714fc333a9a34d"));
    }

    void qrCodeUrlFollowsHost_data()
    {
        // A trailing slash on the host is dropped so the path does not start with a double slash.
        // The code value "ab+c" is inserted without encoding.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("override") << "http://127.0.0.1:9000"
                                  << "http://127.0.0.1:9000/www/qrcode/qrpng?code=ab+c";
        QTest::newRow("trailing slash") << "http://127.0.0.1:9000/"
                                        << "http://127.0.0.1:9000/www/qrcode/qrpng?code=ab+c";
    }

    void qrCodeUrlFollowsHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        LMRApiService::instance()->setBaseHost(host);
        QCOMPARE(LMRApiService::instance()->qrCodeUrl("ab+c"), expected);
    }

    void emptyHostKeepsDefault()
    {
        LMRApiService *api = LMRApiService::instance();
        const QString builtIn = api->baseHost();
        // An empty host is ignored, so the built-in https default remains in place.
        api->setBaseHost(QString());
        QCOMPARE(api->baseHost(), builtIn);
        QVERIFY(builtIn.startsWith("https://"));
    }
};

QTEST_GUILESS_MAIN(TestApiSigning)
#include "tst_apisigning.moc"
