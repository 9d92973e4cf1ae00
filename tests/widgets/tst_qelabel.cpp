/*
 * Tests QELabel, which takes its picture from a local path, a Qt resource or an HTTP address.
 * Downloads go through a shared network manager and are cached as files under QDir::tempPath.
 * PictureServer is a local HTTP server that counts hits per path, and RecordingManager, set as the
 * shared manager, keeps a self-clearing pointer to every reply so tests can count requests and
 * wait until each reply is gone. A replaceable clock lets a test age the cache file past one hour.
 * Each test gets a fresh server and a reset clock; cleanup removes that server's cache file before
 * deleting the server.
 */
#include "qelabel.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Encodes a solid-colour ARGB image as PNG bytes in memory through a QBuffer.
QByteArray pngBytes(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Minimal HTTP/1.0 server on 127.0.0.1: "/picture.png" answers a PNG, anything else 404.
class PictureServer : public QTcpServer
{
public:
    PictureServer()
    {
        body = pngBytes(QSize(40, 40), Qt::red);
        // Every pending connection is answered on readyRead and deleted after it disconnects. The
        // socket is the context of both connections, so they end with it.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one; url() reads it back with serverPort().
        listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // hits counts requests per path. body is the PNG that gets served, and a test can replace it
    // between requests.
    QMap<QString, int> hits;
    QByteArray body;

private:
    void answer(QTcpSocket *socket)
    {
        // A request can arrive in several reads. Bytes build up per socket until the blank line
        // that ends the headers has arrived.
        QByteArray &buffer = pending[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The path is the second space-separated token of the request line, so "GET /picture.png
        // HTTP/1.1" gives "/picture.png".
        const QString path = QString::fromLatin1(buffer.split(' ').value(1));
        pending.remove(socket);
        ++hits[path];
        QByteArray reply;
        if (path == QLatin1String("/picture.png")) {
            reply = "HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else {
            const QByteArray page = "<html>not here</html>";
            reply = "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                    QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        }
        socket->write(reply);
        // Content-Length and "Connection: close" tell the client where the body ends.
        // disconnectFromHost closes only after the queued reply has been written.
        socket->disconnectFromHost();
    }
    QHash<QTcpSocket *, QByteArray> pending;
};
// The shared manager, noting every request made through it: a label asks synchronously, so what it
// did not ask by the time a call returns can never arrive.
class RecordingManager : public QNetworkAccessManager
{
public:
    // Each QPointer becomes null once its reply is deleted. A null entry therefore means the label
    // has let that reply go.
    QList<QPointer<QNetworkReply>> replies;

    // Whether every reply made so far has been handled and let go of by the label.
    bool allHandled() const
    {
        // Returns false if any reply is still alive, and true for an empty list.
        for (const QPointer<QNetworkReply> &reply : replies) {
            if (reply)
                return false;
        }
        return true;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        // Every request made through this manager passes here, so each reply is recorded whatever
        // caller made it.
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        replies.append(reply);
        return reply;
    }
};
} // namespace

class TestQELabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameAddressLoadsOnce();
    void cacheExpiresAfterAnHour();
    void failedDownloadIsNotCached();
    void lateReplyDoesNotReplaceNewerPicture();
    void localPathAndEmptyAddress();
    void scaling_data();
    void scaling();
    void clickedOnLeftPress();

private:
    QTemporaryDir m_temp;
    RecordingManager m_manager;
    PictureServer *m_server = nullptr;
};

void TestQELabel::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // The cache lives in the system temporary folder: point it at a private one.
    qputenv("TMPDIR", m_temp.path().toUtf8());
    m_manager.setProxy(QNetworkProxy::NoProxy);
    QELabel::setNetworkManager(&m_manager);
}

void TestQELabel::init()
{
    m_manager.replies.clear();
    m_server = new PictureServer;
    QVERIFY(m_server->isListening());
    // A clock set by an earlier test, such as an aged one, must not affect this test.
    QELabel::setClock(nullptr);
}

void TestQELabel::cleanup()
{
    // The cache file is named from the address, which includes this server's port. It is removed
    // while the server still exists, since the next test's server may listen on another port.
    QFile::remove(QELabel::cacheFilePath(m_server->url(QStringLiteral("/picture.png"))));
    delete m_server;
    QELabel::setClock(nullptr);
}

void TestQELabel::sameAddressLoadsOnce()
{
    const QString address = m_server->url(QStringLiteral("/picture.png"));
    QELabel label;
    QSignalSpy loaded(&label, &QELabel::imageLoaded);
    label.setImageAddress(address);
    // The first load goes over the network and arrives later, so the test waits for imageLoaded.
    QVERIFY(loaded.wait(5000));
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(40, 40));
    QCOMPARE(m_server->hits.value(QStringLiteral("/picture.png")), 1);

    label.setImageAddress(address); // same address again: nothing
    // Setting the address the label already has makes no new request and emits no second signal.
    QCOMPARE(m_manager.replies.size(), 1);
    QCOMPARE(loaded.count(), 1);

    // Another label with the address reads the cache file instead of the network.
    const QString cache = QELabel::cacheFilePath(address);
    QVERIFY(cache.startsWith(QDir::tempPath()));
    // The cache file has exactly the size of the served body.
    QCOMPARE(QFileInfo(cache).size(), qint64(m_server->body.size()));
    QELabel second;
    QSignalSpy secondLoaded(&second, &QELabel::imageLoaded);
    second.setImageAddress(address);
    // A cache hit is read from the file inside setImageAddress, so the signal has already fired
    // when the call returns.
    QCOMPARE(secondLoaded.count(), 1); // synchronous: from the file
    QCOMPARE(second.pixmap(Qt::ReturnByValue).size(), QSize(40, 40));
    QCOMPARE(m_manager.replies.size(), 1);
    QCOMPARE(m_server->hits.value(QStringLiteral("/picture.png")), 1);
}

void TestQELabel::cacheExpiresAfterAnHour()
{
    const QString address = m_server->url(QStringLiteral("/picture.png"));
    {
        QELabel label;
        QSignalSpy loaded(&label, &QELabel::imageLoaded);
        label.setImageAddress(address);
        QVERIFY(loaded.wait(5000));
    }
    QCOMPARE(m_server->hits.value(QStringLiteral("/picture.png")), 1);

    const QDateTime written = QFileInfo(QELabel::cacheFilePath(address)).lastModified();
    // 3599 seconds after the file was written it is still fresh, so no request is made. At 3601
    // seconds it has expired and the picture is fetched again.
    QELabel::setClock([written] { return written.addSecs(3599); });
    {
        QELabel label;
        QSignalSpy loaded(&label, &QELabel::imageLoaded);
        label.setImageAddress(address);
        QCOMPARE(loaded.count(), 1);
    }
    QCOMPARE(m_server->hits.value(QStringLiteral("/picture.png")), 1);

    QELabel::setClock([written] { return written.addSecs(3601); });
    // A different body (30 by 20 instead of 40 by 40) shows that the second fetch both replaced
    // the picture and rewrote the cache file.
    m_server->body = pngBytes(QSize(30, 20), Qt::blue);
    QELabel label;
    QSignalSpy loaded(&label, &QELabel::imageLoaded);
    label.setImageAddress(address);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(m_server->hits.value(QStringLiteral("/picture.png")), 2);
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(30, 20));
    QCOMPARE(QFileInfo(QELabel::cacheFilePath(address)).size(), qint64(m_server->body.size()));
}

void TestQELabel::failedDownloadIsNotCached()
{
    const QString address = m_server->url(QStringLiteral("/missing.png"));
    // The second attempt reaches the server again, so the 404 left no cache file behind; the hit
    // count equals the attempt number.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QELabel label;
        label.setImageAddress(address);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->hits.value(QStringLiteral("/missing.png")), attempt, 5000);
        // The label has seen the error page through.
        QTRY_VERIFY_WITH_TIMEOUT(m_manager.allHandled(), 5000);
        QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(!QFile::exists(QELabel::cacheFilePath(address)));
    }
}

void TestQELabel::lateReplyDoesNotReplaceNewerPicture()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local.png"));
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(local));

    QELabel label;
    label.setImageAddress(m_server->url(QStringLiteral("/picture.png")));
    // The local path replaces the remote address before any reply can arrive. The remote reply,
    // whatever it returns, must not overwrite the 10 by 10 picture.
    label.setImageAddress(local);
    // Whatever became of the remote request has reached the label.
    QCOMPARE(m_manager.replies.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_manager.allHandled(), 5000);
    QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), QSize(10, 10));
}

void TestQELabel::localPathAndEmptyAddress()
{
    QELabel label;
    QSignalSpy loaded(&label, &QELabel::imageLoaded);
    // A Qt resource path counts as local, so it loads and signals within the call.
    label.setImageAddress(QStringLiteral(":/qt-project.org/qmessagebox/images/qtlogo-64.png"));
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!label.pixmap(Qt::ReturnByValue).isNull());

    // An empty address clears both the pixmap and the stored address.
    label.setImageAddress(QString());
    QVERIFY(label.pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(label.imageAddress(), QString());

    // Without the shared manager a remote address is not loaded.
    QELabel::setNetworkManager(nullptr);
    label.setImageAddress(m_server->url(QStringLiteral("/picture.png")));
    // The manager is restored at once so later tests have it. The checks below show that no reply
    // was created, none was parented to the label and the server got no hit.
    QELabel::setNetworkManager(&m_manager);
    QVERIFY(m_manager.replies.isEmpty());
    QVERIFY(label.findChildren<QNetworkReply *>().isEmpty());
    QCOMPARE(m_server->hits.value(QStringLiteral("/picture.png")), 0);
}

void TestQELabel::scaling_data()
{
    // A value of -1 leaves the aspect-ratio mode unset.
    QTest::addColumn<int>("mode"); // -1: none
    QTest::addColumn<bool>("scaledContents");
    QTest::addColumn<QSize>("expected");
    // A 40 by 40 pixmap goes into a 100 by 50 label. Keep-aspect is limited by the height, giving
    // 50 by 50. Expanding is limited by the width, giving 100 by 100. Scaled contents alone
    // stretches it to 100 by 50. With nothing set it stays 40 by 40.
    QTest::newRow("keep aspect") << int(Qt::KeepAspectRatio) << false << QSize(50, 50);
    QTest::newRow("keep aspect by expanding")
        << int(Qt::KeepAspectRatioByExpanding) << false << QSize(100, 100);
    QTest::newRow("mode wins over scaled contents") << int(Qt::KeepAspectRatio) << true << QSize(50, 50);
    QTest::newRow("scaled contents") << -1 << true << QSize(100, 50);
    QTest::newRow("unscaled") << -1 << false << QSize(40, 40);
}

void TestQELabel::scaling()
{
    QFETCH(int, mode);
    QFETCH(bool, scaledContents);
    QFETCH(QSize, expected);
    QELabel label;
    label.resize(100, 50);
    label.setScaledContents(scaledContents);
    if (mode >= 0)
        label.setAspectRatioMode(Qt::AspectRatioMode(mode));
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::red);
    label.setPixmap(pixmap);
    // pixmap() returns the scaled copy the label holds, not the original passed in.
    QCOMPARE(label.pixmap(Qt::ReturnByValue).size(), expected);
}

void TestQELabel::clickedOnLeftPress()
{
    QELabel label;
    label.resize(50, 50);
    QSignalSpy clicked(&label, &QELabel::clicked);
    // Only presses are sent, with no release: the signal comes from the left press itself, and a
    // right press gives nothing.
    QTest::mousePress(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mousePress(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(TestQELabel)
#include "tst_qelabel.moc"
