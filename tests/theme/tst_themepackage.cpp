// Packages come from the network: a package whose entries would land outside its own folder, that
// declares more data or entries than a theme can have, or that holds no usable description is
// refused before anything is written, and nothing is left behind.
#include "lmrthemepackage.h"
#include "themetestzip.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Built from the system temporary path, outside every QTemporaryDir of the test, so a refused
// package must never create it.
const QString AbsoluteEntry = QDir::tempPath() + QStringLiteral("/lmr-theme-absolute-entry");

// Every file and folder under root, hidden ones included.
QStringList tree(const QString &root)
{
    // Paths are relative to root and sorted, so two listings compare equal whatever order the
    // iterator returns; hidden and system entries are included so stray dot-files count too.
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace

class TestThemePackage : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function: the previous temporary folder is deleted with the old
    // pointer, and the cache is nested two levels deep so anything written beside it shows up in
    // tree(m_dir->path()).
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sandbox/cache")));
        m_cache = m_dir->filePath(QStringLiteral("sandbox/cache"));
    }

    // A trailing slash marks a folder entry and is accepted; climbing with "..", absolute paths,
    // drive letters, backslashes with "..", empty parts, control characters and the empty name are
    // all refused.
    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "theme.lthm" << true;
        QTest::newRow("sub folder") << "images/logo.png" << true;
        QTest::newRow("folder entry") << "images/" << true;
        QTest::newRow("dot dot") << "../../x" << false;
        QTest::newRow("dot dot inside") << "images/../../x" << false;
        QTest::newRow("absolute") << "/tmp/x" << false;
        QTest::newRow("drive letter") << "C:/x" << false;
        QTest::newRow("backslash dot dot") << "..\\x" << false;
        QTest::newRow("empty part") << "a//b" << false;
        QTest::newRow("control character") << QString("a\nb") << false;
        QTest::newRow("empty") << "" << false;
    }

    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(LMRThemePackage::isSafeEntryName(name), safe);
    }

    void unpacksAGoodPackage()
    {
        const QString zip = m_dir->filePath(QStringLiteral("good.zip"));
        // The target folder does not exist yet; unpack creates it and the listing expects exactly
        // the package's three files under it.
        QVERIFY(writeZip(zip, goodPackage()));
        const QString target = m_cache + QStringLiteral("/17");
        QString error;
        QVERIFY2(LMRThemePackage::unpack(zip, target, &error), qPrintable(error));
        QCOMPARE(tree(m_cache), QStringList({"17", "17/logo.png", "17/theme.lthm", "17/thumb.jpg"}));
    }

    // A file added between two unpacks to the same target is gone afterwards, so unpacking
    // replaces the folder instead of merging into it.
    void unpackingAgainReplacesTheFolder()
    {
        const QString zip = m_dir->filePath(QStringLiteral("good.zip"));
        QVERIFY(writeZip(zip, goodPackage()));
        const QString target = m_cache + QStringLiteral("/17");
        QVERIFY(LMRThemePackage::unpack(zip, target));
        QFile stale(target + QStringLiteral("/stale.png"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QVERIFY(LMRThemePackage::unpack(zip, target));
        QCOMPARE(tree(m_cache), QStringList({"17", "17/logo.png", "17/theme.lthm", "17/thumb.jpg"}));
    }

    void refusesHostilePackages_data()
    {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<QString>("reason");
        QList<ZipEntry> good = goodPackage();
        // Copies the good package and appends one entry, so these rows carry a valid description
        // and are refused only because of the added entry.
        auto with = [&](const ZipEntry &extra) {
            QList<ZipEntry> list = good;
            list.append(extra);
            return list;
        };
        QTest::newRow("dot dot") << with({"../../x", "evil"}) << "outside";
        QTest::newRow("absolute path") << with({AbsoluteEntry, "evil"}) << "outside";
        // The extra numbers feed further ZipEntry fields; going by the row names, one makes a link
        // entry and the other declares 1 << 30 bytes while only three are stored.
        QTest::newRow("symbolic link") << with({"link", "/etc/passwd", 0120777}) << "symbolic link";
        QTest::newRow("1 GB declared") << with({"big.bin", "abc", 0100644, qint64(1) << 30}) << "oversized";
        // These three rows carry no good package: no description at all, a description whose
        // sources field has the wrong type, and a single folder entry.
        QTest::newRow("no description") << QList<ZipEntry>{{"thumb.jpg", "jpeg"}} << "cannot be read";
        QTest::newRow("broken description")
            << QList<ZipEntry>{{"theme.lthm", "{\"sources\": 5}"}} << "wrong type";
        QTest::newRow("only a folder") << QList<ZipEntry>{{"images/", ""}} << "empty";
    }

    void refusesHostilePackages()
    {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(QString, reason);
        const QString zip = m_dir->filePath(QStringLiteral("hostile.zip"));
        QVERIFY(writeZip(zip, entries));
        // Snapshots the whole temporary folder, not only the cache, so a staging folder left
        // beside the cache is caught too.
        const QStringList before = tree(m_dir->path());
        QString error;
        QVERIFY(!LMRThemePackage::unpack(zip, m_cache + QStringLiteral("/9"), &error));
        // The reason is matched as a substring of the error, so the wording of the error may grow
        // without breaking the rows.
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!QFile::exists(AbsoluteEntry));
        // Nothing new anywhere: no theme folder, no staging folder, nothing beside the cache.
        QCOMPARE(tree(m_dir->path()), before);
    }

    void refusesBeyondTheLimits_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("entryBytes");
        QTest::addColumn<QString>("reason");
        // With the limits set below, the good package's 3 entries plus 40 exceed the 20 allowed
        // entries; 5 entries of 4000 bytes make 8 entries but 20000 bytes, over the 10000 allowed.
        QTest::newRow("too many entries") << 40 << 10 << "too many entries";
        QTest::newRow("too much data") << 5 << 4000 << "too much data";
    }

    void refusesBeyondTheLimits()
    {
        QFETCH(int, entries);
        QFETCH(int, entryBytes);
        QFETCH(QString, reason);
        QList<ZipEntry> list = goodPackage();
        for (int i = 0; i < entries; ++i)
            list.append({QStringLiteral("f%1").arg(i), QByteArray(entryBytes, 'z')});
        const QString zip = m_dir->filePath(QStringLiteral("many.zip"));
        QVERIFY(writeZip(zip, list));
        LMRThemePackage::Limits limits;
        limits.maxEntries = 20;
        limits.maxTotalBytes = 10000;
        QString error;
        QVERIFY(!LMRThemePackage::unpack(zip, m_cache + QStringLiteral("/3"), &error, limits));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Not even the target folder "3" may exist after a refusal.
        QVERIFY(tree(m_cache).isEmpty());
    }

    void refusesWhatIsNoZip()
    {
        const QString path = m_dir->filePath(QStringLiteral("page.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html>not found</html>");
        file.close();
        // Both an HTML body saved as .zip and a path with no file fail, without an error string
        // being asked for.
        QVERIFY(!LMRThemePackage::unpack(path, m_cache + QStringLiteral("/4")));
        QVERIFY(!LMRThemePackage::unpack(m_dir->filePath("missing.zip"), m_cache + QStringLiteral("/4")));
        QVERIFY(tree(m_cache).isEmpty());
    }

    // The bad package's description is not JSON, so the second unpack fails; the folder from the
    // first unpack must still hold its three files.
    void failedUnpackKeepsTheOldFolder()
    {
        const QString good = m_dir->filePath(QStringLiteral("good.zip"));
        const QString bad = m_dir->filePath(QStringLiteral("bad.zip"));
        QVERIFY(writeZip(good, goodPackage()));
        QVERIFY(writeZip(bad, {{"theme.lthm", "not json"}}));
        const QString target = m_cache + QStringLiteral("/5");
        QVERIFY(LMRThemePackage::unpack(good, target));
        QVERIFY(!LMRThemePackage::unpack(bad, target));
        QCOMPARE(tree(m_cache), QStringList({"5", "5/logo.png", "5/theme.lthm", "5/thumb.jpg"}));
    }

    void packLeavesThePackageOutOfItself()
    {
        const QString folder = m_dir->filePath(QStringLiteral("My Theme"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/images")));
        // The folder already holds a file with the very name of the zip about to be written, which
        // must not end up inside the new package.
        for (const char *name : {"theme.lthm", "images/logo.png", "My Theme.zip"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        const QString zip = folder + QStringLiteral("/My Theme.zip");
        QVERIFY(LMRThemePackage::pack(folder, zip));
        QuaZip reader(zip);
        QVERIFY(reader.open(QuaZip::mdUnzip));
        QStringList names = reader.getFileNameList();
        names.sort();
        // Only the description and the image are packed, and the check for a ".part" sibling shows
        // nothing is left beside the zip after pack returns.
        QCOMPARE(names, QStringList({"images/logo.png", "theme.lthm"}));
        QVERIFY(!QFile::exists(zip + QStringLiteral(".part")));
    }

private:
    // Replaced in init before every test function, so each one starts from a new, empty temporary
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cache;
};

QTEST_GUILESS_MAIN(TestThemePackage)
#include "tst_themepackage.moc"
