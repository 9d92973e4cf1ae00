// The microphone hints, driven by readings on a made-up clock (20 a second, as the level reader).
#include "microphonehints.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

namespace {

// Readings come every 50 ms, so one simulated second holds 20 of them. Each stretch is walked in
// steps of this size.
const qint64 kStepMs = 50;

// A stretch of readings: its length, the input peak (NAN: no readings at all) and the mute.
struct Stretch
{
    // This is the stretch length in ms. `now` carries on from the previous stretch and steps until
    // it reaches the end. A length that is not a multiple of 50 therefore pushes the next stretch
    // to the following step.
    qint64 ms;
    // This is the input level of every reading in the stretch. NAN lets the clock run without
    // calling `addReading`.
    float peak;
    // This is the mute flag passed with each reading of the stretch.
    bool muted;
};
// Speech: 300 ms of talk, 200 ms of pause.
const float kTalk = -20.f;
// The cases rely on levels relative to these two: -50 and -55 count as a quiet room, and -90
// counts as silence.
const float kPause = -70.f;

using Stretches = QVector<Stretch>;
using Times = QVector<qint64>;

// Holds the clock times at which each hint was emitted, one list per hint.
struct Heard
{
    // Times of `MutedWhileTalking` emissions.
    Times muted;
    // Times of every other hint, which in these tests means `SilentMicrophone`.
    Times silent;
};

// Feeds the stretches from time 0 (an optional pattern splits each 500 ms into talk and pause).
Heard feed(LMRMicrophoneHints &hints, const Stretches &stretches, bool pauses = false)
{
    Heard heard;
    qint64 now = 0;
    // The lambda holds `now` and `heard` by reference. The context object is the hints object
    // itself, in the same thread, so the connection is direct. Each hint is therefore stamped with
    // the clock of the reading that raised it, while `addReading` is still running.
    QObject::connect(&hints, &LMRMicrophoneHints::hintChanged, &hints, [&](LMRMicrophoneHints::Hint h) {
        (h == LMRMicrophoneHints::MutedWhileTalking ? heard.muted : heard.silent).append(now);
    });
    for (const Stretch &s : stretches) {
        // The clock still advances through NAN stretches, so a gap in readings takes real time on
        // the made-up clock.
        for (qint64 end = now + s.ms; now < end; now += kStepMs) {
            if (std::isnan(s.peak))
                continue;
            // The pause pattern follows the clock from 0, not the stretch start. Readings at 300,
            // 350, 400 and 450 of every 500 ms become pauses, so 6 readings of talk are followed
            // by 4 of pause. Only talk readings are replaced.
            const bool pause = pauses && s.peak == kTalk && now % 500 >= 300;
            hints.addReading(now, pause ? kPause : s.peak, s.muted);
        }
    }
    // Removes the lambda before `heard` and `now` go out of scope, so a later `feed` on the same
    // object does not write into dead locals. Connections to other receivers stay.
    QObject::disconnect(&hints, &LMRMicrophoneHints::hintChanged, &hints, nullptr);
    return heard;
}

} // namespace

// `QTest::addColumn` and `QFETCH` need the custom column types registered as metatypes.
Q_DECLARE_METATYPE(Stretches)
Q_DECLARE_METATYPE(Times)

class TestMicrophoneHints : public QObject
{
    Q_OBJECT

private slots:
    void hintsFollowTheMicrophone_data();
    void hintsFollowTheMicrophone();
    void switchedOffHintsStayQuiet_data();
    void switchedOffHintsStayQuiet();
    void onlyWhileLive();
    void repeatLimitOutlivesABroadcast();
};

// Each row gives the stretches, whether pauses are laid over the talk, and the clock times at
// which each hint must fire.
void TestMicrophoneHints::hintsFollowTheMicrophone_data()
{
    QTest::addColumn<Stretches>("stretches");
    QTest::addColumn<bool>("pauses");
    QTest::addColumn<Times>("mutedAt");
    QTest::addColumn<Times>("silentAt");
    const qint64 minute = 60000;

    // Continuous muted talk raises the hint once, after 3 s of talking, and not again within the 6
    // s.
    QTest::newRow("talking into a muted microphone")
        << Stretches{{6000, kTalk, true}} << false << Times{3000} << Times{};
    // Pauses of 200 ms do not restart the 3 s count: the hint still fires at 3000.
    QTest::newRow("speech with pauses") << Stretches{{6000, kTalk, true}} << true << Times{3000} << Times{};
    // 2900 ms is 58 readings, just short of 3 s. Talking unmuted afterwards raises nothing.
    QTest::newRow("talking under 3 s, then unmuted")
        << Stretches{{2900, kTalk, true}, {5000, kTalk, false}} << false << Times{} << Times{};
    QTest::newRow("a quiet room while muted")
        << Stretches{{10000, -50.f, true}} << false << Times{} << Times{};
    // Short talks of 200 ms with 800 ms of pause between them never add up to a hint.
    QTest::newRow("a cough now and then while muted")
        << Stretches{{200, kTalk, true}, {800, kPause, true}, {200, kTalk, true}, {800, kPause, true},
                     {200, kTalk, true}, {800, kPause, true}, {200, kTalk, true}, {800, kPause, true}}
        << false << Times{} << Times{};
    // The repeats at 63000 and 123000 lie exactly 60 s after the previous hint, although the talk
    // never stops.
    QTest::newRow("talking muted for two minutes: once a minute")
        << Stretches{{2 * minute + 5000, kTalk, true}} << true << Times{3000, 63000, 123000} << Times{};
    // The 61000 ms stretch has readings from 0 to 60950. The hint comes with the reading at 60000,
    // one minute after the first silent reading.
    QTest::newRow("unmuted and silent for a minute")
        << Stretches{{minute + 1000, -90.f, false}} << false << Times{} << Times{minute};
    QTest::newRow("silent for three minutes: once a minute")
        << Stretches{{3 * minute + 1000, -90.f, false}} << false << Times{}
        << Times{minute, 2 * minute, 3 * minute};
    // The word runs from 59000 to 59450 and restarts the minute. The second silence ends at
    // 118500, before 59500 + 60000 = 119500, so nothing fires.
    QTest::newRow("silent 59 s, then a word")
        << Stretches{{59000, -90.f, false}, {500, kTalk, false}, {59000, -90.f, false}} << false << Times{}
        << Times{};
    QTest::newRow("a quiet room above the floor is not silence")
        << Stretches{{2 * minute, -55.f, false}} << false << Times{} << Times{};
    QTest::newRow("muted silence is no silent microphone")
        << Stretches{{2 * minute, -90.f, true}} << false << Times{} << Times{};
    // Counted from 0, the silent minute would end at 60000, inside the second stretch
    // (45000–85000). The empty result shows the 5 s without readings restarts the count.
    QTest::newRow("no readings for a while start the minute afresh")
        << Stretches{{40000, -90.f, false}, {5000, NAN, false}, {40000, -90.f, false}} << false << Times{}
        << Times{};
    // Likewise, one muted second between two 40 s silences keeps the silent hint away.
    QTest::newRow("muting in between starts the minute afresh")
        << Stretches{{40000, -90.f, false}, {1000, -90.f, true}, {40000, -90.f, false}} << false << Times{}
        << Times{};
}

// Each row runs on a fresh object, switched live before any reading.
void TestMicrophoneHints::hintsFollowTheMicrophone()
{
    QFETCH(Stretches, stretches);
    QFETCH(bool, pauses);
    QFETCH(Times, mutedAt);
    QFETCH(Times, silentAt);
    LMRMicrophoneHints hints;
    hints.setLive(true);
    const Heard heard = feed(hints, stretches, pauses);
    QCOMPARE(heard.muted, mutedAt);
    QCOMPARE(heard.silent, silentAt);
}

// The same stretches raise both hints: 5 s of muted talk gives the muted hint, then 61 s of
// unmuted silence gives the silent one. Switching one off must leave the other firing.
void TestMicrophoneHints::switchedOffHintsStayQuiet_data()
{
    // The hint travels as an int and is cast back with `Hint(off)`.
    QTest::addColumn<int>("off");
    QTest::addColumn<Stretches>("stretches");
    QTest::newRow("muted-while-talking off") << int(LMRMicrophoneHints::MutedWhileTalking)
                                             << Stretches{{5000, kTalk, true}, {61000, -90.f, false}};
    QTest::newRow("silent microphone off")
        << int(LMRMicrophoneHints::SilentMicrophone) << Stretches{{5000, kTalk, true}, {61000, -90.f, false}};
}

void TestMicrophoneHints::switchedOffHintsStayQuiet()
{
    QFETCH(int, off);
    QFETCH(Stretches, stretches);
    LMRMicrophoneHints hints;
    // The hint is disabled before going live, so the whole feed runs with it off.
    hints.setHintEnabled(LMRMicrophoneHints::Hint(off), false);
    hints.setLive(true);
    const Heard heard = feed(hints, stretches);
    const bool mutedOff = off == LMRMicrophoneHints::MutedWhileTalking;
    QVERIFY((mutedOff ? heard.muted : heard.silent).isEmpty());
    QVERIFY(!(mutedOff ? heard.silent : heard.muted).isEmpty()); // the other one still speaks
}

// A new object is not live: the same stretches that raise both hints elsewhere raise nothing here.
void TestMicrophoneHints::onlyWhileLive()
{
    LMRMicrophoneHints hints;
    const Heard offAir = feed(hints, {{5000, kTalk, true}, {61000, -90.f, false}});
    QVERIFY(offAir.muted.isEmpty() && offAir.silent.isEmpty());

    // Going off-air in the middle of talking: the seconds before do not count after.
    hints.setLive(true);
    // 2 s of muted talk stays under the 3 s needed.
    QVERIFY(feed(hints, {{2000, kTalk, true}}).muted.isEmpty());
    hints.setLive(false);
    // Going off and on air again restarts the talk count. `feed` restarts its clock at 0, and the
    // second 2 s does not add to the first to reach the 3 s.
    hints.setLive(true);
    QVERIFY(feed(hints, {{2000, kTalk, true}}).muted.isEmpty());
}

// The once-a-minute limit keeps its last hint time across `setLive(false)`/`setLive(true)`, on a
// clock that keeps running.
void TestMicrophoneHints::repeatLimitOutlivesABroadcast()
{
    LMRMicrophoneHints hints;
    hints.setLive(true);
    // 4 s of muted talk gives one hint at 3000.
    QCOMPARE(feed(hints, {{4000, kTalk, true}}).muted, Times{3000});
    hints.setLive(false);
    hints.setLive(true);
    // The clock goes on from the first broadcast: a new one 10 s later is still inside the minute.
    Heard heard;
    // The receiver is `this`, so the disconnect inside `feed` leaves this lambda alone. Only the
    // count of emissions matters here.
    connect(&hints, &LMRMicrophoneHints::hintChanged, this,
            [&](LMRMicrophoneHints::Hint) { heard.muted << 0; });
    // These are 6 s of muted talk between 14000 and 19950, all before 3000 + 60000 = 63000, so the
    // limit holds the hint back.
    for (qint64 t = 14000; t < 20000; t += kStepMs)
        hints.addReading(t, kTalk, true);
    QVERIFY(heard.muted.isEmpty());
    // The talk from 63000 on lies past the minute and lasts over 3 s, so exactly one hint comes.
    for (qint64 t = 63000; t < 67000; t += kStepMs)
        hints.addReading(t, kTalk, true);
    QCOMPARE(heard.muted.size(), 1);
}

// Runs the test with a non-GUI application object.
QTEST_GUILESS_MAIN(TestMicrophoneHints)
#include "tst_microphonehints.moc"
