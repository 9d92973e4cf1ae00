#pragma once

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// A label that shows a picture from a file, a resource or a web address; remote pictures are kept
// in a disk cache for an hour.
class QELabel : public QLabel
{
    Q_OBJECT

public:
    static const int CacheSeconds = 3600;

    explicit QELabel(QWidget *parent = nullptr);
    ~QELabel() override;

    // The application's one network manager; without it remote addresses are not loaded.
    static void setNetworkManager(QNetworkAccessManager *manager);
    static QNetworkAccessManager *networkManager();
    // Clock used for the cache age (replaceable so the expiry can be checked).
    static void setClock(std::function<QDateTime()> now);
    static QString cacheFilePath(const QString &address);

    void setImageAddress(const QString &address);
    QString imageAddress() const { return m_address; }

    void setAspectRatioMode(Qt::AspectRatioMode mode);
    void clearAspectRatioMode();

signals:
    void clicked();
    void imageLoaded();

public slots:
    void setPixmap(const QPixmap &pixmap);
    void onFinishReply();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void loadFile(const QString &path);
    static bool isFresh(const QString &path);

    QString m_address;
    bool m_hasAspectMode = false;
    Qt::AspectRatioMode m_aspectMode = Qt::IgnoreAspectRatio;
    QPointer<QNetworkReply> m_reply;
};
