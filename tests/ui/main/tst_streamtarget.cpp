/*
 * Tests how LMRStreamTarget turns a push URL, or a separate server and key, into the byte arrays
 * `server` and `key`, and whether it reports the engine can take them. The data rows feed
 * `fromPushUrl` and compare both parts and `isValid()`. A second table checks the byte limits and
 * the characters allowed. One plain test covers `fromCustom`, which takes the two parts as given.
 */
#include "streamtarget.h"

#include <QtTest>

class TestStreamTarget : public QObject
{
    Q_OBJECT

private slots:
    void splitsPushUrl_data();
    void splitsPushUrl();
    void refusesWhatTheEngineCannotTake_data();
    void refusesWhatTheEngineCannotTake();
    void customTargetKeepsBothParts();
};

void TestStreamTarget::splitsPushUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("server");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("valid");

    // As the rows show, the cut is at the last slash. Everything before it, port and path
    // included, is the server. Everything after it, query string included, is the key.
    QTest::newRow("base and key") << "rtmp://127.0.0.1:1935/live/abc123?auth=x&t=1"
                                  << QByteArray("rtmp://127.0.0.1:1935/live")
                                  << QByteArray("abc123?auth=x&t=1") << true;
    // Without a slash the whole text is the server and the key stays empty. Such a target still
    // counts as valid, so a key is not required.
    QTest::newRow("no slash") << "streamhost" << QByteArray("streamhost") << QByteArray() << true;
    QTest::newRow("trailing slash") << "rtmp://h/app/" << QByteArray("rtmp://h/app") << QByteArray() << true;
    // An empty server makes the target invalid even when a key was split off, as the "/key" row
    // shows.
    QTest::newRow("empty") << "" << QByteArray() << QByteArray() << false;
    QTest::newRow("only a key") << "/key" << QByteArray() << QByteArray("key") << false;
}

void TestStreamTarget::splitsPushUrl()
{
    QFETCH(QString, url);
    const LMRStreamTarget target = LMRStreamTarget::fromPushUrl(url);
    QTEST(target.server, "server");
    QTEST(target.key, "key");
    QTEST(target.isValid(), "valid");
}

void TestStreamTarget::refusesWhatTheEngineCannotTake_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");

    const QString base = QStringLiteral("rtmp://127.0.0.1/live/");
    // The limits count bytes. Each 'k' or 's' is one byte, so a string of exactly
    // LMR_MAX_STREAM_KEY_BYTES characters sits on the limit and one more is refused.
    QTest::newRow("longest key") << base + QString(LMR_MAX_STREAM_KEY_BYTES, 'k') << true;
    QTest::newRow("key a byte too long") << base + QString(LMR_MAX_STREAM_KEY_BYTES + 1, 'k') << false;
    QTest::newRow("longest server") << QString(LMR_MAX_STREAM_SERVER_BYTES, 's') + "/key" << true;
    QTest::newRow("server a byte too long")
        << QString(LMR_MAX_STREAM_SERVER_BYTES + 1, 's') + "/key" << false;
    // Characters outside Latin-1 are refused. "é" fits in one Latin-1 byte and is accepted.
    QTest::newRow("not latin-1") << base + QString::fromUtf8("直播") << false;
    QTest::newRow("latin-1 accent") << base + QString::fromUtf8("cl\u00e9") << true;
}

void TestStreamTarget::refusesWhatTheEngineCannotTake()
{
    QFETCH(QString, url);
    QTEST(LMRStreamTarget::fromPushUrl(url).isValid(), "valid");
}

void TestStreamTarget::customTargetKeepsBothParts()
{
    // Unlike `fromPushUrl`, `fromCustom` does not split anything, so slashes in both the server
    // and the key stay where they are.
    const LMRStreamTarget target =
        LMRStreamTarget::fromCustom(QStringLiteral("rtmp://127.0.0.1/app/sub"), QStringLiteral("k/ey"));
    QCOMPARE(target.server, QByteArray("rtmp://127.0.0.1/app/sub"));
    QCOMPARE(target.key, QByteArray("k/ey"));
    QVERIFY(target.isValid());
    // An empty server is invalid here too, whatever the key.
    QVERIFY(!LMRStreamTarget::fromCustom(QString(), QStringLiteral("key")).isValid());
}

QTEST_GUILESS_MAIN(TestStreamTarget)
#include "tst_streamtarget.moc"
