#pragma once

#include <string>
#include <vector>

// What a run is asked to do.
struct BenchConfig
{
    int seconds = 60;
    int width = 1280;
    int height = 720;
    int fps = 20;
    int bitrate = 800;
    std::string server; // rtmp://127.0.0.1:<port>/live
    std::string key = "bench";
    std::string recordFolder;
    std::string clip;      // looping video
    std::string image;     // overlay picture
    int statsEveryMs = 0;  // read the output figures this often (0: never)
    int levelsEveryMs = 0; // read the signal levels this often (0: never)
    int destinations = 0;  // extra destinations (to the same server, keys of their own)
    int previewWidth = 0;  // a preview display of this size, as the program shows (0: none)
    int previewHeight = 0;
    int reportEverySeconds = 60; // a memory and lag line this often
};

// What a run measured.
struct BenchResult
{
    bool ok = false;
    std::string error;
    double seconds = 0;
    unsigned long long framesRendered = 0;
    unsigned long long framesLagged = 0;
    int streamFrames = 0;
    int streamDropped = 0;
    int recordFrames = 0;
    int recordDropped = 0;
    long long destinationBytes = 0;    // sent to the extra destinations
    double cpuAtStart = 0;             // this process' CPU seconds when the outputs started
    double cpuAtSample = 0;            // ... and when the counters were sampled
    long statsCalls = 0;               // readings of the output figures
    double statsCpuSeconds = 0;        // CPU they took
    long levelsCalls = 0;              // readings of the signal levels
    int levelsSignals = 0;             // signals the last reading reported
    double levelsCpuSeconds = 0;       // CPU they took
    std::vector<double> memoryReports; // peak memory (MB) at each minute's report
    int encoderPreset = 0;             // LMR_ENCODER_PRESET_* the engine fitted (engine runs only)
    int encoderThreads = 0;
};

// CPU seconds (user + system) this process has used so far.
double processCpuSeconds();

// Samples libobs' frame counters and the outputs' counters at the end of a run.
void sampleCounters(BenchResult &r, const char *streamOutput, const char *recordOutput);

// The same scene, encoders and outputs built directly on libobs, without the engine.
BenchResult runBaseline(const BenchConfig &cfg);
