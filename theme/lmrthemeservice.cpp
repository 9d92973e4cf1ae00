/*
 * Keeps one shared service that downloads theme packages to temporary files, unpacks them into a
 * cache folder named by theme id, and lists that cache as JSON items. downloadTheme attaches a
 * temporary file and the theme id to each reply as dynamic properties. The queued readyRead,
 * progress and finished slots find them again through sender(), so several downloads run side by
 * side without any map of their own. finishedDownload settles the outcome, unpacks through
 * LMRThemePackage::unpack under m_limits, removes the file and emits themeDownloadFinished.
 * downloadTheme needs a network manager to be set first, and setEngine must come before the first
 * themeControl() call.
 */
#include "lmrthemeservice.h"

#include "lmrobsservice.h"
#include "lmrobsthemecontrol.h"
#include "lmrthemedocument.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTemporaryFile>

// Created lazily by instance() and reset to null by the destructor, so shutdown() followed by
// instance() makes a fresh service.
LMRThemeService *LMRThemeService::s_instance = nullptr;

namespace {

// Names of the dynamic properties set on each reply: the temporary file it writes to and the theme
// id it belongs to. finishedDownload clears both before the reply is deleted.
const char *const FileWriterProperty = "FileWriter";
const char *const ThemeUidProperty = "ThemeUID";

// Null when the reply is null, when the property was never set or was cleared, or when the stored
// object is not a QTemporaryFile.
QTemporaryFile *fileOf(QObject *reply)
{
    return reply ? qobject_cast<QTemporaryFile *>(reply->property(FileWriterProperty).value<QObject *>())
                 : nullptr;
}

} // namespace

LMRThemeService::LMRThemeService(QObject *parent) : QObject(parent)
{
    // The cache is read at construction, so localThemeList(false) has a list before any explicit
    // reload. An empty directory gives an empty list.
    m_cacheDirectory = defaultCacheDirectory();
    localThemeList(true);
}

LMRThemeService::~LMRThemeService()
{
    // The control is held only through this raw pointer, not as a Qt child, so it is deleted here.
    // Deleting null is harmless.
    delete m_themeControl;
    if (s_instance == this)
        s_instance = nullptr;
}

LMRThemeService *LMRThemeService::instance()
{
    // Created with no parent, so it lives until shutdown() deletes it.
    if (!s_instance)
        s_instance = new LMRThemeService;
    return s_instance;
}

void LMRThemeService::shutdown()
{
    if (!s_instance)
        return;
    // Releases this service's share of the network manager and the engine pointer before deleting.
    // The destructor then resets s_instance.
    s_instance->m_networkManager.reset();
    s_instance->m_engine.clear();
    delete s_instance;
}

void LMRThemeService::setEngine(LMROBSService *engine)
{
    m_engine = engine;
}

void LMRThemeService::setNetworkManager(const QSharedPointer<QNetworkAccessManager> &manager)
{
    m_networkManager = manager;
}

QString LMRThemeService::defaultCacheDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no writable data location there is no cache. The empty path makes localThemeList list
    // nothing and makes downloads fail with "no theme cache".
    if (base.isEmpty())
        return QString();
    return QDir::fromNativeSeparators(base) + QStringLiteral("/LMRToolApp/lmr-theme");
}

void LMRThemeService::setCacheDirectory(const QString &path)
{
    // Native separators become '/' because theme paths are built later by appending '/' and an id.
    m_cacheDirectory = QDir::fromNativeSeparators(path);
    localThemeList(true);
}

LMROBSThemeControl *LMRThemeService::themeControl()
{
    // The control is built once, with the engine set at that moment (null if none). A later
    // setEngine does not reach a control that already exists.
    if (!m_themeControl)
        m_themeControl = new LMROBSThemeControl(m_engine.data());
    return m_themeControl;
}

int LMRThemeService::themeId(const QJsonValue &id)
{
    // Examples: "42" gives 42, the number 42 gives 42, and "4x" gives 0 because the failed
    // conversion returns 0.
    if (id.isString())
        return id.toString().toInt(nullptr, 10);
    return id.toInt(0);
}

QJsonObject LMRThemeService::localItem(const QString &folder, const QJsonValue &id) const
{
    // The item holds the id as given, the name from the folder's theme.lthm, and cover and
    // file_url as paths inside the folder. The cover file's existence is not checked.
    const QString description = folder + QStringLiteral("/theme.lthm");
    LMRThemeDocument document;
    QString error;
    // A folder whose description is missing, unreadable or broken cannot be applied: not listed.
    if (!LMRThemeDocument::readFile(description, &document, &error))
        return QJsonObject();
    return QJsonObject{{"id", id},
                       {"name", document.name},
                       {"cover", folder + QStringLiteral("/thumb.jpg")},
                       {"file_url", description}};
}

QJsonArray LMRThemeService::localThemeList(bool reload)
{
    // Without reload this returns the array from the last reload. A finished download does not
    // refresh it.
    if (!reload)
        return m_localThemes;
    QJsonArray list;
    const QDir cache(m_cacheDirectory);
    if (!m_cacheDirectory.isEmpty() && cache.exists()) {
        // Oldest first; staging folders are hidden and never listed.
        const QFileInfoList folders =
            cache.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
        for (const QFileInfo &folder : folders) {
            // The folder name is passed as a text id, so ids in this list are strings; themeId
            // turns them back into numbers.
            const QJsonObject item = localItem(folder.absoluteFilePath(), folder.fileName());
            if (!item.isEmpty())
                list.append(item);
        }
    }
    // A missing or empty cache directory also replaces the stored list, with an empty one.
    m_localThemes = list;
    return m_localThemes;
}

QJsonObject LMRThemeService::localTheme(int uid)
{
    if (m_cacheDirectory.isEmpty() || !QDir(m_cacheDirectory).exists())
        return QJsonObject();
    // This is the same <cache>/<uid> path that finishedDownload unpacks into. Unlike
    // localThemeList, the item's id here is the number uid.
    const QString folder = QDir(m_cacheDirectory).absoluteFilePath(QString::number(uid));
    if (!QFileInfo(folder).isDir())
        return QJsonObject();
    return localItem(folder, uid);
}

void LMRThemeService::mergeLocalThemes(QJsonArray &list)
{
    for (int i = 0; i < list.size(); ++i) {
        // A server id may be text or a number. A local theme replaces the whole server item, so
        // that entry's server-only fields are dropped.
        const QJsonObject local = localTheme(themeId(list.at(i).toObject().value(QLatin1String("id"))));
        if (!local.isEmpty())
            list[i] = local;
    }
}

QNetworkReply *LMRThemeService::downloadTheme(int uid, const QUrl &url)
{
    if (!m_networkManager)
        return nullptr;
    // A unique name per download: two downloads started in the same second must not share a file.
    // Owned by the service too, so a download still running at shutdown leaves no file behind.
    auto *file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/lmrXXXXXX.zip"), this);
    // open() creates the file on disk and fills in the XXXXXX part of its name.
    if (!file->open()) {
        delete file;
        return nullptr;
    }
    QNetworkReply *reply = m_networkManager->get(QNetworkRequest(url));
    // With queued delivery the slots run in a later event-loop turn, after the properties below
    // have been set on the reply.
    connect(reply, &QNetworkReply::readyRead, this, &LMRThemeService::onReadFileData, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::downloadProgress, this, &LMRThemeService::onDownloadProgress,
            Qt::QueuedConnection);
    connect(reply, &QNetworkReply::finished, this, &LMRThemeService::finishedDownload, Qt::QueuedConnection);
    // The file travels on the reply as a QObject* property; fileOf casts it back.
    reply->setProperty(FileWriterProperty, QVariant::fromValue<QObject *>(file));
    reply->setProperty(ThemeUidProperty, uid);
    return reply;
}

void LMRThemeService::onReadFileData()
{
    // sender() is the reply only when this slot is called through its connection. A direct call
    // finds no file and does nothing.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    QTemporaryFile *file = fileOf(reply);
    if (file)
        appendData(reply, file);
}

void LMRThemeService::appendData(QNetworkReply *reply, QTemporaryFile *file)
{
    // Once a reply is marked too large, any later data is dropped. The finished delivery caused by
    // abort() then reports the size error.
    if (reply->property("TooLarge").toBool())
        return;
    // readAll drains the reply's buffer. For example, with the default 64 MiB limit, 63 MiB
    // already written plus a 2 MiB chunk makes 65 MiB, so the chunk is dropped and the download is
    // aborted.
    const QByteArray data = reply->readAll();
    // A package larger than any theme may be is not stored at all.
    if (file->size() + data.size() > m_limits.maxPackageBytes) {
        reply->setProperty("TooLarge", true);
        reply->abort();
        return;
    }
    file->write(data);
}

void LMRThemeService::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    QObject *reply = sender();
    // Progress from a reply that finishedDownload has already settled has no id property and is
    // ignored.
    if (!reply || !reply->property(ThemeUidProperty).isValid())
        return;
    // bytesTotal is passed on as Qt gives it, which is -1 when the size is unknown.
    emit themeDownloadProgress(reply->property(ThemeUidProperty).toInt(), bytesReceived, bytesTotal);
}

void LMRThemeService::finishedDownload()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    // The id property also serves as a marker: after it is cleared below, a second finished
    // delivery for the same reply returns here.
    if (!reply || !reply->property(ThemeUidProperty).isValid())
        return;
    const int uid = reply->property(ThemeUidProperty).toInt();
    QTemporaryFile *file = fileOf(reply);
    bool success = false;
    if (file) {
        // Data that arrived after the last readyRead delivery.
        if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
            appendData(reply, file);
        // Closing flushes the written data before unpack reads the file by name.
        file->close();
    }
    // The size check comes first because the abort it caused also sets a cancel error, which would
    // otherwise be reported instead.
    if (reply->property("TooLarge").toBool()) {
        m_lastError = QStringLiteral("the package is too large");
    } else if (reply->error() != QNetworkReply::NoError) {
        m_lastError = reply->errorString();
    } else if (file && !m_cacheDirectory.isEmpty()) {
        const QString target = m_cacheDirectory + QLatin1Char('/') + QString::number(uid);
        // unpack replaces <cache>/<uid> only on success, so a failed update keeps the old theme
        // folder.
        success = LMRThemePackage::unpack(file->fileName(), target, &m_lastError, m_limits);
    } else {
        m_lastError = QStringLiteral("no theme cache");
    }
    // Whatever unpack wrote into m_lastError is cleared after a success, so lastError stays empty
    // then.
    if (success)
        m_lastError.clear();
    if (file) {
        // remove() deletes the file now. deleteLater frees the object, which the service would
        // otherwise keep as a child until shutdown.
        file->remove();
        file->deleteLater();
    }
    // Clearing both properties makes any readyRead or finished delivery still queued for this
    // reply do nothing.
    reply->setProperty(FileWriterProperty, QVariant());
    reply->setProperty(ThemeUidProperty, QVariant());
    reply->deleteLater();
    // Emitted after cleanup. The local theme list is not reloaded here.
    emit themeDownloadFinished(uid, success);
}
