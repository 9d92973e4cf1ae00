// The health pop-up's encoder line: the preset and threads the engine fitted, nothing when it told
// none.
#include "lmrhealthmark.h"
#include "lmrstreamhealth.h"

#include <QtTest>

class TestLMRHealthMark : public QObject
{
    Q_OBJECT

private slots:
    void showsTheFittedEncoder_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("line"); // empty: no encoder line at all
        // Preset and thread count from the stream sample become a single line; a thread count of 0
        // drops the thread part.
        QTest::newRow("veryfast on two threads")
            << int(LMR_ENCODER_PRESET_VERYFAST) << 2 << QStringLiteral("Encoder: x264 veryfast, 2 threads");
        QTest::newRow("superfast, threads left to x264")
            << int(LMR_ENCODER_PRESET_SUPERFAST) << 0 << QStringLiteral("Encoder: x264 superfast");
        // Preset 0 and a preset value outside the known ones both give no encoder line, whatever
        // the thread count.
        QTest::newRow("engine told no preset") << 0 << 2 << QString();
        QTest::newRow("unknown preset") << 9 << 2 << QString();
    }
    void showsTheFittedEncoder()
    {
        QFETCH(int, preset);
        QFETCH(int, threads);
        QFETCH(QString, line);
        LMRStreamHealth health;
        LMRHealthSample sample;
        // A single live sample, with frames sent and rendered both 300, gives the mark its
        // figures.
        sample.atMs = 1000;
        sample.stream.state = LMR_OUTPUT_LIVE;
        sample.stream.framesSent = sample.stream.framesRendered = 300;
        sample.stream.encoderPreset = preset;
        sample.stream.encoderThreads = threads;
        health.addSample(sample);
        LMRHealthMark mark;
        mark.setHealth(&health);

        const QStringList lines = mark.figuresText().split(QLatin1Char('\n'));
        // filter matches substrings, so any line mentioning Encoder is caught; when a line is
        // expected, exactly that one line must match.
        const QStringList encoder = lines.filter(QStringLiteral("Encoder"));
        if (line.isEmpty()) {
            QVERIFY2(encoder.isEmpty(), qPrintable(encoder.join(" | ")));
        } else {
            QCOMPARE(encoder, QStringList{line});
        }
        // The other figures stay.
        QVERIFY(lines.contains(QStringLiteral("Frames sent: 300")));
    }
};

QTEST_MAIN(TestLMRHealthMark)
#include "tst_lmrhealthmark.moc"
