// Widget-free pieces of the sign-in: login codes, QR pictures and the external page's redirects.
#include "logincode.h"
#include "qrcodeimage.h"
#include "thirdloginredirect.h"

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks QR pictures by decoding them with the external zbarimg tool; the picture tests skip when
// it or libqrencode is absent instead of failing.
class TestLoginLogic : public QObject
{
    Q_OBJECT

private:
    // Decodes a picture with zbarimg; empty when it holds no readable QR code.
    static QByteArray decode(const QImage &image, bool *ran)
    {
        *ran = false;
        // Looked up on PATH; without it ran stays false and the caller skips.
        const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        if (zbar.isEmpty())
            return QByteArray();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("code.png"));
        // A failed save also leaves ran false.
        if (!image.save(path))
            return QByteArray();
        QProcess process;
        // Only the QR decoder is enabled and output is raw, so trimmed standard output compares
        // directly with the code.
        process.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                             QStringLiteral("-Sqrcode.enable"), path});
        // The timeout result is not checked; whatever was printed is returned.
        process.waitForFinished(30000);
        *ran = true;
        return process.readAllStandardOutput().trimmed();
    }

private slots:
    // All 200 generated codes must pass isWellFormed and be pairwise distinct.
    void generatedCodesAreLowerCaseHex()
    {
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString code = LoginCode::generate();
            QVERIFY2(LoginCode::isWellFormed(code), qPrintable(code));
            seen.insert(code);
        }
        // Every renewal makes a different code.
        QCOMPARE(seen.size(), 200);
    }

    // Well-formed means exactly 26 lower-case hex digits; the rows try upper case, one character
    // short, one too many, a non-hex character and empty.
    void wellFormedCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("wellFormed");
        QTest::newRow("26 hex") << QStringLiteral("0123456789abcdef0123456789") << true;
        QTest::newRow("upper case") << QStringLiteral("0123456789ABCDEF0123456789") << false;
        QTest::newRow("25 chars") << QStringLiteral("0123456789abcdef012345678") << false;
        QTest::newRow("27 chars") << QStringLiteral("0123456789abcdef0123456789a") << false;
        QTest::newRow("not hex") << QStringLiteral("0123456789abcdefg123456789") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void wellFormedCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, wellFormed);
        QCOMPARE(LoginCode::isWellFormed(code), wellFormed);
    }

    // At 4 pixels per module the four-module quiet zone is 16 pixels wide, so pixels 0 and 15 are
    // white and pixel 16 is the first black module of the finder pattern.
    void qrPictureDecodesToTheCode()
    {
        if (!QRCodeImage::available())
            QSKIP("built without libqrencode");
        const QByteArray code = LoginCode::generate().toLatin1();
        const QImage image = QRCodeImage::render(code, 4);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        // Quiet zone of four modules is white.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(image.pixelColor(15, 15), QColor(Qt::white));
        // The top-left finder pattern starts right after it.
        QCOMPARE(image.pixelColor(16, 16), QColor(Qt::black));

        bool ran = false;
        const QByteArray decoded = decode(image, &ran);
        if (!ran)
            QSKIP("zbarimg is not installed (scripts/install-deps.sh installs zbar-tools)");
        QCOMPARE(decoded, code);
    }

    // renderFitting must give exactly 180 by 180 pixels and still decode.
    void fittedQrPictureHasTheRequestedSize()
    {
        if (!QRCodeImage::available())
            QSKIP("built without libqrencode");
        const QByteArray code = LoginCode::generate().toLatin1();
        const QImage image = QRCodeImage::renderFitting(code, 180);
        QCOMPARE(image.size(), QSize(180, 180));
        bool ran = false;
        const QByteArray decoded = decode(image, &ran);
        if (!ran)
            QSKIP("zbarimg is not installed (scripts/install-deps.sh installs zbar-tools)");
        QCOMPARE(decoded, code);
    }

    // Empty text, and a module size of zero, give a null image.
    void emptyTextGivesNoPicture()
    {
        QVERIFY(QRCodeImage::render(QByteArray()).isNull());
        QVERIFY(QRCodeImage::render("abc", 0).isNull());
    }

    // Only query parameters count: a non-empty error_code wins over code in either order, an empty
    // value counts as absent, values are percent-decoded, and a fragment is ignored; isFinal holds
    // only in rows where a code or error was found.
    void redirects_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("final");
        QTest::newRow("code") << "https://w.example/cb?code=abc123"
                              << "abc123"
                              << "" << true;
        QTest::newRow("error") << "https://w.example/cb?error_code=21330"
                               << ""
                               << "21330" << true;
        QTest::newRow("error wins over code") << "https://w.example/cb?code=abc&error_code=21330"
                                              << ""
                                              << "21330" << true;
        QTest::newRow("error wins, other order") << "https://w.example/cb?error_code=7&code=abc"
                                                 << ""
                                                 << "7" << true;
        QTest::newRow("empty code is followed") << "https://w.example/cb?code="
                                                << ""
                                                << "" << false;
        QTest::newRow("empty error, real code") << "https://w.example/cb?error_code=&code=xyz"
                                                << "xyz"
                                                << "" << true;
        QTest::newRow("plain page") << "https://w.example/member/thirdlogin/login?type=1"
                                    << ""
                                    << "" << false;
        QTest::newRow("encoded value") << "https://w.example/cb?code=a%2Fb%20c"
                                       << "a/b c"
                                       << "" << true;
        QTest::newRow("code in fragment only") << "https://w.example/cb#code=abc"
                                               << ""
                                               << "" << false;
    }

    void redirects()
    {
        QFETCH(QString, url);
        QFETCH(QString, code);
        QFETCH(QString, errorCode);
        QFETCH(bool, final);
        const ThirdLoginRedirect redirect = ThirdLoginRedirect::inspect(QUrl(url));
        QCOMPARE(redirect.code, code);
        QCOMPARE(redirect.errorCode, errorCode);
        QCOMPARE(redirect.isFinal(), final);
    }
};

QTEST_GUILESS_MAIN(TestLoginLogic)
#include "tst_loginlogic.moc"
