#pragma once

#include "lmrthemepackage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QUrl>

class LMROBSService;
class LMROBSThemeControl;
class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// Theme packages: downloads them (several at once, each with its own progress), unpacks them into
// the theme cache (one folder per theme id) and lists what the cache holds.
class LMRThemeService : public QObject
{
    Q_OBJECT

public:
    static LMRThemeService *instance();
    // Drops the shared references and deletes the instance (the next instance() makes a new one).
    static void shutdown();

    // The engine the theme control reads and writes; handed over when the program is wired.
    void setEngine(LMROBSService *engine);
    void setNetworkManager(const QSharedPointer<QNetworkAccessManager> &manager);
    QSharedPointer<QNetworkAccessManager> networkManager() const { return m_networkManager; }

    // "<data folder>/lmr-theme". Setting it rebuilds the local list.
    QString cacheDirectory() const { return m_cacheDirectory; }
    void setCacheDirectory(const QString &path);
    static QString defaultCacheDirectory();

    // Limits a downloaded package must keep.
    void setPackageLimits(const LMRThemePackage::Limits &limits) { m_limits = limits; }
    // Why the last download failed (English; empty after a success).
    QString lastError() const { return m_lastError; }

    QJsonArray localThemeList(bool reload);
    QJsonObject localTheme(int uid);
    // Replaces every entry of a server list whose theme is in the cache by its local item.
    void mergeLocalThemes(QJsonArray &list);
    // Null when the temporary file cannot be created (then no signal follows).
    QNetworkReply *downloadTheme(int uid, const QUrl &url);

    // Reads and writes themes against the engine given to setEngine (made at the first call).
    LMROBSThemeControl *themeControl();

    // A theme id from a list item: a decimal text or a number (0 otherwise).
    static int themeId(const QJsonValue &id);

signals:
    void themeDownloadProgress(int uid, qint64 bytesReceived, qint64 bytesTotal);
    void themeDownloadFinished(int uid, bool isSucceed);

public slots:
    void onReadFileData();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void finishedDownload();

private:
    explicit LMRThemeService(QObject *parent = nullptr);
    ~LMRThemeService() override;

    void appendData(QNetworkReply *reply, QTemporaryFile *file);
    QJsonObject localItem(const QString &folder, const QJsonValue &id) const;

    QSharedPointer<QNetworkAccessManager> m_networkManager;
    QPointer<LMROBSService> m_engine;
    LMROBSThemeControl *m_themeControl = nullptr;
    QString m_cacheDirectory;
    QJsonArray m_localThemes;
    LMRThemePackage::Limits m_limits;
    QString m_lastError;
    static LMRThemeService *s_instance;
};
