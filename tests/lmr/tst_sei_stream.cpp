// User data handed to LMRHandleSEI reaches the published stream and the recording as SEI, in
// the frames of its time window only. Checked on what the local RTMP server recorded, with our
// own H.264 reader and with ffprobe's decoder.
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "sei.h"
#include "tst_sei_h264.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

const int kFrameMs = 100; // the profile below: 10 fps, a keyframe every second

// The tag players look for (documented for the player side; it must never change).
const uint8_t kUuid[16] = {0x9b, 0x65, 0x41, 0x05, 0xe4, 0x50, 0x4f, 0x04,
                           0x86, 0x2a, 0xc7, 0x90, 0xff, 0x5d, 0x6c, 0xdb};

// What one video frame of a file carries.
struct Frame
{
    uint32_t ms = 0;
    bool keyframe = false;
    std::vector<std::string> ours; // our user data, in NAL order
    bool anyUserData = false;      // any user-data-unregistered message (ours or the encoder's)
    bool wellFormed = true;        // every SEI NAL parsed
    bool seiBeforeSlice = true;    // no SEI NAL after the first slice
};

bool readFrames(const QString &flvPath, std::vector<Frame> *out, QString *why)
{
    QFile f(flvPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = "cannot open " + flvPath;
        return false;
    }
    const QByteArray all = f.readAll();
    const seitest::Bytes bytes(all.begin(), all.end());
    std::vector<seitest::FlvVideoFrame> frames;
    if (!seitest::readFlvVideo(bytes, &frames) || frames.empty()) {
        *why = "no H.264 frames in " + flvPath;
        return false;
    }
    out->clear();
    for (const seitest::FlvVideoFrame &v : frames) {
        Frame fr;
        fr.ms = v.timestampMs;
        fr.keyframe = v.keyframe;
        bool sliceSeen = false;
        for (const seitest::Bytes &nal : v.nals) {
            const int type = nal.empty() ? 0 : nal[0] & 0x1f;
            if (type >= 1 && type <= 5)
                sliceSeen = true;
            if (type != 6)
                continue;
            if (sliceSeen)
                fr.seiBeforeSlice = false;
            std::vector<seitest::SeiMessage> messages;
            if (!seitest::parseSei(nal, &messages))
                fr.wellFormed = false;
            for (const seitest::SeiMessage &m : messages)
                fr.anyUserData = fr.anyUserData || m.type == 5;
            for (const std::string &d : seitest::userData(messages, kUuid))
                fr.ours.push_back(d);
        }
        out->push_back(std::move(fr));
    }
    return true;
}

int carrying(const std::vector<Frame> &frames, const std::string &data)
{
    int n = 0;
    for (const Frame &f : frames)
        n += int(std::count(f.ours.begin(), f.ours.end(), data) > 0);
    return n;
}

std::vector<uint32_t> timesOf(const std::vector<Frame> &frames, const std::string &data)
{
    std::vector<uint32_t> t;
    for (const Frame &f : frames)
        if (std::count(f.ours.begin(), f.ours.end(), data))
            t.push_back(f.ms);
    return t;
}

// Frames in which ffprobe's decoder found user-data-unregistered SEI; -1 when ffprobe failed.
int framesWithUserDataByFfprobe(const QString &path, int *frameCount)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_frames", "-show_entries",
                        "frame=key_frame:frame_side_data=side_data_type", "-of", "json", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QJsonArray frames =
        QJsonDocument::fromJson(p.readAllStandardOutput()).object().value("frames").toArray();
    *frameCount = frames.size();
    int n = 0;
    for (const QJsonValue &f : frames) {
        for (const QJsonValue &sd : f.toObject().value("side_data_list").toArray())
            if (sd.toObject().value("side_data_type").toString().contains("User Data Unregistered")) {
                ++n;
                break;
            }
    }
    return n;
}

// The video of a recording rewrapped as FLV, so the same reader applies.
QString videoAsFlv(const QString &recording, const QString &outDir)
{
    const QString out = outDir + "/recording-video.flv";
    int code = -1;
    runTool("ffmpeg", {"-v", "error", "-y", "-i", recording, "-map", "0:v", "-c", "copy", "-f", "flv", out},
            60000, &code);
    return code == 0 ? out : QString();
}

std::vector<uint32_t> keyframeTimes(const std::vector<Frame> &frames)
{
    std::vector<uint32_t> t;
    for (const Frame &f : frames)
        if (f.keyframe)
            t.push_back(f.ms);
    return t;
}

QString list(const std::vector<uint32_t> &times)
{
    QStringList parts;
    for (uint32_t t : times)
        parts << QString::number(t);
    return parts.join(' ');
}

std::string str(const QByteArray &b)
{
    return std::string(b.constData(), size_t(b.size()));
}

} // namespace

class TestSeiStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedWhenNotStreaming();
    void streamAndRecordingCarryDataInItsWindow();
    void nextStreamStartsWithoutOldData();

private:
    bool startOutputs(const QByteArray &key, bool record);
    qint64 recordingSize() const;
    void stopOutputs(bool record);

    QTemporaryDir m_home;
    RtmpServer m_server;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<EngineSession> m_session;
};

void TestSeiStream::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY2(m_server.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
}

void TestSeiStream::init()
{
    m_work.reset(new QTemporaryDir);
    m_session.reset(new EngineSession(m_home.path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
    Profile profile;
    profile.resolution = "320*180";
    profile.frameRate = "10";
    profile.bitrate = 300;
    profile.keyframe = 1;
    profile.recordPath = m_work->path().toUtf8() + "/rec";
    QVERIFY(QDir().mkpath(QString::fromUtf8(profile.recordPath)));
    QCOMPARE(profile.apply(), int(LMR_OK));
}

void TestSeiStream::cleanup()
{
    m_session.reset();
}

bool TestSeiStream::startOutputs(const QByteArray &key, bool record)
{
    EngineEvents::instance().clear();
    if (setStreamTarget(m_server.url(), key) != LMR_OK || LMRStartStreaming() != LMR_OK)
        return false;
    if (!EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED, 20000))
        return false;
    if (record && (LMRStartRecording() != LMR_OK ||
                   !EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED, 20000)))
        return false;
    // Wait until video reaches the files, then past the next keyframe, so what follows lands in
    // the middle of both.
    const QString streamFile = m_server.recordingOf(QString::fromUtf8(key));
    if (!waitUntil([&] { return QFileInfo(streamFile).size() > 0; }, 20000))
        return false;
    if (record && !waitUntil([&] { return recordingSize() > 0; }, 20000))
        return false;
    lmrLetItRun(1200); // past the next keyframe (one a second)
    return true;
}

qint64 TestSeiStream::recordingSize() const
{
    const QFileInfoList files = QDir(m_work->path() + "/rec").entryInfoList(QDir::Files);
    return files.isEmpty() ? 0 : files.first().size();
}

void TestSeiStream::stopOutputs(bool record)
{
    if (record) {
        LMRStopRecording();
        QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED, 20000));
    }
    LMRStopStreaming();
    QVERIFY(EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED, 20000));
}

void TestSeiStream::refusedWhenNotStreaming()
{
    QCOMPARE(LMRHandleSEI("data", 4, 5), int(LMR_ERROR_STATE));
    QVERIFY(startOutputs("refused", false));
    QCOMPARE(LMRHandleSEI(nullptr, 4, 5), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(LMRHandleSEI("data", 0, 5), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(LMRHandleSEI("data", -2, 5), int(LMR_ERROR_INVALID_ARGUMENT));
    const QByteArray tooLong(lmr::kSeiMaxDataBytes + 1, 'x');
    QCOMPARE(LMRHandleSEI(tooLong.constData(), tooLong.size(), 5), int(LMR_ERROR_INVALID_ARGUMENT));
    stopOutputs(false);
    QCOMPARE(LMRHandleSEI("data", 4, 5), int(LMR_ERROR_STATE));
}

void TestSeiStream::streamAndRecordingCarryDataInItsWindow()
{
    // bytes that need emulation prevention, a byte of 0xFF and UTF-8 text
    const QByteArray timed =
        QByteArray("{\"q\":1}\x00\x00\x01\x00\x00\x03\xff", 14) + QString::fromUtf8("答题").toUtf8();
    const QByteArray once = "once-only";
    QVERIFY(startOutputs("window", true));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(LMRHandleSEI(timed.constData(), timed.size(), 2), int(LMR_OK));
    lmrLetItRun(3500); // the timed data repeats for its 2 s, then stops
    const qint64 oncePushedAt = clock.elapsed();
    QCOMPARE(LMRHandleSEI(once.constData(), once.size(), 0), int(LMR_OK));
    lmrLetItRun(2500);
    stopOutputs(true);

    const QStringList recordings = QDir(m_work->path() + "/rec").entryList(QDir::Files);
    QCOMPARE(recordings.size(), 1);
    const QString recordingFlv = videoAsFlv(m_work->path() + "/rec/" + recordings.first(), m_work->path());
    QVERIFY(!recordingFlv.isEmpty());

    const QStringList files = {m_server.recordingOf("window"), recordingFlv};
    for (const QString &file : files) {
        std::vector<Frame> frames;
        QString why;
        QVERIFY2(readFrames(file, &frames, &why), qPrintable(why));

        for (const Frame &f : frames) {
            QVERIFY2(f.wellFormed, qPrintable(file + ": malformed SEI at " + QString::number(f.ms)));
            QVERIFY2(f.seiBeforeSlice, qPrintable(file + ": SEI after a slice at " + QString::number(f.ms)));
            for (const std::string &d : f.ours)
                QVERIFY2(d == str(timed) || d == str(once), qPrintable(file + ": unexpected data"));
        }

        // The timed data: from its first frame until 2 s later, on every keyframe and at least once
        // a second, never afterwards.
        const std::vector<uint32_t> t = timesOf(frames, str(timed));
        const QString seen =
            file + ": carried at " + list(t) + ", keyframes at " + list(keyframeTimes(frames));
        qInfo("%s", qPrintable(seen));
        QVERIFY2(t.size() >= 2, qPrintable(seen)); // a 2 s window holds the first frame and a repeat
        const uint32_t first = t.front();
        QVERIFY2(t.back() - first >= 900 && t.back() - first <= 2000 + 2 * kFrameMs, qPrintable(seen));
        for (size_t i = 1; i < t.size(); ++i)
            QVERIFY2(t[i] - t[i - 1] <= 1000 + 2 * kFrameMs, qPrintable(seen));
        int laterFrames = 0;
        for (const Frame &f : frames) {
            const bool inWindow = f.ms >= first && f.ms < first + 1900;
            if (f.keyframe && inWindow)
                QVERIFY2(carrying({f}, str(timed)) == 1, qPrintable(seen));
            if (f.ms > t.back())
                ++laterFrames;
        }
        QVERIFY2(laterFrames >= 20, qPrintable(file + ": the video ended too early to tell"));
        QVERIFY2(frames.front().ms + 500 < first, qPrintable(file + ": the video began too late to tell"));

        // The one-off data: exactly one frame, about as long after the timed data as it was pushed.
        const std::vector<uint32_t> o = timesOf(frames, str(once));
        QCOMPARE(int(o.size()), 1);
        QVERIFY2(qAbs(qint64(o.front()) - qint64(first) - oncePushedAt) <= 600,
                 qPrintable(file + QString(": one-off data at %1 ms, pushed %2 ms after the timed data")
                                       .arg(qint64(o.front()) - qint64(first))
                                       .arg(oncePushedAt)));

        // An independent decoder finds user data in exactly these frames.
        int ffFrames = 0;
        const int ffWithUserData = framesWithUserDataByFfprobe(file, &ffFrames);
        int ours = 0;
        for (const Frame &f : frames)
            ours += f.anyUserData ? 1 : 0;
        QCOMPARE(ffFrames, int(frames.size()));
        QCOMPARE(ffWithUserData, ours);
    }
}

void TestSeiStream::nextStreamStartsWithoutOldData()
{
    QVERIFY(startOutputs("first", false));
    QCOMPARE(LMRHandleSEI("long-lived", 10, 60), int(LMR_OK));
    lmrLetItRun(500);
    stopOutputs(false);
    QVERIFY(startOutputs("second", false));
    lmrLetItRun(1500); // long enough for old data to show if it were carried over
    stopOutputs(false);

    std::vector<Frame> first, second;
    QString why;
    QVERIFY2(readFrames(m_server.recordingOf("first"), &first, &why), qPrintable(why));
    QVERIFY2(readFrames(m_server.recordingOf("second"), &second, &why), qPrintable(why));
    QVERIFY(carrying(first, "long-lived") >= 1);
    QVERIFY(second.size() >= 20);
    QCOMPARE(carrying(second, "long-lived"), 0);
}

QTEST_GUILESS_MAIN(TestSeiStream)
#include "tst_sei_stream.moc"
