// What reaches a terminal or a log carries no codes, tokens or signatures.
#include "lmrsecretmask.h"

#include <QtTest>

class TestSecretMask : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a raw string with its expected masked form. A secret value becomes three
    // asterisks in a query, a fragment, a form body or a JSON reply. Keys match without regard to
    // case, and only as whole keys.
    void text_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("masked");
        QTest::newRow("page address with a code") << "http://127.0.0.1:8080/oauth/done?state=1&code=ab12cd"
                                                  << "http://127.0.0.1:8080/oauth/done?state=1&code=***";
        QTest::newRow("code first, fragment after") << "https://x/cb?code=Z9&x=1#token=tt"
                                                    << "https://x/cb?code=***&x=1#token=***";
        QTest::newRow("form body") << "appid=58261&accesstoken=T0K&_accesstoken=T1K&sign=9f0a&title=Hi"
                                   << "appid=58261&accesstoken=***&_accesstoken=***&sign=***&title=Hi";
        // "zipcode" and "barcode" end in "code" and "signature_kind" starts with "sign", yet none
        // is masked.
        QTest::newRow("keys are matched whole, not as suffixes")
            << "zipcode=12345&barcode=1&signature_kind=a"
            << "zipcode=12345&barcode=1&signature_kind=a";
        QTest::newRow("upper case key") << "a?Code=1"
                                        << "a?Code=***";
        // The token value holds an escaped quote, so masking must span the whole JSON string. The
        // number 42 becomes the quoted string "***".
        QTest::newRow("json reply") << R"({"result":1,"data":{"token":"abc\"d","code":42,"name":"Lu"}})"
                                    << R"({"result":1,"data":{"token":"***","code":"***","name":"Lu"}})";
        QTest::newRow("empty value stays empty") << "a?code=&b=2"
                                                 << "a?code=&b=2";
        QTest::newRow("nothing secret") << "Starting the message viewer: /usr/bin/LuMessage"
                                        << "Starting the message viewer: /usr/bin/LuMessage";
    }

    void text()
    {
        QFETCH(QString, input);
        QFETCH(QString, masked);
        QCOMPARE(LMRSecretMask::text(input), masked);
    }

    void urlKeepsEverythingElse()
    {
        // The code value is percent-encoded. The check on "S3CR" and the exact comparison show
        // that the encoded value is replaced and that the empty error value and the order of the
        // other items survive.
        const QUrl url(QStringLiteral("http://127.0.0.1:9/cb?error=&code=S3CR%C3%89T&lang=zh"));
        const QString shown = LMRSecretMask::url(url);
        QVERIFY(!shown.contains(QStringLiteral("S3CR")));
        QCOMPARE(shown, QStringLiteral("http://127.0.0.1:9/cb?error=&code=***&lang=zh"));
    }
};

QTEST_APPLESS_MAIN(TestSecretMask)
#include "tst_secretmask.moc"
