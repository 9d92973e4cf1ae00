// The simulator's HTTP/1.1 server on raw sockets: framing, keep-alive order, chunked bodies, refusals.
#include "simhttpserver.h"

#include <QTcpSocket>
#include <QtTest>

class TestSimHttpServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exchanges_data();
    void exchanges();
    void delayedAnswerKeepsOrder();
    void expectContinue();

private:
    QByteArray exchange(const QByteArray &request, int expectedResponses);

    std::unique_ptr<SimHttpServer> m_server;
};

void TestSimHttpServer::initTestCase()
{
    // Echoes what the handler was given, so that each case can see how the request was framed.
    m_server = std::make_unique<SimHttpServer>([](const SimHttpRequest &request) {
        SimHttpResponse response = SimHttpResponse::data(request.method + ' ' + request.path.toUtf8() + '?' +
                                                             request.rawQuery + " [" + request.body + ']',
                                                         "text/plain");
        if (request.path == QLatin1String("/slow"))
            response.delayMs = 300;
        return response;
    });
    QVERIFY(m_server->listen(0));
}

QByteArray TestSimHttpServer::exchange(const QByteArray &request, int expectedResponses)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(request);
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 && received.count("HTTP/1.1 ") < expectedResponses) {
        QTest::qWait(20);
        received += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    QTest::qWait(100); // nothing more may follow
    received += socket.readAll();
    return received;
}

void TestSimHttpServer::exchanges_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("responses");
    QTest::addColumn<QList<QByteArray>>("expected"); // in this order
    QTest::addColumn<bool>("closed");

    QTest::newRow("form POST") << QByteArray("POST /a?x=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 1
                               << QList<QByteArray>{"HTTP/1.1 200 OK", "Content-Length: 19",
                                                    "POST /a?x=1 [hello]"}
                               << false;
    QTest::newRow("two requests in one write")
        << QByteArray(
               "GET /one HTTP/1.1\r\nHost: h\r\n\r\nPOST /two HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc")
        << 2 << QList<QByteArray>{"GET /one? []", "POST /two? [abc]"} << false;
    QTest::newRow("chunked body") << QByteArray("POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                "4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\n\r\n")
                                  << 1 << QList<QByteArray>{"POST /c? [Wikipedia]"} << false;
    QTest::newRow("percent-encoded path")
        << QByteArray("GET /wstCeba/cdn/detect%21x.action?d=1 HTTP/1.1\r\n\r\n") << 1
        << QList<QByteArray>{"GET /wstCeba/cdn/detect!x.action?d=1 []"} << false;
    QTest::newRow("HTTP/1.0 closes") << QByteArray("GET /old HTTP/1.0\r\n\r\n") << 1
                                     << QList<QByteArray>{"Connection: close", "GET /old? []"} << true;
    QTest::newRow("connection close") << QByteArray("GET /x HTTP/1.1\r\nConnection: close\r\n\r\n") << 1
                                      << QList<QByteArray>{"Connection: close"} << true;
    QTest::newRow("HEAD leaves the body out") << QByteArray("HEAD /h HTTP/1.1\r\nConnection: close\r\n\r\n")
                                              << 1 << QList<QByteArray>{"Content-Length: 11\r\n"} << true;
    QTest::newRow("bad request line")
        << QByteArray("NONSENSE\r\n\r\n") << 1 << QList<QByteArray>{"HTTP/1.1 400 Bad Request"} << true;
    QTest::newRow("bad header line") << QByteArray("GET / HTTP/1.1\r\nno colon here\r\n\r\n") << 1
                                     << QList<QByteArray>{"HTTP/1.1 400 Bad Request"} << true;
    QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n") << 1
                                     << QList<QByteArray>{"HTTP/1.1 400 Bad Request"} << true;
    QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n")
                                    << 1 << QList<QByteArray>{"HTTP/1.1 413"} << true;
    QTest::newRow("header too large") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a')) << 1
                                      << QList<QByteArray>{"HTTP/1.1 431"} << true;
}

void TestSimHttpServer::exchanges()
{
    QFETCH(QByteArray, request);
    QFETCH(int, responses);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(bool, closed);
    const QByteArray received = exchange(request, responses);
    int from = 0;
    for (const QByteArray &piece : expected) {
        const int at = received.indexOf(piece, from);
        QVERIFY2(at >= 0,
                 qPrintable(QString::fromUtf8(piece) + " missing in:\n" + QString::fromUtf8(received)));
        from = at + piece.size();
    }
    if (!QByteArray(QTest::currentDataTag()).startsWith("HEAD"))
        QCOMPARE(received.count("HTTP/1.1 2") + received.count("HTTP/1.1 4"), responses);
    else
        QVERIFY(received.endsWith("\r\n\r\n"));
    QCOMPARE(received.contains("Connection: close"), closed);
}

void TestSimHttpServer::delayedAnswerKeepsOrder()
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray received = exchange("GET /slow HTTP/1.1\r\n\r\nGET /fast HTTP/1.1\r\n\r\n", 2);
    QVERIFY(timer.elapsed() >= 300);
    const int slow = received.indexOf("GET /slow");
    const int fast = received.indexOf("GET /fast");
    QVERIFY(slow >= 0 && fast > slow);
}

void TestSimHttpServer::expectContinue()
{
    // The interim answer comes at once; the final one only after the body.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("POST /e HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
    QByteArray received;
    QTRY_VERIFY((received += socket.readAll()).contains("\r\n\r\n"));
    QCOMPARE(received, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    QTest::qWait(100);
    QVERIFY(socket.readAll().isEmpty());
    socket.write("ok");
    received.clear();
    QTRY_VERIFY((received += socket.readAll()).contains("POST /e? [ok]"));
    QVERIFY(received.startsWith("HTTP/1.1 200 OK"));
}

QTEST_GUILESS_MAIN(TestSimHttpServer)
#include "tst_simhttpserver.moc"
