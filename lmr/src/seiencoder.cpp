/*
 * Registers a video encoder that wraps the x264 plugin's encoder and adds queued SEI messages to
 * its output packets. registerSeiEncoder finds the plugin's exported obs_encoder_info and copies
 * it into g_inner. It then registers a description whose callbacks forward to those copies,
 * keeping each inner encoder's data inside a Wrapped object. submitSei feeds one process-wide
 * SeiSchedule. For each packet produced, wrappedEncode asks the schedule for due messages and
 * splices one SEI NAL in before the first slice. If wrapping fails, the plugin's own id is
 * returned and submitSei reports LMR_ERROR_UNSUPPORTED.
 */
#include "seiencoder.h"

#include "sei.h"

#include <cstring>
#include <lmr/lmr.h>
#include <new>
#include <obs-module.h>
#include <obs.h>
#include <util/base.h>
#include <util/platform.h>

namespace lmr {
namespace {

const char *const kSeiEncoderId = "lmr_x264_sei";
const char *const kInnerId = "obs_x264";
const char *const kInnerModule = "obs-x264";
// The x264 plugin exports its encoder description under this name; libobs offers no way to get
// another encoder's callbacks.
const char *const kInnerSymbol = "obs_x264_encoder";

// The wrapped encoder's description, read at registration (libobs' threads only read it afterwards).
obs_encoder_info g_inner{};

SeiSchedule &schedule()
{
    // A function-local static, created on first use, that every wrapped encoder and submitSei
    // share.
    static SeiSchedule s;
    return s;
}

struct Wrapped
{
    void *inner = nullptr;
    // Each encoder instance has its own buffer, so concurrent encoders don't overwrite each
    // other's packets.
    SeiBytes packet; // what the last returned packet points to; libobs copies it before the next encode
};

void *innerData(void *data)
{
    return data ? static_cast<Wrapped *>(data)->inner : nullptr;
}

const char *wrappedName(void *)
{
    return "x264 (user data)";
}

void *wrappedCreate(obs_data_t *settings, obs_encoder_t *encoder)
{
    // The inner encoder is made first. If the wrapper can't be allocated, the inner encoder is
    // destroyed again so nothing is left behind.
    void *inner = g_inner.create(settings, encoder);
    if (!inner)
        return nullptr;
    Wrapped *w = new (std::nothrow) Wrapped;
    if (!w) {
        g_inner.destroy(inner);
        return nullptr;
    }
    w->inner = inner;
    return w;
}

void wrappedDestroy(void *data)
{
    Wrapped *w = static_cast<Wrapped *>(data);
    if (!w)
        return;
    g_inner.destroy(w->inner);
    delete w;
}

void addSei(Wrapped *w, encoder_packet *packet)
{
    // Placement is checked before take(), so messages are not used up on a packet they can't go
    // into.
    const std::ptrdiff_t pos = seiInsertPoint(packet->data, packet->size);
    if (pos < 0)
        return; // leave the messages waiting for a packet that can carry them
    const std::vector<SeiBytes> due = schedule().take(packet->keyframe);
    if (due.empty())
        return;
    // All due messages share one NAL. From here the packet points into w->packet, which the next
    // encode of this encoder overwrites.
    seiSplice(packet->data, packet->size, pos, seiNal(due), &w->packet);
    packet->data = w->packet.data();
    packet->size = w->packet.size();
}

bool wrappedEncode(void *data, encoder_frame *frame, encoder_packet *packet, bool *received)
{
    Wrapped *w = static_cast<Wrapped *>(data);
    // A failure of the inner encoder is returned unchanged, and nothing is added.
    if (!g_inner.encode(w->inner, frame, packet, received))
        return false;
    // The lock-free idle() check keeps the schedule's mutex off the path of every frame while
    // nothing is queued.
    if (*received && packet->data && packet->size && !schedule().idle()) {
        try {
            addSei(w, packet);
        } catch (const std::exception &e) {
            // The frame itself is fine: send it without the user data.
            blog(LOG_WARNING, "lmr: user data left out of a frame: %s", e.what());
        }
    }
    return true;
}

size_t wrappedFrameSize(void *data)
{
    return g_inner.get_frame_size(innerData(data));
}

void wrappedDefaults(obs_data_t *settings)
{
    if (g_inner.get_defaults)
        g_inner.get_defaults(settings);
}

void wrappedDefaults2(obs_data_t *settings, void *)
{
    if (g_inner.get_defaults2)
        g_inner.get_defaults2(settings, g_inner.type_data);
}

obs_properties_t *wrappedProperties(void *data)
{
    // These forwarders are installed only when the inner callback exists, so the g_inner pointers
    // they call are set.
    return g_inner.get_properties(innerData(data));
}

obs_properties_t *wrappedProperties2(void *data, void *)
{
    return g_inner.get_properties2(innerData(data), g_inner.type_data);
}

bool wrappedUpdate(void *data, obs_data_t *settings)
{
    return g_inner.update(innerData(data), settings);
}

bool wrappedExtraData(void *data, uint8_t **extra, size_t *size)
{
    return g_inner.get_extra_data(innerData(data), extra, size);
}

bool wrappedSeiData(void *data, uint8_t **sei, size_t *size)
{
    return g_inner.get_sei_data(innerData(data), sei, size);
}

void wrappedVideoInfo(void *data, video_scale_info *info)
{
    g_inner.get_video_info(innerData(data), info);
}

bool readInner()
{
    obs_module_t *module = obs_get_module(kInnerModule);
    void *lib = module ? obs_get_module_lib(module) : nullptr;
    const auto *info = lib ? static_cast<const obs_encoder_info *>(os_dlsym(lib, kInnerSymbol)) : nullptr;
    // Accepts only the x264 video encoder with create, destroy and encode. A texture-passing
    // encoder is refused because the wrapper forwards only frame-based encode.
    if (!info || !info->id || std::strcmp(info->id, kInnerId) != 0 || info->type != OBS_ENCODER_VIDEO ||
        !info->create || !info->destroy || !info->encode || (info->caps & OBS_ENCODER_CAP_PASS_TEXTURE))
        return false;
    // The whole description is copied, so later calls go straight to the plugin's functions.
    g_inner = *info;
    return true;
}

} // namespace

bool seiEncoderAvailable()
{
    return obs_initialized() && obs_get_encoder_codec(kSeiEncoderId) != nullptr;
}

const char *registerSeiEncoder()
{
    // A second call returns the id that was already registered.
    if (seiEncoderAvailable())
        return kSeiEncoderId;
    if (!obs_initialized() || !readInner()) {
        blog(LOG_WARNING, "lmr: x264 could not be wrapped; the video will carry no user data");
        // Falls back to the plain x264 id, so the caller still gets a working encoder, without
        // user data.
        return kInnerId;
    }
    obs_encoder_info info{};
    info.id = kSeiEncoderId;
    info.type = OBS_ENCODER_VIDEO;
    info.codec = g_inner.codec;
    info.get_name = wrappedName;
    info.create = wrappedCreate;
    info.destroy = wrappedDestroy;
    info.encode = wrappedEncode;
    // Each optional callback is set only when the inner encoder has it, so libobs sees the same
    // capabilities.
    info.get_frame_size = g_inner.get_frame_size ? wrappedFrameSize : nullptr;
    info.get_defaults = g_inner.get_defaults ? wrappedDefaults : nullptr;
    info.get_defaults2 = g_inner.get_defaults2 ? wrappedDefaults2 : nullptr;
    info.get_properties = g_inner.get_properties ? wrappedProperties : nullptr;
    info.get_properties2 = g_inner.get_properties2 ? wrappedProperties2 : nullptr;
    info.update = g_inner.update ? wrappedUpdate : nullptr;
    info.get_extra_data = g_inner.get_extra_data ? wrappedExtraData : nullptr;
    info.get_sei_data = g_inner.get_sei_data ? wrappedSeiData : nullptr;
    info.get_video_info = g_inner.get_video_info ? wrappedVideoInfo : nullptr;
    info.caps = g_inner.caps;
    obs_register_encoder(&info);
    // Checks that registration took effect instead of assuming it.
    return seiEncoderAvailable() ? kSeiEncoderId : kInnerId;
}

int submitSei(const char *data, int length, int expirySeconds)
{
    // Repeats push()'s argument check, so bad arguments are reported as LMR_ERROR_INVALID_ARGUMENT
    // before LMR_ERROR_UNSUPPORTED.
    if (!data || length <= 0 || length > kSeiMaxDataBytes)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (!seiEncoderAvailable())
        return LMR_ERROR_UNSUPPORTED;
    return schedule().push(data, length, expirySeconds);
}

void clearSei()
{
    // Drops every queued message, including repeating ones that have not expired yet.
    schedule().clear();
}

} // namespace lmr
