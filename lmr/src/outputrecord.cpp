// The recording output, and the watch on its folder while it runs.
#include "outputs.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <lmr/lmr.h>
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

// What keeps the folder from taking the recording: LMR_EVENT_INVALID_RECORD_PATH when it cannot be
// written, LMR_EVENT_NO_SPACE when it is (nearly) full, 0 when nothing does.
int folderFault(const std::string &folder)
{
    struct statvfs fs;
    if (access(folder.c_str(), W_OK) != 0)
        return LMR_EVENT_INVALID_RECORD_PATH;
    if (statvfs(folder.c_str(), &fs) == 0 &&
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kMinRunningFreeBytes)
        return LMR_EVENT_NO_SPACE;
    return 0;
}

} // namespace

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
    m_recordFolder = folder;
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
        if (const int fault = folderFault(folder)) {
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
    Outputs *self = static_cast<Outputs *>(data);
    {
        std::lock_guard<std::mutex> lock(self->m_statsMutex);
        self->m_recordTally.state = LMR_OUTPUT_STOPPED;
    }
    self->m_recordBusy = false;
    const int code = static_cast<int>(calldata_int(cd, "code"));
    int event = self->m_recordFault.exchange(0);
    // The muxer reports a failed write as a plain error, often before the watch sees the folder
    // fill up: the folder says why.
    if (!event && code != OBS_OUTPUT_SUCCESS)
        event = folderFault(self->m_recordFolder);
    if (!event)
        event = code == OBS_OUTPUT_SUCCESS ? LMR_EVENT_STOPPED : recordEventCode(code);
    self->notify(LMR_EVENT_TYPE_RECORD, event);
}

} // namespace lmr
