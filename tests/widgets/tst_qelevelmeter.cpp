// The level meter: where a level lands, what a muted signal shows, how the peak mark falls and
// what is painted.
#include "qelevelmeter.h"

#include <QImage>
#include <QtTest>
#include <cmath>

class TestQELevelMeter : public QObject
{
    Q_OBJECT

private slots:
    void fraction_data();
    void fraction();
    void signalShown_data();
    void signalShown();
    void peakMarkFalls();
    void paintsTheBar_data();
    void paintsTheBar();
};

// Levels map linearly from a -60 dB floor up to 0 dB, so -30 gives (-30 + 60) / 60 = 0.5. Results
// are clamped to the range 0 to 1, and NaN counts as 0.
void TestQELevelMeter::fraction_data()
{
    QTest::addColumn<float>("db");
    QTest::addColumn<double>("share");
    QTest::newRow("far below the floor") << -100.f << 0.0;
    QTest::newRow("floor") << -60.f << 0.0;
    QTest::newRow("half way") << -30.f << 0.5;
    QTest::newRow("full scale") << 0.f << 1.0;
    QTest::newRow("over full scale") << 3.f << 1.0;
    QTest::newRow("not a number") << float(NAN) << 0.0;
}

void TestQELevelMeter::fraction()
{
    QFETCH(float, db);
    QFETCH(double, share);
    QCOMPARE(QELevelMeter::fraction(db), share);
}

// The inputs are the mix's peak and RMS, the device's input peak and the mute state; the last two
// columns are the levels the meter should show.
void TestQELevelMeter::signalShown_data()
{
    QTest::addColumn<float>("peak");
    QTest::addColumn<float>("rms");
    QTest::addColumn<float>("inputPeak");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<float>("shownPeak");
    QTest::addColumn<float>("shownRms");
    QTest::newRow("a tone") << -20.f << -23.f << -20.f << false << -20.f << -23.f;
    // The mix gets nothing, but the device hears the tone: the mark shows it, no bar.
    QTest::newRow("muted tone") << -100.f << -100.f << -20.f << true << -20.f << -60.f;
    // Muted with a silent device: both the mark and the bar sit at the floor.
    QTest::newRow("muted silence") << -100.f << -100.f << -100.f << true << -60.f << -60.f;
    // When not muted, the mix levels are shown even though the device hears a louder input.
    QTest::newRow("turned down") << -40.f << -43.f << -20.f << false << -40.f << -43.f;
    // Levels below the floor are shown as the -60 dB floor.
    QTest::newRow("below the floor") << -90.f << -95.f << -90.f << false << -60.f << -60.f;
}

void TestQELevelMeter::signalShown()
{
    QFETCH(float, peak);
    QFETCH(float, rms);
    QFETCH(float, inputPeak);
    QFETCH(bool, muted);
    QFETCH(float, shownPeak);
    QFETCH(float, shownRms);
    QELevelMeter meter;
    // A fixed clock means no time passes, so the peak mark does not fall between calls.
    meter.setClock([] { return qint64(1000); });
    meter.setSignal(peak, rms, inputPeak, muted);
    QCOMPARE(meter.shownPeakDb(), shownPeak);
    QCOMPARE(meter.shownRmsDb(), shownRms);
    QCOMPARE(meter.muted(), muted);
}

void TestQELevelMeter::peakMarkFalls()
{
    // now drives the meter's clock, so the test controls how much time elapses.
    qint64 now = 0;
    QELevelMeter meter;
    meter.setClock([&now] { return now; });
    meter.setSignal(-10.f, -13.f, -10.f, false);
    now = 500;
    meter.setSignal(-60.f, -60.f, -60.f, false);
    // After 500 ms, the mark has fallen half of kFallDbPerSecond below the -10 dB peak. The new
    // -60 dB peak is below the falling mark, so it does not take over.
    QCOMPARE(meter.shownPeakDb(), -10.f - QELevelMeter::kFallDbPerSecond / 2);
    QCOMPARE(meter.shownRmsDb(), -60.f); // the bar follows at once
    now = 1000;                          // keeps falling from the last peak, not from where it was shown
    meter.setSignal(-60.f, -60.f, -60.f, false);
    QCOMPARE(meter.shownPeakDb(), -10.f - QELevelMeter::kFallDbPerSecond);
    now = 1100; // a new peak above the falling mark takes over at once
    meter.setSignal(-20.f, -23.f, -20.f, false);
    QCOMPARE(meter.shownPeakDb(), -20.f);
    // After about ten seconds the falling mark has reached the floor and stays there.
    now = 10000;
    meter.setSignal(-60.f, -60.f, -60.f, false);
    QCOMPARE(meter.shownPeakDb(), QELevelMeter::kFloorDb);
    meter.setSignal(-30.f, -33.f, -30.f, false);
    // clear() drops both the peak mark and the bar to the floor.
    meter.clear();
    QCOMPARE(meter.shownPeakDb(), QELevelMeter::kFloorDb);
    QCOMPARE(meter.shownRmsDb(), QELevelMeter::kFloorDb);
}

void TestQELevelMeter::paintsTheBar_data()
{
    QTest::addColumn<float>("rms");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QColor>("atQuarter"); // colour a quarter along the meter
    QTest::addColumn<QColor>("atThreeQuarters");
    // These colours match the style sheet below. At -3 dB RMS the whole painted bar is in the loud
    // colour, while -30 dB fills only half of the width.
    const QColor bar(0, 200, 0), loud(220, 0, 0), track(0, 0, 0);
    QTest::newRow("half") << -30.f << false << bar << track;
    QTest::newRow("loud: all of it loud") << -3.f << false << loud << loud;
    QTest::newRow("muted: no bar") << -3.f << true << track << track;
    QTest::newRow("silence") << -100.f << false << track << track;
}

void TestQELevelMeter::paintsTheBar()
{
    QFETCH(float, rms);
    QFETCH(bool, muted);
    QFETCH(QColor, atQuarter);
    QFETCH(QColor, atThreeQuarters);
    QELevelMeter meter;
    // The qproperty- entries set barColor and loudColor through the style sheet. ensurePolished
    // applies them before render.
    meter.setStyleSheet("QELevelMeter { background: #000000; qproperty-barColor: #00C800; "
                        "qproperty-loudColor: #DC0000; }");
    meter.resize(100, 8);
    meter.ensurePolished();
    // A -100 dB peak puts the mark at the floor, at the far left, away from the two sampled
    // points.
    meter.setSignal(-100.f, rms, rms, muted); // no peak mark in the way
    QImage image(meter.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    meter.render(&image);
    // The pixels are sampled at x = 25 and x = 75 on row 4, the middle of the 8 px height. At -30
    // dB the bar ends at x = 50.
    QCOMPARE(image.pixelColor(25, 4), atQuarter);
    QCOMPARE(image.pixelColor(75, 4), atThreeQuarters);
}

QTEST_MAIN(TestQELevelMeter)
#include "tst_qelevelmeter.moc"
