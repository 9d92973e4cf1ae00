// The message viewer's command line: the page, and where the main window and its preview are, read
// back the way the viewer reads its command line (negative positions on a screen left of the first).
#include "viewerarguments.h"

#include <QCommandLineParser>
#include <QtTest>

Q_DECLARE_METATYPE(LMRViewerPlace)

class TestViewerArguments : public QObject
{
    Q_OBJECT

private slots:
    void build_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<LMRViewerPlace>("place");
        QTest::addColumn<QStringList>("expected");
        const QString page = QStringLiteral("http://127.0.0.1:9/www/web_live/live_message?scid=S1");
        QTest::newRow("window and preview")
            << "--url" << LMRViewerPlace{QRect(100, 50, 920, 590), QRect(370, 110, 640, 360)}
            << QStringList{"--url", page, "--mainrect", "100,50,920,590", "--previewrect", "370,110,640,360"};
        QTest::newRow("screen left of the first")
            << "--url" << LMRViewerPlace{QRect(-1800, -20, 920, 590), QRect(-1530, 40, 640, 360)}
            << QStringList{"--url",           page, "--mainrect", "-1800,-20,920,590", "--previewrect",
                           "-1530,40,640,360"};
        QTest::newRow("no preview shown") << "--advurl" << LMRViewerPlace{QRect(0, 0, 920, 590), QRect()}
                                          << QStringList{"--advurl", page, "--mainrect", "0,0,920,590"};
        // A preview without its window tells the viewer nothing it could use.
        QTest::newRow("window unknown")
            << "--url" << LMRViewerPlace{QRect(), QRect(370, 110, 640, 360)} << QStringList{"--url", page};
    }
    void build()
    {
        QFETCH(QString, option);
        QFETCH(LMRViewerPlace, place);
        QFETCH(QStringList, expected);
        const QString page = expected.at(1);
        const QStringList arguments = LMRViewerArguments::build(option, page, place);
        QCOMPARE(arguments, expected);

        // The viewer's parser: single-dash words as long options, each taking a value.
        QCommandLineParser parser;
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        for (const char *name : {"url", "advurl", "mainrect", "previewrect"})
            parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral(".")));
        QVERIFY2(parser.parse(QStringList{QStringLiteral("LuMessage")} + arguments),
                 qPrintable(parser.errorText()));
        QCOMPARE(parser.value(option.mid(2)), page);
        QCOMPARE(parser.value(QStringLiteral("mainrect")),
                 place.mainWindow.isValid() ? LMRViewerArguments::formatRect(place.mainWindow) : QString());
        QCOMPARE(parser.value(QStringLiteral("previewrect")),
                 place.mainWindow.isValid() && place.preview.isValid()
                     ? LMRViewerArguments::formatRect(place.preview)
                     : QString());
    }
};

QTEST_GUILESS_MAIN(TestViewerArguments)
#include "tst_viewerarguments.moc"
