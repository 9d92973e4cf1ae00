// The viewer carries only a few images: everything its sheets name must be among them.
#include <QRegularExpression>
#include <QtTest>

class TestLuMessageResources : public QObject
{
    Q_OBJECT

private slots:
    // Registers the resource bundle, so the ":/" paths below resolve.
    void initTestCase() { Q_INIT_RESOURCE(lumessageresources); }
    void sheetImagesPresent_data();
    void sheetImagesPresent();
};

void TestLuMessageResources::sheetImagesPresent_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("viewer") << QStringLiteral(":/skin/lumessage.qss");
    QTest::newRow("application") << QStringLiteral(":/skin/appskin.qss");
}

void TestLuMessageResources::sheetImagesPresent()
{
    QFETCH(QString, sheet);
    QFile file(sheet);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(sheet));
    const QString text = QString::fromUtf8(file.readAll());
    // Captures the path inside url(...) without quotes or spaces. For example, url( ":/skin/a.png"
    // ) gives :/skin/a.png.
    QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]+)['\"]?\\s*\\)"));
    auto matches = url.globalMatch(text);
    int count = 0;
    while (matches.hasNext()) {
        const QString image = matches.next().captured(1);
        QVERIFY2(QFile::exists(image), qPrintable(image));
        ++count;
    }
    // Without this check, a sheet with no url() entries, or a broken pattern, would pass without
    // checking anything.
    QVERIFY(count > 0);
}

// No widgets are needed, only the resources.
QTEST_GUILESS_MAIN(TestLuMessageResources)
#include "tst_lumessageresources.moc"
