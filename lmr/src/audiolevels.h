#pragma once

#include "audiomixer.h"
#include "enginestate.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace lmr {

// Signal levels of the microphone, the desktop audio and each source with audio, from libobs'
// volume meters. The meters' callbacks run on the audio thread and only store into atomics;
// reading copies those, so neither side ever waits for the other.
class AudioLevels
{
public:
    AudioLevels(EngineState &state, AudioMixer &mixer) : m_s(state), m_mixer(mixer) {}
    ~AudioLevels();
    AudioLevels(const AudioLevels &) = delete;
    AudioLevels &operator=(const AudioLevels &) = delete;

    int read(LMRAudioLevelList *list);
    // Detaches every meter (the session ends).
    void release();

private:
    struct Meter
    {
        explicit Meter(obs_source_t *s);
        ~Meter();
        bool follows(obs_source_t *s) const;
        static void updated(void *param, const float magnitude[MAX_AUDIO_CHANNELS],
                            const float peak[MAX_AUDIO_CHANNELS], const float inputPeak[MAX_AUDIO_CHANNELS]);

        obs_volmeter_t *volmeter = nullptr;
        OBSWeakSource source;
        std::atomic<float> peak{LMR_LEVEL_FLOOR_DB};
        std::atomic<float> rms{LMR_LEVEL_FLOOR_DB};
        std::atomic<float> inputPeak{LMR_LEVEL_FLOOR_DB};
        std::atomic<uint64_t> updatedNs{0};
    };
    using Key = std::pair<int, std::string>; // LMR_LEVEL_* and the source's name
    using Meters = std::map<Key, std::unique_ptr<Meter>>;
    Meter *meterFor(const Key &key, obs_source_t *source);
    void fill(LMRAudioLevel &out, const Key &key, const Meter &m, bool muted) const;

    EngineState &m_s;
    AudioMixer &m_mixer;
    Meters m_meters;
};

} // namespace lmr
