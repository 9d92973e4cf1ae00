// Helper process for the crash test: records the scene into a folder until it is killed.
// Usage: lmr_record_child <record-folder> <data-home> <clip>
#include <cstdio>
#include <cstdlib>
#include <lmr/lmr.h>
#include <unistd.h>

// Each engine event goes to stdout as one line and is flushed at once, so a reader sees it even
// though the process ends only by being killed.
static void onEvent(void *, int type, int code)
{
    std::printf("EVENT %d %d\n", type, code);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <record-folder> <data-home> <clip>\n", argv[0]);
        return 2;
    }
    // Set before LMRInit so the engine, started in this process, sees the given data home.
    setenv("XDG_DATA_HOME", argv[2], 1);
    LMRInitParam p = {};
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    p.eventCallback = onEvent;
    if (LMRInit(&p) != LMR_OK)
        return 1;
    LMROutputSettings o = {};
    o.resolution = "640*360";
    o.videoMode = 2;
    o.videoBitrate = 400;
    o.frameRate = "15";
    o.keyframeInterval = 1;
    o.audioBitrate = 64;
    o.audioSampleRate = 44100;
    o.audioChannels = 2;
    o.recordPath = argv[1];
    o.recordMode = 2;
    LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &o);
    LMRMediaSettings m = {};
    m.input = argv[3];
    m.isLocalFile = 1;
    m.looping = 1;
    m.visible = 1;
    CreateSource(LMR_SOURCE_MEDIA, "clip", &m, 1, -1);
    if (LMRStartRecording() != LMR_OK)
        return 1;
    // pause only returns after a caught signal, so this never exits on its own; the kill ends it.
    for (;;)
        pause();
}
