/*
 * Converts the caller's filter settings structs to libobs data and back, and maps that data onto a
 * libobs filter. recordToData and dataToRecord copy each struct field into an obs_data object
 * under the field's own name and read it back the same way. recordToData returns nullptr when the
 * bounds check fails, so only checked data is stored. mapping then turns the stored data into the
 * id and settings of the libobs filter that draws it, clamping or replacing values that filter
 * cannot take.
 */
#include "filters.h"

#include "bounds.h"
#include "ownsources.h"

#include <cstdio>
#include <cstring>
#include <lmr/lmr.h>

namespace lmr {
namespace filters {

bool isKnownKind(int kind)
{
    return bounds::knownFilterKind(kind);
}

OBSData recordToData(int kind, const void *record)
{
    // OBSDataAutoRelease drops its reference at the end of the function; the OBSData built on
    // return takes its own reference for the caller.
    OBSDataAutoRelease d = obs_data_create();
    switch (kind) {
    case LMR_FILTER_COLOR: {
        auto r = static_cast<const LMRColorFilterSettings *>(record);
        obs_data_set_int(d, "color", r->color);
        obs_data_set_int(d, "reserved", r->reserved);
        obs_data_set_int(d, "opacity", r->opacity);
        obs_data_set_double(d, "value1", r->value1);
        obs_data_set_double(d, "value2", r->value2);
        obs_data_set_double(d, "value3", r->value3);
        break;
    }
    case LMR_FILTER_SCROLL: {
        auto r = static_cast<const LMRScrollFilterSettings *>(record);
        obs_data_set_int(d, "horizontalSpeed", r->horizontalSpeed);
        obs_data_set_int(d, "verticalSpeed", r->verticalSpeed);
        break;
    }
    case LMR_FILTER_SCALE: {
        auto r = static_cast<const LMRScaleFilterSettings *>(record);
        // The record's resolution is a fixed array that need not hold a terminating zero, so it is
        // copied into a buffer one byte longer and terminated there.
        char text[sizeof r->resolution + 1];
        std::memcpy(text, r->resolution, sizeof r->resolution);
        text[sizeof r->resolution] = 0;
        obs_data_set_string(d, "resolution", text);
        break;
    }
    case LMR_FILTER_CROP: {
        auto r = static_cast<const LMRCropFilterSettings *>(record);
        obs_data_set_int(d, "top", r->top);
        obs_data_set_int(d, "left", r->left);
        obs_data_set_int(d, "bottom", r->bottom);
        obs_data_set_int(d, "right", r->right);
        break;
    }
    default:
        break;
    }
    // If any value fails the check, the whole record is discarded.
    if (!bounds::checkFilterRecord(kind, d, false).ok())
        return nullptr;
    return OBSData(d.Get());
}

void dataToRecord(int kind, obs_data_t *d, void *record)
{
    switch (kind) {
    case LMR_FILTER_COLOR: {
        auto r = static_cast<LMRColorFilterSettings *>(record);
        r->color = static_cast<uint32_t>(obs_data_get_int(d, "color"));
        r->reserved = static_cast<int32_t>(obs_data_get_int(d, "reserved"));
        r->opacity = static_cast<int32_t>(obs_data_get_int(d, "opacity"));
        r->value1 = obs_data_get_double(d, "value1");
        r->value2 = obs_data_get_double(d, "value2");
        r->value3 = obs_data_get_double(d, "value3");
        break;
    }
    case LMR_FILTER_SCROLL: {
        auto r = static_cast<LMRScrollFilterSettings *>(record);
        r->horizontalSpeed = static_cast<int32_t>(obs_data_get_int(d, "horizontalSpeed"));
        r->verticalSpeed = static_cast<int32_t>(obs_data_get_int(d, "verticalSpeed"));
        break;
    }
    case LMR_FILTER_SCALE: {
        auto r = static_cast<LMRScaleFilterSettings *>(record);
        // Zeroing the array first and copying at most one byte less than its size keeps the last
        // byte zero, so a longer stored text is cut short but always terminated.
        std::memset(r->resolution, 0, sizeof r->resolution);
        std::strncpy(r->resolution, obs_data_get_string(d, "resolution"), sizeof r->resolution - 1);
        break;
    }
    case LMR_FILTER_CROP: {
        auto r = static_cast<LMRCropFilterSettings *>(record);
        r->top = static_cast<int32_t>(obs_data_get_int(d, "top"));
        r->left = static_cast<int32_t>(obs_data_get_int(d, "left"));
        r->bottom = static_cast<int32_t>(obs_data_get_int(d, "bottom"));
        r->right = static_cast<int32_t>(obs_data_get_int(d, "right"));
        break;
    }
    default:
        break;
    }
}

static double clampUnit(double v, double lo, double hi)
{
    // Both bounds are inclusive: clampUnit(7, -1, 5) gives 5 and clampUnit(-2, -1, 5) gives -1.
    return v < lo ? lo : v > hi ? hi : v;
}

Mapping mapping(const std::string &name, int kind, obs_data_t *r)
{
    OBSDataAutoRelease s = obs_data_create();
    // This is the default, so an unknown kind maps to this id with empty settings.
    const char *id = "color_filter_v2";
    switch (kind) {
    case LMR_FILTER_COLOR:
        // The filter named beautyWhite uses the engine's own filter, which takes only value2 as
        // its strength; the record's other fields are ignored.
        if (name == "beautyWhite") {
            id = kBeautyWhiteFilterId;
            obs_data_set_double(s, "strength", obs_data_get_double(r, "value2"));
            break;
        }
        {
            // The record's colour is 0xRRGGBB; libobs multiplies by 0xAABBGGRR.
            uint32_t rgb = static_cast<uint32_t>(obs_data_get_int(r, "color")) & 0xFFFFFFu;
            // Red and blue swap places and alpha is forced opaque: 0x123456 becomes 0xFF563412.
            // Transparency is carried by opacity instead.
            uint32_t abgr = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
            obs_data_set_int(s, "color_multiply", abgr);
            obs_data_set_int(s, "color_add", 0);
            // The percentage becomes a fraction clamped to 0..1, so 150 gives 1.0 and 40 gives
            // 0.4.
            obs_data_set_double(s, "opacity", clampUnit(obs_data_get_int(r, "opacity") / 100.0, 0, 1));
            // value1 to value3 carry contrast, brightness and saturation, each clamped to its own
            // range; gamma and hue shift are always 0.
            obs_data_set_double(s, "contrast", clampUnit(obs_data_get_double(r, "value1"), -4, 4));
            obs_data_set_double(s, "brightness", clampUnit(obs_data_get_double(r, "value2"), -1, 1));
            obs_data_set_double(s, "saturation", clampUnit(obs_data_get_double(r, "value3"), -1, 5));
            obs_data_set_double(s, "gamma", 0);
            obs_data_set_double(s, "hue_shift", 0);
        }
        break;
    case LMR_FILTER_SCROLL:
        id = "scroll_filter";
        // The integer speeds become the doubles the scroll filter reads.
        obs_data_set_double(s, "speed_x", static_cast<double>(obs_data_get_int(r, "horizontalSpeed")));
        obs_data_set_double(s, "speed_y", static_cast<double>(obs_data_get_int(r, "verticalSpeed")));
        obs_data_set_bool(s, "limit_cx", false);
        obs_data_set_bool(s, "limit_cy", false);
        // With neither limit set and looping on, the picture scrolls without end.
        obs_data_set_bool(s, "loop", true);
        break;
    case LMR_FILTER_SCALE: {
        id = "scale_filter";
        const char *res = obs_data_get_string(r, "resolution");
        int w = 0, h = 0;
        // Anything that is not a size means no scaling.
        if (std::sscanf(res, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
            obs_data_set_string(s, "resolution", res);
        else
            obs_data_set_string(s, "resolution", "none");
        // Sampling is always bicubic, whatever the record holds.
        obs_data_set_string(s, "sampling", "bicubic");
        obs_data_set_bool(s, "undistort", false);
        break;
    }
    case LMR_FILTER_CROP: {
        id = "crop_filter";
        // Negative margins become 0, so -5 crops nothing from that edge.
        auto nonNeg = [&](const char *k) {
            long long v = obs_data_get_int(r, k);
            return v < 0 ? 0 : v;
        };
        obs_data_set_bool(s, "relative", true);
        obs_data_set_int(s, "left", nonNeg("left"));
        obs_data_set_int(s, "top", nonNeg("top"));
        obs_data_set_int(s, "right", nonNeg("right"));
        obs_data_set_int(s, "bottom", nonNeg("bottom"));
        break;
    }
    default:
        break;
    }
    // As in recordToData, the returned OBSData holds its own reference to the settings.
    return Mapping{id, OBSData(s.Get())};
}

} // namespace filters
} // namespace lmr
