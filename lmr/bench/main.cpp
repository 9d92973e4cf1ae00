// lmr_bench: streams to a local RTMP server and records a fixed scene (looping video, picture,
// text) for a while, then prints frames rendered, lagged and dropped, CPU seconds per frame and
// peak memory. "--baseline" runs the same work on libobs directly, so the engine's overhead shows.
//
//   lmr_bench [--seconds N] [--baseline] [--size WxH] [--fps N] [--bitrate kbps] [--server URL]
//             [--stats-every MS] [--levels-every MS] [--destinations N] [--destination-cost] [--preview WxH]
//             [--report-every S] [--save-scene FOLDER]
// "--destinations" streams to N extra destinations beside the stream (the same local server under
// keys of their own); "--destination-cost" runs the scene with no extra destination and then with one
// and prints what the extra one costs in CPU, relative to the single-destination run.
// "--save-scene" only writes the scene's media into FOLDER and saves the scene as the program's scene
// file (LMRSave, in the data folder XDG_DATA_HOME names), for the whole-program benchmark.
// "--preview" shows the composition in a window of that size, as the program's main window does.
// "--levels-every" reads the signal levels (LMRGetAudioLevels) at that interval, as the program's
// meters do (50 ms), and prints what the reading cost.
// "--stats-every" reads the output figures (LMRGetOutputStats) at that interval, as the program's
// health mark does, and prints what the reading cost. Every minute (or every "--report-every"
// seconds) and at the end a line gives the resident and peak memory and the frames lagged since the
// previous line, so a long run shows whether memory stays flat and when frames lagged.
#include "bench.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <lmr/lmr.h>
#include <memory>
#include <obs.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_failures{0};

void onEvent(void *, int type, int code)
{
    if (code < 0) {
        std::fprintf(stderr, "engine event: output %d failed with %d\n", type, code);
        ++g_failures;
    }
}

int run(const std::string &cmd)
{
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string makeTempDir()
{
    char tmpl[] = "/tmp/lmr_bench_XXXXXX";
    const char *d = mkdtemp(tmpl);
    return d ? d : "";
}

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

double threadCpuSeconds()
{
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int pickPort()
{
    return 20000 + static_cast<int>(getpid() % 20000);
}

// A plain X window for the preview display, on a connection of its own (libobs has its own).
struct PreviewWindow
{
    Display *display = nullptr;
    Window window = 0;

    bool open(int width, int height)
    {
        display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        return true;
    }
    ~PreviewWindow()
    {
        if (display) {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
};

// The program's typical scene: a looping clip over the whole canvas, a picture at the top right and a
// line of text at the bottom.
void buildScene(const BenchConfig &cfg, int canvasWidth)
{
    LMRMediaSettings m = {};
    m.input = cfg.clip.c_str();
    m.isLocalFile = 1;
    m.looping = 1;
    m.visible = 1;
    CreateSource(LMR_SOURCE_MEDIA, "video", &m, 1, -1);
    LMRImageSettings img = {};
    img.file = cfg.image.c_str();
    img.visible = 1;
    CreateSource(LMR_SOURCE_IMAGE, "picture", &img, 1, -1);
    LMRSetSourceTransformInfo("picture", canvasWidth - 420, 20, 400, 200);
    LMRTextSettings t = {};
    t.text = "Benchmark 基准";
    t.face = "Sans";
    t.fontSize = 64;
    t.align = "left";
    t.color = 0xFFFFFF;
    t.opacity = 100;
    t.visible = 1;
    CreateSource(LMR_SOURCE_TEXT, "title", &t, 1, -1);
    LMRSetSourceTransformInfo("title", 40, 960, 600, 80);
}

BenchResult runEngine(const BenchConfig &cfg)
{
    BenchResult r;
    PreviewWindow preview;
    if (cfg.previewWidth > 0 && !preview.open(cfg.previewWidth, cfg.previewHeight)) {
        r.error = "cannot open a preview window";
        return r;
    }
    LMRInitParam p = {};
    p.previewWindow = static_cast<LMRWindowHandle>(preview.window);
    p.previewWidth = cfg.previewWidth;
    p.previewHeight = cfg.previewHeight;
    p.canvasWidth = static_cast<int>(1080.0f * cfg.width / cfg.height);
    p.canvasHeight = 1080;
    p.eventCallback = onEvent;
    if (LMRInit(&p) != LMR_OK) {
        r.error = "LMRInit failed";
        return r;
    }
    std::string size = std::to_string(cfg.width) + "*" + std::to_string(cfg.height);
    std::string fps = std::to_string(cfg.fps);
    LMROutputSettings o = {};
    o.resolution = size.c_str();
    o.videoMode = 2;
    o.videoBitrate = cfg.bitrate;
    o.frameRate = fps.c_str();
    o.keyframeInterval = 2;
    o.audioBitrate = 128;
    o.audioSampleRate = 44100;
    o.audioChannels = 2;
    o.recordPath = cfg.recordFolder.c_str();
    o.recordMode = 2;
    LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &o);

    buildScene(cfg, p.canvasWidth);

    LMRStreamSettings s = {};
    s.server = cfg.server.c_str();
    s.key = cfg.key.c_str();
    LMRSetNewSettings(LMR_SETTINGS_STREAM, &s);
    std::vector<std::string> extraKeys;
    for (int i = 0; i < cfg.destinations; ++i)
        extraKeys.push_back(cfg.key + "-extra-" + std::to_string(i + 1));
    std::vector<LMRDestination> extras;
    for (const std::string &key : extraKeys)
        extras.push_back(LMRDestination{cfg.server.c_str(), key.c_str(), 1});
    if (LMRSetDestinations(extras.data(), static_cast<int>(extras.size())) != LMR_OK) {
        r.error = "destinations refused";
        LMRUnInit();
        return r;
    }

    unsigned long long rendered0 = obs_get_total_frames(), lagged0 = obs_get_lagged_frames();
    auto start = std::chrono::steady_clock::now();
    r.cpuAtStart = processCpuSeconds();
    if (LMRStartStreaming() != LMR_OK || LMRStartRecording() != LMR_OK) {
        r.error = "outputs did not start";
        LMRUnInit();
        return r;
    }
    // Wait in small steps: read the figures when asked, report each minute.
    using Clock = std::chrono::steady_clock;
    const auto end = start + std::chrono::seconds(cfg.seconds);
    auto nextStats = start;
    auto nextReport = start + std::chrono::seconds(cfg.reportEverySeconds);
    unsigned long long renderedAtReport = rendered0, laggedAtReport = lagged0;
    double statsCpu = 0;
    long statsCalls = 0;
    auto nextLevels = start;
    auto levels = std::make_unique<LMRAudioLevelList>();
    auto report = [&](Clock::time_point now) {
        rusage self = {};
        getrusage(RUSAGE_SELF, &self);
        const unsigned long long rendered = obs_get_total_frames(), lagged = obs_get_lagged_frames();
        const unsigned long long windowFrames = rendered - renderedAtReport,
                                 windowLagged = lagged - laggedAtReport;
        const double minutes = std::chrono::duration<double>(now - start).count() / 60.0;
        std::printf("at %5.1f min          resident %.1f MB, peak %.1f MB, lagged %llu of %llu (%.1f %%)\n",
                    minutes, residentMegabytes(), self.ru_maxrss / 1024.0, windowLagged, windowFrames,
                    windowFrames ? 100.0 * windowLagged / windowFrames : 0.0);
        std::fflush(stdout);
        r.memoryReports.push_back(self.ru_maxrss / 1024.0);
        renderedAtReport = rendered;
        laggedAtReport = lagged;
    };
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
        if (cfg.statsEveryMs > 0 && now >= nextStats) {
            const double before = threadCpuSeconds();
            LMROutputStats st = {}, rec = {};
            LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &st);
            LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &rec);
            statsCpu += threadCpuSeconds() - before;
            ++statsCalls;
            nextStats += std::chrono::milliseconds(cfg.statsEveryMs);
        }
        if (cfg.levelsEveryMs > 0 && now >= nextLevels) {
            const double before = threadCpuSeconds();
            LMRGetAudioLevels(levels.get());
            r.levelsCpuSeconds += threadCpuSeconds() - before;
            r.levelsSignals = levels->count;
            ++r.levelsCalls;
            nextLevels += std::chrono::milliseconds(cfg.levelsEveryMs);
        }
        if (now >= nextReport) {
            report(now);
            nextReport += std::chrono::seconds(cfg.reportEverySeconds);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(cfg.levelsEveryMs > 0 ? 5 : 20));
    }
    report(Clock::now());
    LMROutputStats fitted = {};
    LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &fitted);
    r.encoderPreset = fitted.encoderPreset;
    r.encoderThreads = fitted.encoderThreads;
    r.statsCalls = statsCalls;
    r.statsCpuSeconds = statsCpu;
    sampleCounters(r, "lmr_stream", "lmr_record");
    for (int i = 0; i < cfg.destinations; ++i) {
        LMROutputStats d = {};
        LMRGetDestinationStats(i, &d);
        if (d.state != LMR_OUTPUT_LIVE)
            ++g_failures;
        r.destinationBytes += d.bytesSent;
    }
    r.cpuAtSample = processCpuSeconds();
    r.framesRendered -= rendered0;
    r.framesLagged -= lagged0;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    LMRStopRecording();
    LMRStopStreaming();
    LMRUnInit();
    r.ok = g_failures == 0;
    if (!r.ok)
        r.error = "an output reported a failure";
    return r;
}

// Saves the typical scene as the program's own scene file (in the data folder XDG_DATA_HOME names), so
// that the whole program can be measured on the same scene.
int saveScene(const BenchConfig &cfg)
{
    LMRInitParam p = {};
    p.canvasWidth = static_cast<int>(1080.0f * cfg.width / cfg.height);
    p.canvasHeight = 1080;
    if (LMRInit(&p) != LMR_OK) {
        std::fprintf(stderr, "LMRInit failed\n");
        return 1;
    }
    buildScene(cfg, p.canvasWidth);
    const int saved = LMRSave();
    LMRUnInit();
    if (saved != LMR_OK) {
        std::fprintf(stderr, "the scene could not be saved\n");
        return 1;
    }
    return 0;
}

void usage(const char *argv0)
{
    std::fprintf(
        stderr,
        "usage: %s [--seconds N] [--baseline] [--size WxH] [--fps N] [--bitrate kbps] "
        "[--server rtmp://...] [--stats-every MS] [--levels-every MS] [--report-every S] [--destinations N] "
        "[--destination-cost] [--preview WxH] [--save-scene FOLDER]\n",
        argv0);
}

} // namespace

double processCpuSeconds()
{
    rusage u = {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

void sampleCounters(BenchResult &r, const char *streamOutput, const char *recordOutput)
{
    r.framesRendered = obs_get_total_frames();
    r.framesLagged = obs_get_lagged_frames();
    if (obs_output_t *out = obs_get_output_by_name(streamOutput)) {
        r.streamFrames = obs_output_get_total_frames(out);
        r.streamDropped = obs_output_get_frames_dropped(out);
        obs_output_release(out);
    }
    if (obs_output_t *out = obs_get_output_by_name(recordOutput)) {
        r.recordFrames = obs_output_get_total_frames(out);
        r.recordDropped = obs_output_get_frames_dropped(out);
        obs_output_release(out);
    }
}

int main(int argc, char **argv)
{
    BenchConfig cfg;
    bool baseline = false;
    bool destinationCost = false;
    std::string sceneFolder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
        const char *v = nullptr;
        if (a == "--baseline") {
            baseline = true;
        } else if (a == "--seconds" && (v = next())) {
            cfg.seconds = std::max(1, std::atoi(v));
        } else if (a == "--size" && (v = next())) {
            if (std::sscanf(v, "%dx%d", &cfg.width, &cfg.height) != 2 || cfg.width < 16 || cfg.height < 16) {
                usage(argv[0]);
                return 2;
            }
        } else if (a == "--fps" && (v = next())) {
            cfg.fps = std::max(1, std::atoi(v));
        } else if (a == "--bitrate" && (v = next())) {
            cfg.bitrate = std::max(100, std::atoi(v));
        } else if (a == "--stats-every" && (v = next())) {
            cfg.statsEveryMs = std::max(0, std::atoi(v));
        } else if (a == "--report-every" && (v = next())) {
            cfg.reportEverySeconds = std::max(1, std::atoi(v));
        } else if (a == "--levels-every" && (v = next())) {
            cfg.levelsEveryMs = std::max(0, std::atoi(v));
        } else if (a == "--destinations" && (v = next())) {
            cfg.destinations = std::max(0, std::min(LMR_MAX_DESTINATIONS, std::atoi(v)));
        } else if (a == "--destination-cost") {
            destinationCost = true;
        } else if (a == "--preview" && (v = next())) {
            if (std::sscanf(v, "%dx%d", &cfg.previewWidth, &cfg.previewHeight) != 2 ||
                cfg.previewWidth < 16 || cfg.previewHeight < 16) {
                usage(argv[0]);
                return 2;
            }
        } else if (a == "--server" && (v = next())) {
            cfg.server = v;
        } else if (a == "--save-scene" && (v = next())) {
            sceneFolder = v;
        } else {
            usage(argv[0]);
            return 2;
        }
    }

    std::string work = sceneFolder.empty() ? makeTempDir() : sceneFolder;
    if (work.empty() || (!sceneFolder.empty() && run("mkdir -p '" + work + "'") != 0)) {
        std::fprintf(stderr, "cannot make a work folder\n");
        return 1;
    }
    cfg.recordFolder = work + "/rec";
    cfg.clip = work + "/clip.mp4";
    cfg.image = work + "/picture.png";
    if (run("ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi -i sine=frequency=440 "
            "-t 10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac '" +
            cfg.clip + "'") != 0 ||
        run("ffmpeg -v error -y -f lavfi -i color=c=orange:size=400x200 -frames:v 1 '" + cfg.image + "'") !=
            0) {
        std::fprintf(stderr, "ffmpeg could not make the test media\n");
        return 1;
    }
    if (!sceneFolder.empty())
        return saveScene(cfg);
    std::string script = std::string(LMR_BENCH_SOURCE_DIR) + "/scripts/rtmp-server.sh";
    bool ownServer = cfg.server.empty();
    if (ownServer) {
        int port = pickPort();
        if (run("'" + script + "' start " + std::to_string(port) + " '" + work + "/srv' >/dev/null") != 0) {
            std::fprintf(stderr, "could not start the local RTMP server\n");
            return 1;
        }
        cfg.server = "rtmp://127.0.0.1:" + std::to_string(port) + "/live";
    }

    if (destinationCost) {
        // The stream alone and the stream with one extra destination, in alternating rounds so that a
        // change in the machine's load falls on both; CPU per frame the stream sent (lagged frames
        // cost next to nothing and vary with the load).
        std::vector<double> costs;
        for (int round = 0; round < 3; ++round) {
            double perFrame[2] = {0, 0};
            for (int extra = 0; extra <= 1; ++extra) {
                BenchConfig c = cfg;
                c.destinations = extra;
                c.key = cfg.key + "-" + std::to_string(round) + "-" + std::to_string(extra);
                BenchResult res = runEngine(c);
                if (!res.ok || res.streamFrames <= 0) {
                    std::printf("result               FAILED: %s\n", res.error.c_str());
                    return 1;
                }
                perFrame[extra] = (res.cpuAtSample - res.cpuAtStart) / res.streamFrames;
                std::printf("round %d %-12s %.5f cpu s / sent frame, lagged %.1f %%, dropped %d, extra sent "
                            "%lld KB\n",
                            round + 1, extra ? "one extra" : "stream only", perFrame[extra],
                            res.framesRendered ? 100.0 * res.framesLagged / res.framesRendered : 0.0,
                            res.streamDropped, res.destinationBytes / 1024);
            }
            costs.push_back(100.0 * (perFrame[1] - perFrame[0]) / perFrame[0]);
        }
        if (ownServer)
            run("'" + script + "' stop '" + work + "/srv'");
        std::sort(costs.begin(), costs.end());
        const double cost = costs[costs.size() / 2];
        std::printf(
            "extra destination    %+.1f %% of the single-destination CPU (median of %zu rounds: %+.1f .. "
            "%+.1f; target under 5 %%)\n",
            cost, costs.size(), costs.front(), costs.back());
        run("rm -rf '" + work + "'");
        return cost < 5.0 ? 0 : 1;
    }

    rusage before = {};
    getrusage(RUSAGE_CHILDREN, &before);
    BenchResult r = baseline ? runBaseline(cfg) : runEngine(cfg);
    // The recording helper process has been reaped by now; its CPU time counts too.
    rusage after = {}, self = {};
    getrusage(RUSAGE_CHILDREN, &after);
    getrusage(RUSAGE_SELF, &self);
    auto secs = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    double cpuHelpers =
        secs(after.ru_utime) + secs(after.ru_stime) - secs(before.ru_utime) - secs(before.ru_stime);
    double cpuRun = r.cpuAtSample - r.cpuAtStart;
    if (ownServer)
        run("'" + script + "' stop '" + work + "/srv'");

    std::printf("mode                 %s\n", baseline ? "baseline (libobs only)" : "engine (liblmr)");
    std::printf("output               %dx%d @ %d fps, %d kbit/s, stream + record\n", cfg.width, cfg.height,
                cfg.fps, cfg.bitrate);
    if (cfg.previewWidth > 0)
        std::printf("preview              %dx%d window\n", cfg.previewWidth, cfg.previewHeight);
    if (r.encoderPreset > 0)
        std::printf("encoder              x264 %s, %d frame threads (0: x264's choice)\n",
                    r.encoderPreset == LMR_ENCODER_PRESET_SUPERFAST ? "superfast" : "veryfast",
                    r.encoderThreads);
    std::printf("duration             %.1f s\n", r.seconds);
    std::printf("frames rendered      %llu\n", r.framesRendered);
    std::printf("frames lagged        %llu (%.1f %%)\n", r.framesLagged,
                r.framesRendered ? 100.0 * r.framesLagged / r.framesRendered : 0.0);
    std::printf("stream frames        %d, dropped %d\n", r.streamFrames, r.streamDropped);
    std::printf("record frames        %d, dropped %d\n", r.recordFrames, r.recordDropped);
    if (cfg.destinations > 0)
        std::printf("extra destinations   %d, %lld KB sent\n", cfg.destinations, r.destinationBytes / 1024);
    std::printf("cpu seconds          %.2f (while running %.2f, recording helper %.2f)\n",
                cpuRun + cpuHelpers, cpuRun, cpuHelpers);
    std::printf("cpu seconds / frame  %.4f\n",
                r.framesRendered ? (cpuRun + cpuHelpers) / static_cast<double>(r.framesRendered) : 0.0);
    std::printf("peak memory          %.1f MB\n", self.ru_maxrss / 1024.0);
    if (r.memoryReports.size() > 1)
        std::printf("memory growth        %.1f %% after the first minute\n",
                    100.0 * (r.memoryReports.back() - r.memoryReports.front()) / r.memoryReports.front());
    if (r.levelsCalls > 0)
        std::printf("signal levels read   %ld times (%d signals), %.1f us CPU each, %.4f %% of one core\n",
                    r.levelsCalls, r.levelsSignals, 1e6 * r.levelsCpuSeconds / r.levelsCalls,
                    100.0 * r.levelsCpuSeconds / r.seconds);
    if (r.statsCalls > 0)
        std::printf("output figures read  %ld times, %.1f us CPU each, %.4f %% of one core\n", r.statsCalls,
                    1e6 * r.statsCpuSeconds / r.statsCalls, 100.0 * r.statsCpuSeconds / r.seconds);
    if (!r.ok) {
        std::printf("result               FAILED: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("result               ok\n");
    run("rm -rf '" + work + "'");
    return 0;
}
