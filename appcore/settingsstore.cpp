/*
 * Opens the per-user data folder and its two INI files, falling back to a temporary session folder
 * whenever the folder or a file cannot be used, and records each fallback as a Problem for the
 * caller. open() must run before writeDefaults(), which uses both settings objects. The session
 * folder is made at most once and shared by both files; QTemporaryDir removes it when the store is
 * destroyed. A file that fails to parse is moved aside under a free ".damaged" name before a fresh
 * one is opened at the same path.
 */
#include "settingsstore.h"

#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString forwardSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A free name beside the damaged file: "app.ini.damaged", "app.ini.damaged-2", ...
QString backupName(const QString &path)
{
    // With app.ini.damaged and app.ini.damaged-2 present, the result is app.ini.damaged-3.
    QString candidate = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = path + QStringLiteral(".damaged-%1").arg(n);
    return candidate;
}

bool isReadableFile(const QString &path)
{
    // A directory at the file's path counts as unreadable.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

QSettings *newIni(const QString &path, QObject *parent)
{
    auto *settings = new QSettings(path, QSettings::IniFormat, parent);
    settings->setIniCodec("UTF-8");
    settings->allKeys(); // reads the file now, so status() tells whether it parsed
    return settings;
}

} // namespace

LMRSettingsStore::LMRSettingsStore(QObject *parent) : QObject(parent)
{
}

LMRSettingsStore::~LMRSettingsStore() = default;

QString LMRSettingsStore::defaultDataDirectory()
{
    return forwardSlashes(lmrUserDataLocation()) + QStringLiteral("/LMRToolApp");
}

QString LMRSettingsStore::defaultVideoDirectory()
{
    return forwardSlashes(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
}

void LMRSettingsStore::open(const QString &dataDirectory)
{
    // Problems from an earlier open are dropped, and reopening replaces both settings objects.
    m_problems.clear();
    m_dataDirectory = dataDirectory;
    const bool made = QDir().mkpath(dataDirectory);
    const QFileInfo dirInfo(dataDirectory);
    // mkpath also succeeds for a folder that already exists, so only a failure, a path that is not
    // a folder or a read-only folder leads to the fallback.
    if (!made || !dirInfo.isDir() || !dirInfo.isWritable()) {
        m_problems.append({Problem::DataDirectoryUnavailable, dataDirectory, QString()});
        m_dataDirectory = sessionDirectory();
    }
    delete m_appSettings;
    delete m_sourceSettings;
    m_appSettings = openIni(QStringLiteral("app.ini"));
    m_sourceSettings = openIni(QStringLiteral("sourceRecorder.ini"));
}

QSettings *LMRSettingsStore::openIni(const QString &fileName)
{
    const QString path = m_dataDirectory + QLatin1Char('/') + fileName;
    // An existing but unreadable file is left as it is, and the settings go to a file of the same
    // name in the session folder.
    if (QFileInfo::exists(path) && !isReadableFile(path)) {
        m_problems.append({Problem::FileUnreadable, path, QString()});
        return newIni(sessionDirectory() + QLatin1Char('/') + fileName, this);
    }
    if (!QFileInfo::exists(path)) {
        // Present from the start, even while it holds nothing yet.
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    QSettings *settings = newIni(path, this);
    if (settings->status() != QSettings::FormatError)
        return settings;

    // QSettings would rewrite a file it could not parse with only what it understood; keep the
    // original aside first.
    delete settings;
    const QString backup = backupName(path);
    // Rename is tried first, then copy and remove. If neither succeeds, the damaged file stays in
    // place and a session copy is used instead.
    if (QFile::rename(path, backup) || (QFile::copy(path, backup) && QFile::remove(path))) {
        m_problems.append({Problem::FileDamaged, path, backup});
        return newIni(path, this);
    }
    m_problems.append({Problem::FileUnreadable, path, QString()});
    return newIni(sessionDirectory() + QLatin1Char('/') + fileName, this);
}

QString LMRSettingsStore::sessionDirectory()
{
    // Created on first need, so a store that never falls back makes no temporary folder.
    if (!m_sessionDir)
        m_sessionDir = std::make_unique<QTemporaryDir>();
    return m_sessionDir->path();
}

bool LMRSettingsStore::isSessionOnly() const
{
    // True only after the data folder itself fell back; a single file sent to the session folder
    // does not count.
    return m_sessionDir && m_dataDirectory == m_sessionDir->path();
}

QString LMRSettingsStore::liveConfigPath() const
{
    return m_dataDirectory + QStringLiteral("/live_config.json");
}

void LMRSettingsStore::writeDefaults(const QString &defaultQuality, const QString &videoDirectory)
{
    // Only absent keys are set, so a stored value survives, even an empty one.
    auto fill = [](QSettings *s, const QString &key, const QVariant &value) {
        if (!s->contains(key))
            s->setValue(key, value);
    };
    QSettings *s = m_appSettings;
    s->beginGroup(QStringLiteral("LMRGeneral"));
    fill(s, QStringLiteral("EditMode"), QStringLiteral("Live"));
    fill(s, QStringLiteral("TpltMode"), 1);
    fill(s, QStringLiteral("LiveTpltMode"), 0);
    fill(s, QStringLiteral("SourceX"), 0);
    s->endGroup();
    s->beginGroup(QStringLiteral("Output"));
    fill(s, QStringLiteral("Quality"), defaultQuality);
    fill(s, QStringLiteral("Aspect"), 0);
    fill(s, QStringLiteral("Orientation"), false);
    fill(s, QStringLiteral("Record"), false);
    fill(s, QStringLiteral("OutputVolume"), 50);
    fill(s, QStringLiteral("SavePath"), videoDirectory);
    fill(s, QStringLiteral("ShareSNS"), 1);
    s->endGroup();
    // Each file is synced and then checked, so a write failure shows up as FileNotSaved.
    s->sync();
    checkSaved(s);
    m_sourceSettings->sync();
    checkSaved(m_sourceSettings);
}

void LMRSettingsStore::checkSaved(QSettings *settings)
{
    // Only AccessError counts here; a format error was already handled when the file was opened.
    if (settings->status() == QSettings::AccessError)
        m_problems.append({Problem::FileNotSaved, settings->fileName(), QString()});
}
