/*
 * Helpers for tests that drive the engine's C API and check its output with external tools.
 * EngineEvents records, under a mutex, the event and selection callbacks the engine makes, and
 * EngineSession wires those callbacks into LMRInit and undoes it with LMRUnInit. Profile,
 * setStreamTarget and startClipBroadcast push output and stream settings and start a looping clip
 * broadcasting to a local RTMP server, which RtmpServer runs from a script on a free port. probe,
 * videoPacketTimes and grabFrame read the results back through ffprobe and ffmpeg, and makeClip,
 * makeColourClip and makeImage generate inputs with ffmpeg.
 */
#include "lmrtestsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/prctl.h>

EngineEvents &EngineEvents::instance()
{
    // Function-local static: made on first use, and the same object is the userData of every
    // session.
    static EngineEvents events;
    return events;
}

void EngineEvents::clear()
{
    // Called by each EngineSession, so events of an earlier session never satisfy a later wait.
    QMutexLocker lock(&m_mutex);
    m_events.clear();
    m_selections.clear();
}

QList<QPair<int, int>> EngineEvents::events() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so the caller reads it without holding the lock.
    return m_events;
}

QStringList EngineEvents::selections() const
{
    QMutexLocker lock(&m_mutex);
    return m_selections;
}

bool EngineEvents::has(int type, int code) const
{
    QMutexLocker lock(&m_mutex);
    // Matches an exact (type, code) pair anywhere in the recorded list.
    return m_events.contains(qMakePair(type, code));
}

bool EngineEvents::waitFor(int type, int code, int timeoutMs) const
{
    // Polls has() through waitUntil until the pair shows up or the timeout passes.
    return waitUntil([&] { return has(type, code); }, timeoutMs);
}

void EngineEvents::onEvent(void *user, int type, int code)
{
    // Static so it fits the engine's C callback; user is the pointer given as userData in
    // EngineSession.
    auto self = static_cast<EngineEvents *>(user);
    QMutexLocker lock(&self->m_mutex);
    self->m_events.append(qMakePair(type, code));
}

void EngineEvents::onSelection(void *user, const char *name, int, const void *)
{
    auto self = static_cast<EngineEvents *>(user);
    QMutexLocker lock(&self->m_mutex);
    // A null name is recorded as a null string, keeping one entry per callback.
    self->m_selections.append(name ? QString::fromUtf8(name) : QString());
}

EngineSession::EngineSession(const QString &dataHome, int canvasW, int canvasH)
{
    // Set before LMRInit so the engine's data goes under the test's folder; it stays set for the
    // rest of the process.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    EngineEvents::instance().clear();
    // Zero-initialised, so the fields not set here are zero or null.
    LMRInitParam p = {};
    p.canvasWidth = canvasW;
    p.canvasHeight = canvasH;
    p.selectionCallback = &EngineEvents::onSelection;
    p.eventCallback = &EngineEvents::onEvent;
    p.userData = &EngineEvents::instance();
    p.devicePixelRatio = 1.f;
    // LMRInit's return code is kept for the test to check; the destructor calls LMRUnInit whatever
    // it was.
    m_result = LMRInit(&p);
}

EngineSession::~EngineSession()
{
    LMRUnInit();
}

int Profile::apply() const
{
    // videoMode is fixed at 2 and the audio bitrate at 64; the C strings point into this Profile's
    // byte arrays, which live through the LMRSetNewSettings call.
    LMROutputSettings o = {};
    o.resolution = resolution.constData();
    o.videoMode = 2;
    o.videoBitrate = bitrate;
    o.frameRate = frameRate.constData();
    o.keyframeInterval = keyframe;
    o.audioBitrate = 64;
    o.audioSampleRate = sampleRate;
    o.audioChannels = channels;
    o.recordPath = recordPath.constData();
    o.recordMode = recordMode;
    return LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &o);
}

int setStreamTarget(const QByteArray &server, const QByteArray &key)
{
    // The pointers into the caller's arrays are used only during this call.
    LMRStreamSettings s = {};
    s.server = server.constData();
    s.key = key.constData();
    return LMRSetNewSettings(LMR_SETTINGS_STREAM, &s);
}

bool startClipBroadcast(const QString &clip, int port, const QByteArray &key, int kbps,
                        const QString &recordFolder)
{
    const QByteArray input = clip.toUtf8();
    LMRMediaSettings m = {};
    m.input = input.constData();
    m.isLocalFile = 1;
    m.looping = 1;
    m.visible = 1;
    if (CreateSource(LMR_SOURCE_MEDIA, "clip", &m, 1, -1) < 0) {
        qWarning("the clip source was refused");
        return false;
    }
    Profile p;
    // The engine's resolution text uses an asterisk between width and height.
    p.resolution = "640*360";
    p.frameRate = "30";
    p.bitrate = kbps;
    p.recordPath = recordFolder.toUtf8();
    if (p.apply() != LMR_OK) {
        qWarning("the output profile was refused");
        return false;
    }
    const QByteArray url = "rtmp://127.0.0.1:" + QByteArray::number(port) + "/live";
    if (setStreamTarget(url, key) != LMR_OK || LMRStartStreaming() != LMR_OK) {
        qWarning("the stream did not start");
        return false;
    }
    if (!recordFolder.isEmpty() && LMRStartRecording() != LMR_OK) {
        qWarning("the recording did not start");
        return false;
    }
    if (!EngineEvents::instance().waitFor(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED, 15000)) {
        qWarning("the engine did not report the stream started");
        return false;
    }
    return true;
}

int freeTcpPort()
{
    // Port 0 lets the system choose; the listener closes when probe goes out of scope, and 0 is
    // returned when nothing could be bound.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool isListening(int port)
{
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // "sl local_address rem_address st ...": 127.0.0.1 is 0100007F, state 0A is LISTEN.
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        // simplified() collapses the leading and repeated spaces, so field 1 is the local address
        // and field 3 the state.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
            return true;
    }
    return false;
}

namespace {

class ChildProcess : public QProcess
{
protected:
    // Runs in the forked child before exec, so the child gets SIGKILL when the process that
    // started it dies.
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

} // namespace

std::unique_ptr<QProcess> makeChildProcess()
{
    return std::make_unique<ChildProcess>();
}

static QString serverScript()
{
    return QString::fromLocal8Bit(qgetenv("LMR_SOURCE_DIR")) + "/scripts/rtmp-server.sh";
}

RtmpServer::RtmpServer() = default;

RtmpServer::~RtmpServer()
{
    stop();
}

bool RtmpServer::start()
{
    // Up to five attempts, each on a port freeTcpPort has just found; a failed attempt drops its
    // process so the loop tries again.
    for (int attempt = 0; attempt < 5 && !m_process; ++attempt) {
        if (!startOn(freeTcpPort()))
            m_process.reset();
    }
    return m_process != nullptr;
}

bool RtmpServer::startOn(int port)
{
    // freeTcpPort gives 0 when it could not bind; that attempt counts as failed.
    if (port <= 0)
        return false;
    const QString dir = m_dir.path() + "/srv";
    m_port = port;
    m_process = makeChildProcess();
    // The server's output goes straight to the test's own output.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start("bash", {serverScript(), "run", QString::number(port), dir});
    if (!m_process->waitForStarted(30000))
        return false;
    // nginx writes its pid file only after it bound the port; a failed bind ends it.
    const QString pidFile = dir + "/nginx.pid";
    const QByteArray pid = QByteArray::number(m_process->processId());
    // Done either when the process has ended or when nginx.pid holds the pid of the process
    // started here.
    const bool bound = waitUntil(
        [&] {
            QFile file(pidFile);
            return m_process->state() != QProcess::Running ||
                   (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == pid);
        },
        30000);
    // A process that ended means the bind failed; kill covers a timeout with the process still
    // running.
    if (bound && m_process->state() == QProcess::Running)
        return true;
    m_process->kill();
    m_process->waitForFinished(5000);
    return false;
}

void RtmpServer::stop()
{
    if (!m_process)
        return;
    // QUIT lets nginx close its recordings; a publisher that stays connected keeps it waiting, so
    // fall back to TERM and finally KILL.
    const pid_t pid = pid_t(m_process->processId());
    // Each signal gets up to 3 s; the loop stops at the first one that ends the process.
    for (int sig : {SIGQUIT, SIGTERM, SIGKILL}) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        ::kill(pid, sig);
        m_process->waitForFinished(3000);
    }
    m_process.reset();
}

QByteArray RtmpServer::url() const
{
    return "rtmp://127.0.0.1:" + QByteArray::number(m_port) + "/live";
}

QString RtmpServer::recordingOf(const QString &key) const
{
    // The stream key plus .flv, under the record folder inside the srv folder the script was
    // given.
    return m_dir.path() + "/srv/record/" + key + ".flv";
}

// Output and errors come back merged in one text, even after a timeout, so a failure can show what
// the tool printed; exitCode is -1 for a timeout or a crash.
QString runTool(const QString &program, const QStringList &args, int timeoutMs, int *exitCode)
{
    // A child of the test: a test killed while ffmpeg works leaves no ffmpeg behind.
    const std::unique_ptr<QProcess> process = makeChildProcess();
    QProcess &p = *process;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        if (exitCode)
            *exitCode = -1;
        return QString::fromLocal8Bit(p.readAll());
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

Probe probe(const QString &path)
{
    Probe r;
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-print_format", "json", "-show_streams", "-show_format", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        r.error = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray streams = root.value("streams").toArray();
    for (const QJsonValue &v : streams) {
        QJsonObject s = v.toObject();
        // Only the first video stream and the first audio stream fill their fields; ok means
        // ffprobe listed at least one stream.
        if (s.value("codec_type").toString() == "video" && r.videoCodec.isEmpty()) {
            r.videoCodec = s.value("codec_name").toString();
            r.width = s.value("width").toInt();
            r.height = s.value("height").toInt();
        } else if (s.value("codec_type").toString() == "audio" && r.audioCodec.isEmpty()) {
            r.audioCodec = s.value("codec_name").toString();
            // ffprobe gives sample_rate, duration and start_time as strings, hence toString before
            // converting.
            r.sampleRate = s.value("sample_rate").toString().toInt();
            r.channels = s.value("channels").toInt();
        }
    }
    r.duration = root.value("format").toObject().value("duration").toString().toDouble();
    r.ok = !streams.isEmpty();
    const double start = root.value("format").toObject().value("start_time").toString().toDouble();
    for (const QJsonValue &v : streams) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type").toString() == "video") {
            bool known = false;
            const double videoStart = s.value("start_time").toString().toDouble(&known);
            // How much later video starts than the file, e.g. a file start of 0.000 and a video
            // start of 0.067 give 0.067; an unknown or earlier video start gives 0.
            r.videoOffset = known ? qMax(0.0, videoStart - start) : 0.0;
            break;
        }
    }
    return r;
}

// Decode timestamps of the first video stream's packets, one per line in file order; lines that do
// not parse are skipped, and the list is empty when ffprobe fails.
QList<double> videoPacketTimes(const QString &path)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=dts_time", "-of",
                        "csv=p=0", path});
    QList<double> times;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return times;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            times << t;
    }
    return times;
}

double largestVideoGap(const QList<double> &times)
{
    double largest = 0;
    // E.g. 0.0, 0.033, 0.2 gives 0.167; fewer than two times give 0.
    for (int i = 1; i < times.size(); ++i)
        largest = qMax(largest, times.at(i) - times.at(i - 1));
    return largest;
}

bool OutputClock::start(int output, int timeoutMs)
{
    // The clock starts only when the output reports its first frame sent, so media time 0 is that
    // frame, not this call.
    if (!waitForFramesSent(output, 1, timeoutMs))
        return false;
    m_sinceFirstFrame.start();
    return true;
}

double OutputClock::now() const
{
    // 0 until start() has succeeded.
    return m_sinceFirstFrame.isValid() ? m_sinceFirstFrame.elapsed() / 1000.0 : 0.0;
}

void OutputClock::runUntil(double seconds) const
{
    // Sleeps off the rest; returns at once when that time has already passed.
    const double left = seconds - now();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left * 1000)); // running to a media time is the point
}

long long liveFramesSent(int output)
{
    LMROutputStats stats = {};
    // -1 both when the stats call fails and when the output is not live, so waits treat the two
    // alike.
    return LMRGetOutputStats(output, &stats) == LMR_OK && stats.state == LMR_OUTPUT_LIVE ? stats.framesSent
                                                                                         : -1;
}

bool waitForFramesSent(int output, long long frames, int timeoutMs)
{
    return QTest::qWaitFor([&] { return liveFramesSent(output) >= frames; }, timeoutMs);
}

QByteArray grabFrame(const QString &path, double seconds, int *width, int *height)
{
    // seconds is video time, turned into file time by adding videoOffset. Empty when probing or
    // ffmpeg fails or the byte count is not width·height·3 (640x360 needs 691200); width and
    // height are written only on success and must then be non-null.
    Probe info = probe(path);
    if (!info.ok || info.width <= 0)
        return QByteArray();
    QProcess p;
    // ffmpeg seeks from the start of the file, which is the earliest of its streams.
    p.start("ffmpeg", {"-v", "error", "-ss", QString::number(info.videoOffset + seconds), "-i", path,
                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QByteArray();
    QByteArray rgb = p.readAllStandardOutput();
    if (rgb.size() != info.width * info.height * 3)
        return QByteArray();
    *width = info.width;
    *height = info.height;
    return rgb;
}

QColor pixelAt(const QByteArray &rgb, int width, int x, int y)
{
    // Three bytes per pixel, row-major: x=10, y=2 in a 640-wide frame starts at byte 3870;
    // out-of-range offsets give an invalid QColor.
    int i = (y * width + x) * 3;
    if (i < 0 || i + 2 >= rgb.size())
        return QColor();
    return QColor(uchar(rgb[i]), uchar(rgb[i + 1]), uchar(rgb[i + 2]));
}

namespace {
// A short H.264/AAC clip from ffmpeg's generated video and a sine tone.
bool makeGeneratedClip(const QString &path, const QString &video, int toneHz, int seconds)
{
    // -y overwrites an existing file; code stays -1 unless the tool finishes normally.
    int code = -1;
    runTool("ffmpeg",
            {"-v",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             video,
             "-f",
             "lavfi",
             "-i",
             QString("sine=frequency=%1:sample_rate=44100").arg(toneHz),
             "-t",
             QString::number(seconds),
             "-c:v",
             "libx264",
             "-preset",
             "ultrafast",
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             path},
            120000, &code);
    return code == 0 && QFile::exists(path);
}
} // namespace

bool makeClip(const QString &path, int seconds, int width, int height)
{
    // A test pattern at 15 fps with a 440 Hz tone.
    return makeGeneratedClip(path, QString("testsrc=size=%1x%2:rate=15").arg(width).arg(height), 440,
                             seconds);
}

bool makeColourClip(const QString &path, const QString &color, int seconds)
{
    // A solid colour at a fixed 640x360 and 15 fps, with a 330 Hz tone.
    return makeGeneratedClip(path, QString("color=c=%1:size=640x360:rate=15").arg(color), 330, seconds);
}

bool makeImage(const QString &path, const QString &color, int width, int height)
{
    int code = -1;
    runTool("ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QString("color=c=%1:size=%2x%3").arg(color).arg(width).arg(height), "-frames:v", "1", path},
            60000, &code);
    // Success needs both a zero exit and the file in place.
    return code == 0 && QFile::exists(path);
}
