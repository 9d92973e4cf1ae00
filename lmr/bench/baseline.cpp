// The benchmark's scene built on libobs alone: what the engine's work costs without the engine.
#include "bench.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <obs-nix-platform.h>
#include <obs.h>
#include <string>
#include <thread>
#include <util/base.h>

namespace {

// Each module is opened from fixed system plugin paths in runBaseline; one that fails to open is
// skipped silently, so its absence shows up only later, when its source, encoder or output type
// cannot be created.
const char *const kModules[] = {"obs-ffmpeg", "obs-x264", "obs-outputs", "image-source", "text-freetype2"};

void quietLog(int level, const char *format, va_list args, void *)
{
    // Lower levels are more severe in libobs, so only errors reach stderr; warnings, info and
    // debug lines are dropped.
    if (level > LOG_ERROR)
        return;
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

// A bare RTMP target (the provider catalogue module reaches for the internet).
struct Target
{
    std::string url, key;
};
void *targetCreate(obs_data_t *s, obs_service_t *)
{
    return new Target{obs_data_get_string(s, "server"), obs_data_get_string(s, "key")};
}
void targetDestroy(void *d)
{
    delete static_cast<Target *>(d);
}
const char *targetUrl(void *d)
{
    return static_cast<Target *>(d)->url.c_str();
}
const char *targetKey(void *d)
{
    return static_cast<Target *>(d)->key.c_str();
}
const char *targetName(void *)
{
    return "bench target";
}

obs_sceneitem_t *place(obs_scene_t *scene, obs_source_t *src, float x, float y, float w, float h)
{
    obs_sceneitem_t *item = obs_scene_add(scene, src);
    // Inner scaling fits the source inside the w by h box with its aspect ratio kept; pos is the
    // box's top-left corner.
    obs_sceneitem_set_bounds_type(item, OBS_BOUNDS_SCALE_INNER);
    vec2 pos = {x, y}, bounds = {w, h};
    obs_sceneitem_set_pos(item, &pos);
    obs_sceneitem_set_bounds(item, &bounds);
    return item;
}

} // namespace

BenchResult runBaseline(const BenchConfig &cfg)
{
    BenchResult r;
    // The handler is installed before obs_startup so startup messages are filtered as well.
    base_set_log_handler(quietLog, nullptr);
    // XInitThreads must come before any other Xlib call, because the display handed to libobs is
    // used from its graphics thread.
    XInitThreads();
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        r.error = "no X display";
        return r;
    }
    // The platform and display must be set before obs_startup, which sets up graphics on them.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(dpy);
    if (!obs_startup("en-US", nullptr, nullptr)) {
        r.error = "obs_startup failed";
        return r;
    }
    obs_video_info ovi = {};
    ovi.graphics_module = "libobs-opengl";
    ovi.fps_num = static_cast<uint32_t>(cfg.fps);
    ovi.fps_den = 1;
    ovi.base_width = ovi.output_width = static_cast<uint32_t>(cfg.width);
    ovi.base_height = ovi.output_height = static_cast<uint32_t>(cfg.height);
    ovi.output_format = VIDEO_FORMAT_NV12;
    ovi.gpu_conversion = true;
    ovi.colorspace = VIDEO_CS_709;
    ovi.range = VIDEO_RANGE_PARTIAL;
    ovi.scale_type = OBS_SCALE_BILINEAR;
    obs_audio_info oai = {44100, SPEAKERS_STEREO};
    // Video and audio must be reset before modules load and any source or encoder is created; on
    // failure libobs is shut down before returning.
    if (obs_reset_video(&ovi) != OBS_VIDEO_SUCCESS || !obs_reset_audio(&oai)) {
        r.error = "video/audio reset failed";
        obs_shutdown();
        return r;
    }
    for (const char *name : kModules) {
        obs_module_t *module = nullptr;
        std::string bin = std::string("/usr/lib/x86_64-linux-gnu/obs-plugins/") + name + ".so";
        std::string data = std::string("/usr/share/obs/obs-plugins/") + name;
        if (obs_open_module(&module, bin.c_str(), data.c_str()) == MODULE_SUCCESS)
            obs_init_module(module);
    }
    // obs_post_load_modules runs once, after every module in kModules has been tried.
    obs_post_load_modules();
    obs_service_info svc = {};
    svc.id = "bench_target";
    svc.get_name = targetName;
    svc.create = targetCreate;
    svc.destroy = targetDestroy;
    svc.get_url = targetUrl;
    svc.get_key = targetKey;
    obs_register_service(&svc);

    // Positions are written for a 1080-line canvas and scaled to the output height. For example,
    // at 1280x720, k is about 0.667, so the picture's 400x200 box becomes about 267x133 at x =
    // 1280 - 280 = 1000, y of about 13.
    const float k = static_cast<float>(cfg.height) / 1080.f;
    obs_scene_t *scene = obs_scene_create("bench");
    obs_data_t *s = obs_data_create();
    obs_data_set_bool(s, "is_local_file", true);
    obs_data_set_string(s, "local_file", cfg.clip.c_str());
    obs_data_set_bool(s, "looping", true);
    obs_source_t *video = obs_source_create("ffmpeg_source", "video", s, nullptr);
    obs_data_release(s);
    place(scene, video, 0, 0, static_cast<float>(cfg.width), static_cast<float>(cfg.height));
    s = obs_data_create();
    obs_data_set_string(s, "file", cfg.image.c_str());
    obs_source_t *picture = obs_source_create("image_source", "picture", s, nullptr);
    obs_data_release(s);
    place(scene, picture, cfg.width - 420 * k, 20 * k, 400 * k, 200 * k);
    s = obs_data_create();
    obs_data_t *font = obs_data_create();
    obs_data_set_string(font, "face", "WenQuanYi Micro Hei");
    obs_data_set_int(font, "size", 64);
    obs_data_set_obj(s, "font", font);
    obs_data_release(font);
    obs_data_set_string(s, "text", "Benchmark 基准");
    obs_source_t *title = obs_source_create("text_ft2_source_v2", "title", s, nullptr);
    obs_data_release(s);
    place(scene, title, 40 * k, 960 * k, 600 * k, 80 * k);
    obs_set_output_source(0, obs_scene_get_source(scene));

    s = obs_data_create();
    // CBR at cfg.bitrate kbit/s, with a keyframe every 2 seconds.
    obs_data_set_string(s, "rate_control", "CBR");
    obs_data_set_int(s, "bitrate", cfg.bitrate);
    obs_data_set_int(s, "keyint_sec", 2);
    obs_data_set_string(s, "preset", "veryfast");
    obs_data_set_string(s, "profile", "main");
    obs_encoder_t *venc = obs_video_encoder_create("obs_x264", "bench_video", s, nullptr);
    obs_data_release(s);
    s = obs_data_create();
    obs_data_set_int(s, "bitrate", 128);
    obs_encoder_t *aenc = obs_audio_encoder_create("ffmpeg_aac", "bench_audio", s, 0, nullptr);
    obs_data_release(s);
    obs_encoder_set_video(venc, obs_get_video());
    obs_encoder_set_audio(aenc, obs_get_audio());

    s = obs_data_create();
    obs_data_set_string(s, "server", cfg.server.c_str());
    obs_data_set_string(s, "key", cfg.key.c_str());
    obs_service_t *service = obs_service_create("bench_target", "bench_target", s, nullptr);
    obs_data_release(s);
    obs_output_t *stream = obs_output_create("rtmp_output", "bench_stream", nullptr, nullptr);
    // Stream and recording share one video encoder and one audio encoder, so each frame is encoded
    // once for both outputs.
    obs_output_set_video_encoder(stream, venc);
    obs_output_set_audio_encoder(stream, aenc, 0);
    obs_output_set_service(stream, service);
    s = obs_data_create();
    std::string path = cfg.recordFolder;
    // The record folder is created before the muxer is given baseline.flv inside it.
    std::system(("mkdir -p '" + path + "'").c_str());
    path += "/baseline.flv";
    obs_data_set_string(s, "path", path.c_str());
    obs_output_t *record = obs_output_create("ffmpeg_muxer", "bench_record", s, nullptr);
    obs_data_release(s);
    obs_output_set_video_encoder(record, venc);
    obs_output_set_audio_encoder(record, aenc, 0);

    unsigned long long rendered0 = obs_get_total_frames(), lagged0 = obs_get_lagged_frames();
    auto start = std::chrono::steady_clock::now();
    r.cpuAtStart = processCpuSeconds();
    // The recording starts only if the stream started; a failure of either leaves started false.
    bool started = obs_output_start(stream) && obs_output_start(record);
    if (started) {
        std::this_thread::sleep_for(std::chrono::seconds(cfg.seconds));
        // sampleCounters overwrites framesRendered and framesLagged with libobs' running totals,
        // which is why the snapshots are subtracted afterwards.
        sampleCounters(r, "bench_stream", "bench_record");
        r.cpuAtSample = processCpuSeconds();
        r.framesRendered -= rendered0;
        r.framesLagged -= lagged0;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    obs_output_stop(record);
    obs_output_stop(stream);
    // Waits at most 200 × 25 ms = 5 s for both outputs to finish stopping before their references
    // are dropped.
    for (int i = 0; i < 200 && (obs_output_active(record) || obs_output_active(stream)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    obs_output_release(record);
    obs_output_release(stream);
    obs_service_release(service);
    obs_encoder_release(venc);
    obs_encoder_release(aenc);
    // The output channel is cleared before the sources and scene are released, and obs_shutdown
    // comes last, after every object has been released.
    obs_set_output_source(0, nullptr);
    obs_source_release(video);
    obs_source_release(picture);
    obs_source_release(title);
    obs_scene_release(scene);
    obs_shutdown();
    // ok reflects only whether the outputs started; this path does not count later output
    // failures.
    r.ok = started;
    if (!started)
        r.error = "outputs did not start";
    return r;
}
