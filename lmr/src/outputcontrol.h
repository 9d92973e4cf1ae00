#pragma once

#include "enginestate.h"
#include "outputs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lmr {

// Output profile as the engine holds it (the last values given; unset fields keep defaults).
struct OutputProfile
{
    int width = 0, height = 0; // 0: follow the canvas
    int fpsNum = 20, fpsDen = 1;
    AudioFormat audio;
    EncodeSettings encode;
};

// The output profile, the stream target and the outputs (stream, recording) that use them.
class OutputControl
{
public:
    // Whoever holds the scene, for the profile changes that reach into it.
    class SceneHost
    {
    public:
        virtual ~SceneHost() = default;
        // libobs cannot change the audio format under live sources: the scene is taken down, the
        // format reset, and the scene built again. Returns what resetAudio returned.
        virtual bool rebuildSceneAround(const std::function<bool()> &resetAudio) = 0;
        // The canvas follows a new output size.
        virtual void canvasChanged() = 0;
    };

    OutputControl(EngineState &state, SceneHost &host);
    ~OutputControl();

    // Settings given while the engine is stopped are kept for its next start.
    int setNewSettings(int kind, const void *record);
    // What libobs starts with, and the session's outputs once it runs.
    VideoFormat wantedVideo() const;
    const AudioFormat &wantedAudio() const { return m_profile.audio; }
    void startSession();
    // Outputs stopped and released (also on the way to a new audio format).
    void shutdownOutputs();
    // The session ended: the next one starts from the defaults unless told otherwise.
    void endSession();

    int startStreaming();
    void stopStreaming();
    int startRecording();
    void stopRecording();
    int outputStats(int output, LMROutputStats *stats);
    int setAdaptiveBitrate(bool on);
    int bitrateStats(LMRBitrateStats *stats);
    int setDestinations(const LMRDestination *list, int count);
    int destinationStats(int index, LMROutputStats *stats);
    std::string recordingPath() const;
    int handleSei(const char *data, int length, int expirySeconds);
    void videoInfo(int *canvasW, int *canvasH, int *outW, int *outH) const;

private:
    bool applyPendingProfile();
    void canvasFromOutput();
    void emitEvent(int type, int code);

    EngineState &m_s;
    SceneHost &m_host;
    std::unique_ptr<Outputs> m_outputs;
    OutputProfile m_profile;
    bool m_profileDirty = false;
    bool m_targetGiven = false;
    std::string m_server, m_key;
    bool m_adaptive = false;
    std::vector<DestinationTarget> m_destinations;
};

} // namespace lmr
