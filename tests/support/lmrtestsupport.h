#pragma once

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <lmr/lmr.h>
#include <memory>

class QProcess;

// Engine callbacks recorded for the test thread (they may arrive on engine threads).
class EngineEvents
{
public:
    static EngineEvents &instance();
    void clear();
    QList<QPair<int, int>> events() const;
    QStringList selections() const;
    bool has(int type, int code) const;
    // Waits (without an event loop) until (type, code) arrived; false on timeout.
    bool waitFor(int type, int code, int timeoutMs) const;

    static void onEvent(void *user, int type, int code);
    static void onSelection(void *user, const char *name, int type, const void *settings);

private:
    mutable QMutex m_mutex;
    QList<QPair<int, int>> m_events;
    QStringList m_selections;
};

// Starts the engine on construction (scene file under dataHome) and stops it on destruction.
class EngineSession
{
public:
    explicit EngineSession(const QString &dataHome, int canvasW = 1920, int canvasH = 1080);
    ~EngineSession();
    int result() const { return m_result; }

private:
    int m_result;
};

// Output profile with test-friendly defaults (small, low frame rate).
struct Profile
{
    QByteArray resolution = "1280*720";
    QByteArray frameRate = "15";
    int bitrate = 600;
    int keyframe = 1;
    int sampleRate = 44100;
    int channels = 2;
    QByteArray recordPath;
    int recordMode = 2;
    int apply() const;
};

int setStreamTarget(const QByteArray &server, const QByteArray &key);

// A broadcast of the looping clip `clip` at 640*360, 30 fps and `kbps` to
// rtmp://127.0.0.1:<port>/live/<key> (a local server, or a relay in front of it), recorded into
// `recordFolder` too when one is given. True once the engine reports the stream started (within
// 15 s); false, with a warning naming the step, when a step fails.
bool startClipBroadcast(const QString &clip, int port, const QByteArray &key, int kbps,
                        const QString &recordFolder = QString());

// Time on an output (LMR_EVENT_TYPE_STREAM or LMR_EVENT_TYPE_RECORD) from its first frame, the
// zero of what it writes: an output starts at the encoder's next keyframe, later than its start
// event on a loaded machine, so times taken from the event do not match the media.
class OutputClock
{
public:
    // Waits until the output has sent its first frame; false when none comes within timeoutMs.
    bool start(int output, int timeoutMs = 20000);
    double now() const;
    // Lets the output run until `seconds` after its first frame.
    void runUntil(double seconds) const;

private:
    QElapsedTimer m_sinceFirstFrame;
};

// Frames the output (LMR_EVENT_TYPE_STREAM or _RECORD) has handed on since its start, the engine's
// own count, while it is live; -1 while it is not.
long long liveFramesSent(int output);
// Waits, serving the event loop, until the live output has handed on `frames` frames since its start
// (a length of broadcast measured by the engine, not the clock: "60 more" is liveFramesSent() + 60);
// false when that does not happen within timeoutMs.
bool waitForFramesSent(int output, long long frames, int timeoutMs = 60000);

// A local RTMP server (scripts/rtmp-server.sh) on a free 127.0.0.1 port, run as a child of the test
// that dies with it. start() returns once the server holds its port (another port is tried when the
// chosen one was taken in between).
class RtmpServer
{
public:
    RtmpServer();
    ~RtmpServer();
    bool start();
    // Ends the server; recordings are complete afterwards.
    void stop();
    int port() const { return m_port; }
    QByteArray url() const;
    QString recordingOf(const QString &key) const;

private:
    bool startOn(int port);

    QTemporaryDir m_dir;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

// A port nothing listened on a moment ago; a server started on it must still handle a failed bind.
int freeTcpPort();

// Whether something listens on 127.0.0.1:`port` (read from /proc/net/tcp, without connecting).
bool isListening(int port);

// A process that is killed when the test ends, however it ends (PR_SET_PDEATHSIG).
std::unique_ptr<QProcess> makeChildProcess();

// What ffprobe reports about a media file.
struct Probe
{
    bool ok = false;
    QString videoCodec;
    int width = 0;
    int height = 0;
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
    // Where the first video frame lies after the start of the file (its audio may begin earlier).
    double videoOffset = 0;
    QString error;
};
Probe probe(const QString &path);

// A frame of a video file as RGB888 bytes (empty on failure), `seconds` after the file's first
// video frame. Times measured on the engine's output (OutputClock) match these.
QByteArray grabFrame(const QString &path, double seconds, int *width, int *height);
// Times (seconds) of the first video stream's packets, in file order.
QList<double> videoPacketTimes(const QString &path);
// The longest stretch without a video packet.
double largestVideoGap(const QList<double> &times);
QColor pixelAt(const QByteArray &rgb, int width, int x, int y);

// Test media made with ffmpeg.
bool makeClip(const QString &path, int seconds, int width = 640, int height = 360);
// A clip of one solid colour (ffmpeg colour syntax, e.g. "0xFF0000") with a tone.
bool makeColourClip(const QString &path, const QString &color, int seconds);
bool makeImage(const QString &path, const QString &color, int width, int height);

QString runTool(const QString &program, const QStringList &args, int timeoutMs, int *exitCode = nullptr);

// Sleeps in small steps while the condition is false.
template <typename F> bool waitUntil(F condition, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}
