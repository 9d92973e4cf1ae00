/*
 * Brings libobs up once per process and keeps it alive across engine sessions. start opens the X
 * display, selects EGL on X11, starts libobs, applies the video and audio formats, registers the
 * engine's own source types and loads a fixed list of modules. stop only parks the video at a tiny
 * format, and shutdown ends libobs. m_started records that libobs is up and m_running that a
 * session uses it. m_video is the last format applied: resetVideo compares against it and falls
 * back to it. Log lines go to stderr, filtered by the LMR_OBS_LOG variable.
 */
#include "obsruntime.h"

#include "decoderfit.h"
#include "ownsources.h"

#include <X11/Xlib.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <obs-nix-platform.h>
#include <obs.h>
#include <util/base.h>

namespace lmr {
namespace {

const char *const kPluginBinDir = LMR_OBS_PLUGIN_BIN_DIR;
const char *const kPluginDataDir = LMR_OBS_PLUGIN_DATA_DIR;

// Only what the engine uses: loading every module makes some of them reach for the internet.
const char *const kModules[] = {"obs-ffmpeg",   "obs-x264",         "obs-outputs",
                                "image-source", "text-freetype2",   "linux-capture",
                                "linux-v4l2",   "linux-pulseaudio", "obs-filters"};
// A failure to load one of these fails start; any other module only logs a warning.
const char *const kRequiredModules[] = {"obs-ffmpeg", "obs-x264", "obs-outputs"};

// The display is opened at most once per process, by call_once, and XInitThreads runs before it,
// as Xlib requires for use from several threads.
Display *g_display = nullptr;
std::once_flag g_displayOnce;

int logThreshold()
{
    // An unset or unknown value shows errors only. In libobs a lower level is more severe, so
    // "info" lets through info, warnings and errors but not debug.
    const char *level = std::getenv("LMR_OBS_LOG");
    if (!level)
        return LOG_ERROR;
    if (!std::strcmp(level, "debug"))
        return LOG_DEBUG;
    if (!std::strcmp(level, "info"))
        return LOG_INFO;
    if (!std::strcmp(level, "warning"))
        return LOG_WARNING;
    return LOG_ERROR;
}

void logHandler(int level, const char *format, va_list args, void *)
{
    // Being static, the variable is read once, at the first message.
    static const int threshold = logThreshold();
    if (level > threshold)
        return;
    char buffer[4096];
    // Longer messages are cut to fit the buffer.
    vsnprintf(buffer, sizeof buffer, format, args);
    std::fprintf(stderr, "[lmr/obs] %s\n", buffer);
    // Errors are flushed at once so they appear even if the process ends soon after.
    if (level == LOG_ERROR)
        std::fflush(stderr);
}

bool isRequired(const char *name)
{
    for (const char *r : kRequiredModules)
        if (!std::strcmp(r, name))
            return true;
    return false;
}

obs_video_info makeVideoInfo(const VideoFormat &v)
{
    obs_video_info ovi = {};
    ovi.graphics_module = "libobs-opengl";
    ovi.fps_num = static_cast<uint32_t>(v.fpsNum);
    ovi.fps_den = static_cast<uint32_t>(v.fpsDen);
    // Base and output share one size, so libobs does no scaling between canvas and output.
    ovi.base_width = ovi.output_width = static_cast<uint32_t>(v.width);
    ovi.base_height = ovi.output_height = static_cast<uint32_t>(v.height);
    ovi.output_format = VIDEO_FORMAT_NV12;
    ovi.adapter = 0;
    // CPU conversion produced solid green frames on this libobs.
    ovi.gpu_conversion = true;
    ovi.colorspace = VIDEO_CS_709;
    ovi.range = VIDEO_RANGE_PARTIAL;
    ovi.scale_type = OBS_SCALE_BILINEAR;
    return ovi;
}

} // namespace

void *ObsRuntime::display()
{
    std::call_once(g_displayOnce, [] {
        XInitThreads();
        g_display = XOpenDisplay(nullptr);
    });
    return g_display;
}

bool ObsRuntime::start(const VideoFormat &video, const AudioFormat &audio, const std::string &moduleConfigDir)
{
    if (m_running)
        return true;
    m_error.clear();
    if (m_started) {
        // libobs stays up between engine sessions: its plugins keep state that a second
        // start-up in the same process does not survive.
        m_running = true;
        // stop parked video at a different format, so the recorded one is zeroed to keep
        // resetVideo from taking its equality shortcut.
        m_video = VideoFormat{0, 0, 0, 0};
        if (!resetVideo(video) || !resetAudio(audio)) {
            m_error = "video or audio restart failed";
            m_running = false;
            return false;
        }
        return true;
    }
    base_set_log_handler(logHandler, nullptr);

    // The platform display must be set before obs_startup.
    void *dpy = display();
    if (!dpy) {
        m_error = "cannot open the X display";
        return false;
    }
    // GLX asserts in this libobs; EGL on X11 works.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(dpy);

    fitDecoders();

    // Plugins keep their settings under the module configuration folder; without one they
    // write into whatever the current directory is.
    if (!obs_startup("en-US", moduleConfigDir.c_str(), nullptr)) {
        m_error = "libobs start-up failed";
        return false;
    }
    // m_started is set before the video reset, so shutdown on the failure paths below really calls
    // obs_shutdown, and the next start begins from scratch.
    m_started = true;
    m_running = true;

    m_video = video;
    obs_video_info ovi = makeVideoInfo(video);
    int rc = obs_reset_video(&ovi);
    if (rc != OBS_VIDEO_SUCCESS) {
        m_error = "video start failed (" + std::to_string(rc) + ")";
        shutdown();
        return false;
    }
    if (!resetAudio(audio)) {
        m_error = "audio start failed";
        shutdown();
        return false;
    }
    // The engine's own types are registered before any module loads.
    registerOwnTypes();
    if (!loadModules()) {
        shutdown();
        return false;
    }
    return true;
}

bool ObsRuntime::loadModules()
{
    for (const char *name : kModules) {
        // The configured folders are joined to the name directly, so each must end with a path
        // separator.
        std::string bin = std::string(kPluginBinDir) + name + ".so";
        std::string data = std::string(kPluginDataDir) + name;
        obs_module_t *module = nullptr;
        int rc = obs_open_module(&module, bin.c_str(), data.c_str());
        // obs_init_module runs only when the open succeeded.
        bool ok = rc == MODULE_SUCCESS && obs_init_module(module);
        if (!ok && isRequired(name)) {
            m_error = std::string("cannot load the module ") + name;
            return false;
        }
        if (!ok)
            blog(LOG_WARNING, "module %s not loaded (%d)", name, rc);
    }
    // Runs once, after all modules have been tried.
    obs_post_load_modules();
    return true;
}

void ObsRuntime::stop()
{
    if (!m_running)
        return;
    // Park: a tiny, slow canvas costs next to nothing while no engine session runs.
    resetVideo(VideoFormat{16, 16, 1, 1});
    m_running = false;
}

void ObsRuntime::shutdown()
{
    if (!m_started)
        return;
    obs_shutdown();
    m_started = false;
    m_running = false;
}

bool ObsRuntime::resetVideo(const VideoFormat &video)
{
    if (!m_started)
        return false;
    // The same format needs no reset.
    if (video == m_video)
        return true;
    obs_video_info ovi = makeVideoInfo(video);
    int rc = obs_reset_video(&ovi);
    if (rc != OBS_VIDEO_SUCCESS) {
        blog(LOG_WARNING, "video reset to %dx%d failed (%d)", video.width, video.height, rc);
        // A failed reset can leave no video at all: go back to the format that worked.
        if (rc != OBS_VIDEO_CURRENTLY_ACTIVE) {
            obs_video_info old = makeVideoInfo(m_video);
            obs_reset_video(&old);
        }
        return false;
    }
    // m_video changes only on success, so it always names a format that worked.
    m_video = video;
    return true;
}

bool ObsRuntime::resetAudio(const AudioFormat &audio)
{
    if (!m_started)
        return false;
    obs_audio_info oai = {};
    oai.samples_per_sec = static_cast<uint32_t>(audio.sampleRate);
    // Any channel count other than 1 becomes stereo, so 6 also gives stereo.
    oai.speakers = audio.channels == 1 ? SPEAKERS_MONO : SPEAKERS_STEREO;
    if (!obs_reset_audio(&oai))
        return false;
    // m_audio records the format only when libobs accepted it.
    m_audio = audio;
    return true;
}

} // namespace lmr
