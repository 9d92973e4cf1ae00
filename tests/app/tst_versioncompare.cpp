#include "versioncompare.h"

#include <QtTest>

class TestVersionCompare : public QObject
{
    Q_OBJECT

private slots:
    void newer_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("local");
        QTest::addColumn<bool>("newer");

        // Only the third parts differ (9 against 1), and the third part never counts, so this is
        // not newer.
        QTest::newRow("build number is ignored") << "2.0.9.1"
                                                 << "2.0.1.1" << false;
        QTest::newRow("minor newer") << "2.1.0.0"
                                     << "2.0.5.5" << true;
        // The first part decides before any later one: 1 < 2 gives false whatever the fourth part
        // holds.
        QTest::newRow("older major, newer revision") << "1.0.0.9"
                                                     << "2.0.0.1" << false;
        QTest::newRow("newer major, older revision") << "3.0.0.0"
                                                     << "2.0.0.9" << true;
        QTest::newRow("older minor, newer revision") << "2.0.0.9"
                                                     << "2.1.0.1" << false;
        QTest::newRow("revision decides when the rest is equal") << "2.1.7.3"
                                                                 << "2.1.0.2" << true;
        QTest::newRow("major newer") << "3.0.0.0"
                                     << "2.9.9.9" << true;
        QTest::newRow("revision newer") << "2.0.1.2"
                                        << "2.0.1.1" << true;
        QTest::newRow("same") << "2.0.1.1"
                              << "2.0.1.1" << false;
        QTest::newRow("older") << "2.0.0.0"
                               << "2.0.1.1" << false;
        // Compared as numbers: 10 > 9, although "10" sorts before "9" as text.
        QTest::newRow("numeric, not text") << "2.10.0.0"
                                           << "2.9.0.0" << true;
        // Either side without exactly four parts is never newer, even with a higher first part.
        QTest::newRow("three parts") << "3.0.0"
                                     << "2.0.1.1" << false;
        QTest::newRow("five parts") << "3.0.0.0.0"
                                    << "2.0.1.1" << false;
        QTest::newRow("empty server") << ""
                                      << "2.0.1.1" << false;
        QTest::newRow("empty local") << "3.0.0.0"
                                     << "" << false;
        // Empty parts are accepted as parts; 3 > 2 in the first part decides before they matter.
        QTest::newRow("empty parts count") << "3...0"
                                           << "2.0.1.1" << true;
        // Non-numeric parts give false, even against all zeros.
        QTest::newRow("not a number") << "x.y.z.w"
                                      << "0.0.0.0" << false;
    }

    void newer()
    {
        QFETCH(QString, server);
        QFETCH(QString, local);
        QFETCH(bool, newer);
        QCOMPARE(lmrIsNewerVersion(server, local), newer);
    }

    void buildVersionHasFourParts()
    {
        // The update check compares against the build's own version; a version without four
        // parts would never see an update.
        QCOMPARE(QString::fromLatin1(LMR_APP_VERSION).split(QLatin1Char('.')).size(), 4);
    }
};

// Runs with no application object at all.
QTEST_APPLESS_MAIN(TestVersionCompare)
#include "tst_versioncompare.moc"
