// Streaming and recording through the engine: what reaches a real RTMP server and the disk, the
// failure events, and recordings that survive a killed process.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

// Returns full paths of the folder's plain files, sorted by name, and an empty list when the
// folder is missing. Recording names start with a date-time stamp, so name order is also start
// order, and a test that makes two recordings can treat files[0] as the first.
QStringList recordings(const QString &folder)
{
    QStringList out;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString &n : names)
        out << QDir(folder).filePath(n);
    return out;
}

// Makes an image source and moves it to a canvas rectangle. It returns CreateSource's code, or
// -100 when the source was made but could not be placed, so a caller that checks for >= 0 fails in
// both cases.
int createImageAt(const char *name, const QString &file, const QRect &r)
{
    // The byte array holds the UTF-8 path for as long as s.file points into it, which covers the
    // CreateSource call.
    QByteArray path = file.toUtf8();
    // Zero-initialised, so any setting not assigned below is zero.
    LMRImageSettings s = {};
    s.file = path.constData();
    s.visible = 1;
    s.boundType = LMR_BOUND_FREE;
    int rc = CreateSource(LMR_SOURCE_IMAGE, name, &s, 1, -1);
    // The placement is tried only when creation succeeded; otherwise the engine's own negative
    // code is passed back unchanged.
    if (rc >= 0 && !LMRSetSourceTransformInfo(name, r.x(), r.y(), r.width(), r.height()))
        return -100;
    return rc;
}

// A looping clip at a canvas rectangle: video sources take another draw path than pictures.
int createClipAt(const char *name, const QString &file, const QRect &r)
{
    // The UTF-8 path bytes stay alive while s.input points at them.
    QByteArray path = file.toUtf8();
    LMRMediaSettings s = {};
    s.input = path.constData();
    s.isLocalFile = 1;
    s.looping = 1;
    s.visible = 1;
    s.boundType = LMR_BOUND_FREE;
    int rc = CreateSource(LMR_SOURCE_MEDIA, name, &s, 1, -1);
    if (rc >= 0 && !LMRSetSourceTransformInfo(name, r.x(), r.y(), r.width(), r.height()))
        return -100;
    return rc;
}

using lmrtest::near;

using lmrtest::describe;

} // namespace

// The media files are made once for the whole run. Each test then gets a fresh data directory and
// a new engine session, so recording folders and events start empty.
class TestLmrOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamAndRecordTogether();
    void sceneShowsInTheOutput_data();
    void sceneShowsInTheOutput();
    void audioFormatFollowsProfile_data();
    void audioFormatFollowsProfile();
    void profileWaitsForRunningOutputs();
    void unreachableServerReportsConnectFailed();
    void unusableTargetIsRefused_data();
    void unusableTargetIsRefused();
    void unusableRecordFolderIsRefused_data();
    void unusableRecordFolderIsRefused();
    void lostConnectionIsRetriedThenReported();
    void killedRecorderLeavesReadableFile();

private:
    // Generated inputs that every test shares: one clip, plus solid-colour pictures and clips in
    // red, grey and white.
    QTemporaryDir m_media;
    QString m_clip, m_red, m_grey, m_white;
    QString m_redClip, m_greyClip, m_whiteClip;
    // Recreated in init(), so a recording folder under it holds only the files the current test
    // wrote.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<EngineSession> m_session;
};

void TestLmrOutputs::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_clip = m_media.filePath("clip.mp4");
    m_red = m_media.filePath("red.png");
    m_grey = m_media.filePath("grey.png");
    m_white = m_media.filePath("white.png");
    QVERIFY(makeClip(m_clip, 4));
    QVERIFY(makeImage(m_red, "0xFF0000", 200, 100));
    QVERIFY(makeImage(m_grey, "0x808080", 100, 100));
    QVERIFY(makeImage(m_white, "0xFFFFFF", 100, 100));
    // Colour clips matching the pictures, used by the "video" row of sceneShowsInTheOutput so that
    // both draw paths get the same colours.
    m_redClip = m_media.filePath("red.mp4");
    m_greyClip = m_media.filePath("grey.mp4");
    m_whiteClip = m_media.filePath("white.mp4");
    QVERIFY(makeColourClip(m_redClip, "0xFF0000", 4));
    QVERIFY(makeColourClip(m_greyClip, "0x808080", 4));
    QVERIFY(makeColourClip(m_whiteClip, "0xFFFFFF", 4));
}

void TestLmrOutputs::init()
{
    m_data.reset(new QTemporaryDir);
    m_session.reset(new EngineSession(m_data->path()));
    // A session that fails to start ends the test before any engine call.
    QCOMPARE(m_session->result(), int(LMR_OK));
}

void TestLmrOutputs::cleanup()
{
    // The session goes first because it was built on the data directory's path; the directory is
    // removed after it.
    m_session.reset();
    m_data.reset();
}

void TestLmrOutputs::streamAndRecordTogether()
{
    RtmpServer server;
    QVERIFY(server.start());
    QString folder = m_data->path() + "/rec";

    QByteArray clip = m_clip.toUtf8();
    LMRMediaSettings m = {};
    m.input = clip.constData();
    m.isLocalFile = 1;
    m.looping = 1;
    m.visible = 1;
    // The clip is given no rectangle, unlike the logo, so it stays where the engine put it.
    QVERIFY(CreateSource(LMR_SOURCE_MEDIA, "clip", &m, 1, -1) >= 0);
    QVERIFY(createImageAt("logo", m_red, QRect(1500, 50, 400, 200)) >= 0);
    LMRTextSettings t = {};
    // The title mixes ASCII and CJK characters, so text with both has to render without stopping
    // either output.
    t.text = "Live 直播";
    t.face = "Aria";
    t.fontSize = 48;
    t.align = "left";
    t.color = 0xFFFFFF;
    t.opacity = 100;
    t.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "title", &t, 1, -1) >= 0);

    Profile p;
    p.recordPath = folder.toUtf8();
    QCOMPARE(p.apply(), int(LMR_OK));
    QCOMPARE(setStreamTarget(server.url(), "main"), int(LMR_OK));

    EngineEvents &ev = EngineEvents::instance();
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    // A second start of an output that is already running is refused with LMR_ERROR_STATE, not
    // started twice.
    QCOMPARE(LMRStartStreaming(), int(LMR_ERROR_STATE));
    QCOMPARE(LMRStartRecording(), int(LMR_ERROR_STATE));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED, 15000));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    // Each copy is as long as its output ran from its first frame.
    OutputClock streamed, recorded;
    // The clocks start only after both STARTED events, and each is tied to its own output type.
    QVERIFY(streamed.start(LMR_EVENT_TYPE_STREAM));
    QVERIFY(recorded.start(LMR_EVENT_TYPE_RECORD));
    recorded.runUntil(6.0);
    LMRStopRecording();
    LMRStopStreaming();
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 15000));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    // Read after both STOPPED events, so each value is the length its copy should have.
    const double fileSeconds = recorded.now(), serverSeconds = streamed.now();
    // Every event seen during the run must have a non-negative second value; a negative one fails
    // the test and is reported as a failure event with both numbers.
    for (const auto &e : ev.events())
        QVERIFY2(e.second >= 0, qPrintable(QString("failure event %1 %2").arg(e.first).arg(e.second)));
    server.stop();

    QStringList files = recordings(folder);
    QCOMPARE(files.size(), 1);
    // The recording's name must begin with a stamp such as 2024-01-31_12-00-00.
    QVERIFY2(QFileInfo(files[0]).fileName().contains(
                 QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d")),
             qPrintable(files[0]));
    // The same checks run on the local recording and on the server's copy of stream key "main",
    // each against its own clock.
    for (const auto &[file, seconds] :
         {std::pair{files[0], fileSeconds}, {server.recordingOf("main"), serverSeconds}}) {
        Probe r = probe(file);
        QVERIFY2(r.ok, qPrintable(file + ": " + r.error));
        QCOMPARE(r.videoCodec, QString("h264"));
        // With the Profile left at its defaults apart from the record path, both copies are
        // 1280x720 h264 with 44.1 kHz stereo aac.
        QCOMPARE(QSize(r.width, r.height), QSize(1280, 720));
        QCOMPARE(r.audioCodec, QString("aac"));
        QCOMPARE(r.sampleRate, 44100);
        QCOMPARE(r.channels, 2);
        // The window is lopsided: up to 2.5 s short or 1.5 s long. For a clock of 6.3 s, any
        // duration between 3.8 and 7.8 s passes.
        QVERIFY2(r.duration > seconds - 2.5 && r.duration < seconds + 1.5,
                 qPrintable(QString("%1: %2 s of %3 s").arg(file).arg(r.duration).arg(seconds)));
    }
}

void TestLmrOutputs::sceneShowsInTheOutput_data()
{
    QTest::addColumn<bool>("video");
    QTest::newRow("pictures") << false;
    // Video is drawn without the sRGB round trip: mid grey must stay mid grey, and the user's
    // filters must still act on it.
    QTest::newRow("video") << true;
}

void TestLmrOutputs::sceneShowsInTheOutput()
{
    QFETCH(bool, video);
    // Choosing between clip and picture per row lets one layout and one table of checks cover both
    // draw paths.
    auto createAt = [&](const char *name, const QString &image, const QString &clip, const QRect &r) {
        return video ? createClipAt(name, clip, r) : createImageAt(name, image, r);
    };
    // Canvas pixels map onto the output: a 1920x1080 canvas recorded at 640x360 is a third.
    QString folder = m_data->path() + "/rec";
    // Canvas (960, 540, 600x300) becomes output (320, 180, 200x100). The checks at x 310 and y 290
    // fall just outside this box, and (420, 230) falls inside it.
    QVERIFY(createAt("red", m_red, m_redClip, QRect(960, 540, 600, 300)) >= 0);
    // The row of 300-pixel squares lands at output x 0–100, 100–200, 200–300 and 300–400, and each
    // check samples one square at y 50.
    QVERIFY(createAt("plain", m_grey, m_greyClip, QRect(0, 0, 300, 300)) >= 0);
    QVERIFY(createAt("whitened", m_grey, m_greyClip, QRect(300, 0, 300, 300)) >= 0);
    QVERIFY(createAt("faded", m_white, m_whiteClip, QRect(600, 0, 300, 300)) >= 0);
    QVERIFY(createAt("hidden", m_white, m_whiteClip, QRect(900, 0, 300, 300)) >= 0);
    // Hidden after creation, so its square has to come out black even though a white source lies
    // there.
    QCOMPARE(LMRSourcesVisible("hidden", false), int(LMR_OK));
    LMRColorFilterSettings whiten = {0xFFFFFF, 0, 100, 0, 0.5, 0};
    // Filters are attached by name to one source each; the checks expect "faded" to show nothing
    // over the black background.
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &whiten, "beautyWhite", "whitened"), int(LMR_OK));
    LMRColorFilterSettings opaque = {0xFFFFFF, 0, 0, 0, 0, 0};
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "opaque", "faded"), int(LMR_OK));

    Profile p;
    p.resolution = "640*360";
    p.recordPath = folder.toUtf8();
    QCOMPARE(p.apply(), int(LMR_OK));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    OutputClock clock;
    QVERIFY(clock.start(LMR_EVENT_TYPE_RECORD));
    clock.runUntil(2.5);
    LMRStopRecording();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));

    QStringList files = recordings(folder);
    QCOMPARE(files.size(), 1);
    int w = 0, h = 0;
    // Sampled at 1.5 s into a recording of about 2.5 s, away from both ends.
    QByteArray frame = grabFrame(files[0], 1.5, &w, &h);
    QVERIFY(!frame.isEmpty());
    QCOMPARE(QSize(w, h), QSize(640, 360));
    // Black is what the output shows where no visible source covers the canvas.
    const QColor black(0, 0, 0);
    struct Check
    {
        const char *what;
        QPoint at;
        QColor want;
    };
    const Check checks[] = {
        {"red box inside", {420, 230}, QColor(255, 0, 0)},
        {"left of the red box", {310, 230}, black},
        {"below the red box", {420, 290}, black},
        {"plain grey", {50, 50}, QColor(128, 128, 128)},
        {"faded to nothing", {250, 50}, black},
        {"hidden source", {350, 50}, black},
    };
    for (const Check &c : checks) {
        QColor got = pixelAt(frame, w, c.at.x(), c.at.y());
        QVERIFY2(near(got, c.want), qPrintable(QString("%1: %2").arg(c.what, describe(got))));
    }
    // Whitening lifts mid grey well above where it was.
    QColor whitened = pixelAt(frame, w, 150, 50);
    // The whitened square must be brighter than 168 and still grey, with its three channels near
    // one another, so the filter lifted it without tinting it.
    QVERIFY2(whitened.red() > 128 + 40 &&
                 near(whitened, QColor(whitened.red(), whitened.red(), whitened.red())),
             qPrintable(describe(whitened)));
}

void TestLmrOutputs::audioFormatFollowsProfile_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::newRow("48 kHz mono") << 48000 << 1;
    QTest::newRow("44.1 kHz stereo") << 44100 << 2;
}

void TestLmrOutputs::audioFormatFollowsProfile()
{
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QString folder = m_data->path() + "/rec";
    QVERIFY(createImageAt("red", m_red, QRect(0, 0, 200, 100)) >= 0);
    Profile p;
    p.resolution = "640*360";
    p.sampleRate = sampleRate;
    p.channels = channels;
    p.recordPath = folder.toUtf8();
    QCOMPARE(p.apply(), int(LMR_OK));
    // The scene stays as it was across the change of audio format.
    QCOMPARE(QRect([] {
                 int x, y, w, h;
                 LMRGetSourceTransformInfo("red", &x, &y, &w, &h);
                 return QRect(x, y, w, h);
             }()),
             QRect(0, 0, 200, 100));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    OutputClock clock;
    QVERIFY(clock.start(LMR_EVENT_TYPE_RECORD));
    clock.runUntil(1.5);
    LMRStopRecording();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    QStringList files = recordings(folder);
    QCOMPARE(files.size(), 1);
    Probe r = probe(files[0]);
    QCOMPARE(r.audioCodec, QString("aac"));
    QCOMPARE(r.sampleRate, sampleRate);
    QCOMPARE(r.channels, channels);
}

// Applying a new profile while a recording runs returns LMR_OK but does not touch that recording;
// the new size shows only from the next start.
void TestLmrOutputs::profileWaitsForRunningOutputs()
{
    QString folder = m_data->path() + "/rec";
    Profile first;
    first.resolution = "640*360";
    first.recordPath = folder.toUtf8();
    QCOMPARE(first.apply(), int(LMR_OK));
    EngineEvents &ev = EngineEvents::instance();
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));

    Profile second = first;
    second.resolution = "320*180";
    QCOMPARE(second.apply(), int(LMR_OK)); // taken now, used from the next start
    OutputClock clock;
    QVERIFY(clock.start(LMR_EVENT_TYPE_RECORD));
    clock.runUntil(1.5);
    LMRStopRecording();
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    int cw, ch, ow, oh;
    // Earlier events are kept, so clearing them stops the first run's STARTED and STOPPED from
    // satisfying the waits for the second run.
    ev.clear();
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    // Only the output size is checked; the canvas size is read and ignored.
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    QCOMPARE(QSize(ow, oh), QSize(320, 180));
    OutputClock again;
    QVERIFY(again.start(LMR_EVENT_TYPE_RECORD));
    again.runUntil(1.5);
    LMRStopRecording();
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));

    QStringList files = recordings(folder);
    // Name order is start order, so a is the 640x360 run and b the 320x180 one.
    QCOMPARE(files.size(), 2);
    Probe a = probe(files[0]), b = probe(files[1]);
    QCOMPARE(QSize(a.width, a.height), QSize(640, 360));
    QCOMPARE(QSize(b.width, b.height), QSize(320, 180));
}

void TestLmrOutputs::unreachableServerReportsConnectFailed()
{
    int port = freeTcpPort(); // nothing listens there
    QVERIFY(port > 0);
    // The scheme and host are valid, so the start is accepted and the failure arrives only as an
    // event.
    QCOMPARE(setStreamTarget("rtmp://127.0.0.1:" + QByteArray::number(port) + "/live", "key"), int(LMR_OK));
    Profile p;
    p.resolution = "320*180";
    QCOMPARE(p.apply(), int(LMR_OK));
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    EngineEvents &ev = EngineEvents::instance();
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_FAILED, 20000));
    // A failed connection must never be announced as a start first.
    QVERIFY(!ev.has(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED));

    // The engine carries on: a new attempt can be made and the scene still works.
    LMRStopStreaming();
    // After the failed stream, the scene still takes a new source.
    QCOMPARE(createImageAt("after", m_red, QRect(0, 0, 10, 10)), 0);
    // Cleared so the second wait needs a new CONNECT_FAILED event, not the one from the first
    // attempt.
    ev.clear();
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_FAILED, 20000));
}

void TestLmrOutputs::unusableTargetIsRefused_data()
{
    QTest::addColumn<QByteArray>("server");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not rtmp") << QByteArray("http://127.0.0.1/live");
    QTest::newRow("scheme only") << QByteArray("rtmp://");
}

void TestLmrOutputs::unusableTargetIsRefused()
{
    QFETCH(QByteArray, server);
    // setStreamTarget stores any string. The target is refused only at start, with a negative
    // return and an INVALID_OUTPUT_PATH event.
    QCOMPARE(setStreamTarget(server, "key"), int(LMR_OK));
    QVERIFY(LMRStartStreaming() < 0);
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_INVALID_OUTPUT_PATH, 5000));
}

void TestLmrOutputs::unusableRecordFolderIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("recording off (empty)") << QString();
    QTest::newRow("below a file") << QString("FILE/sub");
}

void TestLmrOutputs::unusableRecordFolderIsRefused()
{
    QFETCH(QString, folder);
    // A plain file named FILE means "FILE/sub" can never be created as a folder.
    QFile blocker(m_data->path() + "/FILE");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Profile p;
    p.resolution = "320*180";
    // The empty row leaves recordPath unset, which turns recording off.
    if (!folder.isEmpty())
        p.recordPath = (m_data->path() + "/" + folder).toUtf8();
    QCOMPARE(p.apply(), int(LMR_OK));
    QVERIFY(LMRStartRecording() < 0);
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH, 5000));
    // A missing folder, on the other hand, is made.
    p.recordPath = (m_data->path() + "/new/deeper").toUtf8();
    QCOMPARE(p.apply(), int(LMR_OK));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 15000));
    LMRStopRecording();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    QCOMPARE(recordings(m_data->path() + "/new/deeper").size(), 1);
}

void TestLmrOutputs::lostConnectionIsRetriedThenReported()
{
    RtmpServer server;
    QVERIFY(server.start());
    Profile p;
    p.resolution = "320*180";
    p.recordPath = (m_data->path() + "/rec").toUtf8();
    QCOMPARE(p.apply(), int(LMR_OK));
    QCOMPARE(setStreamTarget(server.url(), "drop"), int(LMR_OK));
    EngineEvents &ev = EngineEvents::instance();
    QCOMPARE(LMRStartStreaming(), int(LMR_OK));
    QCOMPARE(LMRStartRecording(), int(LMR_OK));
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED, 15000));
    // Frames reached the server before it goes away, so what follows is a lost connection rather
    // than a connection that never opened.
    QVERIFY(waitForFramesSent(LMR_EVENT_TYPE_STREAM, 10, 15000)); // the server has had a stream

    server.stop();
    QElapsedTimer lost;
    lost.start();
    // The 90 s wait leaves room above the 75 s upper limit checked next.
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED, 90000));
    // Reported only after about a minute of attempts, the last ones 5 s apart.
    QVERIFY2(lost.elapsed() >= 55000 && lost.elapsed() < 75000, qPrintable(QString::number(lost.elapsed())));
    const auto events = ev.events();
    // All the retries together produce exactly one DISCONNECTED event.
    QCOMPARE(events.count(qMakePair(int(LMR_EVENT_TYPE_STREAM), int(LMR_EVENT_DISCONNECTED))), 1);
    // Reconnect attempts that fail do not show up as CONNECT_FAILED.
    QVERIFY(!ev.has(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_FAILED));
    LMROutputStats stats = {};
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_STOPPED));
    // The recording went on and ends whole.
    QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats), int(LMR_OK));
    QCOMPARE(stats.state, int(LMR_OUTPUT_LIVE));
    // The recording's connected time is read before it stops and gives the shortest length the
    // file may have.
    const double seconds = stats.connectedMs / 1000.0;
    LMRStopRecording();
    QVERIFY(ev.waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 15000));
    const QStringList files = recordings(m_data->path() + "/rec");
    QCOMPARE(files.size(), 1);
    Probe r = probe(files[0]);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Only a lower bound here: the file must hold at least the recorded time less 2.5 s.
    QVERIFY2(r.duration > seconds - 2.5, qPrintable(QString("%1 s of %2 s").arg(r.duration).arg(seconds)));
}

void TestLmrOutputs::killedRecorderLeavesReadableFile()
{
    QString folder = m_data->path() + "/crash";
    QProcess child;
    // The child's stderr goes straight to the test's stderr, and stdout is read below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child records into folder, using its own data directory and the shared clip.
    child.start(QStringLiteral(LMR_RECORD_CHILD), {folder, m_data->path() + "/childdata", m_clip});
    QVERIFY(child.waitForStarted(10000));
    QByteArray out;
    QVERIFY(waitUntil(
        [&] {
            // A short wait for new output, added to what came before, so a marker line that
            // arrives in pieces is still found.
            child.waitForReadyRead(50);
            out += child.readAllStandardOutput();
            // The child's marker line has to appear before the test starts watching the folder.
            return out.contains("EVENT 2 1");
        },
        30000));
    // Killed once the file holds a few seconds of video (counted in the file, not on the wall clock:
    // a loaded machine starts it late).
    QVERIFY(waitUntil(
        [&] {
            const QStringList written = recordings(folder);
            // Packet times are read only once exactly one file exists.
            const QList<double> times = written.size() == 1 ? videoPacketTimes(written[0]) : QList<double>();
            // Needs at least two video packets spanning 3.0 s or more of stream time.
            return times.size() > 1 && times.last() - times.first() >= 3.0;
        },
        30000));
    child.kill(); // SIGKILL: nothing gets to close the file
    QVERIFY(child.waitForFinished(10000));

    QStringList files = recordings(folder);
    QCOMPARE(files.size(), 1);
    // The muxer helper notices its writer is gone and leaves; wait until the file stops growing.
    qint64 size = -1;
    QVERIFY(waitUntil(
        [&] {
            qint64 now = QFileInfo(files[0]).size();
            // Stable means two polls in a row with the same size, and that size above zero.
            bool stable = now == size && now > 0;
            size = now;
            return stable;
        },
        10000));
    Probe r = probe(files[0]);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.videoCodec, QString("h264"));
    QCOMPARE(r.audioCodec, QString("aac"));
    int w = 0, h = 0;
    // 2.0 s lies inside the 3 s or more of video written before the kill.
    QVERIFY(!grabFrame(files[0], 2.0, &w, &h).isEmpty());
    QCOMPARE(QSize(w, h), QSize(640, 360));
}

// Runs with a non-GUI application object.
QTEST_GUILESS_MAIN(TestLmrOutputs)
#include "tst_lmroutputs.moc"
