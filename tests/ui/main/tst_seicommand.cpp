/*
 * Checks `LMRSeiCommand::parse` against a table of URLs. The table covers which ones are accepted
 * as a push_sei action and what data bytes and expiry come out. The rows show that the host may be
 * present or empty, that the path must be /action and the name push_sei, and that data is
 * percent-decoded as UTF-8 bytes. They also show that the expiry must be a non-negative number and
 * that data may hold at most 4096 bytes.
 */
#include "seicommand.h"

#include <QtTest>

class TestSeiCommand : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
};

// Rows give the URL, whether parse accepts it, and the expected data and expiry when it does.
void TestSeiCommand::parses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("expiredIn");

    // Data and expiry are read from the query; here the URL has a host.
    QTest::newRow("push_sei") << "lumoratool://host/action?name=push_sei&data=hello&expiredin=30" << true
                              << QByteArray("hello") << 30;
    QTest::newRow("encoded data") << "lumoratool:///action?name=push_sei&data=%7B%22q%22%3A1%7D&expiredin=5"
                                  << true << QByteArray("{\"q\":1}") << 5;
    QTest::newRow("utf-8 data") << QString::fromUtf8(
                                       "lumoratool:///action?name=push_sei&data=%E7%9B%B4&expiredin=1")
                                << true << QByteArray("\xe7\x9b\xb4") << 1;
    QTest::newRow("other path") << "lumoratool:///other?name=push_sei&data=x&expiredin=1" << false
                                << QByteArray() << 0;
    QTest::newRow("other name") << "lumoratool:///action?name=open&data=x&expiredin=1" << false
                                << QByteArray() << 0;
    QTest::newRow("no data") << "lumoratool:///action?name=push_sei&expiredin=1" << false << QByteArray()
                             << 0;
    QTest::newRow("expiry not a number")
        << "lumoratool:///action?name=push_sei&data=x&expiredin=soon" << false << QByteArray() << 0;
    QTest::newRow("negative expiry") << "lumoratool:///action?name=push_sei&data=x&expiredin=-1" << false
                                     << QByteArray() << 0;
    // The data parameter is last, so the long run of 'a' is its whole value. 4097 bytes is refused
    // while the next row's 4096 is taken, which puts the limit at 4096.
    QTest::newRow("oversized data") << "lumoratool:///action?name=push_sei&expiredin=1&data=" +
                                           QString(4097, 'a')
                                    << false << QByteArray() << 0;
    QTest::newRow("largest data") << "lumoratool:///action?name=push_sei&expiredin=1&data=" +
                                         QString(4096, 'a')
                                  << true << QByteArray(4096, 'a') << 1;
    // "::::" is not a URL parse can use, so it must return false.
    QTest::newRow("not a url") << "::::" << false << QByteArray() << 0;
}

void TestSeiCommand::parses()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    LMRSeiCommand command;
    // The command fields are checked only on acceptance. For rejected rows only the return value
    // counts.
    QCOMPARE(LMRSeiCommand::parse(QUrl(url), &command), accepted);
    if (accepted) {
        QTEST(command.data, "data");
        QTEST(command.expiredIn, "expiredIn");
    }
}

QTEST_GUILESS_MAIN(TestSeiCommand)
#include "tst_seicommand.moc"
