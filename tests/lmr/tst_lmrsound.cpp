// Sound through the real engine: a microphone on the test's own PulseAudio plays a known signal;
// the level call and the recordings must show it.
#include "lmraudiolevels.h"
#include "lmrtestsound.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "microphonehints.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

// Returns the first entry of kind LMR_LEVEL_AUX from the engine's level list. If LMRGetAudioLevels
// fails or no such entry exists, it returns a zeroed entry whose kind is -1, so callers that test
// kind can tell the microphone was not found.
LMRAudioLevel microphoneLevel()
{
    auto list = std::make_unique<LMRAudioLevelList>();
    LMRAudioLevel none = {};
    none.kind = -1;
    if (LMRGetAudioLevels(list.get()) != LMR_OK)
        return none;
    // Only the first aux entry counts; the loop trusts count as the number of filled items.
    for (int i = 0; i < list->count; ++i)
        if (list->items[i].kind == LMR_LEVEL_AUX)
            return list->items[i];
    return none;
}

// Peak and RMS (dBFS, all channels) of a recording after its first second, from ffmpeg's astats.
struct FileLevels
{
    // True only when ffmpeg exited with 0 and both the peak and the RMS values were parsed.
    bool ok = false;
    double peak = 0;
    double rms = 0;
    // The full ffmpeg output, kept so a failed check can print it.
    QString report;
};

// Runs ffmpeg's astats filter with no video and a null output, so only the statistics come out,
// with a 60 s limit. Because -ss 1 comes before -i, decoding starts one second in and skips the
// start of the recording.
FileLevels fileLevels(const QString &path)
{
    FileLevels out;
    int code = -1;
    out.report = runTool("ffmpeg",
                         {"-hide_banner", "-nostats", "-ss", "1", "-i", path, "-vn", "-af",
                          "astats=metadata=0:measure_perchannel=none", "-f", "null", "-"},
                         60000, &code);
    // Only the text from the last "Overall" on is searched, so the labels below match the summary
    // values and not any earlier block.
    const int overall = out.report.lastIndexOf("Overall");
    if (code != 0 || overall < 0)
        return out;
    const QString tail = out.report.mid(overall);
    auto value = [&](const char *label, double *v) {
        // The regex accepts a plain number or -inf, e.g. "Peak level dB: -20.03" gives -20.03.
        QRegularExpressionMatch m = QRegularExpression(QString(label) + ":\\s*(-?inf|-?[0-9.]+)").match(tail);
        if (!m.hasMatch())
            return false;
        *v = m.captured(1).contains("inf") ? -200.0 : m.captured(1).toDouble();
        return true;
    };
    // && stops early: if the peak label is missing, rms is never parsed and ok stays false.
    out.ok = value("Peak level dB", &out.peak) && value("RMS level dB", &out.rms);
    return out;
}

} // namespace

class TestLMRSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void levelsFollowTheMicrophone_data();
    void levelsFollowTheMicrophone();
    void recordingHoldsTheMicrophone_data();
    void recordingHoldsTheMicrophone();
    void noiseSuppressionQuietsSteadyNoise();
    void mutingWhileTalkingRaisesTheHintOnce();

private:
    // Records `seconds` of the program into a fresh folder; the file's path, or empty.
    QString record(const QString &folderName, int seconds);

    // Started once in initTestCase; each test switches what it plays.
    LMRTestSoundServer m_sound;
    // Holds the engine's data and every recording folder for the whole run.
    QTemporaryDir m_data;
    // Created in init and reset in cleanup, so every test function gets a fresh engine.
    std::unique_ptr<EngineSession> m_session;
};

void TestLMRSound::initTestCase()
{
    QVERIFY(m_data.isValid());
    QVERIFY2(m_sound.start(), qPrintable(m_sound.error()));
}

void TestLMRSound::init()
{
    // Silence comes first, then the aux input moves to the test microphone and desktop audio goes
    // off, so the microphone is the only source in the session.
    m_sound.play(LMRTestSoundServer::Silence);
    QCOMPARE(LMRSwitchAux(LMRTestSoundServer::kMicrophone), int(LMR_OK));
    QCOMPARE(LMRSwitchDesktopAudio("disabled"), int(LMR_OK));
    m_session = std::make_unique<EngineSession>(m_data.path(), 1280, 720);
    QCOMPARE(m_session->result(), int(LMR_OK));
}

void TestLMRSound::cleanup()
{
    // The session ends before the signal changes, so the engine never hears the next test's
    // silence.
    m_session.reset();
    m_sound.play(LMRTestSoundServer::Silence);
}

void TestLMRSound::levelsFollowTheMicrophone_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<float>("peakLow");
    QTest::addColumn<float>("peakHigh");
    QTest::addColumn<float>("rmsLow");
    QTest::addColumn<float>("rmsHigh");
    // A sine's RMS is 3 dB under its peak.
    QTest::newRow("1 kHz at -20 dBFS") << int(LMRTestSoundServer::Tone) << -22.f << -18.f << -25.f << -21.f;
    // Silence passes when both readings lie between the engine's floor and -60 dBFS.
    QTest::newRow("silence") << int(LMRTestSoundServer::Silence) << LMR_LEVEL_FLOOR_DB << -60.f
                             << LMR_LEVEL_FLOOR_DB << -60.f;
    // Noise peaks vary, so the peak range is wide; the RMS must stay within 2 dB of -30.
    QTest::newRow("noise at -30 dBFS") << int(LMRTestSoundServer::Noise) << -30.f << -10.f << -32.f << -28.f;
}

void TestLMRSound::levelsFollowTheMicrophone()
{
    QFETCH(int, signal);
    QFETCH(float, peakLow);
    QFETCH(float, peakHigh);
    QFETCH(float, rmsLow);
    QFETCH(float, rmsHigh);
    // A loud start first, so that silence has to be reported as a change.
    m_sound.play(LMRTestSoundServer::Tone);
    // The tone must show above -30 dBFS within 15 s before the signal under test starts.
    QVERIFY(waitUntil([] { return microphoneLevel().peak > -30.f; }, 15000));
    m_sound.play(LMRTestSoundServer::Signal(signal));

    LMRAudioLevel level = {};
    // Each check stores its reading in level, so describe reports the last value seen when a check
    // fails.
    auto inRange = [&] {
        level = microphoneLevel();
        return level.kind == LMR_LEVEL_AUX && level.peak >= peakLow && level.peak <= peakHigh &&
               level.rms >= rmsLow && level.rms <= rmsHigh;
    };
    const auto describe = [&] {
        return QString("peak %1 rms %2 input %3").arg(level.peak).arg(level.rms).arg(level.inputPeak);
    };
    QVERIFY2(waitUntil(inRange, 10000), qPrintable(describe()));
    // It stays there: a second of readings at the reader's pace.
    for (int i = 0; i < 20; ++i) {
        lmrLetItRun(50);
        QVERIFY2(inRange(), qPrintable(describe()));
        QVERIFY(!level.muted);
        // While unmuted, the program's peak and the raw input peak must agree within 0.5 dB.
        QVERIFY(std::abs(level.inputPeak - level.peak) < 0.5f);
    }
}

QString TestLMRSound::record(const QString &folderName, int seconds)
{
    // The folder name comes from the caller, so each recording lands in its own folder.
    const QString folder = m_data.filePath(folderName);
    Profile p;
    p.recordPath = folder.toUtf8();
    if (p.apply() != LMR_OK)
        return QString();
    EngineEvents &events = EngineEvents::instance();
    // Cleared events ensure the waits below see this recording's start and stop, not an earlier
    // one.
    events.clear();
    if (LMRStartRecording() != LMR_OK || !events.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000))
        return QString();
    // Waits until the output has been connected for the requested time, with 15 s of slack. The
    // result is ignored: recording stops either way, and a short file shows up in the level
    // checks.
    waitUntil(
        [&] {
            LMROutputStats stats = {};
            LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats);
            return stats.connectedMs >= seconds * 1000;
        },
        seconds * 1000 + 15000);
    LMRStopRecording();
    if (!events.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000))
        return QString();
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Exactly one file is expected; none or several gives an empty path.
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

void TestLMRSound::recordingHoldsTheMicrophone_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("peakLow");
    QTest::addColumn<double>("peakHigh");
    QTest::newRow("unmuted: the tone") << false << -22.0 << -18.0;
    // The lower bound -200 admits a file that astats measured as -inf.
    QTest::newRow("muted: silence") << true << -200.0 << -60.0;
}

void TestLMRSound::recordingHoldsTheMicrophone()
{
    QFETCH(bool, muted);
    QFETCH(double, peakLow);
    QFETCH(double, peakHigh);
    m_sound.play(LMRTestSoundServer::Tone);
    QVERIFY(waitUntil([] { return microphoneLevel().peak > -30.f; }, 15000));
    // Mute goes on only after the tone is heard, so the recording starts from a live microphone.
    LMRSetAuxMute(muted);
    // Muted in the program, the microphone still hears the tone.
    QVERIFY(waitUntil([&] { return microphoneLevel().muted == int(muted); }, 2000));
    QVERIFY(microphoneLevel().inputPeak > -25.f);

    // Each row records into its own folder, so record finds just one file.
    const QString file = record(muted ? "muted" : "unmuted", 4);
    QVERIFY2(!file.isEmpty(), "no recording");
    const FileLevels levels = fileLevels(file);
    QVERIFY2(levels.ok, qPrintable(levels.report));
    const QString found = QString("peak %1 rms %2").arg(levels.peak).arg(levels.rms);
    QVERIFY2(levels.peak >= peakLow && levels.peak <= peakHigh, qPrintable(found));
    if (!muted) // the tone itself, not noise at the same peak
        QVERIFY2(levels.rms >= -25.0 && levels.rms <= -21.0, qPrintable(found));
}

void TestLMRSound::noiseSuppressionQuietsSteadyNoise()
{
    m_sound.play(LMRTestSoundServer::Noise);
    // The noise must reach the program before the plain recording starts.
    QVERIFY(waitUntil([] { return microphoneLevel().rms > -35.f; }, 15000));
    const QString plain = record("plain", 4);
    QVERIFY2(!plain.isEmpty(), "no recording without suppression");

    LMRSetAuxNoiseSuppression(true);
    QVERIFY(LMRGetAuxNoiseSuppression());
    // The filters learn the noise first: the level falls within a few seconds.
    QVERIFY2(waitUntil([] { return microphoneLevel().peak < -50.f; }, 15000),
             qPrintable(QString::number(microphoneLevel().peak)));
    const QString suppressed = record("suppressed", 4);
    QVERIFY2(!suppressed.isEmpty(), "no recording with suppression");

    const FileLevels before = fileLevels(plain);
    const FileLevels after = fileLevels(suppressed);
    QVERIFY2(before.ok && after.ok, qPrintable(before.report + after.report));
    const QString found = QString("rms %1 dB without, %2 dB with").arg(before.rms).arg(after.rms);
    QVERIFY2(before.rms > -37.0,
             qPrintable(found)); // the noise reached the first recording (AAC drops its top)
    // At least a 15 dB drop in RMS, e.g. -31 dB without and -46 dB with suppression passes.
    QVERIFY2(before.rms - after.rms >= 15.0, qPrintable(found));
}

// The reader and the hints as the live panel wires them, on the real microphone.
void TestLMRSound::mutingWhileTalkingRaisesTheHintOnce()
{
    LMRAudioLevels levels;
    LMRMicrophoneHints hints;
    QElapsedTimer clock;
    clock.start();
    // The connection's context is hints, and only present aux readings reach it, with times in ms
    // from clock.
    connect(&levels, &LMRAudioLevels::levelsChanged, &hints, [&](const QVector<LMRSignalLevel> &) {
        const LMRSignalLevel mic = levels.level(LMR_LEVEL_AUX);
        if (mic.present)
            hints.addReading(clock.elapsed(), mic.inputPeak, mic.muted);
    });
    QSignalSpy raised(&hints, &LMRMicrophoneHints::hintChanged);
    // setLive(true) comes before the tone, so every reading while talking reaches the hints.
    hints.setLive(true);
    m_sound.play(LMRTestSoundServer::Tone);
    QVERIFY(QTest::qWaitFor([&] { return levels.level(LMR_LEVEL_AUX).peak > -25.f; }, 15000));
    lmrWaitNothingMoreArrives(LMRMicrophoneHints::kTalkingMs + 1000); // talking, unmuted: nothing to say
    QCOMPARE(raised.count(), 0);

    LMRSetAuxMute(true);
    // The hint may take up to kTalkingMs of talking plus ten seconds of slack.
    QVERIFY(QTest::qWaitFor([&] { return raised.count() > 0; }, LMRMicrophoneHints::kTalkingMs + 10000));
    // The first argument of the first emission must be the MutedWhileTalking hint.
    QCOMPARE(raised.first().first().value<LMRMicrophoneHints::Hint>(), LMRMicrophoneHints::MutedWhileTalking);
    // Still talking, still muted: no second hint.
    lmrWaitNothingMoreArrives(2 * LMRMicrophoneHints::kTalkingMs);
    QCOMPARE(raised.count(), 1);
}

QTEST_GUILESS_MAIN(TestLMRSound)
#include "tst_lmrsound.moc"
