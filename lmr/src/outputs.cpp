#include "outputs.h"

#include "ownsources.h"
#include "seiencoder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <lmr/lmr.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lmr {
namespace {

// Below this, a recording would fail within seconds: refuse it up front.
const unsigned long long kMinFreeBytes = 32ull * 1024 * 1024;
// A running recording is stopped below this, while what it wrote can still be closed properly.
const unsigned long long kMinRunningFreeBytes = 4ull * 1024 * 1024;

bool makeFolder(const std::string &path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool validServer(const std::string &server)
{
    auto starts = [&](const char *p) { return server.compare(0, std::strlen(p), p) == 0; };
    return (starts("rtmp://") || starts("rtmps://")) && server.size() > 8;
}

// The port of an "rtmp[s]://host[:port]/app" address (1935 / 443 by default).
int serverPort(const std::string &server)
{
    const bool secure = server.compare(0, 8, "rtmps://") == 0;
    const size_t hostStart = server.find("://");
    if (hostStart == std::string::npos)
        return 0;
    const size_t hostEnd = server.find('/', hostStart + 3);
    const std::string host = server.substr(
        hostStart + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart - 3);
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || host.find(']', colon) != std::string::npos)
        return secure ? 443 : 1935;
    return std::atoi(host.c_str() + colon + 1);
}

// Caps the send buffer of this process's TCP sockets connected to port. libobs measures
// congestion by the packets it still holds; with the kernel's self-tuning buffer (up to 4 MB on
// Linux) a slow uplink is absorbed by the socket for tens of seconds before a frame is dropped,
// and the stream runs that far behind. libobs does not hand out its socket, so it is found by peer.
void capSendBuffers(int port, int bytes)
{
    if (port <= 0)
        return;
    const long maxFd = std::min(sysconf(_SC_OPEN_MAX), 4096L);
    for (int fd = 0; fd < maxFd; ++fd) {
        int type = 0;
        socklen_t len = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
            continue;
        sockaddr_storage peer = {};
        socklen_t peerLen = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
            continue;
        int peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_port);
        if (peerPort == port)
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    }
}

} // namespace

int streamEventCode(int obsCode)
{
    switch (obsCode) {
    case OBS_OUTPUT_BAD_PATH:
        return LMR_EVENT_INVALID_OUTPUT_PATH;
    case OBS_OUTPUT_CONNECT_FAILED:
        return LMR_EVENT_CONNECT_FAILED;
    case OBS_OUTPUT_INVALID_STREAM:
        return LMR_EVENT_INVALID_STREAM;
    case OBS_OUTPUT_DISCONNECTED:
        return LMR_EVENT_DISCONNECTED;
    case OBS_OUTPUT_UNSUPPORTED:
    case OBS_OUTPUT_ENCODE_ERROR:
        return LMR_EVENT_UNSUPPORTED_FORMAT;
    case OBS_OUTPUT_NO_SPACE:
        return LMR_EVENT_NO_SPACE;
    default:
        return LMR_EVENT_CONNECT_ERROR;
    }
}

int recordEventCode(int obsCode)
{
    switch (obsCode) {
    case OBS_OUTPUT_NO_SPACE:
        return LMR_EVENT_NO_SPACE;
    case OBS_OUTPUT_UNSUPPORTED:
    case OBS_OUTPUT_ENCODE_ERROR:
        return LMR_EVENT_UNSUPPORTED_FORMAT;
    default:
        return LMR_EVENT_INVALID_RECORD_PATH;
    }
}

std::string recordingFileName(const std::string &folder, int recordMode)
{
    std::time_t now = std::time(nullptr);
    std::tm tm;
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &tm);
    const char *ext = recordMode == 1 ? ".mp4" : ".flv";
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    std::string path = base + stamp + ext;
    for (int i = 1; access(path.c_str(), F_OK) == 0; ++i)
        path = base + stamp + "_" + std::to_string(i) + ext;
    return path;
}

Outputs::Outputs(Notifier notifier) : m_notify(std::move(notifier))
{
}

Outputs::~Outputs()
{
    shutdown();
}

int Outputs::reconnectDelayMs(int attempt)
{
    return std::min(std::max(attempt, 1) * kReconnectStepMs, kReconnectMaxDelayMs);
}

void Outputs::beginTally(Tally &t)
{
    t = Tally();
    t.renderedStart = obs_get_total_frames();
    t.laggedStart = obs_get_lagged_frames();
    if (video_t *v = obs_get_video())
        t.skippedStart = video_output_get_skipped_frames(v);
}

void Outputs::foldRun(Tally &t, obs_output_t *out)
{
    if (t.runFolded || !out)
        return;
    t.bytesBase += static_cast<long long>(obs_output_get_total_bytes(out));
    t.framesBase += obs_output_get_total_frames(out);
    t.droppedBase += obs_output_get_frames_dropped(out);
    t.runFolded = true;
}

void Outputs::fillStats(Tally &t, obs_output_t *out, LMROutputStats *s)
{
    *s = LMROutputStats();
    s->state = t.state;
    if (t.state == LMR_OUTPUT_STOPPED)
        return;
    const Clock::time_point now = Clock::now();
    long long bytes = t.bytesBase;
    s->framesSent = t.framesBase;
    s->framesDropped = t.droppedBase;
    if (t.state == LMR_OUTPUT_LIVE && !t.runFolded && out) {
        bytes += static_cast<long long>(obs_output_get_total_bytes(out));
        s->framesSent += obs_output_get_total_frames(out);
        s->framesDropped += obs_output_get_frames_dropped(out);
        s->connectedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.connectedAt).count();
    }
    s->bytesSent = bytes;
    s->framesRendered = static_cast<long long>(obs_get_total_frames() - t.renderedStart);
    s->framesLagged = static_cast<long long>(obs_get_lagged_frames() - t.laggedStart);
    if (video_t *v = obs_get_video())
        s->framesSkipped = static_cast<long long>(video_output_get_skipped_frames(v) - t.skippedStart);

    // The rate over the last three seconds or so of calls.
    t.recent.emplace_back(now, bytes);
    while (t.recent.size() > 2 && now - t.recent[1].first >= std::chrono::seconds(3))
        t.recent.pop_front();
    const auto &first = t.recent.front();
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - first.first).count();
    if (ms > 0 && bytes >= first.second)
        s->bitrateKbps = static_cast<int32_t>((bytes - first.second) * 8 / ms);

    if (t.state == LMR_OUTPUT_RECONNECTING) {
        s->reconnectAttempt = m_attempt;
        s->reconnectDelayMs = m_attemptDelayMs;
    }
}

bool Outputs::stats(int which, LMROutputStats *out)
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    if (which == LMR_EVENT_TYPE_STREAM)
        fillStats(m_streamTally, m_stream, out);
    else if (which == LMR_EVENT_TYPE_RECORD)
        fillStats(m_recordTally, m_record, out);
    else
        return false;
    return true;
}

bool Outputs::scheduleReconnectLocked()
{
    const Clock::time_point now = Clock::now();
    if (now - m_outageStart >= std::chrono::milliseconds(kReconnectWindowMs))
        return false;
    ++m_attempt;
    m_attemptDelayMs = reconnectDelayMs(m_attempt);
    m_attemptDue = now + std::chrono::milliseconds(m_attemptDelayMs);
    m_attemptPending = true;
    m_reconnectWake.notify_all();
    return true;
}

void Outputs::reconnectLoop()
{
    std::unique_lock<std::mutex> lock(m_statsMutex);
    while (!m_reconnectQuit) {
        if (!m_attemptPending) {
            m_reconnectWake.wait(lock);
            continue;
        }
        if (Clock::now() < m_attemptDue) {
            m_reconnectWake.wait_until(lock, m_attemptDue);
            continue;
        }
        m_attemptPending = false;
        m_attemptInFlight = true;
        lock.unlock();
        // libobs lets go of a stopped output a moment after its stop signal.
        for (int i = 0; i < 300 && obs_output_active(m_stream); ++i)
            usleep(10 * 1000);
        bool started = false;
        bool cancelled;
        {
            std::lock_guard<std::mutex> check(m_statsMutex);
            cancelled = m_reconnectQuit || m_userStop || m_streamTally.state != LMR_OUTPUT_RECONNECTING;
        }
        if (!cancelled)
            started = obs_output_start(m_stream);
        blog(LOG_INFO, "stream reconnect attempt %d: %s", m_attempt,
             cancelled ? "cancelled"
             : started ? "connecting"
                       : "refused");
        lock.lock();
        m_attemptInFlight = false;
        if (cancelled)
            continue;
        if (started) {
            // Stopped while this attempt was being made.
            if (m_userStop) {
                lock.unlock();
                obs_output_stop(m_stream);
                lock.lock();
            }
            continue;
        }
        if (!scheduleReconnectLocked()) {
            m_streamTally.state = LMR_OUTPUT_STOPPED;
            m_streamBusy = false;
            lock.unlock();
            clearSei();
            notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED);
            lock.lock();
        }
    }
}

void Outputs::stopReconnectThread()
{
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_reconnectQuit = true;
        m_attemptPending = false;
        m_reconnectWake.notify_all();
    }
    if (m_reconnectThread.joinable())
        m_reconnectThread.join();
    m_reconnectQuit = false;
}

void Outputs::notify(int type, int code)
{
    if (m_notify)
        m_notify(type, code);
}

void Outputs::setTarget(const std::string &server, const std::string &key)
{
    m_server = server;
    m_key = key;
}

void Outputs::setEncodeSettings(const EncodeSettings &s)
{
    m_settings = s;
    m_encodersDirty = true;
    if (!anyActive())
        applyEncoderSettings();
}

bool Outputs::ensureEncoders()
{
    if (!m_video) {
        OBSEncoderAutoRelease v =
            obs_video_encoder_create(registerSeiEncoder(), "lmr_video", nullptr, nullptr);
        m_video = v.Get();
    }
    if (!m_audio) {
        OBSEncoderAutoRelease a = obs_audio_encoder_create("ffmpeg_aac", "lmr_audio", nullptr, 0, nullptr);
        m_audio = a.Get();
    }
    if (!m_video || !m_audio)
        return false;
    // Bind to the current video/audio each time: a reset replaces them.
    if (!obs_encoder_active(m_video))
        obs_encoder_set_video(m_video, obs_get_video());
    if (!obs_encoder_active(m_audio))
        obs_encoder_set_audio(m_audio, obs_get_audio());
    if (m_encodersDirty && !obs_encoder_active(m_video) && !obs_encoder_active(m_audio))
        applyEncoderSettings();
    return true;
}

void Outputs::applyEncoderSettings()
{
    if (!m_video || !m_audio)
        return;
    OBSDataAutoRelease v = obs_data_create();
    int bitrate = m_settings.videoBitrate > 0 ? m_settings.videoBitrate : 800;
    obs_data_set_string(v, "rate_control", m_settings.videoMode == 1 ? "VBR" : "CBR");
    obs_data_set_int(v, "bitrate", bitrate);
    obs_data_set_int(v, "buffer_size", bitrate);
    obs_data_set_int(v, "keyint_sec", m_settings.keyframeSeconds > 0 ? m_settings.keyframeSeconds : 2);
    obs_data_set_string(v, "preset", "veryfast");
    obs_data_set_string(v, "profile", "main");
    obs_data_set_string(v, "tune", "");
    obs_encoder_update(m_video, v);

    OBSDataAutoRelease a = obs_data_create();
    obs_data_set_int(a, "bitrate", m_settings.audioBitrate > 0 ? m_settings.audioBitrate : 64);
    obs_encoder_update(m_audio, a);
    m_encodersDirty = false;
}

int Outputs::startStreaming()
{
    if (streaming())
        return LMR_ERROR_STATE;
    if (!validServer(m_server)) {
        notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_INVALID_OUTPUT_PATH);
        return LMR_ERROR_INVALID_ARGUMENT;
    }
    if (!ensureEncoders()) {
        notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_UNSUPPORTED_FORMAT);
        return LMR_ERROR_UNSUPPORTED;
    }
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "server", m_server.c_str());
    obs_data_set_string(s, "key", m_key.c_str());
    if (!m_service) {
        OBSServiceAutoRelease svc = obs_service_create(kStreamServiceId, "lmr_target", s, nullptr);
        m_service = svc.Get();
    } else {
        obs_service_update(m_service, s);
    }
    if (!m_stream) {
        OBSOutputAutoRelease out = obs_output_create("rtmp_output", "lmr_stream", nullptr, nullptr);
        m_stream = out.Get();
        if (!m_stream) {
            notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_UNSUPPORTED_FORMAT);
            return LMR_ERROR_UNSUPPORTED;
        }
        signal_handler_t *sh = obs_output_get_signal_handler(m_stream);
        signal_handler_connect(sh, "start", onStreamStart, this);
        signal_handler_connect(sh, "stop", onStreamStop, this);
    }
    obs_output_set_video_encoder(m_stream, m_video);
    obs_output_set_audio_encoder(m_stream, m_audio, 0);
    obs_output_set_service(m_stream, m_service);
    // Reconnection is ours (reconnectLoop): libobs only reports the drop.
    obs_output_set_reconnect_settings(m_stream, 0, 0);
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        beginTally(m_streamTally);
        m_streamTally.state = LMR_OUTPUT_CONNECTING;
        m_userStop = false;
        m_attempt = 0;
        m_attemptDelayMs = 0;
        m_attemptPending = false;
    }
    if (!m_reconnectThread.joinable())
        m_reconnectThread = std::thread(&Outputs::reconnectLoop, this);
    m_streamBusy = true;
    if (!obs_output_start(m_stream)) {
        m_streamBusy = false;
        {
            std::lock_guard<std::mutex> lock(m_statsMutex);
            m_streamTally.state = LMR_OUTPUT_STOPPED;
        }
        const char *err = obs_output_get_last_error(m_stream);
        blog(LOG_WARNING, "stream did not start: %s", err ? err : "?");
        notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_ERROR);
        return LMR_ERROR_FAILED;
    }
    return LMR_OK;
}

void Outputs::stopStreaming()
{
    if (!streaming())
        return;
    bool stoppedBetweenAttempts = false;
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_userStop = true;
        if (m_streamTally.state == LMR_OUTPUT_RECONNECTING && !m_attemptInFlight &&
            !obs_output_active(m_stream)) {
            // Between two attempts there is no output to stop and no signal to come.
            m_attemptPending = false;
            m_streamTally.state = LMR_OUTPUT_STOPPED;
            m_streamBusy = false;
            stoppedBetweenAttempts = true;
        }
    }
    if (stoppedBetweenAttempts) {
        clearSei();
        notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED);
        return;
    }
    obs_output_stop(m_stream);
}

int Outputs::startRecording()
{
    if (recording())
        return LMR_ERROR_STATE;
    const std::string &folder = m_settings.recordFolder;
    if (folder.empty() || !makeFolder(folder) || access(folder.c_str(), W_OK) != 0) {
        notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH);
        return LMR_ERROR_INVALID_ARGUMENT;
    }
    struct statvfs fs;
    if (statvfs(folder.c_str(), &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kMinFreeBytes) {
        notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_NO_SPACE);
        return LMR_ERROR_FAILED;
    }
    if (!ensureEncoders()) {
        notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_UNSUPPORTED_FORMAT);
        return LMR_ERROR_UNSUPPORTED;
    }
    // libobs writes the recording into a pipe to its muxer helper. When the helper ends early (disk
    // full, killed), the next write would raise SIGPIPE and end the whole program, broadcast included;
    // ignored, the write fails and the recording stops with an error event.
    struct sigaction current = {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
    if (!m_record) {
        OBSOutputAutoRelease out = obs_output_create("ffmpeg_muxer", "lmr_record", nullptr, nullptr);
        m_record = out.Get();
        if (!m_record) {
            notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_UNSUPPORTED_FORMAT);
            return LMR_ERROR_UNSUPPORTED;
        }
        signal_handler_t *sh = obs_output_get_signal_handler(m_record);
        signal_handler_connect(sh, "start", onRecordStart, this);
        signal_handler_connect(sh, "stop", onRecordStop, this);
    }
    m_recordPath = recordingFileName(folder, m_settings.recordMode);
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "path", m_recordPath.c_str());
    // Fragments keep an MP4 readable when the process dies mid-way; FLV is append-only anyway.
    if (m_settings.recordMode == 1)
        obs_data_set_string(s, "muxer_settings", "movflags=frag_keyframe+empty_moov+default_base_moof");
    obs_output_update(m_record, s);
    obs_output_set_video_encoder(m_record, m_video);
    obs_output_set_audio_encoder(m_record, m_audio, 0);
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        beginTally(m_recordTally);
        m_recordTally.state = LMR_OUTPUT_CONNECTING;
    }
    stopRecordWatch();
    m_recordFault = 0;
    m_recordBusy = true;
    if (!obs_output_start(m_record)) {
        m_recordBusy = false;
        {
            std::lock_guard<std::mutex> lock(m_statsMutex);
            m_recordTally.state = LMR_OUTPUT_STOPPED;
        }
        const char *err = obs_output_get_last_error(m_record);
        blog(LOG_WARNING, "recording did not start: %s", err ? err : "?");
        notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH);
        return LMR_ERROR_FAILED;
    }
    m_recordWatch = std::thread(&Outputs::recordWatchLoop, this, folder);
    return LMR_OK;
}

void Outputs::stopRecording()
{
    stopRecordWatch();
    if (recording())
        obs_output_stop(m_record);
}

void Outputs::recordWatchLoop(std::string folder)
{
    while (!m_recordWatchQuit && m_recordBusy) {
        int fault = 0;
        struct statvfs fs;
        if (access(folder.c_str(), W_OK) != 0)
            fault = LMR_EVENT_INVALID_RECORD_PATH;
        else if (statvfs(folder.c_str(), &fs) == 0 &&
                 static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kMinRunningFreeBytes)
            fault = LMR_EVENT_NO_SPACE;
        if (fault) {
            blog(LOG_WARNING, "recording stopped: %s",
                 fault == LMR_EVENT_NO_SPACE ? "disk full" : "folder gone");
            m_recordFault = fault;
            obs_output_stop(m_record);
            return;
        }
        for (int i = 0; i < 10 && !m_recordWatchQuit; ++i)
            usleep(50 * 1000);
    }
}

void Outputs::stopRecordWatch()
{
    m_recordWatchQuit = true;
    if (m_recordWatch.joinable())
        m_recordWatch.join();
    m_recordWatchQuit = false;
}

bool Outputs::streaming() const
{
    // Our own flag: libobs still calls the output active for a moment after its "stop" signal.
    return m_stream && m_streamBusy;
}

bool Outputs::recording() const
{
    return m_record && m_recordBusy;
}

std::string Outputs::recordingPath() const
{
    return m_recordPath;
}

bool Outputs::waitUntilReleased(int timeoutMs) const
{
    for (int waited = 0;; waited += 10) {
        bool held = (m_stream && obs_output_active(m_stream)) || (m_record && obs_output_active(m_record));
        if (!held)
            return true;
        if (waited >= timeoutMs)
            return false;
        usleep(10 * 1000);
    }
}

void Outputs::shutdown()
{
    stopReconnectThread();
    stopRecordWatch();
    stopStreaming();
    stopRecording();
    // Stopping is asynchronous; wait so that recordings are complete before libobs goes away.
    for (int i = 0; i < 200; ++i) {
        bool busy = (m_stream && obs_output_active(m_stream)) || (m_record && obs_output_active(m_record));
        if (!busy)
            break;
        usleep(25 * 1000);
    }
    for (obs_output_t *out : {m_stream.Get(), m_record.Get()})
        if (out && obs_output_active(out))
            obs_output_force_stop(out);
    for (OBSOutput *out : {&m_stream, &m_record}) {
        if (!*out)
            continue;
        signal_handler_t *sh = obs_output_get_signal_handler(*out);
        signal_handler_disconnect(sh, "start", out == &m_stream ? onStreamStart : onRecordStart, this);
        signal_handler_disconnect(sh, "stop", out == &m_stream ? onStreamStop : onRecordStop, this);
    }
    m_stream = nullptr;
    m_record = nullptr;
    m_service = nullptr;
    m_video = nullptr;
    m_audio = nullptr;
    m_encodersDirty = true;
}

void Outputs::onStreamStart(void *data, calldata_t *)
{
    Outputs *self = static_cast<Outputs *>(data);
    bool reconnected;
    {
        std::lock_guard<std::mutex> lock(self->m_statsMutex);
        reconnected = self->m_streamTally.state == LMR_OUTPUT_RECONNECTING;
        self->m_streamTally.state = LMR_OUTPUT_LIVE;
        self->m_streamTally.runFolded = false;
        self->m_streamTally.connectedAt = Clock::now();
        self->m_attempt = 0;
        self->m_attemptDelayMs = 0;
    }
    // About half a second of the stream (the kernel doubles it), at least 64 KB.
    const int bitrateKbps = self->m_settings.videoBitrate + self->m_settings.audioBitrate;
    capSendBuffers(serverPort(self->m_server), std::max(64 * 1024, bitrateKbps * 1000 / 8 / 2));
    // The broadcast never stopped for the application: a restored connection is no new start.
    if (!reconnected)
        self->notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED);
}

void Outputs::onStreamStop(void *data, calldata_t *cd)
{
    Outputs *self = static_cast<Outputs *>(data);
    int code = static_cast<int>(calldata_int(cd, "code"));
    blog(LOG_INFO, "stream stopped with code %d", code);
    bool report = true;
    bool gaveUp = false;
    bool userStop;
    {
        std::lock_guard<std::mutex> lock(self->m_statsMutex);
        userStop = self->m_userStop;
        Tally &t = self->m_streamTally;
        self->foldRun(t, self->m_stream);
        const bool wasUp = t.state == LMR_OUTPUT_LIVE || t.state == LMR_OUTPUT_RECONNECTING;
        const bool retryable =
            code == OBS_OUTPUT_DISCONNECTED || code == OBS_OUTPUT_CONNECT_FAILED || code == OBS_OUTPUT_ERROR;
        if (!userStop && wasUp && retryable) {
            if (t.state == LMR_OUTPUT_LIVE) {
                self->m_attempt = 0;
                self->m_outageStart = Clock::now();
            }
            t.state = LMR_OUTPUT_RECONNECTING;
            report = !self->scheduleReconnectLocked();
            gaveUp = report;
        }
        if (report) {
            t.state = LMR_OUTPUT_STOPPED;
            self->m_attemptPending = false;
            self->m_streamBusy = false;
        }
    }
    if (!report)
        return;
    // Timed user data belongs to the stream that ended.
    clearSei();
    int event = code == OBS_OUTPUT_SUCCESS || userStop ? LMR_EVENT_STOPPED : streamEventCode(code);
    self->notify(LMR_EVENT_TYPE_STREAM, gaveUp ? LMR_EVENT_DISCONNECTED : event);
}

void Outputs::onRecordStart(void *data, calldata_t *)
{
    Outputs *self = static_cast<Outputs *>(data);
    {
        std::lock_guard<std::mutex> lock(self->m_statsMutex);
        self->m_recordTally.state = LMR_OUTPUT_LIVE;
        self->m_recordTally.runFolded = false;
        self->m_recordTally.connectedAt = Clock::now();
    }
    self->notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED);
}

void Outputs::onRecordStop(void *data, calldata_t *cd)
{
    {
        std::lock_guard<std::mutex> lock(static_cast<Outputs *>(data)->m_statsMutex);
        static_cast<Outputs *>(data)->m_recordTally.state = LMR_OUTPUT_STOPPED;
    }
    static_cast<Outputs *>(data)->m_recordBusy = false;
    int code = static_cast<int>(calldata_int(cd, "code"));
    const int fault = static_cast<Outputs *>(data)->m_recordFault.exchange(0);
    static_cast<Outputs *>(data)->notify(LMR_EVENT_TYPE_RECORD, fault ? fault
                                                                : code == OBS_OUTPUT_SUCCESS
                                                                    ? LMR_EVENT_STOPPED
                                                                    : recordEventCode(code));
}

} // namespace lmr
