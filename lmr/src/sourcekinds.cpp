/*
 * Translates between callers' per-type settings records and the engine's obs_data configs, and
 * from those configs to libobs source ids and settings. configFromRecord and mergeRecord fill a
 * new obs_data from a record and pass it through bounds::checkSourceConfig, returning nullptr when
 * the check fails. makeRecord and freeRecord go the other way: makeRecord allocates a zeroed
 * record with strdup'ed strings, and freeRecord releases them. obsSourceId, obsSettings and
 * textBoxSettings turn a stored config into what the libobs source and the text box filter are
 * created with, renaming keys and deriving values such as colours with alpha and the font style.
 */
#include "sourcekinds.h"

#include "bounds.h"
#include "camerasv4l2.h"
#include "textfonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lmr/lmr.h>
#include <string>

namespace lmr {
namespace kinds {
namespace {

std::string str(const char *s)
{
    return s ? std::string(s) : std::string();
}

// The copy is malloc'ed and belongs to the record it is stored in; freeRecord releases it with
// free().
char *dup(obs_data_t *c, const char *key)
{
    return strdup(obs_data_get_string(c, key));
}

// Any value other than LMR_BOUND_KEEP_ASPECT, including out-of-range ones, becomes LMR_BOUND_FREE.
int boundOf(int b)
{
    return b == LMR_BOUND_KEEP_ASPECT ? LMR_BOUND_KEEP_ASPECT : LMR_BOUND_FREE;
}

// Text colours come as 0x00BBGGRR; libobs wants 0xAABBGGRR.
long long abgr(uint32_t bgr, int opacityPercent)
{
    // Opacity is clamped to 0..100 and then scaled to 0..255 with integer division. For example,
    // 50 gives 12750 / 100 = 127 (0x7F), so red 0x0000FF becomes 0x7F0000FF; 150 is clamped to 100
    // and gives 255.
    if (opacityPercent < 0)
        opacityPercent = 0;
    if (opacityPercent > 100)
        opacityPercent = 100;
    uint32_t alpha = static_cast<uint32_t>(opacityPercent * 255 / 100);
    // Masking to 24 bits drops any high byte the caller left in the colour, so only opacityPercent
    // sets the alpha.
    return static_cast<long long>((alpha << 24) | (bgr & 0xFFFFFFu));
}

// A text box side as it may reach libobs (the config was checked; this keeps libobs safe regardless).
long long boxSide(obs_data_t *c, const char *key)
{
    // Negative sides become 0, and the upper limit is the smaller of the text box maximum and the
    // largest texture side.
    return std::clamp<long long>(obs_data_get_int(c, key), 0,
                                 std::min(bounds::kMaxTextBoxSize, bounds::maxTextureSide()));
}

// calloc zeroes the record, so every field makeRecord does not set is 0 or NULL. The record must
// be released through freeRecord, which uses std::free.
template <typename R> R *alloc()
{
    R *r = static_cast<R *>(std::calloc(1, sizeof(R)));
    return r;
}

} // namespace

bool isKnownType(int type)
{
    return bounds::knownSourceType(type);
}

// Writes the record's fields into the config under the record's own field names. visible and
// boundType are not copied, because the scene item holds them. An unknown type leaves the config
// untouched.
static void fill(int type, obs_data_t *c, const void *record, bool merge)
{
    // With merge, NULL texts keep what the config already holds.
    auto setStr = [&](const char *key, const char *v) {
        // Without merge, a NULL text is stored as "", so a fresh config has every string key.
        // Numbers and flags are written in both modes, so a merge always replaces them.
        if (v || !merge)
            obs_data_set_string(c, key, v ? v : "");
    };
    switch (type) {
    case LMR_SOURCE_MEDIA: {
        auto r = static_cast<const LMRMediaSettings *>(record);
        setStr("input", r->input);
        obs_data_set_bool(c, "isLocalFile", r->isLocalFile != 0);
        obs_data_set_bool(c, "looping", r->looping != 0);
        obs_data_set_bool(c, "restartOnActivate", r->restartOnActivate != 0);
        break;
    }
    case LMR_SOURCE_CAMERA: {
        auto r = static_cast<const LMRCameraSettings *>(record);
        setStr("deviceId", r->deviceId);
        setStr("deviceName", r->deviceName);
        obs_data_set_int(c, "resolutionType", r->resolutionType);
        obs_data_set_int(c, "format", r->format);
        setStr("resolution", r->resolution);
        obs_data_set_int(c, "frameInterval", r->frameInterval);
        break;
    }
    case LMR_SOURCE_TEXT: {
        auto r = static_cast<const LMRTextSettings *>(record);
        setStr("text", r->text);
        setStr("face", r->face);
        obs_data_set_int(c, "fontSize", r->fontSize);
        setStr("align", r->align);
        obs_data_set_bool(c, "bold", r->bold != 0);
        obs_data_set_bool(c, "italic", r->italic != 0);
        obs_data_set_bool(c, "underline", r->underline != 0);
        obs_data_set_bool(c, "vertical", r->vertical != 0);
        obs_data_set_int(c, "color", r->color);
        obs_data_set_int(c, "opacity", r->opacity);
        obs_data_set_int(c, "backgroundColor", r->backgroundColor);
        obs_data_set_int(c, "backgroundOpacity", r->backgroundOpacity);
        obs_data_set_bool(c, "outline", r->outline != 0);
        obs_data_set_int(c, "outlineColor", r->outlineColor);
        obs_data_set_int(c, "outlineSize", r->outlineSize);
        obs_data_set_int(c, "outlineOpacity", r->outlineOpacity);
        obs_data_set_bool(c, "useExtents", r->useExtents != 0);
        obs_data_set_int(c, "extentsWidth", r->extentsWidth);
        obs_data_set_int(c, "extentsHeight", r->extentsHeight);
        obs_data_set_bool(c, "wrap", r->wrap != 0);
        break;
    }
    case LMR_SOURCE_IMAGE: {
        auto r = static_cast<const LMRImageSettings *>(record);
        setStr("file", r->file);
        break;
    }
    case LMR_SOURCE_MONITOR: {
        auto r = static_cast<const LMRMonitorSettings *>(record);
        obs_data_set_int(c, "monitor", r->monitor);
        setStr("name", r->name);
        obs_data_set_bool(c, "captureCursor", r->captureCursor != 0);
        obs_data_set_bool(c, "isCrop", r->isCrop != 0);
        break;
    }
    case LMR_SOURCE_WINDOW: {
        auto r = static_cast<const LMRWindowSettings *>(record);
        setStr("id", r->id);
        setStr("name", r->name);
        obs_data_set_bool(c, "captureCursor", r->captureCursor != 0);
        break;
    }
    case LMR_SOURCE_GAME: {
        auto r = static_cast<const LMRGameSettings *>(record);
        setStr("id", r->id);
        setStr("name", r->name);
        obs_data_set_bool(c, "antiCheatHook", r->antiCheatHook != 0);
        obs_data_set_bool(c, "captureCursor", r->captureCursor != 0);
        break;
    }
    case LMR_SOURCE_MOBILE: {
        auto r = static_cast<const LMRMobileSettings *>(record);
        setStr("resolution", r->resolution);
        obs_data_set_int(c, "fps", r->fps);
        break;
    }
    default:
        break;
    }
}

// The config holds only what the record gives. The result is nullptr for a NULL record, an unknown
// type, or a config that fails bounds::checkSourceConfig.
OBSData configFromRecord(int type, const void *record)
{
    if (!record || !isKnownType(type))
        return nullptr;
    OBSDataAutoRelease c = obs_data_create();
    fill(type, c, record, false);
    if (!bounds::checkSourceConfig(type, c, false).ok())
        return nullptr;
    // The returned OBSData takes its own reference before the auto-release drops the one from
    // obs_data_create, so the object outlives this function.
    return OBSData(c.Get());
}

OBSData mergeRecord(int type, obs_data_t *current, const void *record)
{
    if (!record || !isKnownType(type))
        return nullptr;
    // The current config is copied into a new object instead of being edited in place. A merge
    // that fails the check therefore leaves the entry's config unchanged.
    OBSDataAutoRelease c = obs_data_create();
    if (current)
        obs_data_apply(c, current);
    fill(type, c, record, true);
    if (!bounds::checkSourceConfig(type, c, false).ok())
        return nullptr;
    return OBSData(c.Get());
}

// Builds a caller-facing record from a stored config. visible and boundType come from the scene
// item through the parameters, and boundOf normalises boundType. An unknown type returns nullptr
// with nothing allocated.
void *makeRecord(int type, obs_data_t *c, bool visible, int boundType)
{
    const uint8_t vis = visible ? 1 : 0;
    const int32_t bound = boundOf(boundType);
    switch (type) {
    case LMR_SOURCE_MEDIA: {
        auto r = alloc<LMRMediaSettings>();
        r->input = dup(c, "input");
        r->isLocalFile = obs_data_get_bool(c, "isLocalFile");
        r->looping = obs_data_get_bool(c, "looping");
        r->restartOnActivate = obs_data_get_bool(c, "restartOnActivate");
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_CAMERA: {
        auto r = alloc<LMRCameraSettings>();
        r->deviceId = dup(c, "deviceId");
        r->deviceName = dup(c, "deviceName");
        // obs_data integers are 64-bit; each one is narrowed by static_cast to the record's 32-bit
        // field.
        r->resolutionType = static_cast<int32_t>(obs_data_get_int(c, "resolutionType"));
        r->format = static_cast<int32_t>(obs_data_get_int(c, "format"));
        r->resolution = dup(c, "resolution");
        r->frameInterval = static_cast<int32_t>(obs_data_get_int(c, "frameInterval"));
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_TEXT: {
        auto r = alloc<LMRTextSettings>();
        r->text = dup(c, "text");
        r->face = dup(c, "face");
        r->fontSize = static_cast<int32_t>(obs_data_get_int(c, "fontSize"));
        r->align = dup(c, "align");
        r->bold = obs_data_get_bool(c, "bold");
        r->italic = obs_data_get_bool(c, "italic");
        r->underline = obs_data_get_bool(c, "underline");
        r->vertical = obs_data_get_bool(c, "vertical");
        r->color = static_cast<uint32_t>(obs_data_get_int(c, "color"));
        r->opacity = static_cast<int32_t>(obs_data_get_int(c, "opacity"));
        r->backgroundColor = static_cast<uint32_t>(obs_data_get_int(c, "backgroundColor"));
        r->backgroundOpacity = static_cast<int32_t>(obs_data_get_int(c, "backgroundOpacity"));
        r->outline = obs_data_get_bool(c, "outline");
        r->outlineColor = static_cast<uint32_t>(obs_data_get_int(c, "outlineColor"));
        r->outlineSize = static_cast<int32_t>(obs_data_get_int(c, "outlineSize"));
        r->outlineOpacity = static_cast<int32_t>(obs_data_get_int(c, "outlineOpacity"));
        r->useExtents = obs_data_get_bool(c, "useExtents");
        r->extentsWidth = static_cast<int32_t>(obs_data_get_int(c, "extentsWidth"));
        r->extentsHeight = static_cast<int32_t>(obs_data_get_int(c, "extentsHeight"));
        r->wrap = obs_data_get_bool(c, "wrap");
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_IMAGE: {
        auto r = alloc<LMRImageSettings>();
        r->file = dup(c, "file");
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_MONITOR: {
        auto r = alloc<LMRMonitorSettings>();
        r->monitor = static_cast<int32_t>(obs_data_get_int(c, "monitor"));
        r->name = dup(c, "name");
        r->captureCursor = obs_data_get_bool(c, "captureCursor");
        r->isCrop = obs_data_get_bool(c, "isCrop");
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_WINDOW: {
        auto r = alloc<LMRWindowSettings>();
        r->id = dup(c, "id");
        r->name = dup(c, "name");
        r->captureCursor = obs_data_get_bool(c, "captureCursor");
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_GAME: {
        auto r = alloc<LMRGameSettings>();
        r->id = dup(c, "id");
        r->name = dup(c, "name");
        r->antiCheatHook = obs_data_get_bool(c, "antiCheatHook");
        r->captureCursor = obs_data_get_bool(c, "captureCursor");
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    case LMR_SOURCE_MOBILE: {
        auto r = alloc<LMRMobileSettings>();
        r->resolution = dup(c, "resolution");
        r->fps = static_cast<int32_t>(obs_data_get_int(c, "fps"));
        r->visible = vis;
        r->boundType = bound;
        return r;
    }
    default:
        return nullptr;
    }
}

// Frees each string field the type owns and then the record itself. For an unknown type nothing is
// freed.
void freeRecord(int type, void *record)
{
    if (!record)
        return;
    auto f = [](const char *p) { std::free(const_cast<char *>(p)); };
    switch (type) {
    case LMR_SOURCE_MEDIA:
        f(static_cast<LMRMediaSettings *>(record)->input);
        break;
    case LMR_SOURCE_CAMERA: {
        auto r = static_cast<LMRCameraSettings *>(record);
        f(r->deviceId);
        f(r->deviceName);
        f(r->resolution);
        break;
    }
    case LMR_SOURCE_TEXT: {
        auto r = static_cast<LMRTextSettings *>(record);
        f(r->text);
        f(r->face);
        f(r->align);
        break;
    }
    case LMR_SOURCE_IMAGE:
        f(static_cast<LMRImageSettings *>(record)->file);
        break;
    case LMR_SOURCE_MONITOR:
        f(static_cast<LMRMonitorSettings *>(record)->name);
        break;
    case LMR_SOURCE_WINDOW: {
        auto r = static_cast<LMRWindowSettings *>(record);
        f(r->id);
        f(r->name);
        break;
    }
    case LMR_SOURCE_GAME: {
        auto r = static_cast<LMRGameSettings *>(record);
        f(r->id);
        f(r->name);
        break;
    }
    case LMR_SOURCE_MOBILE:
        f(static_cast<LMRMobileSettings *>(record)->resolution);
        break;
    default:
        return;
    }
    std::free(record);
}

// A NULL record or an unknown type gives 0. updateSourceSetting keeps the item's bound type unless
// the value is LMR_BOUND_FREE or LMR_BOUND_KEEP_ASPECT.
int recordBoundType(int type, const void *record)
{
    if (!record)
        return 0;
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return static_cast<const LMRMediaSettings *>(record)->boundType;
    case LMR_SOURCE_CAMERA:
        return static_cast<const LMRCameraSettings *>(record)->boundType;
    case LMR_SOURCE_TEXT:
        return static_cast<const LMRTextSettings *>(record)->boundType;
    case LMR_SOURCE_IMAGE:
        return static_cast<const LMRImageSettings *>(record)->boundType;
    case LMR_SOURCE_MONITOR:
        return static_cast<const LMRMonitorSettings *>(record)->boundType;
    case LMR_SOURCE_WINDOW:
        return static_cast<const LMRWindowSettings *>(record)->boundType;
    case LMR_SOURCE_GAME:
        return static_cast<const LMRGameSettings *>(record)->boundType;
    case LMR_SOURCE_MOBILE:
        return static_cast<const LMRMobileSettings *>(record)->boundType;
    default:
        return 0;
    }
}

// A NULL record or an unknown type counts as visible, so createSource then follows its own visible
// argument alone.
bool recordVisible(int type, const void *record)
{
    if (!record)
        return true;
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return static_cast<const LMRMediaSettings *>(record)->visible != 0;
    case LMR_SOURCE_CAMERA:
        return static_cast<const LMRCameraSettings *>(record)->visible != 0;
    case LMR_SOURCE_TEXT:
        return static_cast<const LMRTextSettings *>(record)->visible != 0;
    case LMR_SOURCE_IMAGE:
        return static_cast<const LMRImageSettings *>(record)->visible != 0;
    case LMR_SOURCE_MONITOR:
        return static_cast<const LMRMonitorSettings *>(record)->visible != 0;
    case LMR_SOURCE_WINDOW:
        return static_cast<const LMRWindowSettings *>(record)->visible != 0;
    case LMR_SOURCE_GAME:
        return static_cast<const LMRGameSettings *>(record)->visible != 0;
    case LMR_SOURCE_MOBILE:
        return static_cast<const LMRMobileSettings *>(record)->visible != 0;
    default:
        return true;
    }
}

// Media and mobile both use the ffmpeg source and differ only in the settings obsSettings gives
// them. nullptr means the type has no libobs source here, which addSource reports as
// LMR_ERROR_INVALID_ARGUMENT.
const char *obsSourceId(int type)
{
    switch (type) {
    case LMR_SOURCE_MEDIA:
    case LMR_SOURCE_MOBILE:
        return "ffmpeg_source";
    case LMR_SOURCE_CAMERA:
        return "v4l2_input";
    case LMR_SOURCE_TEXT:
        return "text_ft2_source_v2";
    case LMR_SOURCE_IMAGE:
        return "image_source";
    case LMR_SOURCE_MONITOR:
        return "xshm_input";
    case LMR_SOURCE_WINDOW:
    case LMR_SOURCE_GAME:
        // Linux has no game hook: a game is captured as its window.
        return "xcomposite_input";
    default:
        return nullptr;
    }
}

bool drawnDirect(int type)
{
    switch (type) {
    case LMR_SOURCE_MEDIA:
    case LMR_SOURCE_MOBILE:
    case LMR_SOURCE_CAMERA:
    case LMR_SOURCE_MONITOR:
    case LMR_SOURCE_WINDOW:
    case LMR_SOURCE_GAME:
        return true;
    default:
        return false;
    }
}

int mobileListenPort()
{
    return LMR_MOBILE_PORT;
}

std::string mobileListenUrl()
{
    return "rtmp://0.0.0.0:" + std::to_string(LMR_MOBILE_PORT) + "/mirror/device";
}

// Renames the engine's config keys to the libobs source's keys and derives the values the source
// needs. An unknown type gets an empty settings object, not nullptr.
OBSData obsSettings(int type, obs_data_t *c)
{
    OBSDataAutoRelease s = obs_data_create();
    switch (type) {
    case LMR_SOURCE_MEDIA: {
        bool local = obs_data_get_bool(c, "isLocalFile");
        obs_data_set_bool(s, "is_local_file", local);
        // Both the file path and the URL come from the config's "input" key; the local flag
        // decides whether it goes under "local_file" or "input".
        if (local)
            obs_data_set_string(s, "local_file", obs_data_get_string(c, "input"));
        else
            obs_data_set_string(s, "input", obs_data_get_string(c, "input"));
        obs_data_set_bool(s, "looping", obs_data_get_bool(c, "looping"));
        obs_data_set_bool(s, "restart_on_activate", obs_data_get_bool(c, "restartOnActivate"));
        obs_data_set_bool(s, "hw_decode", false);
        // Set for files so the source keeps no preloaded frame: libobs shows that frame by a path that
        // passes no filter, and it would then upload the RGB filter's next frame as the file's format.
        obs_data_set_bool(s, "close_when_inactive", local);
        // Network input clears its picture when the media ends; a local file keeps its last frame.
        obs_data_set_bool(s, "clear_on_media_end", !local);
        obs_data_set_int(s, "reconnect_delay_sec", 3);
        break;
    }
    case LMR_SOURCE_MOBILE:
        // The phone pushes its screen over RTMP to this machine; ffmpeg acts as the server.
        obs_data_set_bool(s, "is_local_file", false);
        obs_data_set_string(s, "input", mobileListenUrl().c_str());
        obs_data_set_string(s, "input_format", "flv");
        obs_data_set_string(s, "ffmpeg_options", "listen=1");
        obs_data_set_bool(s, "hw_decode", false);
        obs_data_set_bool(s, "clear_on_media_end", true);
        obs_data_set_bool(s, "restart_on_activate", false);
        obs_data_set_int(s, "reconnect_delay_sec", 1);
        break;
    case LMR_SOURCE_CAMERA:
        camera::fillObsSettings(c, s);
        break;
    case LMR_SOURCE_TEXT: {
        std::string text = obs_data_get_string(c, "text");
        // The face passed to the source comes from fonts::faceFor, which is given both the
        // configured face and the text. It may therefore differ from the face stored in the
        // config.
        std::string face = fonts::faceFor(obs_data_get_string(c, "face"), text);
        OBSDataAutoRelease font = obs_data_create();
        obs_data_set_string(font, "face", face.c_str());
        int flags = 0;
        if (obs_data_get_bool(c, "bold"))
            flags |= OBS_FONT_BOLD;
        if (obs_data_get_bool(c, "italic"))
            flags |= OBS_FONT_ITALIC;
        if (obs_data_get_bool(c, "underline"))
            flags |= OBS_FONT_UNDERLINE;
        // Bold with italic gives "Bold Italic", bold alone gives "Bold", italic alone gives
        // "Italic", and anything else gives "Regular". Underline changes only the flags.
        obs_data_set_string(font, "style",
                            (flags & OBS_FONT_BOLD)     ? ((flags & OBS_FONT_ITALIC) ? "Bold Italic" : "Bold")
                            : (flags & OBS_FONT_ITALIC) ? "Italic"
                                                        : "Regular");
        int size = static_cast<int>(obs_data_get_int(c, "fontSize"));
        // A size of 0 or below takes kDefaultFontSize; a positive size is capped at kMaxFontSize.
        obs_data_set_int(font, "size",
                         size > 0 ? std::min(size, bounds::kMaxFontSize) : bounds::kDefaultFontSize);
        obs_data_set_int(font, "flags", flags);
        obs_data_set_obj(s, "font", font);
        if (obs_data_get_bool(c, "vertical")) {
            // One character per line reads as vertical text.
            std::string vertical;
            const char *p = text.c_str();
            // Walks the UTF-8 text one character at a time. Bytes of the form 10xxxxxx continue
            // the current character, so a two-byte "é" stays whole. Newlines in the text are
            // dropped and one is put between characters, so "ab" + newline + "cd" becomes a, b, c
            // and d on four lines.
            while (*p) {
                const char *start = p++;
                while ((*p & 0xC0) == 0x80)
                    ++p;
                if (*start == '\n')
                    continue;
                if (!vertical.empty())
                    vertical += '\n';
                vertical.append(start, static_cast<size_t>(p - start));
            }
            text = vertical;
        }
        obs_data_set_string(s, "text", text.c_str());
        uint32_t color = static_cast<uint32_t>(obs_data_get_int(c, "color"));
        int opacity = static_cast<int>(obs_data_get_int(c, "opacity"));
        // Both colour keys get the same value, so the text has no second colour.
        obs_data_set_int(s, "color1", abgr(color, opacity));
        obs_data_set_int(s, "color2", abgr(color, opacity));
        obs_data_set_bool(s, "outline", obs_data_get_bool(c, "outline"));
        obs_data_set_bool(s, "drop_shadow", false);
        obs_data_set_bool(s, "antialiasing", true);
        bool extents = obs_data_get_bool(c, "useExtents");
        // Wrapping needs the fixed box, so wrap is ignored without useExtents. When the text does
        // not wrap, custom_width is 0.
        bool wrap = extents && obs_data_get_bool(c, "wrap");
        obs_data_set_int(s, "custom_width", wrap ? boxSide(c, "extentsWidth") : 0);
        obs_data_set_bool(s, "word_wrap", wrap);
        break;
    }
    case LMR_SOURCE_IMAGE:
        obs_data_set_string(s, "file", obs_data_get_string(c, "file"));
        obs_data_set_bool(s, "unload", false);
        break;
    case LMR_SOURCE_MONITOR:
        obs_data_set_int(s, "screen", obs_data_get_int(c, "monitor"));
        obs_data_set_bool(s, "show_cursor", obs_data_get_bool(c, "captureCursor"));
        break;
    case LMR_SOURCE_WINDOW:
    case LMR_SOURCE_GAME:
        obs_data_set_string(s, "capture_window", obs_data_get_string(c, "id"));
        obs_data_set_bool(s, "show_cursor", obs_data_get_bool(c, "captureCursor"));
        break;
    default:
        break;
    }
    return OBSData(s.Get());
}

// Settings for the text box filter. The background is a colour with alpha from abgr, and the box
// is 0 by 0 when useExtents is off. Alignment "center" maps to 1, "right" to 2, and anything else,
// including "left" or an empty value, to 0.
OBSData textBoxSettings(obs_data_t *c)
{
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_int(s, "background",
                     abgr(static_cast<uint32_t>(obs_data_get_int(c, "backgroundColor")),
                          static_cast<int>(obs_data_get_int(c, "backgroundOpacity"))));
    bool extents = obs_data_get_bool(c, "useExtents");
    obs_data_set_int(s, "width", extents ? boxSide(c, "extentsWidth") : 0);
    obs_data_set_int(s, "height", extents ? boxSide(c, "extentsHeight") : 0);
    std::string align = obs_data_get_string(c, "align");
    obs_data_set_int(s, "align", align == "center" ? 1 : align == "right" ? 2 : 0);
    return OBSData(s.Get());
}

} // namespace kinds
} // namespace lmr
