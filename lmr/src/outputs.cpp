// The stream and recording outputs with their shared encoders: the encoders, the stream's start and
// stop, and the end of both (reconnection, the recording and the figures have files of their own).
#include "outputs.h"

#include "encoderfit.h"
#include "ownsources.h"
#include "seiencoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lmr/lmr.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lmr {
namespace {

bool validServer(const std::string &server)
{
    // compare(0, n, p) on a string shorter than p compares the whole string with p and does not
    // throw, so a short server just fails the test.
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
    // The host runs up to the first '/' after the scheme, or to the end of the string when no path
    // follows.
    const size_t hostEnd = server.find('/', hostStart + 3);
    const std::string host = server.substr(
        hostStart + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart - 3);
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || host.find(']', colon) != std::string::npos)
        return secure ? 443 : 1935;
    // atoi yields 0 for an empty or non-numeric port, such as "host:"; capSendBuffers treats 0 as
    // "do nothing".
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
    // Scans at most 4096 descriptors. If sysconf returns -1, the loop does not run.
    const long maxFd = std::min(sysconf(_SC_OPEN_MAX), 4096L);
    for (int fd = 0; fd < maxFd; ++fd) {
        int type = 0;
        socklen_t len = sizeof type;
        // Closed descriptors and non-sockets fail here, and datagram sockets are skipped.
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
            continue;
        sockaddr_storage peer = {};
        socklen_t peerLen = sizeof peer;
        // Sockets that are not connected fail getpeername and are skipped.
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
            continue;
        int peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_port);
        // Every connected TCP socket in the process whose peer has this port gets the cap, whoever
        // opened it. A setsockopt failure is ignored.
        if (peerPort == port)
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    }
}

} // namespace

// Both OBS_OUTPUT_UNSUPPORTED and OBS_OUTPUT_ENCODE_ERROR map to the same event. Any other code,
// including OBS_OUTPUT_ERROR, becomes LMR_EVENT_CONNECT_ERROR.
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

Outputs::Outputs(Notifier notifier) : m_notify(std::move(notifier))
{
}

// Runs shutdown, so the threads and outputs are stopped before the members they use are destroyed.
Outputs::~Outputs()
{
    shutdown();
}

void Outputs::notify(int type, int code)
{
    // An empty notifier is allowed; events are then dropped.
    if (m_notify)
        m_notify(type, code);
}

// Only stores the values; they reach the service at the next startStreaming.
void Outputs::setTarget(const std::string &server, const std::string &key)
{
    m_server = server;
    m_key = key;
}

void Outputs::setEncodeSettings(const EncodeSettings &s)
{
    m_settings = s;
    // The dirty flag makes the next ensureEncoders apply the settings even when the fit is
    // unchanged. While an output runs, the new settings wait for a start with idle encoders.
    m_encodersDirty = true;
    if (!anyActive())
        applyEncoderSettings();
}

// The AutoRelease temporaries drop the creation reference once the member holds its own. If either
// creation fails, this returns false and the next call retries whichever encoder is still null.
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
    // Settings are refitted and applied only while both encoders are idle. With a recording
    // running, the stream joins the encoders as they are.
    if (!obs_encoder_active(m_video) && !obs_encoder_active(m_audio)) {
        // Fitted again at each start: what else the machine runs changes between broadcasts.
        const EncoderFit fit = fitEncoder(std::thread::hardware_concurrency(),
                                          obs_get_average_frame_time_ns(), obs_get_frame_interval_ns());
        if (m_encodersDirty || fit.preset != m_fit.preset || fit.threads != m_fit.threads) {
            {
                // The figures read m_fit from other threads, hence the lock.
                std::lock_guard<std::mutex> lock(m_statsMutex);
                m_fit = fit;
            }
            applyEncoderSettings();
        }
    }
    return true;
}

// Non-positive bitrates fall back to 800 and 64 kbit/s, and a non-positive keyframe interval falls
// back to LMR_AUTO_KEYFRAME_SECONDS. Any videoMode but 1 means CBR. The buffer size equals the
// bitrate. Without encoders it returns with the dirty flag still set.
void Outputs::applyEncoderSettings()
{
    if (!m_video || !m_audio)
        return;
    OBSDataAutoRelease v = obs_data_create();
    int bitrate = m_settings.videoBitrate > 0 ? m_settings.videoBitrate : 800;
    obs_data_set_string(v, "rate_control", m_settings.videoMode == 1 ? "VBR" : "CBR");
    obs_data_set_int(v, "bitrate", bitrate);
    obs_data_set_int(v, "buffer_size", bitrate);
    obs_data_set_int(v, "keyint_sec",
                     m_settings.keyframeSeconds > 0 ? m_settings.keyframeSeconds : LMR_AUTO_KEYFRAME_SECONDS);
    obs_data_set_string(v, "preset", presetName(m_fit.preset));
    obs_data_set_string(v, "x264opts", x264Options(m_fit).c_str());
    obs_data_set_string(v, "profile", "main");
    obs_data_set_string(v, "tune", "");
    obs_encoder_update(m_video, v);

    OBSDataAutoRelease a = obs_data_create();
    obs_data_set_int(a, "bitrate", m_settings.audioBitrate > 0 ? m_settings.audioBitrate : 64);
    obs_encoder_update(m_audio, a);
    m_encodersDirty = false;
}

// Validates, prepares the encoders, service and output, resets the figures and reconnection state,
// then starts. Every failure is both notified and returned; a second call while streaming is
// refused.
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
    // The service is created once and then only updated, so a new server or key takes effect here.
    if (!m_service) {
        OBSServiceAutoRelease svc = obs_service_create(kStreamServiceId, "lmr_target", s, nullptr);
        m_service = svc.Get();
    } else {
        obs_service_update(m_service, s);
    }
    // The output and its signal handlers are set up once and reused on later starts, so the
    // handlers are never connected twice.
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
        // onStreamStop, the reconnect thread and stats read this state from other threads, so it
        // is reset under the lock.
        std::lock_guard<std::mutex> lock(m_statsMutex);
        beginTally(m_streamTally);
        m_streamTally.state = LMR_OUTPUT_CONNECTING;
        m_userStop = false;
        m_attempt = 0;
        m_attemptDelayMs = 0;
        m_attemptPending = false;
    }
    // The reconnect thread starts with the first stream and stays across later starts.
    if (!m_reconnectThread.joinable())
        m_reconnectThread = std::thread(&Outputs::reconnectLoop, this);
    // Same fallbacks as applyEncoderSettings, e.g. videoBitrate 0 gives 800 kbit/s.
    m_chosenKbps = m_settings.videoBitrate > 0 ? m_settings.videoBitrate : 800;
    m_audioKbps = m_settings.audioBitrate > 0 ? m_settings.audioBitrate : 64;
    m_streamPort = serverPort(m_server);
    ++m_streamRun;
    setAdaptive(m_adaptive);
    // The flag is set before obs_output_start, so a signal that arrives from libobs during the
    // call already sees the stream as busy.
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
    // The extra destinations join the running encoders; they never hold up the stream.
    m_destinations.start(m_video, m_audio);
    return LMR_OK;
}

// Refused while streaming; the targets are used from the next start.
bool Outputs::setDestinations(const std::vector<DestinationTarget> &targets)
{
    if (streaming())
        return false;
    m_destinations.setTargets(targets);
    return true;
}

void Outputs::stopStreaming()
{
    // Destinations are stopped even when the main stream is not running.
    m_destinations.stop();
    if (!streaming())
        return;
    bool stoppedBetweenAttempts = false;
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_userStop = true;
        // With no attempt in flight and the output inactive, nothing will signal a stop. Otherwise
        // obs_output_stop is called, and onStreamStop sees m_userStop and reports
        // LMR_EVENT_STOPPED.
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

// Polls every 10 ms. A timeout of 0 checks once; 100 checks up to 11 times.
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

// The threads stop first, so nothing restarts an output during the stop. The wait is at most 200 ×
// 25 ms = 5 s, and any output still active is then forced. Handlers are disconnected before the
// references drop, so no callback reaches this object afterwards.
void Outputs::shutdown()
{
    stopAdaptThread();
    m_destinations.stop();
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
    // Re-created encoders will then get the settings at their first start.
    m_encodersDirty = true;
}

// Runs on a libobs thread for both the first connection and each successful reconnection.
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

// First folds the ended run's counters into the tally. A drop from LIVE or RECONNECTING, not asked
// for by the user and with a retryable code, is rescheduled. A drop from LIVE restarts the outage
// window and the attempt count; a drop while reconnecting keeps both. A failed first connection
// (CONNECTING) is reported directly.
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
            // False from the scheduler means the outage window has passed, so the stop is reported
            // as LMR_EVENT_DISCONNECTED.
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
    // A user stop or a clean end reads as stopped; anything else goes through streamEventCode.
    int event = code == OBS_OUTPUT_SUCCESS || userStop ? LMR_EVENT_STOPPED : streamEventCode(code);
    self->notify(LMR_EVENT_TYPE_STREAM, gaveUp ? LMR_EVENT_DISCONNECTED : event);
}

} // namespace lmr
