/*
 * Checks and repairs settings records, transforms and display sizes against fixed limits and
 * against the largest texture side the graphics driver takes. Checker wraps one obs_data record,
 * and each of its checks notes a problem in Findings and, when fix is set, writes a repaired value
 * back, so one pass both reports and repairs. The UTF-8 scan underlies the text checks, the
 * repairs and name validation. Until readGraphicsLimits succeeds with libobs graphics running,
 * maxTextureSide and every check that uses it work from the fallback side.
 */
#include "bounds.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <lmr/lmr.h>

namespace lmr {
namespace bounds {
namespace {

// Used until a graphics context was asked (and when it cannot be): what every GL 4.5 driver takes.
const int kFallbackTextureSide = 8192;
// Atomic so that maxTextureSide may read it while readGraphicsLimits writes it.
std::atomic<int> g_maxTextureSide{kFallbackTextureSide};

// Length of the valid UTF-8 sequence at p (1 .. 4), or 0.
size_t utf8Sequence(const unsigned char *p)
{
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t n = 0;
    unsigned int cp = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        // Checked byte by byte, so a terminating NUL inside a sequence ends it here and nothing
        // past the string is read. For C3 A9, cp = 3 << 6 | 0x29 = 0xE9.
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const unsigned int minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, under the 0x80 minimum for two bytes, and is refused.
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The text with bad sequences replaced by '?' and cut to at most maxBytes on a character boundary.
std::string repaired(const char *text, size_t maxBytes)
{
    // Each byte that starts no valid sequence becomes one '?' and the scan moves on by one byte; a
    // character that would pass maxBytes ends the output instead of being split, so "aéb" with
    // maxBytes 3 gives "aé".
    std::string out;
    auto p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        size_t n = utf8Sequence(p);
        size_t take = n ? n : 1;
        if (out.size() + (n ? n : 1) > maxBytes)
            break;
        if (n)
            out.append(reinterpret_cast<const char *>(p), n);
        else
            out += '?';
        p += take;
    }
    return out;
}

struct Checker
{
    obs_data_t *data;
    bool fix;
    Findings found;

    void text(const char *key, size_t maxBytes)
    {
        // Only values set by the user are checked; defaults are left alone.
        if (!obs_data_has_user_value(data, key))
            return;
        const char *v = obs_data_get_string(data, key);
        bool good = validUtf8(v);
        size_t length = std::strlen(v);
        if (good && length <= maxBytes)
            return;
        found.add(std::string(key) +
                  (good ? " longer than " + std::to_string(maxBytes) + " bytes" : " not UTF-8"));
        if (fix) {
            std::string r = repaired(v, maxBytes);
            obs_data_set_string(data, key, r.c_str());
        }
    }

    // A value above hi becomes hi; one below lo becomes fallback, or lo when fallback equals lo.
    // The scroll speeds pass lo as fallback, so a speed that is too low simply clamps.
    void integer(const char *key, long long lo, long long hi, long long fallback)
    {
        long long v = obs_data_get_int(data, key);
        if (v >= lo && v <= hi)
            return;
        found.add(std::string(key) + " " + std::to_string(v) + " outside " + std::to_string(lo) + ".." +
                  std::to_string(hi));
        if (fix)
            obs_data_set_int(data, key, v < lo && fallback != lo ? fallback : std::clamp(v, lo, hi));
    }

    void real(const char *key, double lo, double hi)
    {
        double v = obs_data_get_double(data, key);
        if (std::isfinite(v) && v >= lo && v <= hi)
            return;
        found.add(std::string(key) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
        // A non-finite value becomes 0.0, which lies inside the -1..1 colour ranges checked below.
        if (fix)
            obs_data_set_double(data, key, std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0);
    }

    // "<w>x<h>" (or "<w>*<h>"); empty is allowed where the field is optional.
    void size(const char *key, const char *fallback)
    {
        const char *v = obs_data_get_string(data, key);
        if (!*v)
            return;
        int w = 0, h = 0;
        char rest = 0;
        // The trailing %c catches anything after the height: "1920x1080" converts 2 fields and
        // passes, "1920x1080p" converts 3 and fails.
        bool parsed =
            std::sscanf(v, "%dx%d%c", &w, &h, &rest) == 2 || std::sscanf(v, "%d*%d%c", &w, &h, &rest) == 2;
        if (parsed && w > 0 && h > 0 && w <= kMaxCanvasSide && h <= kMaxCanvasSide)
            return;
        // The value is cut to 32 bytes of valid UTF-8 so the note stays short and readable.
        found.add(std::string(key) + " \"" + repaired(v, 32) + "\" is not a size up to " +
                  std::to_string(kMaxCanvasSide));
        if (fix)
            obs_data_set_string(data, key, fallback);
    }
};

} // namespace

bool validUtf8(const char *text)
{
    if (!text)
        return true;
    auto p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        size_t n = utf8Sequence(p);
        if (!n)
            return false;
        p += n;
    }
    return true;
}

std::string Findings::text() const
{
    std::string out;
    for (const std::string &n : notes)
        out += (out.empty() ? "" : "; ") + n;
    return out;
}

bool validName(const char *name)
{
    return name && *name && std::strlen(name) <= kMaxNameBytes && validUtf8(name);
}

bool knownSourceType(int type)
{
    switch (type) {
    case LMR_SOURCE_MEDIA:
    case LMR_SOURCE_CAMERA:
    case LMR_SOURCE_TEXT:
    case LMR_SOURCE_IMAGE:
    case LMR_SOURCE_MONITOR:
    case LMR_SOURCE_WINDOW:
    case LMR_SOURCE_GAME:
    case LMR_SOURCE_MOBILE:
        return true;
    default:
        return false;
    }
}

bool knownFilterKind(int kind)
{
    return kind == LMR_FILTER_COLOR || kind == LMR_FILTER_SCROLL || kind == LMR_FILTER_SCALE ||
           kind == LMR_FILTER_CROP;
}

Findings checkSourceConfig(int type, obs_data_t *c, bool fix)
{
    Checker k{c, fix, {}};
    switch (type) {
    case LMR_SOURCE_MEDIA:
        k.text("input", kMaxPathBytes);
        break;
    case LMR_SOURCE_CAMERA:
        k.text("deviceId", kMaxPathBytes);
        k.text("deviceName", kMaxNameBytes);
        // Checked as text first, so with fix a broken string is repaired before size() parses it,
        // and one that is still no size is then emptied.
        k.text("resolution", kMaxNameBytes);
        k.size("resolution", "");
        k.integer("frameInterval", 0, 100000000, 0);
        break;
    case LMR_SOURCE_TEXT: {
        k.text("text", kMaxTextBytes);
        k.text("face", kMaxNameBytes);
        k.text("align", kMaxNameBytes);
        // 0 asks for the default size.
        k.integer("fontSize", 0, kMaxFontSize, kDefaultFontSize);
        k.integer("outlineSize", 0, kMaxOutlineSize, 0);
        k.integer("opacity", 0, 100, 0);
        k.integer("backgroundOpacity", 0, 100, 0);
        k.integer("outlineOpacity", 0, 100, 0);
        // The box side is bounded by the graphics limit as well as kMaxTextBoxSize. With
        // useExtents on, width and height must be at least 1 and a lower value becomes 1; with it
        // off, 0 is allowed.
        const int box = std::min(kMaxTextBoxSize, maxTextureSide());
        bool extents = obs_data_get_bool(c, "useExtents");
        k.integer("extentsWidth", extents ? 1 : 0, box, extents ? 1 : 0);
        k.integer("extentsHeight", extents ? 1 : 0, box, extents ? 1 : 0);
        break;
    }
    case LMR_SOURCE_IMAGE:
        k.text("file", kMaxPathBytes);
        break;
    case LMR_SOURCE_MONITOR:
        k.text("name", kMaxNameBytes);
        k.integer("monitor", 0, 63, 0);
        break;
    case LMR_SOURCE_WINDOW:
    case LMR_SOURCE_GAME:
        k.text("id", kMaxNameBytes);
        k.text("name", kMaxNameBytes);
        break;
    case LMR_SOURCE_MOBILE:
        k.text("resolution", kMaxNameBytes);
        k.size("resolution", "");
        k.integer("fps", 0, kMaxFps, 0);
        break;
    // Types with no case here come back with empty Findings.
    default:
        break;
    }
    return k.found;
}

Findings checkFilterRecord(int kind, obs_data_t *r, bool fix)
{
    Checker k{r, fix, {}};
    switch (kind) {
    case LMR_FILTER_COLOR:
        k.integer("opacity", 0, 100, 0);
        k.real("value1", -1, 1);
        k.real("value2", -1, 1);
        k.real("value3", -1, 1);
        break;
    case LMR_FILTER_SCROLL:
        k.integer("horizontalSpeed", -kMaxScrollSpeed, kMaxScrollSpeed, -kMaxScrollSpeed);
        k.integer("verticalSpeed", -kMaxScrollSpeed, kMaxScrollSpeed, -kMaxScrollSpeed);
        break;
    case LMR_FILTER_SCALE: {
        // Cut to 63 bytes of UTF-8 first; then anything but "None" or empty must parse as WxH with
        // nothing after it and fit the texture side, or fix sets "None".
        k.text("resolution", 63);
        const char *v = obs_data_get_string(r, "resolution");
        if (std::strcmp(v, "None") != 0 && *v) {
            int w = 0, h = 0;
            char rest = 0;
            bool parsed = std::sscanf(v, "%dx%d%c", &w, &h, &rest) == 2;
            if (!parsed || w <= 0 || h <= 0 || w > maxTextureSide() || h > maxTextureSide()) {
                k.found.add("scale \"" + repaired(v, 32) + "\" is not None or a size up to " +
                            std::to_string(maxTextureSide()));
                if (fix)
                    obs_data_set_string(r, "resolution", "None");
            }
        }
        break;
    }
    case LMR_FILTER_CROP:
        for (const char *key : {"top", "left", "bottom", "right"})
            k.integer(key, 0, kMaxCanvasSide, 0);
        break;
    default:
        break;
    }
    return k.found;
}

// Positions may lie up to kTransformSpan canvas widths or heights either side of 0, and sizes
// range from 1 pixel to that span; any non-finite value fails.
bool transformInRange(double x, double y, double w, double h, int cw, int ch)
{
    const double spanW = kTransformSpan * cw, spanH = kTransformSpan * ch;
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h) && x >= -spanW &&
           x <= spanW && y >= -spanH && y <= spanH && w >= 1 && w <= spanW && h >= 1 && h <= spanH;
}

// Returns whether anything changed. A non-finite width or height falls back to the canvas size and
// a non-finite position to 0, while finite values are clamped into the ranges transformInRange
// accepts.
bool clampTransform(Transform &t, int cw, int ch)
{
    const Transform before = t;
    const double spanW = kTransformSpan * cw, spanH = kTransformSpan * ch;
    auto fit = [](double v, double lo, double hi, double fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    t.w = fit(t.w, 1, spanW, cw);
    t.h = fit(t.h, 1, spanH, ch);
    t.x = fit(t.x, -spanW, spanW, 0);
    t.y = fit(t.y, -spanH, spanH, 0);
    if (t.rotation != 0 && t.rotation != 90 && t.rotation != 180 && t.rotation != 270)
        t.rotation = 0;
    if (t.boundType != LMR_BOUND_FREE && t.boundType != LMR_BOUND_KEEP_ASPECT)
        t.boundType = LMR_BOUND_FREE;
    // A natural size past the canvas limit is treated as unknown: zeroed and marked unsized.
    if (t.natW > static_cast<uint32_t>(kMaxCanvasSide) || t.natH > static_cast<uint32_t>(kMaxCanvasSide)) {
        t.natW = t.natH = 0;
        t.sized = false;
    }
    // Crop margins: never negative, never more than the picture (one pixel always stays), so the
    // lower bound of every later clamp stays under its upper bound.
    auto margins = [](int &a, int &b, uint32_t natural) {
        // With natural width 100 and crops left 150, right 30: most = 99, left becomes 99, and
        // right clamps into 0..0 and becomes 0. An unknown natural size (0) allows up to
        // kMaxCanvasSide.
        const int most = natural ? static_cast<int>(natural) - 1 : kMaxCanvasSide;
        a = std::clamp(a, 0, most);
        b = std::clamp(b, 0, most - a);
    };
    margins(t.cropLeft, t.cropRight, t.natW);
    margins(t.cropTop, t.cropBottom, t.natH);
    return before.x != t.x || before.y != t.y || before.w != t.w || before.h != t.h ||
           before.rotation != t.rotation || before.boundType != t.boundType || before.natW != t.natW ||
           before.natH != t.natH || before.cropLeft != t.cropLeft || before.cropRight != t.cropRight ||
           before.cropTop != t.cropTop || before.cropBottom != t.cropBottom;
}

void readGraphicsLimits()
{
    // libobs does not report the limits; ask GL through EGL (the context libobs made current).
    using GetIntegerv = void (*)(unsigned int, int *);
    using GetProc = void *(*)(const char *);
    // Resolved once, reusing an already loaded libEGL through RTLD_NOLOAD before loading it. If
    // nothing is found, every later call returns without changing the limit.
    static GetProc eglGetProc = [] {
        void *egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!egl)
            egl = dlopen("libEGL.so.1", RTLD_LAZY);
        return egl ? reinterpret_cast<GetProc>(dlsym(egl, "eglGetProcAddress")) : nullptr;
    }();
    auto getIntegerv = eglGetProc ? reinterpret_cast<GetIntegerv>(eglGetProc("glGetIntegerv")) : nullptr;
    if (!getIntegerv)
        return;
    const unsigned int kMaxTextureSize = 0x0D33, kMaxViewportDims = 0x0D3A;
    int texture = 0, viewport[2] = {0, 0};
    obs_enter_graphics();
    getIntegerv(kMaxTextureSize, &texture);
    getIntegerv(kMaxViewportDims, viewport);
    obs_leave_graphics();
    // The side is the smallest of the texture limit and both viewport limits, using the width for
    // a zero height: texture 16384 with viewport 16384 by 8192 gives 8192.
    int side = texture;
    if (viewport[0] > 0)
        side = std::min({side, viewport[0], viewport[1] > 0 ? viewport[1] : viewport[0]});
    // A value under 1024 is ignored and the last limit stays; a larger one is capped at
    // kMaxCanvasSide.
    if (side >= 1024)
        g_maxTextureSide = std::min(side, kMaxCanvasSide);
}

int maxTextureSide()
{
    return g_maxTextureSide;
}

// Non-finite or under 1 gives 1; otherwise the value is rounded to the nearest integer and capped
// at maxTextureSide(), so 1919.6 gives 1920.
int clampDisplaySide(double pixels)
{
    if (!std::isfinite(pixels) || pixels < 1)
        return 1;
    return static_cast<int>(std::lround(std::min<double>(pixels, maxTextureSide())));
}

} // namespace bounds
} // namespace lmr
