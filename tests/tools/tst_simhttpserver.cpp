// The simulator's HTTP/1.1 server on raw sockets: framing, keep-alive order, chunked and multipart
// bodies, refusals, the pause of a stalled platform and closing while requests wait.
#include "lmrtestwait.h"
#include "simhttpserver.h"

#include <QTcpSocket>
#include <QtTest>

// Drives the server over plain TCP sockets and checks the exact bytes that come back, so framing
// faults show up that a higher-level client would hide.
class TestSimHttpServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void exchanges_data();
    void exchanges();
    void delayedAnswerKeepsConnection();
    void expectContinue();
    void pauseHoldsRequestsUntilResumed();
    void closeWhilePausedDoesNotHang();

private:
    // Sends the raw request on a new connection and collects the reply. It stops once the reply
    // holds expectedResponses status lines, once the peer disconnects, or after 5 s. A short quiet
    // period and a final readAll then catch anything sent after that point.
    QByteArray exchange(const QByteArray &request, int expectedResponses);

    // One server is shared by every test except closeWhilePausedDoesNotHang. The pause test turns
    // pausing off again before it ends, so the tests after it are answered.
    std::unique_ptr<SimHttpServer> m_server;
};

void TestSimHttpServer::initTestCase()
{
    // Echoes what the handler was given, so that each case can see how the request was framed.
    m_server = std::make_unique<SimHttpServer>([](const SimHttpRequest &request) {
        // Echo format: method, space, decoded path, '?', raw query, then the body in brackets. For
        // "POST /a?x=1" with body "hello" this gives "POST /a?x=1 [hello]", which is
        // 4+1+2+1+3+2+5+1 = 19 bytes, the Content-Length the form POST row expects.
        SimHttpResponse response = SimHttpResponse::data(request.method + ' ' + request.path.toUtf8() + '?' +
                                                             request.rawQuery + " [" + request.body + ']',
                                                         "text/plain");
        // Only /slow is delayed; delayedAnswerKeepsConnection relies on this 300 ms.
        if (request.path == QLatin1String("/slow"))
            response.delayMs = 300;
        return response;
    });
    // Every test connects to port(), so none of them depends on a fixed port number.
    QVERIFY(m_server->listen(0));
}

QByteArray TestSimHttpServer::exchange(const QByteArray &request, int expectedResponses)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    // Returns marker text instead of failing, so the caller's search reports it in its "missing
    // in" message.
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(request);
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    // Every "HTTP/1.1 " counts, including an interim 100 Continue line, so the expected count must
    // include such lines.
    while (timer.elapsed() < 5000 && received.count("HTTP/1.1 ") < expectedResponses) {
        // Short polls let a closed connection end the loop quickly instead of waiting out the 5 s.
        socket.waitForReadyRead(20);
        received += socket.readAll();
        // A disconnected socket delivers nothing more, so waiting longer would only add time.
        if (socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    // Bytes that arrive after the last counted response are still collected here. A surplus answer
    // therefore shows up in the status-line count in exchanges.
    lmrWaitNothingMoreArrives(100);
    received += socket.readAll();
    return received;
}

void TestSimHttpServer::exchanges_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("responses");
    QTest::addColumn<QList<QByteArray>>("expected"); // in this order
    QTest::addColumn<int>("closed");                 // 1 closed, 0 kept open, -1 either

    QTest::newRow("form POST") << QByteArray("POST /a?x=1 HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello") << 1
                               << QList<QByteArray>{"HTTP/1.1 200 OK", "Content-Length: 19",
                                                    "POST /a?x=1 [hello]"}
                               << 0;
    // Chunk sizes are hexadecimal: 4 gives "Wiki" and 5 gives "pedia". The ";ext=1" extension must
    // be skipped, and the zero-size chunk ends the body. With no query, nothing follows the '?'.
    QTest::newRow("chunked body") << QByteArray("POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                                "4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\n\r\n")
                                  << 1 << QList<QByteArray>{"POST /c? [Wikipedia]"} << 0;
    // The handler gets the path with %21 decoded to '!', while the query reaches it undecoded.
    QTest::newRow("percent-encoded path")
        << QByteArray("GET /wstCeba/cdn/detect%21x.action?d=1 HTTP/1.1\r\n\r\n") << 1
        << QList<QByteArray>{"GET /wstCeba/cdn/detect!x.action?d=1 []"} << 0;
    // Either close behaviour is accepted for HTTP/1.0, hence -1.
    QTest::newRow("HTTP/1.0") << QByteArray("GET /old HTTP/1.0\r\n\r\n") << 1
                              << QList<QByteArray>{"GET /old? []"} << -1;
    QTest::newRow("connection close") << QByteArray("GET /x HTTP/1.1\r\nConnection: close\r\n\r\n") << 1
                                      << QList<QByteArray>{"Connection: close"} << 1;
    // The echoed body would be "HEAD /h? []", which is 11 bytes. Its length is announced, but the
    // body bytes must not follow the headers.
    QTest::newRow("HEAD leaves the body out") << QByteArray("HEAD /h HTTP/1.1\r\nConnection: close\r\n\r\n")
                                              << 1 << QList<QByteArray>{"Content-Length: 11\r\n"} << 1;
    // What the library refuses itself it answers without a word on the connection.
    QTest::newRow("bad request line")
        << QByteArray("NONSENSE\r\n\r\n") << 1 << QList<QByteArray>{"HTTP/1.1 400 Bad Request"} << -1;
    // One 70000-byte header line is enough to be refused.
    QTest::newRow("header line too long")
        << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(70000, 'a') + "\r\n\r\n") << 1
        << QList<QByteArray>{"HTTP/1.1 400 Bad Request"} << -1;
    QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n") << 1
                                     << QList<QByteArray>{"HTTP/1.1 400 Bad Request"} << 1;
    // A 12-digit length is refused with 413 before any body is read, and the connection is closed.
    QTest::newRow("body too large") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n")
                                    << 1 << QList<QByteArray>{"HTTP/1.1 413"} << 1;
    // A multipart body reaches the handler byte for byte, without being split into parts.
    QTest::newRow("multipart body as sent")
        << QByteArray("POST /m HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=XY\r\n"
                      "Content-Length: 59\r\n\r\n--XY\r\nContent-Disposition: form-data; "
                      "name=\"a\"\r\n\r\n1\r\n--XY--")
        << 1
        << QList<
               QByteArray>{"POST /m? [--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XY--]"}
        << 0;
    // 20002 is the 2 bytes of "x=" plus 20000 'y', so the whole body must be read even though it
    // arrives in several socket reads.
    QTest::newRow("long form body")
        << QByteArray("POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 20002\r\n\r\nx=" +
                      QByteArray(20000, 'y'))
        << 1 << QList<QByteArray>{"HTTP/1.1 200 OK", "[x=yyyy"} << 0;
}

void TestSimHttpServer::exchanges()
{
    QFETCH(QByteArray, request);
    QFETCH(int, responses);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(int, closed);
    const QByteArray received = exchange(request, responses);
    int from = 0;
    for (const QByteArray &piece : expected) {
        // Searching from the end of the previous match makes the expected pieces match only in the
        // listed order.
        const int at = received.indexOf(piece, from);
        QVERIFY2(at >= 0,
                 qPrintable(QString::fromUtf8(piece) + " missing in:\n" + QString::fromUtf8(received)));
        from = at + piece.size();
    }
    // For all rows except HEAD, counting 2xx and 4xx status lines catches a request that was
    // answered twice. 413 counts as a 4xx here.
    if (!QByteArray(QTest::currentDataTag()).startsWith("HEAD"))
        QCOMPARE(received.count("HTTP/1.1 2") + received.count("HTTP/1.1 4"), responses);
    else
        QVERIFY(received.endsWith("\r\n\r\n"));
    // A value of -1 skips the close check.
    if (closed >= 0)
        QCOMPARE(received.contains("Connection: close"), bool(closed));
}

void TestSimHttpServer::delayedAnswerKeepsConnection()
{
    // The answer waits its delay; the connection then serves the next request.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(5000));
    QElapsedTimer timer;
    timer.start();
    socket.write("GET /slow HTTP/1.1\r\n\r\n");
    QByteArray received;
    // QTRY_VERIFY re-evaluates the expression until it holds. The += inside it keeps what each
    // retry reads.
    QTRY_VERIFY((received += socket.readAll()).contains("GET /slow? []"));
    // The reply may come no earlier than the handler's 300 ms delay.
    QVERIFY(timer.elapsed() >= 300);
    // Writing again on the same socket shows the delayed answer did not close the connection.
    socket.write("GET /fast HTTP/1.1\r\n\r\n");
    received.clear();
    QTRY_VERIFY((received += socket.readAll()).contains("GET /fast? []"));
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
    // The exact comparison proves that only the interim answer was sent, with no final response
    // yet.
    QCOMPARE(received, QByteArray("HTTP/1.1 100 Continue\r\n\r\n"));
    lmrWaitNothingMoreArrives(100);
    // The final answer must not come while the 2-byte body is still missing.
    QVERIFY(socket.readAll().isEmpty());
    // These two bytes complete the announced Content-Length of 2.
    socket.write("ok");
    received.clear();
    QTRY_VERIFY((received += socket.readAll()).contains("POST /e? [ok]"));
    QVERIFY(received.startsWith("HTTP/1.1 200 OK"));
}

void TestSimHttpServer::pauseHoldsRequestsUntilResumed()
{
    // Pausing the shared server must be undone within this test, or the tests after it would hang.
    m_server->setPaused(true);
    QTcpSocket first;
    QTcpSocket second;
    for (QTcpSocket *socket : {&first, &second}) {
        socket->connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(socket->waitForConnected(5000));
    }
    first.write("GET /held HTTP/1.1\r\n\r\n");
    second.write("POST /held2 HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
    // Both are read (and so counted) but neither is answered.
    QTRY_COMPARE(m_server->heldRequests(), 2);
    // The quiet period shows that nothing was sent to either client while paused.
    lmrWaitNothingMoreArrives(200);
    QVERIFY(first.readAll().isEmpty());
    QVERIFY(second.readAll().isEmpty());

    m_server->setPaused(false);
    QByteArray one;
    QByteArray two;
    QTRY_VERIFY((one += first.readAll()).contains("GET /held? []"));
    QTRY_VERIFY((two += second.readAll()).contains("POST /held2? [hi]"));
    // Once both answers have arrived, no request is still held.
    QCOMPARE(m_server->heldRequests(), 0);
    // Served as usual afterwards, on the same connection.
    first.write("GET /after HTTP/1.1\r\n\r\n");
    one.clear();
    QTRY_VERIFY((one += first.readAll()).contains("GET /after? []"));
}

void TestSimHttpServer::closeWhilePausedDoesNotHang()
{
    // A server of its own: closing it must neither wait for the held clients nor answer them.
    SimHttpServer server([](const SimHttpRequest &) { return SimHttpResponse::data("late", "text/plain"); });
    // A server of its own keeps close() from affecting the shared server used by the other tests.
    QVERIFY(server.listen(0));
    server.setPaused(true);
    QTcpSocket idle; // a kept connection with nothing sent
    QTcpSocket held;
    for (QTcpSocket *socket : {&idle, &held}) {
        socket->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(socket->waitForConnected(5000));
    }
    held.write("GET /stuck HTTP/1.1\r\n\r\n");
    // Closing starts only after the request on held is known to be waiting.
    QTRY_COMPARE(server.heldRequests(), 1);
    QElapsedTimer timer;
    timer.start();
    server.close();
    // Far below the keep-alive time-out the library would otherwise wait for.
    QVERIFY2(timer.elapsed() < 5000, "close waited for the clients");
    // After close the server reports port 0.
    QCOMPARE(server.port(), quint16(0));
    // Both clients must see the server drop them, the idle one as well as the held one.
    QTRY_COMPARE(held.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(idle.state(), QAbstractSocket::UnconnectedState);
    // The held request must not get the handler's answer while closing.
    QVERIFY(!held.readAll().contains("late"));
    // And it listens again afterwards, still paused until told otherwise.
    QVERIFY(server.listen(0));
    // Pausing is switched off before the new request, so "late" can arrive.
    server.setPaused(false);
    QTcpSocket again;
    again.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(again.waitForConnected(5000));
    again.write("GET /x HTTP/1.1\r\n\r\n");
    QByteArray received;
    QTRY_VERIFY((received += again.readAll()).contains("late"));
}

QTEST_GUILESS_MAIN(TestSimHttpServer)
#include "tst_simhttpserver.moc"
