// How the simulator reads a signed form: the platform's side of the signing recipe.
#include "lmrplatformsimulator.h"
#include "simsignedform.h"

#include <QtTest>

// Feeds hand-written form bodies and multipart bodies to the simulator's signature checks and
// compares the verdicts.
class TestSimSigning : public QObject
{
    Q_OBJECT
private slots:
    void checkForm_data();
    void checkForm();
    void separatesSignedUnsignedAndTrailingFields();
    void multipartAsTheClientWritesIt();
    void multipartMalformed_data();
    void multipartMalformed();
};

// Each row's body must carry this value as sdkid to pass the id check; check.sdkid is compared
// against it.
static const QString appId = QStringLiteral("58261");
// The sign values in the rows only match when this value is used as the key.
static const QString secret = QStringLiteral("q7wd2m0xke");

void TestSimSigning::checkForm_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("errorCode");
    // errorCode is checked only for rejected rows and sdkidSigned only for accepted ones. The
    // other column's value in a row is unused.
    QTest::addColumn<bool>("sdkidSigned");

    // Signatures below were computed outside this code base from the recipe.
    const QByteArray example = "time=1564567890&code=a%20b&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee";
    // The signature here covers sdkid, so the check reports sdkidSigned as true.
    QTest::newRow("worked example") << example << true << 0 << true;
    // Accepted with sdkidSigned false: the checker also takes a signature that does not cover
    // sdkid, where sdkid follows the signed fields.
    QTest::newRow("empty map, id appended unsigned")
        << QByteArray("time=1564567890&sdkid=58261&sign=4df4566d215d94c280d3c7ead7548aa5") << true << 0
        << false;
    QTest::newRow("id appended unsigned after a parameter")
        << QByteArray("time=1564567890&code=a%20b&sdkid=58261&sign=aaa9430afa6a3ff3bb14ab9416c902a8") << true
        << 0 << false;
    // Reserved characters such as %26 and %3D are inside the value, so they must not split the
    // field.
    QTest::newRow("non-ASCII and reserved characters")
        << QByteArray("time=1564567890&title=%E7%9B%B4%E6%92%AD%20%26%20more%3D1&sdkid=58261&"
                      "sign=d921bd38d73264da54a556d92d577cd7")
        << true << 0 << false;
    // Fields after sign are not part of what was signed, so adding them keeps the form valid.
    QTest::newRow("raw fields after the signature") << example + "&page=1&limit=20" << true << 0 << true;
    // This row and "plus left unencoded" share one signature. Only %2B reads back as '+'; a bare
    // '+' is decoded to a blank, so that value no longer matches.
    QTest::newRow("encoded plus")
        << QByteArray("time=1564567890&code=a%2Bb&sdkid=58261&sign=3d661a3e99050a64c92de65a8dedd7b6") << true
        << 0 << true;

    // These rows reuse the worked example's signature with one change each. Every such change
    // yields resultBadSign.
    QTest::newRow("value changed after signing")
        << QByteArray("time=1564567890&code=a%20c&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee") << false
        << int(SimSigning::resultBadSign) << false;
    QTest::newRow("time changed after signing")
        << QByteArray("time=1564567891&code=a%20b&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee") << false
        << int(SimSigning::resultBadSign) << false;
    QTest::newRow("field added after signing")
        << QByteArray(
               "time=1564567890&code=a%20b&memberid=1&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee")
        << false << int(SimSigning::resultBadSign) << false;
    QTest::newRow("plus left unencoded reads as a blank")
        << QByteArray("time=1564567890&code=a+b&sdkid=58261&sign=3d661a3e99050a64c92de65a8dedd7b6") << false
        << int(SimSigning::resultBadSign) << false;
    // The signature comparison is case-sensitive, so upper-case hex digits are refused.
    QTest::newRow("upper-case signature")
        << QByteArray("time=1564567890&code=a%20b&sdkid=58261&sign=F812FC07BAD7BD6A9E8B276B8D07AAEE") << false
        << int(SimSigning::resultBadSign) << false;
    // This signature fits its own sdkid, yet the form is refused with resultBadSdkid because the
    // id differs from appId.
    QTest::newRow("signed with another application id")
        << QByteArray("time=1564567890&code=a%20b&sdkid=58262&sign=8aed591f1cf2eed2ebc3d3970e3bfd22") << false
        << int(SimSigning::resultBadSdkid) << false;
    // The signature is the one from "id appended unsigned after a parameter". It is still refused,
    // because the id is missing altogether.
    QTest::newRow("no application id")
        << QByteArray("time=1564567890&code=a%20b&sign=aaa9430afa6a3ff3bb14ab9416c902a8") << false
        << int(SimSigning::resultBadSdkid) << false;
    // A repeated sdkid is treated as a malformed request, not as an id mismatch.
    QTest::newRow("application id twice")
        << QByteArray(
               "time=1564567890&code=a%20b&sdkid=58261&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee")
        << false << int(SimSigning::resultBadRequest) << false;
    // The fields and signature are unchanged; only the order differs. time must be the first
    // field.
    QTest::newRow("time not first")
        << QByteArray("code=a%20b&time=1564567890&sdkid=58261&sign=f812fc07bad7bd6a9e8b276b8d07aaee") << false
        << int(SimSigning::resultBadRequest) << false;
    QTest::newRow("not signed") << QByteArray("time=1564567890&code=a%20b&sdkid=58261") << false
                                << int(SimSigning::resultBadRequest) << false;
    QTest::newRow("empty body") << QByteArray() << false << int(SimSigning::resultBadRequest) << false;
}

void TestSimSigning::checkForm()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(int, errorCode);
    QFETCH(bool, sdkidSigned);

    const SimSignCheck check = SimSigning::checkForm(body, appId, secret);
    QCOMPARE(check.valid, valid);
    if (valid) {
        QCOMPARE(check.sdkidSigned, sdkidSigned);
        QCOMPARE(check.sdkid, appId);
    } else {
        QCOMPARE(check.errorCode, errorCode);
        // Every refusal carries a readable message as well as its code.
        QVERIFY(!check.error.isEmpty());
    }
}

void TestSimSigning::separatesSignedUnsignedAndTrailingFields()
{
    const QByteArray body = "time=1564567890&title=%E7%9B%B4%E6%92%AD%20%26%20more%3D1&sdkid=58261&"
                            "sign=d921bd38d73264da54a556d92d577cd7&live_category=&scids=SC1,SC2";
    const SimSignCheck check = SimSigning::checkForm(body, appId, secret);
    QVERIFY(check.valid);
    // signedParams holds only the signed fields other than time and sdkid.
    QCOMPARE(check.signedParams.keys(), QStringList{QStringLiteral("title")});
    // Percent escapes are decoded here, so %20, %26 and %3D come back as a blank, '&' and '='.
    QCOMPARE(check.signedParams.value(QStringLiteral("title")), QStringLiteral("直播 & more=1"));
    QCOMPARE(check.time, QStringLiteral("1564567890"));
    const SimFieldList expectedRaw = {{QStringLiteral("live_category"), QString()},
                                      {QStringLiteral("scids"), QStringLiteral("SC1,SC2")}};
    // Fields after sign stay in rawFields in their order. An empty value stays an empty string.
    QCOMPARE(check.rawFields, expectedRaw);
    QCOMPARE(check.fields.size(), 3); // time, title, sdkid
}

void TestSimSigning::multipartAsTheClientWritesIt()
{
    // Text parts carry their extra header lines inside the disposition value; the file part has no blank
    // after "Content-Type:".
    const QByteArray boundary = "--------1564567890";
    QByteArray body;
    auto textPart = [&](const QByteArray &name, const QByteArray &value) {
        body += "--" + boundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name +
                "\";\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
        body += value + "\r\n";
    };
    textPart("time", "1564567890");
    textPart("code", "a%20b");
    textPart("sdkid", "58261");
    textPart("sign", "f812fc07bad7bd6a9e8b276b8d07aaee");
    body += "--" + boundary + "\r\n";
    body +=
        "MIME-Version: 1.0\r\nContent-Disposition: form-data; name=\"content\";filename=\"cover.jpg\";\r\n"
        "Content-Type:application/octet-stream\r\n\r\n";
    // The file bytes contain a CRLF followed by a line that starts with "--" but is not the
    // boundary. The parser must match the whole delimiter, not just a leading "--". sizeof minus 1
    // drops the literal's terminating NUL.
    static const char raw[] = "\xff\xd8\r\n--not-a-boundary\r\n\xff\xd9";
    const QByteArray image(raw, sizeof(raw) - 1);
    // The CRLF before the closing delimiter belongs to the delimiter. That is why parts.at(4).body
    // compares equal to image without it.
    body += image + "\r\n--" + boundary + "--\r\n";

    QList<SimMultipartPart> parts;
    QVERIFY(SimSigning::parseMultipart("multipart/form-data; boundary=" + boundary, body, parts));
    // Five parts: the four text fields and the file.
    QCOMPARE(parts.size(), 5);
    QCOMPARE(parts.at(1).name, QStringLiteral("code"));
    QCOMPARE(parts.at(1).body, QByteArray("a%20b"));
    // The disposition, content type and transfer encoding lines give three headers. The trailing
    // ';' on the disposition line does not merge them.
    QCOMPARE(parts.at(1).headers.size(), 3);
    QCOMPARE(parts.at(4).name, QStringLiteral("content"));
    QCOMPARE(parts.at(4).fileName, QStringLiteral("cover.jpg"));
    QCOMPARE(parts.at(4).body, image);

    // The four text parts, in order and still percent-encoded, form the same field list as the
    // worked example's form body.
    QList<QPair<QByteArray, QByteArray>> fields;
    for (int i = 0; i < 4; ++i)
        fields.append({parts.at(i).name.toUtf8(), parts.at(i).body});
    // The fields taken from multipart are therefore accepted with that example's signature.
    QVERIFY(SimSigning::checkFields(fields, appId, secret).valid);
}

void TestSimSigning::multipartMalformed_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no boundary parameter")
        << QByteArray("multipart/form-data") << QByteArray("--x\r\n\r\n--x--");
    QTest::newRow("no closing delimiter")
        << QByteArray("multipart/form-data; boundary=x")
        << QByteArray("--x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue");
    QTest::newRow("header block never ends") << QByteArray("multipart/form-data; boundary=x")
                                             << QByteArray("--x\r\nContent-Disposition: form-data");
    QTest::newRow("boundary absent from body")
        << QByteArray("multipart/form-data; boundary=x") << QByteArray("time=1&sign=2");
}

void TestSimSigning::multipartMalformed()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QList<SimMultipartPart> parts;
    // Each malformed row must make parseMultipart return false.
    QVERIFY(!SimSigning::parseMultipart(contentType, body, parts));
}

QTEST_GUILESS_MAIN(TestSimSigning)
#include "tst_simsigning.moc"
