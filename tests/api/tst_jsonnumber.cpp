// Whole numbers read from the platform's JSON: every double a 64-bit integer holds, nothing else.
#include "lmrjsonnumber.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Checks LMRJsonNumber::toInt64. Numeric values in [-2^63, 2^63) are accepted and truncated toward
// zero. Everything else is refused, and out is left untouched.
class TestJsonNumber : public QObject
{
    Q_OBJECT

private slots:
    void toInt64_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("number");

        // 2^63 is exact as a double and is one above the qint64 maximum, so it is the first
        // refused value, while -2^63 maps to the minimum.
        const double limit = std::ldexp(1.0, 63);
        QTest::newRow("id") << QJsonValue(10001) << true << qint64(10001);
        QTest::newRow("negative") << QJsonValue(-7) << true << qint64(-7);
        QTest::newRow("zero") << QJsonValue(0) << true << qint64(0);
        QTest::newRow("fraction truncates") << QJsonValue(12.9) << true << qint64(12);
        QTest::newRow("negative fraction truncates") << QJsonValue(-12.9) << true << qint64(-12);
        QTest::newRow("beyond 32 bits") << QJsonValue(4102444800000.0) << true << qint64(4102444800000LL);
        QTest::newRow("lowest 64-bit") << QJsonValue(-limit) << true << std::numeric_limits<qint64>::min();
        // Doubles just below 2^63 are spaced 1024 apart, so the highest one is 2^63 - 1024, which
        // is 9223372036854774784.
        QTest::newRow("highest double below 2^63")
            << QJsonValue(std::nextafter(limit, 0.0)) << true << qint64(9223372036854774784LL);
        QTest::newRow("2^63") << QJsonValue(limit) << false << qint64(0);
        QTest::newRow("below -2^63") << QJsonValue(std::nextafter(-limit, -1e300)) << false << qint64(0);
        QTest::newRow("beyond 64 bits") << QJsonValue(1e300) << false << qint64(0);
        QTest::newRow("beyond 64 bits, negative") << QJsonValue(-1e300) << false << qint64(0);
        QTest::newRow("infinity") << QJsonValue(std::numeric_limits<double>::infinity()) << false
                                  << qint64(0);
        QTest::newRow("not a number")
            << QJsonValue(std::numeric_limits<double>::quiet_NaN()) << false << qint64(0);
        // Text, bools, null and undefined are refused even when the text reads as a number.
        QTest::newRow("decimal text") << QJsonValue(QStringLiteral("42")) << false << qint64(0);
        QTest::newRow("bool") << QJsonValue(true) << false << qint64(0);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << qint64(0);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << false << qint64(0);
    }

    void toInt64()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, accepted);
        QFETCH(qint64, number);
        // A refused value leaves the caller's default alone.
        qint64 out = 77;
        QCOMPARE(LMRJsonNumber::toInt64(value, &out), accepted);
        // 77 stands apart from every accepted number in the data, so any write to out on refusal
        // would show.
        QCOMPARE(out, accepted ? number : qint64(77));
    }
};

QTEST_APPLESS_MAIN(TestJsonNumber)
#include "tst_jsonnumber.moc"
