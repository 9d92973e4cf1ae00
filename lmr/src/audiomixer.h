#pragma once

#include "enginestate.h"

#include <string>
#include <vector>

namespace lmr {

// Volumes and mutes (the master output, the microphone, each source), monitoring and the two
// audio devices (microphone and desktop audio).
class AudioMixer
{
public:
    explicit AudioMixer(EngineState &state) : m_s(state) {}

    // The master and microphone levels are kept while the engine is stopped too.
    void setOutputLevel(int level);
    void setOutputMute(bool mute);
    void outputLevel(int *level, bool *muted) const;
    void setAuxLevel(int level);
    void setAuxMute(bool mute);
    void auxLevel(int *level, bool *muted) const;
    // Levels read back from the scene file (0..100).
    void restoreLevels(int outputLevel, bool outputMuted, int auxLevel, bool auxMuted);

    int setSourceLevel(SourceEntry &e, int level);
    int setSourceMute(SourceEntry &e, bool mute);
    int setMonitorType(SourceEntry &e, int type);
    void monitorType(const SourceEntry &e, int *type, bool *hasAudio) const;

    // Device choices given while the engine is stopped are kept for its next start.
    int audioDevices(LMRAudioDeviceList *list, char **aux, char **desktop);
    void chooseAux(const std::string &deviceId);
    void chooseDesktop(const std::string &deviceId);
    void applyAudioDevice(bool aux);
    // The microphone's (aux) or desktop audio's capture source, null when none runs.
    obs_source_t *deviceSource(bool aux) const { return aux ? m_auxSource : m_desktopSource; }
    // Noise suppression and a gate on the microphone; kept until the session ends.
    void setAuxNoiseSuppression(bool on);
    bool auxNoiseSuppression() const { return m_auxCleanup; }
    void applyVolume(SourceEntry &e);
    // A new session: levels back to full, devices as chosen before it.
    void startSession();
    // Forgets the device sources (the session ends or the audio format changes).
    void releaseDevices();
    // The session ended: the next one starts from the defaults unless told otherwise.
    void endSession();

private:
    void applyAll();
    void applyAuxCleanup();

    EngineState &m_s;
    int m_outputLevel = 100;
    bool m_outputMuted = false;
    int m_auxLevel = 100;
    bool m_auxMuted = false;
    std::string m_auxId;     // empty until chosen
    std::string m_desktopId; // empty until chosen
    OBSSource m_auxSource, m_desktopSource;
    bool m_auxCleanup = false;
    std::vector<OBSSource> m_cleanupFilters; // on m_auxSource while m_auxCleanup, in order
};

} // namespace lmr
