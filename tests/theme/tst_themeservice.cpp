// The theme cache: listing, merging with the platform's list, downloading and unpacking packages
// (from the simulated platform, and hostile ones), and what a failed download leaves behind.
#include "lmrplatformsimulator.h"
#include "lmrthemeservice.h"
#include "themetestzip.h"

#include <QDir>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

namespace {

// Creates missing parent folders first; a failing QVERIFY here returns only from this helper, so
// the failure is recorded but the calling test keeps running.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The same sorted, hidden-inclusive listing the package test uses, relative to root.
QStringList tree(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace

class TestThemeService : public QObject
{
    Q_OBJECT

private:
    LMRThemeService *service() { return LMRThemeService::instance(); }
    // Lies under "data", which init deletes before every test function, so each one starts with no
    // cache folder at all.
    QString cache() const { return m_home.filePath(QStringLiteral("data/lmr-theme")); }
    QString tempDir() const { return m_home.filePath(QStringLiteral("tmp")); }
    QUrl package(int id) const { return QUrl(m_sim.baseUrl() + QStringLiteral("/themes/%1.zip").arg(id)); }

    // Downloads and waits for the end; the finished signal's success flag.
    bool download(int uid, const QUrl &url)
    {
        QSignalSpy finished(service(), &LMRThemeService::themeDownloadFinished);
        if (!service()->downloadTheme(uid, url))
            return false;
        if (!finished.wait(20000))
            return false;
        return finished.first().at(0).toInt() == uid && finished.first().at(1).toBool();
    }

    QTemporaryDir m_home;
    LMRPlatformSimulator m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(tempDir()));
        // Temporary download files go to tempDir(), which the tests list to prove nothing is left
        // behind.
        qputenv("TMPDIR", tempDir().toUtf8());
        QVERIFY(m_sim.start());
        service()->setNetworkManager(QSharedPointer<QNetworkAccessManager>::create());
    }

    void init()
    {
        QDir(m_home.filePath(QStringLiteral("data"))).removeRecursively();
        service()->setCacheDirectory(cache());
        // Restores the default limits, since oversizedDownloadIsRefused lowers them and the order
        // of tests must not matter.
        service()->setPackageLimits(LMRThemePackage::Limits());
    }

    void missingCacheGivesAnEmptyList()
    {
        QVERIFY(!QFileInfo::exists(cache()));
        QVERIFY(service()->localThemeList(true).isEmpty());
        QVERIFY(service()->localTheme(17).isEmpty());
    }

    // Folder 7 has a full description, 8 has none, 9 has one without a name and 10 has sources of
    // the wrong type; only 7 and 9 are listed, each keyed by its folder name as a string id.
    void listsOnlyFoldersWithAUsableDescription()
    {
        writeFile(cache() + "/7/theme.lthm", minimalDescription("Seven"));
        writeFile(cache() + "/8/thumb.jpg", "no description");
        writeFile(cache() + "/9/theme.lthm", "{\"resolution\": \"1280*720\"}");
        writeFile(cache() + "/10/theme.lthm", "{\"sources\": 3}");
        const QJsonArray list = service()->localThemeList(true);
        QMap<QString, QJsonObject> byId;
        for (const QJsonValue &value : list)
            byId.insert(value.toObject().value("id").toString(), value.toObject());
        QCOMPARE(byId.keys(), QStringList({"7", "9"}));
        QCOMPARE(byId["7"].value("name").toString(), QStringLiteral("Seven"));
        QCOMPARE(byId["9"].value("name").toString(), QString());
        // The cover is the absolute path of thumb.jpg in the theme folder even though no such file
        // was written for theme 7.
        QCOMPARE(byId["7"].value("cover").toString(), QDir(cache()).absoluteFilePath("7/thumb.jpg"));
        QCOMPARE(byId["7"].value("file_url").toString(), QDir(cache()).absoluteFilePath("7/theme.lthm"));
        // The cached list changes only when it is rebuilt.
        writeFile(cache() + "/11/theme.lthm", minimalDescription());
        // Passing false returns the list built by the previous true call, still 2 entries; passing
        // true rebuilds it and finds folder 11.
        QCOMPARE(service()->localThemeList(false).size(), 2);
        QCOMPARE(service()->localThemeList(true).size(), 3);
    }

    // The server entry with the text id "17" matches folder 17: its id becomes a number, its name
    // is taken from the local description and file_url is added; entry 18 has no folder and keeps
    // its server name.
    void textIdMergesWithItsFolder()
    {
        writeFile(cache() + "/17/theme.lthm", minimalDescription("Local"));
        QJsonArray list{QJsonObject{{"id", "17"}, {"name", "Server"}, {"cover", "http://x/17.jpg"}},
                        QJsonObject{{"id", 18}, {"name", "Other"}, {"cover", "http://x/18.jpg"}}};
        service()->mergeLocalThemes(list);
        const QJsonObject merged = list.at(0).toObject();
        QVERIFY(merged.value("id").isDouble());
        QCOMPARE(merged.value("id").toInt(), 17);
        QCOMPARE(merged.value("name").toString(), QStringLiteral("Local"));
        QCOMPARE(merged.value("file_url").toString(), QDir(cache()).absoluteFilePath("17/theme.lthm"));
        QCOMPARE(list.at(1).toObject().value("name").toString(), QStringLiteral("Other"));
    }

    void downloadsAndUnpacksAPackage()
    {
        // Connected before the download so every progress signal is recorded; the last one must
        // carry uid 101.
        QSignalSpy progress(service(), &LMRThemeService::themeDownloadProgress);
        QVERIFY2(download(101, package(101)), qPrintable(service()->lastError()));
        QVERIFY(QFileInfo::exists(cache() + "/101/theme.lthm"));
        QVERIFY(QFileInfo::exists(cache() + "/101/thumb.jpg"));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(0).toInt(), 101);
        QCOMPARE(service()->localTheme(101).value("name").toString(), QStringLiteral("Sunset Studio"));
        // On failure the message lists whatever the download left in the temporary folder.
        QVERIFY2(tree(tempDir()).isEmpty(), qPrintable(tree(tempDir()).join(", ")));
    }

    void downloadingAgainReplacesTheFolder()
    {
        QVERIFY(download(102, package(102)));
        writeFile(cache() + "/102/stale.png", "old");
        // The second download of the same uid removes the file added in between, as unpacking
        // does.
        QVERIFY(download(102, package(102)));
        QVERIFY(!QFileInfo::exists(cache() + "/102/stale.png"));
        QVERIFY(QFileInfo::exists(cache() + "/102/theme.lthm"));
    }

    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<QString>("path");
        // A path the simulator does not serve, and a page that answers but is no zip.
        QTest::newRow("not found") << "/themes/999.zip";
        QTest::newRow("a page, no zip") << "/pc_live_tool/template_list";
    }

    void failedDownloadLeavesNothing()
    {
        QFETCH(QString, path);
        // Uid 55 never gets a folder, the cache stays empty and no temporary file survives the
        // failure.
        QVERIFY(!download(55, QUrl(m_sim.baseUrl() + path)));
        QVERIFY(!QFileInfo::exists(cache() + "/55"));
        QVERIFY(tree(cache()).isEmpty());
        QVERIFY(tree(tempDir()).isEmpty());
    }

    void oversizedDownloadIsRefused()
    {
        LMRThemePackage::Limits limits;
        // Lowered to 512 bytes so package 103 is refused on its size; init restores the default
        // for the next test.
        limits.maxPackageBytes = 512;
        service()->setPackageLimits(limits);
        QVERIFY(!download(103, package(103)));
        QVERIFY(!QFileInfo::exists(cache() + "/103"));
        QVERIFY(tree(tempDir()).isEmpty());
    }

    void hostilePackagesWriteNothingOutsideTheCache_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QList<ZipEntry> good = goodPackage();
        QTest::newRow("dot dot") << (good + QList<ZipEntry>{{"../../x", "evil"}});
        QTest::newRow("absolute") << (good + QList<ZipEntry>{{"/tmp/lmr-theme-service-abs", "evil"}});
        QTest::newRow("symbolic link") << (good + QList<ZipEntry>{{"link", "/etc/passwd", 0120777}});
        QTest::newRow("1 GB declared") << (good + QList<ZipEntry>{{"big", "abc", 0100644, qint64(1) << 30}});
    }

    void hostilePackagesWriteNothingOutsideTheCache()
    {
        QFETCH(QList<ZipEntry>, entries);
        QTemporaryDir source;
        const QString zip = source.filePath("hostile.zip");
        QVERIFY(writeZip(zip, entries));
        const QStringList before = tree(m_home.path());
        // downloadTheme is given a local file URL here, so these packages never pass through the
        // simulator; the whole home folder must look the same afterwards.
        QVERIFY(!download(66, QUrl::fromLocalFile(zip)));
        QCOMPARE(tree(m_home.path()), before);
        QVERIFY(!QFile::exists("/tmp/lmr-theme-service-abs"));
    }

    void twoDownloadsAtOnce()
    {
        // Both downloads are started before either finishes; the set comparison does not depend on
        // the order in which they end.
        QSignalSpy finished(service(), &LMRThemeService::themeDownloadFinished);
        QVERIFY(service()->downloadTheme(104, package(104)));
        QVERIFY(service()->downloadTheme(201, package(201)));
        QVERIFY(QTest::qWaitFor([&] { return finished.size() == 2; }, 20000));
        QSet<int> done;
        for (const QList<QVariant> &args : finished) {
            QVERIFY(args.at(1).toBool());
            done.insert(args.at(0).toInt());
        }
        QCOMPARE(done, QSet<int>({104, 201}));
        QCOMPARE(service()->localThemeList(true).size(), 2);
    }

    void shutdownDuringADownloadLeavesNoFile()
    {
        // Held in a QPointer so that its deletion during shutdown is seen as null instead of
        // leaving a dangling pointer.
        const QPointer<QNetworkReply> reply = service()->downloadTheme(105, package(105));
        QVERIFY(reply);
        // The file gets a name in the temporary folder once asked for it.
        auto *file = qobject_cast<QTemporaryFile *>(reply->property("FileWriter").value<QObject *>());
        QVERIFY(file);
        QVERIFY(QFileInfo::exists(file->fileName()));
        QVERIFY(!tree(tempDir()).isEmpty());
        // Shutting down while the download runs must remove the temporary file at once, before any
        // further event is processed.
        LMRThemeService::shutdown();
        QVERIFY(tree(tempDir()).isEmpty());
        // Whatever of the reply still arrives finds no service: the download has ended one way or
        // the other, and what it queued has been handed on.
        QVERIFY(QTest::qWaitFor([&reply] { return reply.isNull() || reply->isFinished(); }, 20000));
        // Delivers what the reply queued before the cache is checked, so a late unpack of theme
        // 105 would be seen.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!QFileInfo::exists(cache() + "/105"));
    }

    // shutdown is also called in shutdownDuringADownloadLeavesNoFile; it runs again here at the
    // end.
    void cleanupTestCase() { LMRThemeService::shutdown(); }
};

// The test object is declared after the application, so it is destroyed first, while
// QCoreApplication still exists.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestThemeService test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_themeservice.moc"
