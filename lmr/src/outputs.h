#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <obs.hpp>
#include <string>

namespace lmr {

// Encoder and recording settings from the output profile.
struct EncodeSettings
{
    int videoMode = 2;       // 1 VBR, 2 CBR
    int videoBitrate = 800;  // kbit/s
    int keyframeSeconds = 2; // 0: encoder default
    int audioBitrate = 64;   // kbit/s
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

    // Reconnect attempts of a dropped stream before it is reported as lost.
    static constexpr int kReconnectAttempts = 3;
    static constexpr int kReconnectFirstDelaySec = 1;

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

    Notifier m_notify;
    EncodeSettings m_settings;
    std::string m_server, m_key;
    OBSEncoder m_video, m_audio;
    OBSService m_service;
    OBSOutput m_stream, m_record;
    std::string m_recordPath;
    // Set from a start until libobs reports the stop (reconnect attempts included): libobs calls an
    // output active only once it has connected, and still for a moment after it reported the stop.
    std::atomic<bool> m_streamBusy{false};
    std::atomic<bool> m_recordBusy{false};
    bool m_encodersDirty = true;
};

// Event codes for a libobs stop code.
int streamEventCode(int obsCode);
int recordEventCode(int obsCode);

// "yyyy-MM-dd_HH-mm-ss" + extension inside folder, made unique with a counter.
std::string recordingFileName(const std::string &folder, int recordMode);

} // namespace lmr
