// The encoder's fit to the machine: frame threads held to the cores of a small machine, one preset
// down when rendering leaves little of the frame interval, and never below superfast.
#include "encoderfit.h"

#include <QtTest>

// Each test slot reads its cases from the matching _data table. The cases pin how fitEncoder turns
// core count, render time and frame interval into a preset and a thread count, how x264Options
// spells a fit, and how presetName maps a preset number to an x264 name.
class TestEncoderFit : public QObject
{
    Q_OBJECT

private slots:
    void fitsTheMachine_data()
    {
        QTest::addColumn<uint>("cores");
        QTest::addColumn<double>("renderMs");
        QTest::addColumn<double>("frameMs");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("threads");
        // These two values are the only presets the table expects. Rows that expect superfast show
        // where fitEncoder steps one preset down.
        const int veryfast = LMR_ENCODER_PRESET_VERYFAST, superfast = LMR_ENCODER_PRESET_SUPERFAST;
        QTest::newRow("two cores, light scene at 30 fps") << 2u << 10.0 << 33.3 << veryfast << 2;
        // Together with the next row this brackets the boundary. Half of 33.3 ms is 16.65 ms, so
        // 16.6 ms keeps veryfast and 16.7 ms drops to superfast.
        QTest::newRow("two cores, just under half the interval") << 2u << 16.6 << 33.3 << veryfast << 2;
        QTest::newRow("two cores, half the interval") << 2u << 16.7 << 33.3 << superfast << 2;
        QTest::newRow("same render at 20 fps leaves room") << 2u << 16.7 << 50.0 << veryfast << 2;
        QTest::newRow("render slower than the frame rate") << 2u << 80.0 << 33.3 << superfast << 2;
        QTest::newRow("one core") << 1u << 5.0 << 33.3 << veryfast << 1;
        QTest::newRow("four cores, tight") << 4u << 20.0 << 33.3 << superfast << 4;
        // From eight cores the expected thread count is 0, and the preset stays veryfast even when
        // rendering takes most of the interval.
        QTest::newRow("many cores: x264 decides, even when tight") << 8u << 30.0 << 33.3 << veryfast << 0;
        // Zero cores also gives 0 threads, but unlike eight cores the tight render still steps
        // down to superfast.
        QTest::newRow("cores unknown, tight") << 0u << 30.0 << 33.3 << superfast << 0;
        // A zero render time or frame interval is treated as no measurement, so the preset stays
        // veryfast.
        QTest::newRow("nothing rendered yet") << 2u << 0.0 << 33.3 << veryfast << 2;
        QTest::newRow("no frame interval yet") << 2u << 30.0 << 0.0 << veryfast << 2;
    }
    void fitsTheMachine()
    {
        QFETCH(uint, cores);
        QFETCH(double, renderMs);
        QFETCH(double, frameMs);
        QFETCH(int, preset);
        QFETCH(int, threads);
        // Milliseconds become nanoseconds here, truncated toward zero by the cast. For example,
        // 33.3 ms is passed as 33,300,000.
        const lmr::EncoderFit fit = lmr::fitEncoder(cores, static_cast<uint64_t>(renderMs * 1e6),
                                                    static_cast<uint64_t>(frameMs * 1e6));
        QCOMPARE(fit.preset, preset);
        QCOMPARE(fit.threads, threads);
    }

    void optionsFollowTheFit_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<QString>("options");
        QTest::newRow("fitted to two cores") << 2 << "threads=2 sync-lookahead=0";
        // With 0 threads no options are written at all.
        QTest::newRow("x264 decides") << 0 << "";
    }
    void optionsFollowTheFit()
    {
        QFETCH(int, threads);
        QFETCH(QString, options);
        // A default EncoderFit with only threads set, so the expected options depend on the thread
        // count alone.
        lmr::EncoderFit fit;
        fit.threads = threads;
        QCOMPARE(QString::fromStdString(lmr::x264Options(fit)), options);
    }

    void presetNamesAreX264s_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("name");
        QTest::newRow("veryfast") << int(LMR_ENCODER_PRESET_VERYFAST) << "veryfast";
        QTest::newRow("superfast") << int(LMR_ENCODER_PRESET_SUPERFAST) << "superfast";
        // A value from a newer caller must not reach x264 as an unknown (or faster) preset.
        QTest::newRow("unknown") << 7 << "veryfast";
        // Zero, like any other value outside the two known presets, falls back to veryfast.
        QTest::newRow("zero") << 0 << "veryfast";
    }
    void presetNamesAreX264s()
    {
        QFETCH(int, preset);
        QFETCH(QString, name);
        // presetName returns a C string; it is read as Latin-1 for the comparison.
        QCOMPARE(QString::fromLatin1(lmr::presetName(preset)), name);
    }
};

QTEST_APPLESS_MAIN(TestEncoderFit)
#include "tst_encoderfit.moc"
