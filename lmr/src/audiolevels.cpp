// Signal levels read from libobs' volume meters.
#include "audiolevels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <obs.h>
#include <util/platform.h>

namespace lmr {

namespace {

// A signal that delivered nothing for this long reads as silence (a meter only reports when
// audio arrives, so its last values would otherwise stay up).
const uint64_t kStaleNs = 500ull * 1000 * 1000;

// Loudest channel of one meter array: non-finite entries are skipped, values under the floor rise
// to it and values over 0 dB are capped at 0. {-12, -inf, -6, NaN} gives -6, and an array with no
// finite value gives the floor.
float loudest(const float values[MAX_AUDIO_CHANNELS])
{
    float top = LMR_LEVEL_FLOOR_DB;
    for (int c = 0; c < MAX_AUDIO_CHANNELS; ++c)
        if (std::isfinite(values[c]))
            top = std::max(top, values[c]);
    return std::min(top, 0.f);
}

} // namespace

void AudioLevels::Meter::updated(void *param, const float magnitude[MAX_AUDIO_CHANNELS],
                                 const float peak[MAX_AUDIO_CHANNELS],
                                 const float inputPeak[MAX_AUDIO_CHANNELS])
{
    auto *m = static_cast<Meter *>(param);
    m->peak.store(loudest(peak), std::memory_order_relaxed);
    m->rms.store(loudest(magnitude), std::memory_order_relaxed);
    m->inputPeak.store(loudest(inputPeak), std::memory_order_relaxed);
    // Stored last with release, so a reader that acquires this time also sees the three levels
    // stored before it.
    m->updatedNs.store(os_gettime_ns(), std::memory_order_release);
}

// The Meter's address is the callback's param, so it must stay put; read() moves only the
// unique_ptr holding it.
AudioLevels::Meter::Meter(obs_source_t *s)
{
    OBSWeakSourceAutoRelease weak = obs_source_get_weak_source(s);
    source = weak.Get();
    // libobs reports once per audio packet (about 21 ms at 48 kHz): the reader samples the latest.
    volmeter = obs_volmeter_create(OBS_FADER_LOG);
    obs_volmeter_add_callback(volmeter, &Meter::updated, this);
    obs_volmeter_attach_source(volmeter, s);
}

AudioLevels::Meter::~Meter()
{
    // After this no callback runs (libobs removes it under its callback lock).
    obs_volmeter_remove_callback(volmeter, &Meter::updated, this);
    obs_volmeter_destroy(volmeter);
}

// False when the name now belongs to another source object; meterFor then builds a new meter.
bool AudioLevels::Meter::follows(obs_source_t *s) const
{
    return obs_weak_source_references_source(source, s);
}

AudioLevels::~AudioLevels()
{
    release();
}

void AudioLevels::release()
{
    m_meters.clear();
}

// A new key gets an empty slot from operator[]; an empty slot or a meter on another source is
// replaced.
AudioLevels::Meter *AudioLevels::meterFor(const Key &key, obs_source_t *source)
{
    auto &slot = m_meters[key];
    if (!slot || !slot->follows(source))
        slot = std::make_unique<Meter>(source);
    return slot.get();
}

void AudioLevels::fill(LMRAudioLevel &out, const Key &key, const Meter &m, bool muted) const
{
    // strncpy writes at most size - 1 bytes and the memset left the last one zero, so the name is
    // always terminated.
    std::memset(&out, 0, sizeof out);
    out.kind = key.first;
    std::strncpy(out.name, key.second.c_str(), sizeof out.name - 1);
    out.muted = muted ? 1 : 0;
    uint64_t updated = m.updatedNs.load(std::memory_order_acquire);
    // Zero means no report yet. A report 600 ms old reads as the floor, being past the 500 ms
    // limit.
    bool fresh = updated && os_gettime_ns() - updated < kStaleNs;
    out.peak = fresh ? m.peak.load(std::memory_order_relaxed) : LMR_LEVEL_FLOOR_DB;
    out.rms = fresh ? m.rms.load(std::memory_order_relaxed) : LMR_LEVEL_FLOOR_DB;
    out.inputPeak = fresh ? m.inputPeak.load(std::memory_order_relaxed) : LMR_LEVEL_FLOOR_DB;
}

// Items past LMR_MAX_LIST_ITEMS are not listed, yet their meters are still kept. Only the mixer's
// mute flags feed the list.
int AudioLevels::read(LMRAudioLevelList *list)
{
    if (!list)
        return LMR_ERROR_INVALID_ARGUMENT;
    list->count = 0;
    Meters kept;
    auto add = [&](const Key &key, obs_source_t *source, bool muted) {
        Meter *m = meterFor(key, source);
        if (list->count < LMR_MAX_LIST_ITEMS)
            fill(list->items[list->count++], key, *m, muted);
        kept[key] = std::move(m_meters[key]);
    };
    int outputLevel = 0, auxLevel = 0;
    bool outputMuted = false, auxMuted = false;
    m_mixer.outputLevel(&outputLevel, &outputMuted);
    m_mixer.auxLevel(&auxLevel, &auxMuted);
    if (obs_source_t *aux = m_mixer.deviceSource(true))
        add({LMR_LEVEL_AUX, std::string()}, aux, auxMuted || outputMuted);
    if (obs_source_t *desktop = m_mixer.deviceSource(false))
        add({LMR_LEVEL_DESKTOP, std::string()}, desktop, outputMuted);
    for (auto &kv : m_s.sources) {
        SourceEntry &e = *kv.second;
        if (!(obs_source_get_output_flags(e.source) & OBS_SOURCE_AUDIO))
            continue;
        add({LMR_LEVEL_SOURCE, kv.first}, e.source, e.muted || outputMuted);
    }
    // Meters of signals that went away are dropped.
    m_meters.swap(kept);
    return LMR_OK;
}

} // namespace lmr
