// Test-only control of the in-memory engine (liblmr_fake): inspect what the code under test
// asked the engine to do, fire its callbacks, force failures and give it devices.
#pragma once

#include <lmr/lmr.h>
#include <string>
#include <utility>
#include <vector>

namespace lmrfake {

// One engine call as the fake saw it; texts and numbers are recorded as text ("" for NULL).
struct Call
{
    std::string function;
    std::vector<std::string> args;

    std::string arg(size_t i) const { return i < args.size() ? args[i] : std::string(); }
    int intArg(size_t i) const;
    double doubleArg(size_t i) const;
};

struct InitRecord
{
    LMRInitParam param{};               // slotNames point into slotNames below
    std::vector<std::string> slotNames; // copies of the five texts
};

struct OutputRecord
{
    std::string resolution;
    int videoMode = 0;
    int videoBitrate = 0;
    std::string frameRate;
    int keyframeInterval = 0;
    int audioBitrate = 0;
    int audioSampleRate = 0;
    int audioChannels = 0;
    std::string recordPath;
    int recordMode = 0;
};

struct DestinationRecord
{
    std::string server;
    std::string key;
    bool enabled = false;
};

struct CameraDevice
{
    std::string id;
    std::string name;
    std::vector<LMRCameraResolution> resolutions;
};

// Back to a fresh process state: not initialised, empty scene, no calls, no forced failures,
// default devices. Does not touch the saved scene file.
void reset();

// Call log.
std::vector<Call> calls();
std::vector<Call> calls(const std::string &function);
int callCount(const std::string &function);
Call lastCall(const std::string &function); // empty Call when never called
void clearCalls();

// The next call of function returns result (bool functions: false when result < 0) and does
// nothing else.
void failNext(const std::string &function, int result);

// Callbacks, as the engine would call them (from the calling thread).
void fireEvent(int type, int code);
void fireSelection(const char *name, int type, const void *settings); // raw callback call
void clickSelect(const std::string &name); // a click in the preview selecting name ("" = none)

// Figures LMRGetOutputStats reports for a running output (LMR_EVENT_TYPE_STREAM or _RECORD),
// state included, until reset or clearOutputStats. Without them a running output is reported
// connecting / live with zero figures.
void setOutputStats(int output, const LMROutputStats &stats);
void clearOutputStats();

// Figures LMRGetBitrateStats reports while streaming (its enabled flag is the engine's), and those
// of an enabled destination while streaming (else live / connecting with zero figures).
void setBitrateStats(const LMRBitrateStats &stats);
void setDestinationStats(int index, const LMROutputStats &stats);

// State.
bool adaptiveBitrate();
std::vector<DestinationRecord> destinations();
bool initialized();
int initCount();
InitRecord initRecord();
bool streaming();
bool recording();
std::string streamServer();
std::string streamKey();
OutputRecord outputSettings();
std::string currentSource();
std::vector<std::string> sourceNames(); // bottom to top
bool hasSource(const std::string &name);
std::string scenePath();
std::string lastSei();
int currentTemplate(); // last LMRSetTemplate value (0 before)

// Devices reported by the list and audio calls.
void setCameras(const std::vector<CameraDevice> &cameras);
void setMonitors(const std::vector<std::pair<int, std::string>> &monitors);
void setWindows(const std::vector<std::pair<std::string, std::string>> &windows);
void setGames(const std::vector<std::pair<std::string, std::string>> &games);
void setAudioDevices(const std::vector<std::pair<std::string, std::string>> &aux,
                     const std::vector<std::pair<std::string, std::string>> &desktop,
                     const std::string &currentAux, const std::string &currentDesktop);
// One signal's levels (dBFS) for LMRGetAudioLevels. muted is not given: the fake derives it from
// its own volume state, as the engine does; source levels count only while the source exists.
struct Level
{
    int kind = LMR_LEVEL_AUX;
    std::string name; // LMR_LEVEL_SOURCE only
    float peak = LMR_LEVEL_FLOOR_DB;
    float rms = LMR_LEVEL_FLOOR_DB;
    float inputPeak = LMR_LEVEL_FLOOR_DB;
};
// Levels reported while the engine runs, in this order, until reset or the next call.
void setAudioLevels(const std::vector<Level> &levels);
// The last LMRSetAuxNoiseSuppression of the session (false after LMRUnInit).
bool auxNoiseSuppression();
// Validity reported by LMRGetSourceXValidity for an existing source (default true).
void setSourceValid(const std::string &name, bool valid);

} // namespace lmrfake
