// The level reader against the in-memory engine: it reads only while someone listens, and hands
// each signal over as the engine reported it.
#include "lmr_fake_control.h"
#include "lmraudiolevels.h"
#include "lmrtestwait.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Each test resets the fake engine and starts it on a 1920×1080 canvas, then ends it in cleanup,
// so no test sees another's levels, mutes or sources. Levels are fed in with
// lmrfake::setAudioLevels and read back either by calling sample() directly or by the reader's own
// polling, which starts when a connection or watch appears and ends when its receiver is
// destroyed. The metatype declarations let lmrfake::Level and vectors of it serve as QTest data
// columns.
Q_DECLARE_METATYPE(lmrfake::Level)
Q_DECLARE_METATYPE(QVector<lmrfake::Level>)

class TestLMRAudioLevels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsOnlyWhileSomeoneListens();
    void signalsAsReported_data();
    void signalsAsReported();
    void stoppedEngineReportsNoSignals();
    void programIsTheLoudestThatReachesIt_data();
    void programIsTheLoudestThatReachesIt();
    void watchersHearTheirSignal();

private:
    // Every test runs on this same canvas size; init calls it after the fake is reset.
    void startEngine()
    {
        LMRInitParam p = {};
        p.canvasWidth = 1920;
        p.canvasHeight = 1080;
        QCOMPARE(LMRInit(&p), int(LMR_OK));
    }
};

void TestLMRAudioLevels::init()
{
    lmrfake::reset();
    startEngine();
}

void TestLMRAudioLevels::cleanup()
{
    LMRUnInit();
}

void TestLMRAudioLevels::readsOnlyWhileSomeoneListens()
{
    lmrfake::setAudioLevels({{LMR_LEVEL_AUX, "", -20.f, -23.f, -20.f}});
    LMRAudioLevels levels;
    // Lets queued events run first, so the lack of reads shows that nothing started polling, not
    // just that the event loop had not turned yet.
    QCoreApplication::processEvents();
    QVERIFY(!levels.polling());
    QCOMPARE(lmrfake::callCount("LMRGetAudioLevels"), 0);

    // A separate QObject is the connection's context, so destroying it drops the only listener,
    // which must end polling.
    auto listener = std::make_unique<QObject>();
    QVector<LMRSignalLevel> heard;
    connect(&levels, &LMRAudioLevels::levelsChanged, listener.get(),
            [&](const QVector<LMRSignalLevel> &l) { heard = l; });
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 2000);
    QVERIFY(levels.polling());
    QCOMPARE(heard.first().peak, -20.f);

    listener.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!levels.polling(), 2000);
    // Counted only once polling has stopped; waiting three intervals then proves no read is still
    // pending or scheduled.
    const int reads = lmrfake::callCount("LMRGetAudioLevels");
    lmrWaitNothingMoreArrives(3 * LMRAudioLevels::kIntervalMs); // nothing may read in the meantime
    QCOMPARE(lmrfake::callCount("LMRGetAudioLevels"), reads);
}

void TestLMRAudioLevels::signalsAsReported_data()
{
    QTest::addColumn<lmrfake::Level>("given");
    QTest::addColumn<int>("mute"); // 0 none, 1 microphone, 2 master, 3 the source
    QTest::addColumn<bool>("muted");
    QTest::addColumn<float>("peak");

    const lmrfake::Level mic{LMR_LEVEL_AUX, "", -20.f, -23.f, -20.f};
    const lmrfake::Level desktop{LMR_LEVEL_DESKTOP, "", -6.f, -9.f, -6.f};
    const lmrfake::Level song{LMR_LEVEL_SOURCE, "歌曲 1", -12.f, -15.f, -12.f};
    // Out-of-range input: a peak of 3 dB becomes 0 (the expected peak), while an rms of -200 and a
    // NaN input peak must still land inside the floor-to-0 range checked below.
    const lmrfake::Level loud{LMR_LEVEL_AUX, "", 3.f, -200.f, NAN};
    QTest::newRow("microphone") << mic << 0 << false << -20.f;
    QTest::newRow("microphone muted") << mic << 1 << true << -20.f;
    QTest::newRow("master mute marks the microphone") << mic << 2 << true << -20.f;
    QTest::newRow("microphone mute leaves desktop audio") << desktop << 1 << false << -6.f;
    QTest::newRow("master mute marks desktop audio") << desktop << 2 << true << -6.f;
    QTest::newRow("source by its UTF-8 name") << song << 0 << false << -12.f;
    QTest::newRow("muted source") << song << 3 << true << -12.f;
    QTest::newRow("out of range clamped") << loud << 0 << false << 0.f;
}

void TestLMRAudioLevels::signalsAsReported()
{
    QFETCH(lmrfake::Level, given);
    QFETCH(int, mute);
    QFETCH(bool, muted);
    QFETCH(float, peak);

    LMRTextSettings text = {};
    text.text = "x";
    text.visible = 1;
    // Created in every row, so the "muted source" row can mute it by name and the source level has
    // a matching source.
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "歌曲 1", &text, 1, -1) >= 0);
    if (mute == 1)
        LMRSetAuxMute(true);
    if (mute == 2)
        LMRSetOutputMute(true);
    if (mute == 3)
        QCOMPARE(LMRSetSourceMute("歌曲 1", true), int(LMR_OK));
    lmrfake::setAudioLevels({given});

    LMRAudioLevels levels;
    QSignalSpy spy(&levels, &LMRAudioLevels::levelsChanged);
    // A direct sample reads once without waiting for a timer and emits exactly one levelsChanged.
    levels.sample();
    QCOMPARE(spy.count(), 1);
    const LMRSignalLevel got = levels.level(given.kind, QString::fromStdString(given.name));
    QVERIFY(got.present);
    QCOMPARE(got.muted, muted);
    QCOMPARE(got.peak, peak);
    QVERIFY(got.rms >= LMR_LEVEL_FLOOR_DB && got.rms <= 0.f);
    QVERIFY(got.inputPeak >= LMR_LEVEL_FLOOR_DB && got.inputPeak <= 0.f);
    // Another signal than the one reported is absent.
    QVERIFY(!levels.level(LMR_LEVEL_SOURCE, QStringLiteral("nothing")).present);
}

void TestLMRAudioLevels::stoppedEngineReportsNoSignals()
{
    lmrfake::setAudioLevels({{LMR_LEVEL_AUX, "", -20.f, -23.f, -20.f}});
    LMRAudioLevels levels;
    levels.sample();
    QVERIFY(levels.level(LMR_LEVEL_AUX).present);
    // Once the engine is gone a sample clears all levels, and an absent signal reads at the floor;
    // cleanup still calls LMRUnInit afterwards.
    LMRUnInit();
    levels.sample();
    QVERIFY(levels.levels().isEmpty());
    QVERIFY(!levels.level(LMR_LEVEL_AUX).present);
    QCOMPARE(levels.level(LMR_LEVEL_AUX).peak, LMR_LEVEL_FLOOR_DB);
}

void TestLMRAudioLevels::programIsTheLoudestThatReachesIt_data()
{
    QTest::addColumn<QVector<lmrfake::Level>>("given");
    QTest::addColumn<int>("mute"); // 0 none, 1 microphone, 2 master
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<float>("peak");
    const lmrfake::Level mic{LMR_LEVEL_AUX, "", -20.f, -23.f, -20.f};
    const lmrfake::Level desktop{LMR_LEVEL_DESKTOP, "", -30.f, -33.f, -30.f};
    // Program takes the loudest signal that reaches it: mic -20 and desktop -30 give -20; muting
    // the microphone leaves -30; master mute keeps it present but muted at the floor; no signals
    // at all leave it absent at the floor.
    QTest::newRow("nothing") << QVector<lmrfake::Level>{} << 0 << false << false << LMR_LEVEL_FLOOR_DB;
    QTest::newRow("the louder of two")
        << QVector<lmrfake::Level>{mic, desktop} << 0 << true << false << -20.f;
    QTest::newRow("a muted microphone does not count")
        << QVector<lmrfake::Level>{mic, desktop} << 1 << true << false << -30.f;
    QTest::newRow("master mute silences all")
        << QVector<lmrfake::Level>{mic, desktop} << 2 << true << true << LMR_LEVEL_FLOOR_DB;
}

void TestLMRAudioLevels::programIsTheLoudestThatReachesIt()
{
    QFETCH(QVector<lmrfake::Level>, given);
    QFETCH(int, mute);
    QFETCH(bool, present);
    QFETCH(bool, muted);
    QFETCH(float, peak);
    // Both mutes are set in every row, so a row with mute 0 clears them explicitly.
    LMRSetAuxMute(mute == 1);
    LMRSetOutputMute(mute == 2);
    lmrfake::setAudioLevels(std::vector<lmrfake::Level>(given.begin(), given.end()));
    LMRAudioLevels levels;
    levels.sample();
    const LMRSignalLevel program = levels.level(LMRAudioLevels::kProgram);
    QCOMPARE(program.present, present);
    QCOMPARE(program.muted, muted);
    QCOMPARE(program.peak, peak);
}

void TestLMRAudioLevels::watchersHearTheirSignal()
{
    lmrfake::setAudioLevels(
        {{LMR_LEVEL_AUX, "", -20.f, -23.f, -20.f}, {LMR_LEVEL_DESKTOP, "", -6.f, -9.f, -6.f}});
    LMRAudioLevels levels;
    auto watcher = std::make_unique<QObject>();
    float heard = 0;
    // The watcher must get only the desktop peak (-6), not the microphone's -20; destroying it
    // must then end polling.
    levels.watch(watcher.get(), LMR_LEVEL_DESKTOP, [&](const LMRSignalLevel &l) { heard = l.peak; });
    QTRY_COMPARE_WITH_TIMEOUT(heard, -6.f, 2000);
    watcher.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!levels.polling(), 2000);
}

QTEST_GUILESS_MAIN(TestLMRAudioLevels)
#include "tst_lmraudiolevels.moc"
