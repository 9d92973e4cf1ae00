/*
 * Shows a picture from a local path or resource, or downloads one over HTTP(S) through one network
 * manager shared by all labels and keeps the body on disk under a hash of the address.
 * setImageAddress chooses between the file, a fresh cache file and a download; onFinishReply
 * writes the cache and shows the picture only if the label still wants that address. The manager
 * and the clock that judges cache age are process-wide, so setting them affects every label.
 */
#include "qelabel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {
// A guarded pointer, so a destroyed manager reads as null and remote addresses stop loading rather
// than reaching a deleted object.
QPointer<QNetworkAccessManager> &sharedManager()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

std::function<QDateTime()> &nowFunction()
{
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

const char *CachePathProperty = "CacheFilePath";
const char *AddressProperty = "ImageAddress";
} // namespace

QELabel::QELabel(QWidget *parent) : QLabel(parent)
{
}

QELabel::~QELabel()
{
    // The reply is a child of this label and is deleted with it; aborting first stops the
    // transfer.
    if (m_reply)
        m_reply->abort();
}

void QELabel::setNetworkManager(QNetworkAccessManager *manager)
{
    sharedManager() = manager;
}

QNetworkAccessManager *QELabel::networkManager()
{
    return sharedManager();
}

void QELabel::setClock(std::function<QDateTime()> now)
{
    nowFunction() = now ? std::move(now) : [] { return QDateTime::currentDateTime(); };
}

QString QELabel::cacheFilePath(const QString &address)
{
    // The same address always maps to the same file: the MD5 of its UTF-8 bytes as 32 hex digits,
    // under the system temp directory.
    const QByteArray md5 = QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex();
    return QDir::tempPath() + QLatin1Char('/') + QString::fromLatin1(md5);
}

bool QELabel::isFresh(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= 0)
        return false;
    // Fresh means modified less than CacheSeconds before now: a file written 3599 s ago is used,
    // one written 3600 s ago is downloaded again. An empty file never counts as cached.
    return info.lastModified().secsTo(nowFunction()()) < CacheSeconds;
}

void QELabel::setImageAddress(const QString &address)
{
    // Setting the same address again does nothing, so it neither reloads nor refreshes an expired
    // cache.
    if (address == m_address)
        return;
    m_address = address;
    if (m_reply) {
        // The old download is dropped; an aborted reply reports an error, so its finished handler
        // shows nothing.
        m_reply->abort();
        m_reply = nullptr;
    }
    if (address.isEmpty()) {
        clear();
        return;
    }
    const bool remote = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!remote) {
        loadFile(address);
        return;
    }
    QNetworkAccessManager *manager = sharedManager();
    // Without a manager the remote address is remembered, but the label keeps its current picture.
    if (!manager)
        return;
    const QString cache = cacheFilePath(address);
    if (isFresh(cache)) {
        loadFile(cache);
        return;
    }
    QNetworkRequest request{QUrl(address)};
    // Redirects are followed, except from HTTPS to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    reply->setParent(this); // closing the window cancels the download
    reply->setProperty(CachePathProperty, cache);
    reply->setProperty(AddressProperty, address);
    m_reply = reply;
    connect(reply, SIGNAL(finished()), this, SLOT(onFinishReply()));
}

void QELabel::onFinishReply()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // deleteLater rather than delete, because the reply is this slot's sender and is still read
    // below.
    reply->deleteLater();
    if (reply == m_reply)
        m_reply = nullptr;
    const QString cache = reply->property(CachePathProperty).toString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is not a picture: keep whatever the cache and the label already hold.
    if (reply->error() != QNetworkReply::NoError || status >= 400 || cache.isEmpty())
        return;
    const QByteArray body = reply->readAll();
    if (body.isEmpty())
        return;
    QSaveFile file(cache);
    // QSaveFile writes to a temporary file and renames it on commit, so no reader sees a
    // half-written cache. The cache is updated even when the label has moved on to another
    // address.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(body);
        file.commit();
    }
    // A reply for an address the label no longer shows must not replace the newer picture.
    if (reply->property(AddressProperty).toString() != m_address)
        return;
    QPixmap pixmap;
    // Data that does not decode as an image leaves the current picture and emits nothing.
    if (pixmap.loadFromData(body)) {
        setPixmap(pixmap);
        emit imageLoaded();
    }
}

void QELabel::loadFile(const QString &path)
{
    QPixmap pixmap;
    if (pixmap.load(path)) {
        setPixmap(pixmap);
        emit imageLoaded();
    }
}

void QELabel::setAspectRatioMode(Qt::AspectRatioMode mode)
{
    m_hasAspectMode = true;
    m_aspectMode = mode;
}

void QELabel::clearAspectRatioMode()
{
    m_hasAspectMode = false;
}

void QELabel::setPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        QLabel::setPixmap(pixmap);
    } else if (m_hasAspectMode) {
        // Scaled once to the label's current size; a set aspect mode takes precedence over scaled
        // contents.
        QLabel::setPixmap(pixmap.scaled(size(), m_aspectMode, Qt::SmoothTransformation));
    } else if (hasScaledContents()) {
        QLabel::setPixmap(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        QLabel::setPixmap(pixmap);
    }
    repaint();
}

void QELabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}
