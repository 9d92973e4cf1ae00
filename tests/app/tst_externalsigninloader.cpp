// The external sign-in page's library: the program does not map the web engine until the page is asked
// for, and a missing library is reported instead of taking the program down.
#include "externalsigninloader.h"
#include "lmrplatformsimulator.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt5WebEngineCore");
}

} // namespace

class TestExternalSignInLoader : public QObject
{
    Q_OBJECT

private slots:
    void webEngineIsMappedOnlyOnceThePageIsAskedFor()
    {
        // What this test links is what the program links for its sign-in dialog.
        QVERIFY(!webEngineMapped());
        LMRExternalSignInLoader loader(QStringLiteral(LMR_WEB_SIGNIN_MODULE_PATH));
        QVERIFY(!loader.isLoaded());
        QVERIFY(!webEngineMapped());
        ExternalSignInPage *page = loader.page();
        QVERIFY2(page, qPrintable(loader.errorString()));
        QVERIFY(webEngineMapped());
        QCOMPARE(loader.page(), page);
    }

    // The web engine started this late (long after the application object) still shows the page: the
    // simulated platform's page grants a code at once.
    void theLoadedPageSignsIn()
    {
        LMRPlatformSimulator sim;
        QVERIFY(sim.start());
        sim.setThirdLoginMode(LMRPlatformSimulator::ThirdLoginMode::AutoCode);
        LMRExternalSignInLoader loader(QStringLiteral(LMR_WEB_SIGNIN_MODULE_PATH));
        ExternalSignInPage *page = loader.page();
        QVERIFY2(page, qPrintable(loader.errorString()));
        const ExternalSignInResult result = page->run(nullptr, sim.baseUrl(), ExternalSignInPage::Weibo);
        QVERIFY(!result.code.isEmpty());
        QVERIFY(result.errorCode.isEmpty());
    }

    void missingLibraryGivesNoPage_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("no file") << QString();
        QTest::newRow("not a library") << QStringLiteral("left over from a broken update");
    }

    void missingLibraryGivesNoPage()
    {
        QFETCH(QString, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("liblmrwebsignin.so"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        LMRExternalSignInLoader loader(path);
        QVERIFY(!loader.page());
        QVERIFY(!loader.isLoaded());
        QVERIFY(!loader.errorString().isEmpty());
        // Asked again, it tries again rather than remembering a half-done load.
        QVERIFY(!loader.page());
    }
};

int main(int argc, char **argv)
{
    // As the program does: the web engine, loaded later, renders through Qt's shared GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestExternalSignInLoader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_externalsigninloader.moc"
