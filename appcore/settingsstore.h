#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

class QSettings;
class QTemporaryDir;

// The per-user data folder and the two INI files in it ("app.ini", "sourceRecorder.ini").
// Opening never fails: a folder that cannot be created, or a settings file that cannot be read, is
// replaced by a session-only copy and reported, and a damaged file is kept aside before anything
// is written, so nothing the user had is overwritten.
class LMRSettingsStore : public QObject
{
    Q_OBJECT
public:
    struct Problem
    {
        enum Kind {
            DataDirectoryUnavailable, // path: the folder; settings are kept for this session only
            FileUnreadable,           // path: the file; left untouched, session-only settings used
            FileDamaged,              // path: the file; backupPath: where the damaged file now is
            FileNotSaved,             // path: the file; changes could not be written
        };
        Kind kind;
        QString path;
        QString backupPath;
    };

    explicit LMRSettingsStore(QObject *parent = nullptr);
    ~LMRSettingsStore() override;

    // The platform's per-user folder + "/LMRToolApp", with forward slashes.
    static QString defaultDataDirectory();
    // The user's video folder, with forward slashes.
    static QString defaultVideoDirectory();

    void open(const QString &dataDirectory);
    // Writes every default that is absent (existing values are kept), then syncs.
    void writeDefaults(const QString &defaultQuality, const QString &videoDirectory);

    QString dataDirectory() const { return m_dataDirectory; }
    QString liveConfigPath() const;
    QSettings *appSettings() const { return m_appSettings; }
    QSettings *sourceSettings() const { return m_sourceSettings; }
    QVector<Problem> problems() const { return m_problems; }
    bool isSessionOnly() const;

private:
    QSettings *openIni(const QString &fileName);
    QString sessionDirectory();
    void checkSaved(QSettings *settings);

    QString m_dataDirectory;
    QSettings *m_appSettings = nullptr;
    QSettings *m_sourceSettings = nullptr;
    std::unique_ptr<QTemporaryDir> m_sessionDir;
    QVector<Problem> m_problems;
};
