#include "outputs.h"

#include "ownsources.h"
#include "seiencoder.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <lmr/lmr.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace lmr {
namespace {

// Below this, a recording would fail within seconds: refuse it up front.
const unsigned long long kMinFreeBytes = 32ull * 1024 * 1024;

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
    // libobs grows the delay by half each attempt; a lost stream is reported after the last one.
    obs_output_set_reconnect_settings(m_stream, kReconnectAttempts, kReconnectFirstDelaySec);
    m_streamBusy = true;
    if (!obs_output_start(m_stream)) {
        m_streamBusy = false;
        const char *err = obs_output_get_last_error(m_stream);
        blog(LOG_WARNING, "stream did not start: %s", err ? err : "?");
        notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_CONNECT_ERROR);
        return LMR_ERROR_FAILED;
    }
    return LMR_OK;
}

void Outputs::stopStreaming()
{
    if (streaming())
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
    m_recordBusy = true;
    if (!obs_output_start(m_record)) {
        m_recordBusy = false;
        const char *err = obs_output_get_last_error(m_record);
        blog(LOG_WARNING, "recording did not start: %s", err ? err : "?");
        notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_INVALID_RECORD_PATH);
        return LMR_ERROR_FAILED;
    }
    return LMR_OK;
}

void Outputs::stopRecording()
{
    if (recording())
        obs_output_stop(m_record);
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
    static_cast<Outputs *>(data)->notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED);
}

void Outputs::onStreamStop(void *data, calldata_t *cd)
{
    static_cast<Outputs *>(data)->m_streamBusy = false;
    // Timed user data belongs to the stream that ended.
    clearSei();
    int code = static_cast<int>(calldata_int(cd, "code"));
    static_cast<Outputs *>(data)->notify(
        LMR_EVENT_TYPE_STREAM, code == OBS_OUTPUT_SUCCESS ? LMR_EVENT_STOPPED : streamEventCode(code));
}

void Outputs::onRecordStart(void *data, calldata_t *)
{
    static_cast<Outputs *>(data)->notify(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED);
}

void Outputs::onRecordStop(void *data, calldata_t *cd)
{
    static_cast<Outputs *>(data)->m_recordBusy = false;
    int code = static_cast<int>(calldata_int(cd, "code"));
    static_cast<Outputs *>(data)->notify(
        LMR_EVENT_TYPE_RECORD, code == OBS_OUTPUT_SUCCESS ? LMR_EVENT_STOPPED : recordEventCode(code));
}

} // namespace lmr
