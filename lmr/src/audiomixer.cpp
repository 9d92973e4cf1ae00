// Volumes, mutes, monitoring and the audio devices.
#include "audiomixer.h"

#include "enginecalls.h"

#include <cstring>

namespace lmr {

// The output level scales every source: output 80 and source 50 give 0.8 × 0.5 = 0.4. A muted
// output sets the volume to 0 without touching the source's own mute flag, so unmuting the output
// restores it.
void AudioMixer::applyVolume(SourceEntry &e)
{
    float master = m_outputMuted ? 0.f : m_outputLevel / 100.f;
    obs_source_set_volume(e.source, master * e.volume / 100.f);
    obs_source_set_muted(e.source, e.muted);
    obs_source_set_monitoring_type(e.source, static_cast<obs_monitoring_type>(e.monitorType));
}

// Channel 3 carries the microphone and channel 1 the desktop audio. An empty or "disabled" id
// takes the device off its channel; otherwise the capture source is made on first use and later
// only given the new device id.
void AudioMixer::applyAudioDevice(bool aux)
{
    OBSSource &src = aux ? m_auxSource : m_desktopSource;
    const std::string &id = aux ? m_auxId : m_desktopId;
    const uint32_t channel = aux ? 3 : 1;
    if (id == "disabled" || id.empty()) {
        obs_set_output_source(channel, nullptr);
        src = nullptr;
        if (aux)
            applyAuxCleanup();
        return;
    }
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "device_id", id.c_str());
    if (!src) {
        OBSSourceAutoRelease created = obs_source_create_private(
            aux ? "pulse_input_capture" : "pulse_output_capture", aux ? "lmr_aux" : "lmr_desktop", s);
        src = created.Get();
        // If creation fails, nothing is put on the channel and no volume is set.
        if (!src)
            return;
        obs_set_output_source(channel, src);
    } else {
        obs_source_update(src, s);
    }
    // Desktop audio follows the output level alone, while the microphone also has its own: output
    // 50 and microphone 80 give 0.5 × 0.8 = 0.4.
    float master = m_outputMuted ? 0.f : m_outputLevel / 100.f;
    float own = aux ? (m_auxMuted ? 0.f : m_auxLevel / 100.f) : 1.f;
    obs_source_set_volume(src, master * own);
    // Rerun after every device change, so the filters follow a microphone source that was made
    // anew.
    if (aux)
        applyAuxCleanup();
}

namespace {

// The returned OBSSource holds its own reference while the creation one is released. It is null if
// creation failed, and null filters are skipped when added.
OBSSource makeFilter(const char *id, const char *name, obs_data_t *settings)
{
    OBSSourceAutoRelease f = obs_source_create_private(id, name, settings);
    return f.Get();
}

} // namespace

void AudioMixer::applyAuxCleanup()
{
    const bool wanted = m_auxCleanup && m_auxSource;
    // The filters sit on the right source only if the first one's parent is the current microphone
    // source; after that source is remade they are still on the old one.
    const bool onAux =
        !m_cleanupFilters.empty() && obs_filter_get_parent(m_cleanupFilters.front()) == m_auxSource;
    if (!m_cleanupFilters.empty() && (!wanted || !onAux)) {
        for (OBSSource &f : m_cleanupFilters)
            if (obs_source_t *parent = obs_filter_get_parent(f))
                obs_source_filter_remove(parent, f);
        m_cleanupFilters.clear();
    }
    // Nothing more to do when cleanup is off or the filters are already in place, so repeated
    // calls add no second set.
    if (!wanted || !m_cleanupFilters.empty())
        return;
    // Speex for the steady noise (fan, hiss, hum), then a gate that closes on what is left between
    // words. RNNoise is not used: on steady white noise it took off only 2 to 10 dB, and after the
    // gate it let the noise back through in half of the runs.
    OBSDataAutoRelease steady = obs_data_create();
    obs_data_set_string(steady, "method", "speex");
    obs_data_set_int(steady, "suppress_level", -30);
    OBSDataAutoRelease gate = obs_data_create();
    // Opening above the close threshold keeps a level near one threshold from toggling the gate.
    obs_data_set_double(gate, "open_threshold", -32.0);
    obs_data_set_double(gate, "close_threshold", -40.0);
    obs_data_set_int(gate, "attack_time", 25);
    obs_data_set_int(gate, "hold_time", 200);
    obs_data_set_int(gate, "release_time", 150);
    m_cleanupFilters.push_back(makeFilter("noise_suppress_filter_v2", "lmr_noise_suppression", steady));
    m_cleanupFilters.push_back(makeFilter("noise_gate_filter", "lmr_noise_gate", gate));
    // Applied in the order added.
    for (OBSSource &f : m_cleanupFilters)
        if (f)
            obs_source_filter_add(m_auxSource, f);
}

void AudioMixer::setAuxNoiseSuppression(bool on)
{
    m_auxCleanup = on;
    // While the engine is stopped only the choice is kept; the next applyAudioDevice(true)
    // installs it.
    if (m_s.initialized)
        applyAuxCleanup();
}

void AudioMixer::applyAll()
{
    // When not initialized, the stored values wait for a call made after initialization.
    if (!m_s.initialized)
        return;
    for (auto &kv : m_s.sources)
        applyVolume(*kv.second);
    applyAudioDevice(true);
    applyAudioDevice(false);
}

void AudioMixer::setOutputLevel(int level)
{
    m_outputLevel = clampLevel(level);
    applyAll();
}

void AudioMixer::setOutputMute(bool mute)
{
    m_outputMuted = mute;
    applyAll();
}

void AudioMixer::outputLevel(int *level, bool *muted) const
{
    if (level)
        *level = m_outputLevel;
    if (muted)
        *muted = m_outputMuted;
}

void AudioMixer::setAuxLevel(int level)
{
    m_auxLevel = clampLevel(level);
    // Without a running microphone source the level is only stored, and applyAudioDevice uses it
    // when it makes one.
    if (m_s.initialized && m_auxSource)
        applyAudioDevice(true);
}

void AudioMixer::setAuxMute(bool mute)
{
    m_auxMuted = mute;
    if (m_s.initialized && m_auxSource)
        applyAudioDevice(true);
}

void AudioMixer::auxLevel(int *level, bool *muted) const
{
    if (level)
        *level = m_auxLevel;
    if (muted)
        *muted = m_auxMuted;
}

// Only stores; nothing reaches libobs until the next apply.
void AudioMixer::restoreLevels(int outputLevel, bool outputMuted, int auxLevel, bool auxMuted)
{
    m_outputLevel = clampLevel(outputLevel);
    m_outputMuted = outputMuted;
    m_auxLevel = clampLevel(auxLevel);
    m_auxMuted = auxMuted;
}

int AudioMixer::setSourceLevel(SourceEntry &e, int level)
{
    e.volume = clampLevel(level);
    applyVolume(e);
    return LMR_OK;
}

int AudioMixer::setSourceMute(SourceEntry &e, bool mute)
{
    e.muted = mute;
    applyVolume(e);
    return LMR_OK;
}

int AudioMixer::setMonitorType(SourceEntry &e, int type)
{
    e.monitorType = type;
    applyVolume(e);
    return LMR_OK;
}

void AudioMixer::monitorType(const SourceEntry &e, int *type, bool *hasAudio) const
{
    if (type)
        *type = e.monitorType;
    if (hasAudio)
        *hasAudio = obs_source_get_output_flags(e.source) & OBS_SOURCE_AUDIO;
}

int AudioMixer::audioDevices(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    if (!list)
        return LMR_ERROR_INVALID_ARGUMENT;
    // Appends after the counts already in list, up to LMR_MAX_LIST_ITEMS, skipping items without a
    // string id. Each id and name is a strdup copy the caller must free.
    auto fillFrom = [](const char *id, LMRAudioDevice *out, int32_t *count) {
        obs_properties_t *props = obs_get_source_properties(id);
        obs_property_t *p = props ? obs_properties_get(props, "device_id") : nullptr;
        size_t n = p ? obs_property_list_item_count(p) : 0;
        for (size_t i = 0; i < n && *count < LMR_MAX_LIST_ITEMS; ++i) {
            const char *dev = obs_property_list_item_string(p, i);
            if (!dev)
                continue;
            out[*count].id = strdup(dev);
            out[*count].name = strdup(obs_property_list_item_name(p, i));
            ++*count;
        }
        obs_properties_destroy(props);
    };
    fillFrom("pulse_input_capture", list->aux, &list->auxCount);
    fillFrom("pulse_output_capture", list->desktop, &list->desktopCount);
    if (aux)
        *aux = strdup(m_auxId.empty() ? "default" : m_auxId.c_str());
    if (desktop)
        *desktop = strdup(m_desktopId.empty() ? "default" : m_desktopId.c_str());
    return LMR_OK;
}

void AudioMixer::chooseAux(const std::string &deviceId)
{
    // An empty choice becomes "default", so only "disabled" or the id cleared by endSession takes
    // a device off.
    m_auxId = deviceId.empty() ? "default" : deviceId;
    if (m_s.initialized)
        applyAudioDevice(true);
}

void AudioMixer::chooseDesktop(const std::string &deviceId)
{
    m_desktopId = deviceId.empty() ? "default" : deviceId;
    if (m_s.initialized)
        applyAudioDevice(false);
}

void AudioMixer::startSession()
{
    m_outputLevel = 100;
    m_outputMuted = false;
    m_auxLevel = 100;
    m_auxMuted = false;
}

// Only drops these references; the output channels and filters are not detached here.
void AudioMixer::releaseDevices()
{
    m_cleanupFilters.clear();
    m_auxSource = nullptr;
    m_desktopSource = nullptr;
}

void AudioMixer::endSession()
{
    releaseDevices();
    // With the ids cleared, the next applyAudioDevice takes both devices off unless one is chosen
    // again.
    m_auxCleanup = false;
    m_auxId.clear();
    m_desktopId.clear();
}

} // namespace lmr
