// Volumes, mutes, monitoring and the audio devices.
#include "bounds.h"
#include "camerasv4l2.h"
#include "display.h"
#include "engine.h"
#include "enginecalls.h"
#include "filters.h"
#include "ownsources.h"
#include "seiencoder.h"
#include "sourcekinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <util/platform.h>

namespace lmr {

// ---------------------------------------------------------------------------------------------
// Audio

void Engine::applyVolume(SourceEntry &e)
{
    // The volume is the output level times the source's own level, both 0–100. Example: output 80
    // and source 50 give 0.8 × 0.5 = 0.4. A muted output sets every source to 0, while each source
    // keeps its own mute flag.
    float master = m_outputMuted ? 0.f : m_outputLevel / 100.f;
    obs_source_set_volume(e.source, master * e.volume / 100.f);
    obs_source_set_muted(e.source, e.muted);
    obs_source_set_monitoring_type(e.source, static_cast<obs_monitoring_type>(e.monitorType));
}

void Engine::applyAudioDevice(bool aux)
{
    // Aux uses output channel 3 with a pulse_input_capture source; desktop uses channel 1 with a
    // pulse_output_capture source.
    OBSSource &src = aux ? m_auxSource : m_desktopSource;
    const std::string &id = aux ? m_auxId : m_desktopId;
    const uint32_t channel = aux ? 3 : 1;
    // A disabled or empty id clears the channel and drops the held source, so the next real id
    // creates a fresh one.
    if (id == "disabled" || id.empty()) {
        obs_set_output_source(channel, nullptr);
        src = nullptr;
        return;
    }
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "device_id", id.c_str());
    // The first call creates a private source and places it on the channel; later calls only
    // update its device id.
    if (!src) {
        OBSSourceAutoRelease created = obs_source_create_private(
            aux ? "pulse_input_capture" : "pulse_output_capture", aux ? "lmr_aux" : "lmr_desktop", s);
        src = created.Get();
        if (!src)
            return;
        obs_set_output_source(channel, src);
    } else {
        obs_source_update(src, s);
    }
    float master = m_outputMuted ? 0.f : m_outputLevel / 100.f;
    // Desktop audio follows only the output level; aux also multiplies in its own level and mute.
    float own = aux ? (m_auxMuted ? 0.f : m_auxLevel / 100.f) : 1.f;
    obs_source_set_volume(src, master * own);
}

void Engine::setOutputLevel(int level)
{
    Lock lock(m_mutex);
    // The level is stored even while stopped; it reaches sources and devices only through a later
    // apply.
    m_outputLevel = clampLevel(level);
    if (!m_initialized)
        return;
    for (auto &kv : m_sources)
        applyVolume(*kv.second);
    applyAudioDevice(true);
    applyAudioDevice(false);
}

void Engine::setOutputMute(bool mute)
{
    Lock lock(m_mutex);
    m_outputMuted = mute;
    if (!m_initialized)
        return;
    for (auto &kv : m_sources)
        applyVolume(*kv.second);
    applyAudioDevice(true);
    applyAudioDevice(false);
}

void Engine::getOutputLevel(int *level, bool *muted)
{
    Lock lock(m_mutex);
    if (level)
        *level = m_outputLevel;
    if (muted)
        *muted = m_outputMuted;
}

void Engine::setAuxLevel(int level)
{
    Lock lock(m_mutex);
    m_auxLevel = clampLevel(level);
    // Only an existing aux source is touched; without one, the new level waits for the next
    // applyAudioDevice.
    if (m_initialized && m_auxSource)
        applyAudioDevice(true);
}

void Engine::setAuxMute(bool mute)
{
    Lock lock(m_mutex);
    m_auxMuted = mute;
    if (m_initialized && m_auxSource)
        applyAudioDevice(true);
}

void Engine::getAuxLevel(int *level, bool *muted)
{
    Lock lock(m_mutex);
    if (level)
        *level = m_auxLevel;
    if (muted)
        *muted = m_auxMuted;
}

int Engine::setSourceLevel(const char *name, int level)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    SourceEntry *e = entry(str(name));
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    e->volume = clampLevel(level);
    applyVolume(*e);
    return LMR_OK;
}

bool Engine::getSourceLevel(const char *name, int *level, bool *muted)
{
    Lock lock(m_mutex);
    // While stopped, every source reads as unknown: level 0, not muted, and false returned.
    SourceEntry *e = m_initialized ? entry(str(name)) : nullptr;
    if (level)
        *level = e ? e->volume : 0;
    if (muted)
        *muted = e ? e->muted : false;
    return e != nullptr;
}

int Engine::setSourceMute(const char *name, bool mute)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    SourceEntry *e = entry(str(name));
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    e->muted = mute;
    applyVolume(*e);
    return LMR_OK;
}

int Engine::setMonitorType(const char *name, int type)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    // The range is checked before the lookup, so a bad type on an unknown source reports an
    // invalid argument.
    if (type < LMR_MONITOR_NONE || type > LMR_MONITOR_AND_OUTPUT)
        return LMR_ERROR_INVALID_ARGUMENT;
    SourceEntry *e = entry(str(name));
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    e->monitorType = type;
    applyVolume(*e);
    return LMR_OK;
}

bool Engine::getMonitorType(const char *name, int *type, bool *hasAudio)
{
    Lock lock(m_mutex);
    SourceEntry *e = m_initialized ? entry(str(name)) : nullptr;
    if (type)
        *type = e ? e->monitorType : LMR_MONITOR_NONE;
    // hasAudio comes from the source's libobs output flags, not from its monitor type.
    if (hasAudio)
        *hasAudio = e && (obs_source_get_output_flags(e->source) & OBS_SOURCE_AUDIO);
    return e != nullptr;
}

int Engine::audioDevices(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    Lock lock(m_mutex);
    // The outputs are cleared first, so on every failure the caller sees null pointers and an
    // empty list.
    if (aux)
        *aux = nullptr;
    if (desktop)
        *desktop = nullptr;
    if (list)
        std::memset(list, 0, sizeof *list);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!list)
        return LMR_ERROR_INVALID_ARGUMENT;
    std::memset(list, 0, sizeof *list);
    auto fillFrom = [](const char *id, LMRAudioDevice *out, int32_t *count) {
        obs_properties_t *props = obs_get_source_properties(id);
        obs_property_t *p = props ? obs_properties_get(props, "device_id") : nullptr;
        size_t n = p ? obs_property_list_item_count(p) : 0;
        // Each list holds at most LMR_MAX_LIST_ITEMS devices, and entries with no id string are
        // skipped. Ids and names are strdup copies that the caller receives.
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
    // An unset id is reported as "default".
    if (aux)
        *aux = strdup(m_auxId.empty() ? "default" : m_auxId.c_str());
    if (desktop)
        *desktop = strdup(m_desktopId.empty() ? "default" : m_desktopId.c_str());
    return LMR_OK;
}

int Engine::switchAux(const char *deviceId)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    std::string id = str(deviceId);
    // A null or empty id becomes "default", which applyAudioDevice passes to the source as the
    // device; only "disabled" removes the device.
    m_auxId = id.empty() ? "default" : id;
    applyAudioDevice(true);
    return LMR_OK;
}

int Engine::switchDesktop(const char *deviceId)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    std::string id = str(deviceId);
    m_desktopId = id.empty() ? "default" : id;
    applyAudioDevice(false);
    return LMR_OK;
}

} // namespace lmr
