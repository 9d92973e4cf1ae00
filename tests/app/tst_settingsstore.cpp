/*
 * Exercises the settings store against real files in temporary folders: a fresh data folder with
 * its defaults, existing values kept, UTF-8 text surviving, and the problems reported for a
 * damaged file, an unreadable file and a data folder that cannot be made. Each case calls open and
 * then usually writeDefaults before reading problems() or the settings objects. Several cases
 * check the outcome by reopening the files, either with a plain QSettings or with a second store
 * over the same folder.
 */
#include "settingsstore.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing backup never equals a
// non-empty original.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// A non-ASCII value, so reading it back unchanged shows how the files are encoded.
const QString Quality = QStringLiteral("高清");
const QString Videos = QStringLiteral("/home/u/Videos");

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void defaultsOnFreshDirectory()
    {
        QTemporaryDir tmp;
        // Two levels that do not exist yet, so open must create the whole path.
        const QString dir = tmp.path() + QStringLiteral("/a/LMRToolApp");
        {
            // Scoped so the store is destroyed before the plain reader below opens app.ini.
            LMRSettingsStore store;
            store.open(dir);
            store.writeDefaults(Quality, Videos);
            QVERIFY(store.problems().isEmpty());
            QCOMPARE(store.dataDirectory(), dir);
            QCOMPARE(store.liveConfigPath(), dir + QStringLiteral("/live_config.json"));
            QVERIFY(QFile::exists(dir + QStringLiteral("/app.ini")));
            QVERIFY(QFile::exists(dir + QStringLiteral("/sourceRecorder.ini")));
        }
        // Read back from disk by a plain reader: the defaults were written and synced.
        QSettings s(dir + QStringLiteral("/app.ini"), QSettings::IniFormat);
        // The reader decodes the file as UTF-8 so the Quality text compares equal.
        s.setIniCodec("UTF-8");
        QCOMPARE(s.value("LMRGeneral/EditMode").toString(), QStringLiteral("Live"));
        QCOMPARE(s.value("LMRGeneral/TpltMode").toInt(), 1);
        QCOMPARE(s.value("LMRGeneral/LiveTpltMode").toInt(), 0);
        QCOMPARE(s.value("LMRGeneral/SourceX").toInt(), 0);
        QCOMPARE(s.value("Output/Quality").toString(), Quality);
        QCOMPARE(s.value("Output/OutputVolume").toInt(), 50);
        QCOMPARE(s.value("Output/Record").toBool(), false);
        // Presence is checked as well, because toBool on a missing key also yields false.
        QVERIFY(s.contains("Output/Record"));
        QCOMPARE(s.value("Output/ShareSNS").toInt(), 1);
        QCOMPARE(s.value("Output/Orientation").toBool(), false);
        // As for Record: false alone would not prove the key was written.
        QVERIFY(s.contains("Output/Orientation"));
        QCOMPARE(s.value("Output/Aspect").toInt(), 0);
        QCOMPARE(s.value("Output/SavePath").toString(), Videos);
        // Device ids are chosen later, from the engine's devices.
        QVERIFY(!s.contains("Output/AuxID"));
        QVERIFY(!s.contains("Output/DesktopID"));
    }

    void existingValuesAreKept()
    {
        QTemporaryDir tmp;
        {
            // Values written by a plain QSettings and synced when it is destroyed at the closing
            // brace, before the store opens the file.
            QSettings s(tmp.path() + QStringLiteral("/app.ini"), QSettings::IniFormat);
            s.setValue("LMRGeneral/EditMode", "Director");
            s.setValue("Output/OutputVolume", 80);
            s.setValue("Output/Record", true);
        }
        LMRSettingsStore store;
        store.open(tmp.path());
        store.writeDefaults(Quality, Videos);
        QSettings *s = store.appSettings();
        QCOMPARE(s->value("LMRGeneral/EditMode").toString(), QStringLiteral("Director"));
        QCOMPARE(s->value("Output/OutputVolume").toInt(), 80);
        QCOMPARE(s->value("Output/Record").toBool(), true);
        // A key that was absent still gets its default, so writeDefaults fills gaps without
        // touching what is there.
        QCOMPARE(s->value("Output/ShareSNS").toInt(), 1);
    }

    void textsSurviveAsUtf8()
    {
        QTemporaryDir tmp;
        {
            LMRSettingsStore store;
            store.open(tmp.path());
            // The text before '/' becomes a group whose name holds brackets, parentheses, a colon,
            // spaces and non-ASCII characters; it must come back unchanged.
            store.sourceSettings()->setValue(QStringLiteral("[图片](2024-01-01 10:00:00)-猫.png/opaque"), 70);
            store.sourceSettings()->sync();
            store.writeDefaults(QStringLiteral("超清"), Videos);
        }
        // A second store over the same folder can only see what the first one left on disk.
        LMRSettingsStore again;
        again.open(tmp.path());
        QCOMPARE(again.appSettings()->value("Output/Quality").toString(), QStringLiteral("超清"));
        QCOMPARE(again.sourceSettings()
                     ->value(QStringLiteral("[图片](2024-01-01 10:00:00)-猫.png/opaque"))
                     .toInt(),
                 70);
        // Checked on the raw bytes: the value must appear in the file as literal UTF-8, not in an
        // escaped form.
        QVERIFY(readAll(tmp.path() + QStringLiteral("/app.ini")).contains("超清"));
    }

    void damagedFileIsKeptAside()
    {
        QTemporaryDir tmp;
        const QString ini = tmp.path() + QStringLiteral("/app.ini");
        // The fixture comes from the source tree, so LMR_SOURCE_DIR must be set; QFile::copy does
        // not overwrite an existing target.
        QVERIFY(QFile::copy(qEnvironmentVariable("LMR_SOURCE_DIR") +
                                QStringLiteral("/tests/app/fixtures/damaged-app.ini"),
                            ini));
        // Kept to compare the backup with byte for byte.
        const QByteArray original = readAll(ini);

        LMRSettingsStore store;
        store.open(tmp.path());
        store.writeDefaults(Quality, Videos);

        // Exactly one problem: only app.ini is damaged, and sourceRecorder.ini is new.
        QCOMPARE(store.problems().size(), 1);
        const LMRSettingsStore::Problem problem = store.problems().first();
        QCOMPARE(problem.kind, LMRSettingsStore::Problem::FileDamaged);
        QCOMPARE(problem.path, ini);
        // Nothing the user had is lost: the damaged file is there byte for byte.
        QCOMPARE(readAll(problem.backupPath), original);
        // The program goes on with a fresh file and its defaults.
        QCOMPARE(store.appSettings()->status(), QSettings::NoError);
        QCOMPARE(store.appSettings()->value("Output/OutputVolume").toInt(), 50);
        QSettings reread(ini, QSettings::IniFormat);
        QCOMPARE(reread.status(), QSettings::NoError);
        QCOMPARE(reread.value("LMRGeneral/EditMode").toString(), QStringLiteral("Live"));

        // A second damaged file does not overwrite the first backup.
        store.appSettings()->sync();
        QVERIFY(QFile::remove(ini));
        QVERIFY(QFile::copy(qEnvironmentVariable("LMR_SOURCE_DIR") +
                                QStringLiteral("/tests/app/fixtures/damaged-app.ini"),
                            ini));
        LMRSettingsStore second;
        second.open(tmp.path());
        // The second store is only opened, with no writeDefaults, so the damage must already be
        // found at open.
        QCOMPARE(second.problems().size(), 1);
        // A new backup path each time, and both backups still hold the original bytes.
        QVERIFY(second.problems().first().backupPath != problem.backupPath);
        QCOMPARE(readAll(problem.backupPath), original);
        QCOMPARE(readAll(second.problems().first().backupPath), original);
    }

    void unreadableFileIsLeftAlone()
    {
        // A folder in place of the file cannot be read by anyone, whatever the user's rights.
        QTemporaryDir tmp;
        const QString ini = tmp.path() + QStringLiteral("/sourceRecorder.ini");
        // The child folder lets the check below show that the store neither removed nor replaced
        // the path.
        QVERIFY(QDir().mkpath(ini + QStringLiteral("/keep")));

        LMRSettingsStore store;
        store.open(tmp.path());
        store.writeDefaults(Quality, Videos);

        QCOMPARE(store.problems().size(), 1);
        QCOMPARE(store.problems().first().kind, LMRSettingsStore::Problem::FileUnreadable);
        QCOMPARE(store.problems().first().path, ini);
        // Still a folder with its child: the store left the unreadable path where it was.
        QVERIFY(QFileInfo(ini + QStringLiteral("/keep")).isDir());
        // Settings still work for this session.
        store.sourceSettings()->setValue("src/opaque", 40);
        store.sourceSettings()->sync();
        // Only the value held by the settings object is read back; whether it reached disk is not
        // checked.
        QCOMPARE(store.sourceSettings()->value("src/opaque").toInt(), 40);
        // The other file is unaffected.
        QCOMPARE(store.appSettings()->fileName(), tmp.path() + QStringLiteral("/app.ini"));
    }

    void dataDirectoryCannotBeCreated()
    {
        QTemporaryDir tmp;
        // A plain file named "file", so no folder can ever be made below it.
        QFile blocker(tmp.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString dir = blocker.fileName() + QStringLiteral("/LMRToolApp");

        LMRSettingsStore store;
        store.open(dir);
        store.writeDefaults(Quality, Videos);

        QCOMPARE(store.problems().size(), 1);
        QCOMPARE(store.problems().first().kind, LMRSettingsStore::Problem::DataDirectoryUnavailable);
        QCOMPARE(store.problems().first().path, dir);
        // The store falls back to another, existing folder for this session instead of the one
        // asked for.
        QVERIFY(store.isSessionOnly());
        QVERIFY(store.dataDirectory() != dir);
        QVERIFY(QFileInfo(store.dataDirectory()).isDir());
        QCOMPARE(store.appSettings()->value("Output/OutputVolume").toInt(), 50);
        store.appSettings()->setValue("Output/OutputVolume", 10);
        store.appSettings()->sync();
        // NoError after sync shows the fallback folder is writable.
        QCOMPARE(store.appSettings()->status(), QSettings::NoError);
        QCOMPARE(store.appSettings()->value("Output/OutputVolume").toInt(), 10);
    }

    void defaultDataDirectoryFollowsUserDataFolder()
    {
        QTemporaryDir tmp;
        // The default data folder must be LMRToolApp inside XDG_DATA_HOME.
        qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
        QCOMPARE(LMRSettingsStore::defaultDataDirectory(), tmp.path() + QStringLiteral("/LMRToolApp"));
    }
};

// Runs with a core application and no GUI.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
