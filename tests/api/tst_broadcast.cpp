// The broadcast a start dialog hands to the live session: what it takes from the platform's reply
// and when there is nothing to push to.
#include "lmrbroadcast.h"

#include <QJsonObject>
#include <QTest>

class TestBroadcast : public QObject
{
    Q_OBJECT

private slots:
    void fromReply_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("scid");
        QTest::addColumn<QString>("pushUrl");
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<bool>("null");
        const QString push = QStringLiteral("rtmp://127.0.0.1/live/k");
        const QString page = QStringLiteral("http://127.0.0.1/v/S-1");
        QTest::newRow("text id") << QJsonObject{{"scid", "S-1"},
                                                {"rtmpurl", push},
                                                {"swfurl", page},
                                                {"goldcoins", 3}}
                                 << "S-1" << push << page << false;
        QTest::newRow("numeric id") << QJsonObject{{"scid", 123456789012.0}, {"rtmpurl", push}}
                                    << "123456789012" << push << "" << false;
        // Converting a number no 64-bit integer holds would be undefined: it names nothing.
        QTest::newRow("id beyond 64 bits") << QJsonObject{{"scid", 2.044444444444444e30}} << ""
                                           << ""
                                           << "" << false;
        QTest::newRow("no id") << QJsonObject{{"rtmpurl", push}} << "" << push << "" << false;
        QTest::newRow("empty data") << QJsonObject() << ""
                                    << ""
                                    << "" << true;
    }

    void fromReply()
    {
        QFETCH(QJsonObject, data);
        const LMRBroadcast broadcast = LMRBroadcast::fromReply(data);
        QTEST(broadcast.scid, "scid");
        QTEST(broadcast.pushUrl, "pushUrl");
        QTEST(broadcast.pageUrl, "pageUrl");
        QTEST(broadcast.isNull(), "null");
        QVERIFY(!broadcast.isCustomPush());
        // The figures not named stay with it.
        QCOMPARE(broadcast.reply, data);
    }

    void customPushIsNeverNull()
    {
        // An empty key is a valid custom push; the server is checked by the form.
        const LMRBroadcast push =
            LMRBroadcast::customPush(QStringLiteral("rtmp://127.0.0.1/live"), QString());
        QVERIFY(push.isCustomPush());
        QVERIFY(!push.isNull());
        QVERIFY(push.scid.isEmpty());
        QCOMPARE(push.customServer, QStringLiteral("rtmp://127.0.0.1/live"));
        QVERIFY(LMRBroadcast().isNull());
    }
};

QTEST_GUILESS_MAIN(TestBroadcast)
#include "tst_broadcast.moc"
