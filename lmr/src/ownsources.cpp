#include "ownsources.h"

#include "yuvtorgba.h"

#include <algorithm>
#include <graphics/vec4.h>
#include <obs.h>
#include <string>
#include <util/threading.h>

namespace lmr {
namespace {

// ---- Stream target: the server and key of a plain RTMP push (no provider catalogue). ----

struct StreamTarget
{
    std::string url;
    std::string key;
};

void *targetCreate(obs_data_t *settings, obs_service_t *)
{
    auto t = new StreamTarget;
    t->url = obs_data_get_string(settings, "server");
    t->key = obs_data_get_string(settings, "key");
    return t;
}

void targetDestroy(void *data)
{
    delete static_cast<StreamTarget *>(data);
}

void targetUpdate(void *data, obs_data_t *settings)
{
    auto t = static_cast<StreamTarget *>(data);
    t->url = obs_data_get_string(settings, "server");
    t->key = obs_data_get_string(settings, "key");
}

const char *targetUrl(void *data)
{
    return static_cast<StreamTarget *>(data)->url.c_str();
}
const char *targetKey(void *data)
{
    return static_cast<StreamTarget *>(data)->key.c_str();
}
const char *targetName(void *)
{
    return "RTMP target";
}

// ---- Whitening: lifts mid tones along a log curve, black and white stay where they are. ----

const char *const kWhitenEffect = R"(
uniform float4x4 ViewProj;
uniform texture2d image;
uniform float beta;

sampler_state textureSampler {
  Filter = Linear;
  AddressU = Clamp;
  AddressV = Clamp;
};

struct VertData {
  float4 pos : POSITION;
  float2 uv : TEXCOORD0;
};

VertData VSDefault(VertData v_in)
{
  VertData vert_out;
  vert_out.pos = mul(float4(v_in.pos.xyz, 1.0), ViewProj);
  vert_out.uv = v_in.uv;
  return vert_out;
}

float4 PSWhiten(VertData v_in) : TARGET
{
  float4 rgba = image.Sample(textureSampler, v_in.uv);
  float3 rgb = rgba.a > 0.0 ? rgba.rgb / rgba.a : rgba.rgb;
  rgb = log(rgb * (beta - 1.0) + 1.0) / log(beta);
  return float4(rgb * rgba.a, rgba.a);
}

technique Draw
{
  pass
  {
    vertex_shader = VSDefault(v_in);
    pixel_shader = PSWhiten(v_in);
  }
}
)";

struct Whiten
{
    obs_source_t *context = nullptr;
    gs_effect_t *effect = nullptr;
    gs_eparam_t *beta = nullptr;
    float strength = 0.f; // 0 .. 0.5
};

void whitenUpdate(void *data, obs_data_t *settings)
{
    auto w = static_cast<Whiten *>(data);
    double s = obs_data_get_double(settings, "strength");
    w->strength = static_cast<float>(s < 0 ? 0 : s > 1 ? 1 : s);
}

void *whitenCreate(obs_data_t *settings, obs_source_t *source)
{
    auto w = new Whiten;
    w->context = source;
    obs_enter_graphics();
    char *errors = nullptr;
    w->effect = gs_effect_create(kWhitenEffect, "lmr_whiten.effect", &errors);
    if (w->effect)
        w->beta = gs_effect_get_param_by_name(w->effect, "beta");
    else
        blog(LOG_WARNING, "whitening effect failed: %s", errors ? errors : "?");
    bfree(errors);
    obs_leave_graphics();
    whitenUpdate(w, settings);
    return w;
}

void whitenDestroy(void *data)
{
    auto w = static_cast<Whiten *>(data);
    obs_enter_graphics();
    gs_effect_destroy(w->effect);
    obs_leave_graphics();
    delete w;
}

void whitenRender(void *data, gs_effect_t *)
{
    auto w = static_cast<Whiten *>(data);
    if (!w->effect || w->strength <= 0.001f) {
        obs_source_skip_video_filter(w->context);
        return;
    }
    if (!obs_source_process_filter_begin(w->context, GS_RGBA, OBS_ALLOW_DIRECT_RENDERING))
        return;
    // Strength 0.5 (the strongest setting offered) gives a curve base of 10.
    gs_effect_set_float(w->beta, 1.0f + w->strength * 18.0f);
    obs_source_process_filter_end(w->context, w->effect, 0, 0);
}

const char *whitenName(void *)
{
    return "Whitening";
}

// ---- Text box: background colour, fixed box size and horizontal alignment for text. ----

struct TextBox
{
    obs_source_t *context = nullptr;
    uint32_t background = 0;        // 0xAABBGGRR
    uint32_t width = 0, height = 0; // 0: the text's own size
    int align = 0;                  // 0 left, 1 centre, 2 right
};

void textBoxUpdate(void *data, obs_data_t *s)
{
    auto t = static_cast<TextBox *>(data);
    t->background = static_cast<uint32_t>(obs_data_get_int(s, "background"));
    long long w = obs_data_get_int(s, "width"), h = obs_data_get_int(s, "height");
    t->width = w > 0 ? static_cast<uint32_t>(w) : 0;
    t->height = h > 0 ? static_cast<uint32_t>(h) : 0;
    t->align = static_cast<int>(obs_data_get_int(s, "align"));
}

void *textBoxCreate(obs_data_t *settings, obs_source_t *source)
{
    auto t = new TextBox;
    t->context = source;
    textBoxUpdate(t, settings);
    return t;
}

void textBoxDestroy(void *data)
{
    delete static_cast<TextBox *>(data);
}

uint32_t targetWidth(TextBox *t)
{
    obs_source_t *target = obs_filter_get_target(t->context);
    return target ? obs_source_get_base_width(target) : 0;
}
uint32_t targetHeight(TextBox *t)
{
    obs_source_t *target = obs_filter_get_target(t->context);
    return target ? obs_source_get_base_height(target) : 0;
}

uint32_t textBoxWidth(void *data)
{
    auto t = static_cast<TextBox *>(data);
    return t->width ? t->width : targetWidth(t);
}
uint32_t textBoxHeight(void *data)
{
    auto t = static_cast<TextBox *>(data);
    return t->height ? t->height : targetHeight(t);
}

void textBoxRender(void *data, gs_effect_t *)
{
    auto t = static_cast<TextBox *>(data);
    uint32_t bw = textBoxWidth(t), bh = textBoxHeight(t);
    if ((t->background >> 24) && bw && bh) {
        gs_effect_t *solid = obs_get_base_effect(OBS_EFFECT_SOLID);
        vec4 color;
        vec4_from_rgba(&color, t->background);
        gs_effect_set_vec4(gs_effect_get_param_by_name(solid, "color"), &color);
        while (gs_effect_loop(solid, "Solid"))
            gs_draw_sprite(nullptr, 0, bw, bh);
    }
    float offset = 0.f;
    uint32_t tw = targetWidth(t);
    if (t->width && tw < t->width) {
        if (t->align == 1)
            offset = static_cast<float>(t->width - tw) / 2.f;
        else if (t->align == 2)
            offset = static_cast<float>(t->width - tw);
    }
    gs_matrix_push();
    gs_matrix_translate3f(offset, 0.f, 0.f);
    obs_source_skip_video_filter(t->context);
    gs_matrix_pop();
}

const char *textBoxName(void *)
{
    return "Text box";
}

// ---- Direct draw: the source drawn straight into the scene, without the sRGB round trip. ----
// Without it libobs samples the picture as sRGB, filters and blends in linear light and encodes
// again; on llvmpipe that decode and encode cost as much as the draw itself. For an opaque picture
// the two give the same pixels at 1:1, and differ only in how a scaled picture is filtered. It
// renders no texture of its own: the source draws directly, as without a filter.

const char *directDrawName(void *)
{
    return "Direct draw";
}

void *directDrawCreate(obs_data_t *, obs_source_t *source)
{
    return source;
}

void directDrawDestroy(void *)
{
}

void directDrawRender(void *data, gs_effect_t *)
{
    const bool previous = gs_set_linear_srgb(false);
    obs_source_skip_video_filter(static_cast<obs_source_t *>(data));
    gs_set_linear_srgb(previous);
}

// ---- RGB frames: a decoded frame (4:2:0, or a camera's 4:2:2) turned into RGBA on the CPU. ----
// libobs otherwise converts every new frame in a GPU pass of its own. On the software GL that pass
// costs several times what the same conversion costs on the CPU, and the texture it fills is
// drawn again right after. The filter gives libobs an RGBA frame it uploads as it is.
//
// The frame handed on belongs to the filter: libobs drops and takes back references on it as on its
// own frames, and whoever lets go of the last reference frees it.

struct RgbFrames
{
    obs_source_t *context = nullptr;
    obs_source_frame *frame = nullptr; // the converted picture, one reference held here
};

void dropFrame(obs_source_frame *frame)
{
    if (frame && os_atomic_dec_long(&frame->refs) == 0)
        obs_source_frame_destroy(frame);
}

bool convertible(const obs_source_frame *in, obs_source_t *parent)
{
    // HDR frames and deinterlacing keep libobs' own path.
    return (in->format == VIDEO_FORMAT_I420 || in->format == VIDEO_FORMAT_YUY2) && in->width && in->height &&
           (in->trc == VIDEO_TRC_DEFAULT || in->trc == VIDEO_TRC_SRGB) &&
           obs_source_get_deinterlace_mode(parent) == OBS_DEINTERLACE_MODE_DISABLE;
}

const char *rgbFramesName(void *)
{
    return "RGB frames";
}

void *rgbFramesCreate(obs_data_t *, obs_source_t *source)
{
    auto r = new RgbFrames;
    r->context = source;
    return r;
}

void rgbFramesDestroy(void *data)
{
    auto r = static_cast<RgbFrames *>(data);
    dropFrame(r->frame);
    delete r;
}

obs_source_frame *rgbFramesVideo(void *data, obs_source_frame *in)
{
    auto r = static_cast<RgbFrames *>(data);
    obs_source_t *parent = obs_filter_get_parent(r->context);
    if (!parent || !convertible(in, parent))
        return in;
    if (r->frame && (r->frame->width != in->width || r->frame->height != in->height)) {
        dropFrame(r->frame);
        r->frame = nullptr;
    }
    if (!r->frame) {
        r->frame = obs_source_frame_create(VIDEO_FORMAT_RGBA, in->width, in->height);
        if (!r->frame)
            return in;
        r->frame->refs = 1;
    }
    YuvToRgb colour;
    std::copy(std::begin(in->color_matrix), std::end(in->color_matrix), colour.matrix);
    std::copy(std::begin(in->color_range_min), std::end(in->color_range_min), colour.rangeMin);
    std::copy(std::begin(in->color_range_max), std::end(in->color_range_max), colour.rangeMax);
    obs_source_frame *out = r->frame;
    if (in->format == VIDEO_FORMAT_YUY2) {
        Yuy2Picture packed;
        packed.data = in->data[0];
        packed.stride = in->linesize[0];
        packed.width = in->width;
        packed.height = in->height;
        convertYuy2ToRgba(packed, colour, out->data[0], out->linesize[0]);
    } else {
        I420Planes planes;
        planes.y = in->data[0];
        planes.u = in->data[1];
        planes.v = in->data[2];
        planes.yStride = in->linesize[0];
        planes.uStride = in->linesize[1];
        planes.vStride = in->linesize[2];
        planes.width = in->width;
        planes.height = in->height;
        convertI420ToRgba(planes, colour, out->data[0], out->linesize[0]);
    }
    out->timestamp = in->timestamp;
    out->flip = in->flip;
    out->flags = in->flags;
    out->full_range = true; // RGB as it is: no range expansion pass
    out->trc = VIDEO_TRC_DEFAULT;
    out->max_luminance = in->max_luminance;
    // The decoded frame goes back to its source's pool now; the caller drops one reference on
    // what the chain returns, so the one taken here stays the caller's.
    obs_source_release_frame(parent, in);
    os_atomic_inc_long(&out->refs);
    return out;
}

void rgbFramesRemove(void *data, obs_source_t *parent)
{
    // The source may still be about to show our frame: take it back, so libobs never reaches it once
    // the filter is gone. If the render thread took it first, its release frees it after ours.
    auto r = static_cast<RgbFrames *>(data);
    obs_source_frame *pending = obs_source_get_frame(parent);
    if (!pending)
        return;
    if (pending == r->frame)
        os_atomic_dec_long(&pending->refs);
    else
        obs_source_release_frame(parent, pending);
}

} // namespace

void registerOwnTypes()
{
    obs_service_info service = {};
    service.id = kStreamServiceId;
    service.get_name = targetName;
    service.create = targetCreate;
    service.destroy = targetDestroy;
    service.update = targetUpdate;
    service.get_url = targetUrl;
    service.get_key = targetKey;
    obs_register_service(&service);

    obs_source_info whiten = {};
    whiten.id = kBeautyWhiteFilterId;
    whiten.type = OBS_SOURCE_TYPE_FILTER;
    whiten.output_flags = OBS_SOURCE_VIDEO;
    whiten.get_name = whitenName;
    whiten.create = whitenCreate;
    whiten.destroy = whitenDestroy;
    whiten.update = whitenUpdate;
    whiten.video_render = whitenRender;
    obs_register_source(&whiten);

    obs_source_info box = {};
    box.id = kTextBoxFilterId;
    box.type = OBS_SOURCE_TYPE_FILTER;
    box.output_flags = OBS_SOURCE_VIDEO;
    box.get_name = textBoxName;
    box.create = textBoxCreate;
    box.destroy = textBoxDestroy;
    box.update = textBoxUpdate;
    box.get_width = textBoxWidth;
    box.get_height = textBoxHeight;
    box.video_render = textBoxRender;
    obs_register_source(&box);

    obs_source_info direct = {};
    direct.id = kDirectDrawFilterId;
    direct.type = OBS_SOURCE_TYPE_FILTER;
    direct.output_flags = OBS_SOURCE_VIDEO;
    direct.get_name = directDrawName;
    direct.create = directDrawCreate;
    direct.destroy = directDrawDestroy;
    direct.video_render = directDrawRender;
    obs_register_source(&direct);

    obs_source_info rgb = {};
    rgb.id = kRgbFramesFilterId;
    rgb.type = OBS_SOURCE_TYPE_FILTER;
    rgb.output_flags = OBS_SOURCE_ASYNC_VIDEO;
    rgb.get_name = rgbFramesName;
    rgb.create = rgbFramesCreate;
    rgb.destroy = rgbFramesDestroy;
    rgb.filter_video = rgbFramesVideo;
    rgb.filter_remove = rgbFramesRemove;
    obs_register_source(&rgb);
}

} // namespace lmr
