#pragma once

#include "bitratepolicy.h"
#include "destinations.h"
#include "encoderfit.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <obs.hpp>
#include <string>
#include <thread>
#include <vector>

struct LMROutputStats;
struct LMRBitrateStats;

namespace lmr {

// Encoder and recording settings from the output profile.
struct EncodeSettings
{
    int videoMode = 2;                               // 1 VBR, 2 CBR
    int videoBitrate = 800;                          // kbit/s
    int keyframeSeconds = LMR_AUTO_KEYFRAME_SECONDS; // 0: the same
    int audioBitrate = 64;                           // kbit/s
    std::string recordFolder;
    int recordMode = 2; // 1 mp4 (fragmented), otherwise flv
};

// The stream and recording outputs with their shared encoders. Failures come back through the
// notifier as (event type, code) from libobs' threads.
class Outputs
{
public:
    using Notifier = std::function<void(int type, int code)>;

    explicit Outputs(Notifier notifier);
    ~Outputs();

    void setTarget(const std::string &server, const std::string &key);
    void setEncodeSettings(const EncodeSettings &s);
    const EncodeSettings &encodeSettings() const { return m_settings; }

    int startStreaming();
    void stopStreaming();
    int startRecording();
    void stopRecording();

    bool streaming() const;
    bool recording() const;
    bool anyActive() const { return streaming() || recording(); }
    // The file the running (or last) recording writes to.
    std::string recordingPath() const;

    // Stops both outputs and waits until they have ended.
    void shutdown();
    // After a stop, libobs needs a moment before it lets go of the outputs; waits up to timeoutMs.
    bool waitUntilReleased(int timeoutMs) const;

    // A dropped stream is reconnected with waits growing by kReconnectStepMs up to
    // kReconnectMaxDelayMs; it is reported lost once the outage has lasted kReconnectWindowMs.
    // (libobs' own retries grow by half each time without a useful cap.)
    static constexpr int kReconnectStepMs = 1000;
    static constexpr int kReconnectMaxDelayMs = 5000;
    static constexpr int kReconnectWindowMs = 60000;
    static int reconnectDelayMs(int attempt);

    // LMR_EVENT_TYPE_STREAM or LMR_EVENT_TYPE_RECORD; false for another output.
    bool stats(int which, LMROutputStats *out);

    // Adaptive video bitrate while streaming (outputadapt.cpp); may change while streaming.
    void setAdaptive(bool on);
    void bitrateStats(LMRBitrateStats *out);

    // Extra destinations, taken at the next stream start; refused (false) while streaming.
    bool setDestinations(const std::vector<DestinationTarget> &targets);
    bool destinationStats(int index, LMROutputStats *out) { return m_destinations.stats(index, out); }

    // The video encoder in use (created on first start).
    obs_encoder_t *videoEncoder() const { return m_video; }

private:
    bool ensureEncoders();
    void applyEncoderSettings();
    static void onStreamStart(void *data, calldata_t *cd);
    static void onStreamStop(void *data, calldata_t *cd);
    static void onRecordStart(void *data, calldata_t *cd);
    static void onRecordStop(void *data, calldata_t *cd);
    void notify(int type, int code);

    using Clock = std::chrono::steady_clock;
    // Figures of one output that survive its restarts, and its recent byte counts for the rate.
    struct Tally
    {
        int state = 0; // LMR_OUTPUT_*
        long long bytesBase = 0, framesBase = 0, droppedBase = 0;
        unsigned long long renderedStart = 0, laggedStart = 0, skippedStart = 0;
        Clock::time_point connectedAt;
        bool runFolded = true; // the output's own counters are already in the bases
        std::deque<std::pair<Clock::time_point, long long>> recent;
    };
    void beginTally(Tally &t);
    void foldRun(Tally &t, obs_output_t *out);
    void fillStats(Tally &t, obs_output_t *out, LMROutputStats *s);

    // Reconnection of a dropped stream, run on its own thread (libobs signals must not restart
    // the output they come from).
    void reconnectLoop();
    // Called with m_statsMutex held; false when the outage has lasted too long.
    bool scheduleReconnectLocked();
    void stopReconnectThread();

    // Watches the record folder while recording: the muxer helper only logs failed writes, so a
    // full disk or a removed folder would otherwise end the recording silently.
    void recordWatchLoop(std::string folder);
    void stopRecordWatch();

    // Follows the link with the video bitrate while the stream runs and adaptation is on; back
    // at the chosen bitrate otherwise (the recording shares the encoder).
    void adaptLoop();
    void stopAdaptThread();
    void setEncoderBitrate(int kbps);
    // Bytes this process's socket to the stream server still has to send (-1: not found).
    long long streamSocketBacklog();

    Notifier m_notify;
    EncodeSettings m_settings;
    std::string m_server, m_key;
    OBSEncoder m_video, m_audio;
    OBSService m_service;
    OBSOutput m_stream, m_record;
    std::string m_recordFolder, m_recordPath;
    // Set from a start until libobs reports the stop (reconnect attempts included): libobs calls an
    // output active only once it has connected, and still for a moment after it reported the stop.
    std::atomic<bool> m_streamBusy{false};
    std::atomic<bool> m_recordBusy{false};
    bool m_encodersDirty = true;
    EncoderFit m_fit; // written under m_statsMutex: the figures report it

    std::mutex m_statsMutex; // guards the tallies and the reconnection state below
    Tally m_streamTally, m_recordTally;
    bool m_userStop = false;
    int m_attempt = 0;
    int m_attemptDelayMs = 0;
    Clock::time_point m_outageStart, m_attemptDue;
    bool m_attemptPending = false;
    bool m_attemptInFlight = false;
    bool m_reconnectQuit = false;
    std::condition_variable m_reconnectWake;
    std::thread m_reconnectThread;

    std::atomic<bool> m_adaptive{false};
    std::atomic<unsigned> m_streamRun{0}; // counts stream starts
    std::atomic<int> m_chosenKbps{0}, m_audioKbps{0}, m_streamPort{0};
    std::mutex m_adaptMutex; // guards the policy and the encoder bitrate below
    BitratePolicy m_policy;
    int m_encoderKbps = 0;
    bool m_adaptRunning = false;
    bool m_adaptQuit = false;
    std::condition_variable m_adaptWake;
    std::thread m_adaptThread;
    int m_streamSocket = -1; // adapt thread only

    Destinations m_destinations;

    std::thread m_recordWatch;
    std::atomic<bool> m_recordWatchQuit{false};
    std::atomic<int> m_recordFault{0}; // the event to report when the watch stopped the recording
};

// Event codes for a libobs stop code.
int streamEventCode(int obsCode);
int recordEventCode(int obsCode);

// "yyyy-MM-dd_HH-mm-ss" + extension inside folder, made unique with a counter.
std::string recordingFileName(const std::string &folder, int recordMode);

} // namespace lmr
