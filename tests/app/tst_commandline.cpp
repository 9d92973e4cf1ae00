/*
 * Tests LMRCommandLine, which parses program arguments into the advanced-config flag, api host,
 * maker, advanced url and skip-timer values. parse returns false on an unknown option. A failing
 * row reports the parser's error text.
 */
#include "commandline.h"

#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("apiHost");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("advUrl");

        const QString prog = QStringLiteral("LumoraAssistant");
        // Advanced configuration is on only for the value "1"; "true" and "2" leave it off. One
        // dash, two dashes and the equals form all parse the same.
        QTest::newRow("none") << QStringList{prog} << false << ""
                              << ""
                              << "";
        QTest::newRow("advconfig 1") << QStringList{prog, "-advconfig", "1"} << true << ""
                                     << ""
                                     << "";
        QTest::newRow("advconfig true") << QStringList{prog, "-advconfig", "true"} << false << ""
                                        << ""
                                        << "";
        QTest::newRow("advconfig 2") << QStringList{prog, "-advconfig", "2"} << false << ""
                                     << ""
                                     << "";
        QTest::newRow("two dashes") << QStringList{prog, "--advconfig", "1"} << true << ""
                                    << ""
                                    << "";
        QTest::newRow("equals sign") << QStringList{prog, "-advconfig=1"} << true << ""
                                     << ""
                                     << "";
        QTest::newRow("apihost") << QStringList{prog, "-apihost", "http://127.0.0.1:8080", "-maker",
                                                "m1", "--advurl", "http://127.0.0.1/a"}
                                 << false << "http://127.0.0.1:8080"
                                 << "m1"
                                 << "http://127.0.0.1/a";
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        LMRCommandLine line;
        QVERIFY2(line.parse(arguments), qPrintable(line.parser().errorText()));
        QTEST(line.isAdvancedConfig(), "advanced");
        QTEST(line.apiHost(), "apiHost");
        QTEST(line.maker(), "maker");
        QTEST(line.advUrl(), "advUrl");
    }

    void everyOptionTakesAValue()
    {
        // "-skiptimer" must not swallow the next option as a flag; it takes the value after it.
        LMRCommandLine line;
        QVERIFY(line.parse({"LumoraAssistant", "-skiptimer", "-advconfig", "-apihost", "1"}));
        QCOMPARE(line.skipTimer(), QStringLiteral("-advconfig"));
        QCOMPARE(line.apiHost(), QStringLiteral("1"));
        // "-advconfig" was taken as a value here, never as an option, so advanced mode stays off.
        QVERIFY(!line.isAdvancedConfig());
    }

    void unknownOptionIsAnError()
    {
        LMRCommandLine line;
        QVERIFY(!line.parse({"LumoraAssistant", "-nosuchoption", "x"}));
    }

    void emptyApiHostKeepsBuiltIn_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        // An empty -apihost still parses, and its empty value is what selects the built-in host.
        QTest::newRow("empty") << ""
                               << "https://built.in";
        QTest::newRow("given") << "http://127.0.0.1:9"
                               << "http://127.0.0.1:9";
    }

    void emptyApiHostKeepsBuiltIn()
    {
        QFETCH(QString, option);
        LMRCommandLine line;
        QVERIFY(line.parse({"LumoraAssistant", "-apihost", option}));
        // effectiveApiHost returns the built-in host when the parsed value is empty, and otherwise
        // the given one.
        QTEST(LMRCommandLine::effectiveApiHost(line.apiHost(), QStringLiteral("https://built.in")),
              "expected");
    }
};

QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
