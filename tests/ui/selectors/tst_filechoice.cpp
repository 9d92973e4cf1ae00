// Where the selectors' file choice opens and which files it offers, without a window.
#include "filechoice.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The patterns of a filter such as "Media files (*.mp4 *.mov)", as the file dialog reads them.
QStringList patternsOf(const QString &filter)
{
    // The pattern takes the last parenthesised group at the end of the filter and splits it on
    // spaces, so "Media files (*.mp4 *.mov)" gives "*.mp4" and "*.mov". A filter without trailing
    // parentheses gives an empty list, which then matches no file.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(R"(\(([^)]*)\)\s*$)")).match(filter);
    return match.hasMatch() ? match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
}

} // namespace

class TestFileChoice : public QObject
{
    Q_OBJECT

private:
    // Temporary folder used as HOME for the whole run. Its contents go away with the test object.
    QTemporaryDir m_home;
    // The caller's HOME and XDG_CONFIG_HOME, kept so cleanupTestCase can put them back.
    QByteArray m_savedHome;
    QByteArray m_savedConfig;

    // Builds a path inside the temporary home, such as "<home>/Videos".
    QString homeFolder(const char *name) const { return QDir(m_home.path()).filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // Without a valid temporary folder there is no home to point at, so the run stops here.
        QVERIFY(m_home.isValid());
        // A home of our own without a desktop's folder list: Videos and Pictures are the usual names.
        m_savedHome = qgetenv("HOME");
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(m_home.path()));
        // The config folder is moved along with HOME, so nothing under the caller's real home is
        // read.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(homeFolder(".config")));
    }

    void cleanupTestCase()
    {
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    void cleanup()
    {
        // Runs after every test function and every data row, so folders made for one row do not
        // become an existing start folder for the next.
        for (const char *folder : {"Videos", "Pictures", "shots", "clips"})
            QDir(homeFolder(folder)).removeRecursively();
    }

    void defaultFilterOffersWhatTheEnginePlays_data()
    {
        // Each row pairs a kind with a file name and whether the kind's first, default filter
        // matches it.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("offered");
        // Kept as int because the column is int. The test turns it back into a Kind.
        const int media = LMRFileChoice::Media;
        const int image = LMRFileChoice::Image;
        QTest::newRow("mp4") << media << "talk.mp4" << true;
        QTest::newRow("matroska") << media << "talk.mkv" << true;
        QTest::newRow("webm") << media << "talk.webm" << true;
        QTest::newRow("transport stream") << media << "capture.ts" << true;
        QTest::newRow("3gp") << media << "phone.3gp" << true;
        QTest::newRow("audio mp3") << media << "song.mp3" << true;
        QTest::newRow("audio flac") << media << "song.flac" << true;
        QTest::newRow("audio opus") << media << "song.opus" << true;
        QTest::newRow("picture is no media") << media << "cover.png" << false;
        QTest::newRow("document is no media") << media << "notes.txt" << false;
        QTest::newRow("png") << image << "cover.png" << true;
        QTest::newRow("jpeg") << image << "photo.jpeg" << true;
        QTest::newRow("jpg") << image << "photo.jpg" << true;
        QTest::newRow("webp") << image << "photo.webp" << true;
        QTest::newRow("video is no picture") << image << "talk.mp4" << false;
    }

    void defaultFilterOffersWhatTheEnginePlays()
    {
        QFETCH(int, kind);
        QFETCH(QString, file);
        QFETCH(bool, offered);
        // Built without settings: only the filters are read here.
        const QStringList filters = LMRFileChoice(LMRFileChoice::Kind(kind), nullptr).nameFilters();
        QVERIFY(!filters.isEmpty());
        // QDir::match is true if any pattern matches. For example, "talk.mkv" is offered only if
        // the media filter lists a pattern such as "*.mkv".
        QCOMPARE(QDir::match(patternsOf(filters.first()), file), offered);
        // Whatever the default offers, every file remains one choice away.
        QCOMPARE(patternsOf(filters.last()), QStringList{QStringLiteral("*")});
    }

    void startFolder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("remembered"); // relative to home; empty: nothing remembered
        QTest::addColumn<QStringList>("existing");
        // An empty expected value means the home folder itself, because filePath("") returns the
        // folder's own path.
        QTest::addColumn<QString>("expected");
        const int media = LMRFileChoice::Media;
        const int image = LMRFileChoice::Image;
        QTest::newRow("videos") << media << QString() << QStringList{"Videos", "Pictures"} << "Videos";
        QTest::newRow("pictures") << image << QString() << QStringList{"Videos", "Pictures"} << "Pictures";
        // There is no Videos folder here, so a media choice falls back to home rather than to
        // Pictures.
        QTest::newRow("home without videos") << media << QString() << QStringList{"Pictures"} << "";
        QTest::newRow("last folder") << media << "Videos/talks" << QStringList{"Videos", "Videos/talks"}
                                     << "Videos/talks";
        // The remembered folder does not exist, so the choice falls back to the kind's usual
        // folder.
        QTest::newRow("last folder gone") << media << "Videos/talks" << QStringList{"Videos"} << "Videos";
        QTest::newRow("last picture folder")
            << image << "shots" << QStringList{"Pictures", "shots"} << "shots";
    }

    void startFolder()
    {
        QFETCH(int, kind);
        QFETCH(QString, remembered);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        // Each row gets its own settings file, so a folder remembered in one row cannot leak into
        // another.
        QTemporaryDir store;
        QSettings settings(store.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        LMRFileChoice choice(LMRFileChoice::Kind(kind), &settings);
        if (!remembered.isEmpty())
            choice.remember(QDir(m_home.path()).filePath(remembered + QStringLiteral("/chosen.file")));
        // Folders are made only after remember(). The "last folder" row therefore passes only if
        // existence is judged when startFolder() is asked.
        for (const QString &folder : existing)
            QVERIFY(QDir(m_home.path()).mkpath(folder));
        // Comparing QDir objects rather than strings ignores differences such as a trailing
        // separator.
        QCOMPARE(QDir(choice.startFolder()), QDir(QDir(m_home.path()).filePath(expected)));
    }

    void eachKindRemembersItsOwnFolder()
    {
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Videos")));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Pictures")));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("clips")));
        QTemporaryDir store;
        const QString path = store.filePath(QStringLiteral("settings.ini"));
        {
            QSettings settings(path, QSettings::IniFormat);
            LMRFileChoice(LMRFileChoice::Media, &settings).remember(homeFolder("clips/a.mkv"));
        }
        // Kept in the settings file, for the next start of the program.
        QSettings settings(path, QSettings::IniFormat);
        // Media reads back "clips", while Image still falls back to Pictures. This shows that the
        // remembered folder is stored per kind.
        QCOMPARE(QDir(LMRFileChoice(LMRFileChoice::Media, &settings).startFolder()),
                 QDir(homeFolder("clips")));
        QCOMPARE(QDir(LMRFileChoice(LMRFileChoice::Image, &settings).startFolder()),
                 QDir(homeFolder("Pictures")));
    }
};

// Runs without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TestFileChoice)
#include "tst_filechoice.moc"
