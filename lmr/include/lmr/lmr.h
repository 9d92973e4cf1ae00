/*
 * liblmr: the streaming engine's C interface (capture, composition, encoding, RTMP output,
 * recording, previews). Usable from C and C++.
 *
 * Conventions that hold for every function below:
 * - Texts are NUL-terminated UTF-8; the stream server and key are Latin-1.
 * - Texts and records passed IN are owned by the caller and only read during the call; the
 *   engine copies whatever it keeps. NULL text pointers are treated as empty texts.
 * - Texts handed OUT (enumerated names, item lists, device lists, current device ids) are
 *   allocated with malloc() and belong to the caller, who releases them with free() (or with
 *   LMRFreeSourceList / LMRFreeDeviceList below). Setting records handed out by
 *   LMRGetSourceSettingByName belong to the engine until given back to LMRDeleteSourceSetting.
 * - Positions and sizes of sources are in canvas pixels (the canvas given at LMRInit /
 *   LMRDisplaySwitch, 1080 high). Widget sizes and mouse positions are in the widget's logical
 *   (device-independent) pixels; the engine applies the device pixel ratio given at LMRInit.
 * - Integer results: 0 or more is success, a negative LMR_ERROR_* code is failure.
 * - Every call is made from one (the GUI) thread. Callbacks may come from engine threads, except
 *   that a selection change caused by a call is reported before that call returns.
 * - Before LMRInit (and after LMRUnInit) scene calls do nothing and return failure / "not found".
 *
 * Limits. Every number and text that reaches the engine is checked at its boundary. Calls that
 * return a result refuse what is out of range with LMR_ERROR_INVALID_ARGUMENT (bool calls return
 * false) and change nothing; calls without a result clamp. The scene file is restored under the
 * same limits, clamping (and logging) what does not fit.
 * - Texts: valid UTF-8 (LMRStreamSettings excepted); names of sources and filters 1..1,024 bytes;
 *   a text source's text at most 4,096 bytes; paths, device ids at most 4,096 bytes.
 *   Refused: CreateSource, UpdateSourceSetting, LMRRenameSource, UpdateFilterSetting,
 *   LMRSetNewSettings (recordPath), LMRSetDataFolder.
 * - Text records: fontSize 1..256 (0: the default 36), outlineSize 0..50, opacities 0..100,
 *   extentsWidth / extentsHeight 1..4,096 with useExtents (0..4,096 without). Refused.
 * - Camera record: resolution "<w>x<h>" with sides 1..16,384, frameInterval 0..10^8. Mobile: fps
 *   0..120, resolution likewise. Monitor: monitor 0..63. Refused.
 * - Filters: colour opacity 0..100 and value1..3 finite within -1..1; scroll speeds -1,000..1,000;
 *   scale "None" or "<w>x<h>" up to the largest texture side; crop margins 0..16,384. Refused.
 *   Crop margins are further limited to the picture when applied: they never cross and always
 *   leave one pixel, also after the source shrinks.
 * - Boxes (LMRSetSourceTransformInfo): x, y within +-4 canvas widths / heights, width and height
 *   1..4 canvas widths / heights. Refused (false). Boxes reached by mouse editing, rotation or a
 *   changed source are clamped to the same range; LMRGetSourceTransformInfo reports the clamped box.
 * - LMRInit: canvas sides up to 16,384 (else refused); device pixel ratio clamped to 0.25..8.
 * - Display and preview sizes (LMRInit, LMRResizeWindow, LMRDisplaySwitch, LMRSwitchScene,
 *   LMRCreatePreview): clamped to 1 .. the largest texture / viewport side of the GL context.
 * - LMRSetNewSettings(LMR_SETTINGS_OUTPUT): resolution sides 1..4,096 and at most 1920 x 1080
 *   pixels (the engine composes and encodes at the output size; until an output profile it
 *   composes at the canvas size scaled down into the same limits), frame
 *   rate 1..120, video bitrate 1..100,000, audio bitrate 1..1,024, keyframe interval 1..60,
 *   sample rate 8,000..192,000, channels 1..2, video mode 1..2; 0 / "0" / NULL / "" keep the current
 *   value. Refused as a whole.
 * - LMRSetNewSettings(LMR_SETTINGS_STREAM): server at most LMR_MAX_STREAM_SERVER_BYTES, key at most
 *   LMR_MAX_STREAM_KEY_BYTES (without the NUL). Refused (a cut address would push elsewhere).
 * - Audio levels clamp to 0..100.
 */
#ifndef LMR_LMR_H
#define LMR_LMR_H

#include <stdbool.h>
#include <stdint.h>
#include <stdlib.h>

#if defined(_WIN32)
#if defined(LMR_BUILDING_LIBRARY)
#define LMR_EXPORT __declspec(dllexport)
#else
#define LMR_EXPORT __declspec(dllimport)
#endif
#else
#define LMR_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants ------------------------------------------------------------------------------ */

/* Source types (the first argument of CreateSource, UpdateSourceSetting, ...). */
enum {
    LMR_SOURCE_MEDIA = 0,   /* local file or network stream, LMRMediaSettings */
    LMR_SOURCE_CAMERA = 1,  /* LMRCameraSettings */
    LMR_SOURCE_TEXT = 2,    /* LMRTextSettings */
    LMR_SOURCE_IMAGE = 3,   /* LMRImageSettings */
    LMR_SOURCE_MONITOR = 4, /* whole screen or screen region, LMRMonitorSettings */
    LMR_SOURCE_WINDOW = 5,  /* LMRWindowSettings */
    LMR_SOURCE_GAME = 6,    /* LMRGameSettings */
    LMR_SOURCE_MOBILE = 9   /* LMRMobileSettings */
};

/* Results of the integer-returning calls. */
enum {
    LMR_OK = 0,
    LMR_ERROR_FAILED = -1,           /* the engine could not do it (device, file, graphics) */
    LMR_ERROR_NOT_INITIALIZED = -2,  /* before LMRInit or after LMRUnInit */
    LMR_ERROR_INVALID_ARGUMENT = -3, /* empty name, unknown type, NULL record, bad text */
    LMR_ERROR_EXISTS = -4,           /* a source of that name already exists */
    LMR_ERROR_NOT_FOUND = -5,        /* no source of that name / no current source */
    LMR_ERROR_UNSUPPORTED = -6,      /* the kind is not available on this system */
    LMR_ERROR_STATE = -7             /* already initialised, already streaming, ... */
};

/* Event callback: type says which output the event is about. */
enum { LMR_EVENT_TYPE_STREAM = 1, LMR_EVENT_TYPE_RECORD = 2 };

/* Event callback: codes. Negative codes are failures; the output concerned has stopped. */
enum {
    LMR_EVENT_STARTED = 1,              /* the output is running (stream connected / file open) */
    LMR_EVENT_STOPPED = 2,              /* the output stopped on request */
    LMR_EVENT_INVALID_OUTPUT_PATH = -1, /* no usable stream target (empty or malformed server) */
    LMR_EVENT_CONNECT_FAILED = -2,      /* the server could not be reached */
    LMR_EVENT_INVALID_STREAM = -3,      /* the server refused the stream (key, application) */
    LMR_EVENT_CONNECT_ERROR = -4,       /* any other error while connecting */
    LMR_EVENT_DISCONNECTED = -5,        /* the connection broke and could not be restored */
    LMR_EVENT_UNSUPPORTED_FORMAT = -6,  /* encoder or container not available */
    LMR_EVENT_NO_SPACE = -7,            /* recording ran out of disk space */
    LMR_EVENT_INVALID_RECORD_PATH = -8  /* recording path empty, missing or not writable */
};

/* LMRSetNewSettings kinds. */
enum {
    LMR_SETTINGS_STREAM = 1, /* LMRStreamSettings */
    LMR_SETTINGS_OUTPUT = 2  /* LMROutputSettings */
};

/* Scene modes (LMRInitParam.sceneMode, LMRSwitchScene). */
enum { LMR_SCENE_NORMAL = 0, LMR_SCENE_DIRECTOR = 1 };

/* Bound types of a source (the boundType field of every settings record, LMRSetBoundType). */
enum {
    LMR_BOUND_NONE = 0,       /* in records given to UpdateSourceSetting: keep the current one */
    LMR_BOUND_FREE = 1,       /* free transform: width and height scale independently */
    LMR_BOUND_KEEP_ASPECT = 2 /* the content keeps its aspect ratio inside its box */
};

/* LMRCurrentSourceMove directions. */
enum { LMR_MOVE_UP = 0, LMR_MOVE_DOWN = 1, LMR_MOVE_TOP = 2, LMR_MOVE_BOTTOM = 3 };

/* Audio monitoring types (LMRMonitorAudio, LMRGetSourceMonitorType). */
enum {
    LMR_MONITOR_NONE = 0,      /* heard in the output only */
    LMR_MONITOR_ONLY = 1,      /* heard locally only */
    LMR_MONITOR_AND_OUTPUT = 2 /* heard locally and in the output */
};

/* Filter kinds (UpdateFilterSetting, LMRGetFilterSettingByName) and their records. */
enum {
    LMR_FILTER_COLOR = 1,  /* LMRColorFilterSettings: filters "color", "beautyWhite", "opaque" */
    LMR_FILTER_SCROLL = 2, /* LMRScrollFilterSettings: filter "scroll" */
    LMR_FILTER_SCALE = 5,  /* LMRScaleFilterSettings: filter "scale" */
    LMR_FILTER_CROP = 6    /* LMRCropFilterSettings: filter "crop" */
};

#define LMR_MAX_LIST_ITEMS 32            /* entries of item, device and name lists */
#define LMR_MAX_CAMERA_RESOLUTIONS 64    /* resolutions per camera entry */
#define LMR_SLOT_COUNT 5                 /* director slots */
#define LMR_SLOT_NAME_SIZE 255           /* buffer size of each slot name of LMRInitParam */
#define LMR_MAX_STREAM_SERVER_BYTES 2048 /* LMRStreamSettings.server, without the NUL */
#define LMR_MAX_STREAM_KEY_BYTES 256     /* LMRStreamSettings.key, without the NUL */

/* X11 window id or HWND of a native window. */
typedef uintptr_t LMRWindowHandle;

/* ---- Callbacks ------------------------------------------------------------------------------ */

/* The current source changed. name is NULL when nothing is selected (type is then -1 and
 * settings NULL); settings points to the record of that type (LMRMediaSettings, ...), owned by
 * the engine and valid only during the call. Called whenever LMRSourcesItemSelectionChanged
 * runs (even for the already-current source), when CreateSource makes its new source current,
 * when the current source is renamed (with the new name) or removed (with NULL), and when a
 * mouse click in the preview selects a source. */
typedef void (*LMRSelectionCallback)(void *user, const char *name, int type, const void *settings);

/* Output events (LMR_EVENT_TYPE_* and LMR_EVENT_* codes). May come from an engine thread,
 * before or after the call that started the output returns. */
typedef void (*LMREventCallback)(void *user, int type, int code);

/* ---- Records -------------------------------------------------------------------------------- */

/* LMRInit. */
typedef struct LMRInitParam
{
    LMRWindowHandle previewWindow; /* preview display (index 0) */
    LMRWindowHandle programWindow; /* program display (index 1) in director mode, else 0 */
    int32_t canvasWidth;
    int32_t canvasHeight;
    int32_t previewWidth; /* preview display size in widget pixels */
    int32_t previewHeight;
    int32_t programWidth; /* program display size (director mode), else 0 */
    int32_t programHeight;
    int32_t sceneMode; /* LMR_SCENE_* */
    LMRSelectionCallback selectionCallback;
    LMREventCallback eventCallback;
    void *userData; /* first argument of both callbacks */
    int32_t tpltMode;
    int32_t liveTpltMode;
    const char *slotNames[LMR_SLOT_COUNT]; /* each a caller buffer of LMR_SLOT_NAME_SIZE bytes */
    int32_t reserved[11];                  /* zero */
    float devicePixelRatio;
} LMRInitParam;

/* LMRSetNewSettings(LMR_SETTINGS_STREAM). Texts Latin-1; the engine copies them. */
typedef struct LMRStreamSettings
{
    const char *server; /* "rtmp://host[:port]/app", at most LMR_MAX_STREAM_SERVER_BYTES */
    const char *key;    /* at most LMR_MAX_STREAM_KEY_BYTES, may be empty */
    uint8_t flag;       /* always 0 */
} LMRStreamSettings;

/* The keyframe interval the encoder uses when none is given. */
#define LMR_AUTO_KEYFRAME_SECONDS 2

/* LMRSetNewSettings(LMR_SETTINGS_OUTPUT). Applied at once when no output runs, otherwise at the
 * next start. NULL texts leave the current value. */
typedef struct LMROutputSettings
{
    const char *resolution;   /* output size "width*height", e.g. "1280*720" */
    int32_t videoMode;        /* 1 VBR, 2 CBR */
    int32_t videoBitrate;     /* kbit/s */
    const char *frameRate;    /* decimal frames per second, e.g. "30" */
    int32_t keyframeInterval; /* seconds; 0 = automatic (LMR_AUTO_KEYFRAME_SECONDS) */
    int32_t audioBitrate;     /* kbit/s */
    int32_t audioSampleRate;  /* Hz */
    int32_t audioChannels;    /* 1 or 2 */
    const char *recordPath;   /* folder for recordings (UTF-8), empty when recording is off */
    int32_t recordMode;       /* the application passes 2; the container is the engine's choice */
} LMROutputSettings;

/* Settings records, one per source type. On creation the source is shown when both the
 * `visible` argument of CreateSource and the record's visible flag are set; UpdateSourceSetting
 * ignores the visible flag (use LMRSourcesVisible) and a boundType of 0 (keeps the current one).
 * Records returned by LMRGetSourceSettingByName report the current visibility and bound type.
 * Creation with boundType 0 gives LMR_BOUND_FREE. */

typedef struct LMRMediaSettings /* LMR_SOURCE_MEDIA */
{
    const char *input;         /* file path or stream URL ("rtmp://", "http://", "https://") */
    uint8_t isLocalFile;       /* 1 file, 0 stream */
    uint8_t looping;           /* restart at the end (files) */
    uint8_t restartOnActivate; /* start from the beginning each time it is shown */
    uint8_t visible;
    int32_t boundType;
} LMRMediaSettings;

typedef struct LMRCameraSettings /* LMR_SOURCE_CAMERA */
{
    const char *deviceId;
    const char *deviceName;
    int32_t resolutionType; /* 1: use resolution, format and frameInterval below */
    int32_t format;         /* pixel format code as listed for the device */
    const char *resolution; /* "%dx%d" */
    int32_t frameInterval;  /* 100 ns units (333333 = 30 fps) */
    uint8_t reserved0;
    uint8_t visible;
    uint8_t reserved1[2];
    int32_t boundType;
} LMRCameraSettings;

typedef struct LMRTextSettings /* LMR_SOURCE_TEXT */
{
    const char *text;
    const char *face;  /* font family */
    int32_t fontSize;  /* pixels */
    const char *align; /* "left", "center" or "right" */
    uint8_t bold;
    uint8_t italic;
    uint8_t underline;
    uint8_t vertical;
    uint32_t color;            /* 0x00BBGGRR (red and blue swapped) */
    int32_t opacity;           /* 0..100 */
    uint32_t backgroundColor;  /* 0x00BBGGRR */
    int32_t backgroundOpacity; /* 0..100 */
    uint8_t outline;
    uint32_t outlineColor;  /* 0x00BBGGRR */
    int32_t outlineSize;    /* pixels */
    int32_t outlineOpacity; /* 0..100 */
    uint8_t useExtents;     /* fixed box of extentsWidth x extentsHeight */
    int32_t extentsWidth;
    int32_t extentsHeight;
    uint8_t wrap; /* wrap lines at the box width (with useExtents) */
    uint8_t visible;
    int32_t boundType;
} LMRTextSettings;

typedef struct LMRImageSettings /* LMR_SOURCE_IMAGE */
{
    const char *file;
    uint8_t visible;
    int32_t boundType;
} LMRImageSettings;

typedef struct LMRMonitorSettings /* LMR_SOURCE_MONITOR */
{
    int32_t monitor;  /* monitor number as listed by CreateMonitorSource */
    const char *name; /* monitor name as listed */
    uint8_t captureCursor;
    uint8_t visible;
    int32_t boundType;
    uint8_t isCrop; /* screen region: the "crop" filter (LMR_FILTER_CROP) selects the part */
} LMRMonitorSettings;

typedef struct LMRWindowSettings /* LMR_SOURCE_WINDOW */
{
    const char *id;   /* window identifier as listed by CreateWinCapSource */
    const char *name; /* window name as listed */
    uint8_t captureCursor;
    uint8_t visible;
    int32_t boundType;
} LMRWindowSettings;

typedef struct LMRGameSettings /* LMR_SOURCE_GAME */
{
    const char *id; /* as listed by CreateGameCapSource */
    const char *name;
    uint8_t antiCheatHook;
    uint8_t captureCursor;
    uint8_t visible;
    int32_t boundType;
} LMRGameSettings;

/* The mobile source is an RTMP receiver: it listens on this TCP port of every interface for a phone
 * pushing to rtmp://<this computer's address>:LMR_MOBILE_PORT/mirror/device. */
#define LMR_MOBILE_PORT 19360

typedef struct LMRMobileSettings /* LMR_SOURCE_MOBILE */
{
    const char *resolution; /* "1280*720" */
    int32_t fps;
    uint8_t visible;
    int32_t boundType;
} LMRMobileSettings;

/* Filter records. */
typedef struct LMRColorFilterSettings /* LMR_FILTER_COLOR */
{
    uint32_t color;   /* multiply colour 0xRRGGBB (the low 24 bits are used) */
    int32_t reserved; /* 0 */
    int32_t opacity;  /* percent */
    double value1;    /* contrast, -1..1 added */
    double value2;    /* brightness, -1..1 added */
    double value3;    /* saturation, -1..1 added */
} LMRColorFilterSettings;

typedef struct LMRScrollFilterSettings /* LMR_FILTER_SCROLL */
{
    int32_t horizontalSpeed; /* pixels per second, 0 = still */
    int32_t verticalSpeed;
} LMRScrollFilterSettings;

typedef struct LMRScaleFilterSettings /* LMR_FILTER_SCALE */
{
    char resolution[64]; /* "None" (no scaling) or "%dx%d" */
} LMRScaleFilterSettings;

typedef struct LMRCropFilterSettings /* LMR_FILTER_CROP: pixels cut from each edge */
{
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
} LMRCropFilterSettings;

/* Item lists filled by CreateCamSourceEx / CreateMonitorSource / CreateWinCapSource /
 * CreateGameCapSource. Texts are malloc'ed; release with LMRFreeSourceList. */
typedef struct LMRCameraResolution
{
    int32_t width;
    int32_t height;
    int32_t format;        /* pixel format code */
    int32_t frameInterval; /* 100 ns units */
} LMRCameraResolution;

typedef struct LMRCameraItem
{
    char *id;
    char *name;
    int32_t resolutionCount;
    LMRCameraResolution resolutions[LMR_MAX_CAMERA_RESOLUTIONS];
} LMRCameraItem;

typedef struct LMRCameraList
{
    int32_t count;
    LMRCameraItem items[LMR_MAX_LIST_ITEMS];
} LMRCameraList;

typedef struct LMRMonitorItem
{
    int32_t monitor;
    char *name;
} LMRMonitorItem;

typedef struct LMRMonitorList
{
    int32_t count;
    LMRMonitorItem items[LMR_MAX_LIST_ITEMS];
} LMRMonitorList;

typedef struct LMRWindowItem /* windows and games */
{
    char *id;
    char *name;
} LMRWindowItem;

typedef struct LMRWindowList
{
    int32_t count;
    LMRWindowItem items[LMR_MAX_LIST_ITEMS];
} LMRWindowList;

/* Audio devices (LMRGetAuxDesktopInfo). Texts are malloc'ed; release with LMRFreeDeviceList.
 * Identifiers "default" and "disabled" are understood by LMRSwitchAux / LMRSwitchDesktopAudio. */
typedef struct LMRAudioDevice
{
    char *id;
    char *name;
} LMRAudioDevice;

typedef struct LMRAudioDeviceList
{
    int32_t auxCount; /* microphones */
    LMRAudioDevice aux[LMR_MAX_LIST_ITEMS];
    int32_t desktopCount; /* desktop audio (output) devices */
    LMRAudioDevice desktop[LMR_MAX_LIST_ITEMS];
} LMRAudioDeviceList;

/* ---- Life ----------------------------------------------------------------------------------- */

/* The engine's data folder: the scene file "lmr-scene.json", its backups and the settings of
 * libobs' plugins ("module-config", fixed by the first start of the process) live in it. Call
 * before LMRInit (LMR_ERROR_STATE while started). Never called: $XDG_DATA_HOME/LMRToolApp, or
 * ~/.local/share/LMRToolApp. */
LMR_EXPORT int LMRSetDataFolder(const char *folder);
/* true when an earlier LMRInit on this data folder died while restoring its scene or before the
 * restored scene rendered its first frames (a marker file "lmr-scene.json.restoring" is written
 * before the restore and removed after the first frames or at LMRUnInit). Call before LMRInit. */
LMR_EXPORT bool LMRSceneRestoreInterrupted(void);
/* Before LMRInit: moves the scene file aside as "lmr-scene.json.crashed" (replacing an older one)
 * and removes the marker, so that the next LMRInit starts with an empty scene. */
LMR_EXPORT int LMRSetSceneAside(void);

/* Starts the engine: graphics on the preview window, the scene saved by the last LMRSave
 * (restored names, types, settings, order, visibility, transforms, filters, volumes), the
 * callbacks. LMR_ERROR_STATE when already started. The scene file is "lmr-scene.json" in the
 * data folder (LMRSetDataFolder). A scene file that is not a readable regular file, or cannot
 * be parsed, is renamed "lmr-scene.json.broken" and the engine starts empty.
 * The preview (and program) window must outlive the engine's use of it: call LMRUnInit before
 * destroying the preview window (the renderer does not survive a window destroyed under it). */
LMR_EXPORT int LMRInit(const LMRInitParam *param);
/* Stops every output and preview and releases the engine. Does not save. LMRInit may follow
 * again in the same process. */
LMR_EXPORT void LMRUnInit(void);
/* Writes the normal scene to the scene file (see LMRInit). */
LMR_EXPORT int LMRSave(void);
/* kind LMR_SETTINGS_STREAM with LMRStreamSettings*, LMR_SETTINGS_OUTPUT with LMROutputSettings*.
 * Also before LMRInit: the settings are taken at the next start. Every session starts from the
 * defaults plus what was given before it. */
LMR_EXPORT int LMRSetNewSettings(int kind, const void *record);
/* Returns 0 when the output starts (its outcome follows as LMR_EVENT_STARTED or a failure event),
 * LMR_ERROR_STATE when it already runs. A missing or unusable stream target also sends the event
 * (LMR_EVENT_TYPE_STREAM, LMR_EVENT_INVALID_OUTPUT_PATH). A missing record folder is created; an
 * empty one, or one that cannot be created or written, sends (LMR_EVENT_TYPE_RECORD,
 * LMR_EVENT_INVALID_RECORD_PATH) and LMRStartRecording returns a negative result.
 * A stream whose connection breaks after it started is reconnected by the engine, with waits
 * growing from 1 s by 1 s per attempt up to 5 s, for about a minute; only then does
 * (LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED) follow. A restored connection sends no event
 * (LMRGetOutputStats tells the state meanwhile); the recording goes on throughout. */
LMR_EXPORT int LMRStartStreaming(void);
LMR_EXPORT void LMRStopStreaming(void);
LMR_EXPORT int LMRStartRecording(void);
LMR_EXPORT void LMRStopRecording(void);
/* Connection states of LMROutputStats. A recording is LIVE while its file is written. */
enum {
    LMR_OUTPUT_STOPPED = 0,
    LMR_OUTPUT_CONNECTING = 1,
    LMR_OUTPUT_LIVE = 2,
    LMR_OUTPUT_RECONNECTING = 3 /* the connection broke; the engine retries (see LMRStartStreaming) */
};

/* x264 presets the engine picks at each start from the machine's cores and the render thread's
 * headroom (size, rate and bitrate stay as given): veryfast, or superfast when rendering already
 * takes half the frame interval. Never faster than superfast. */
enum { LMR_ENCODER_PRESET_VERYFAST = 1, LMR_ENCODER_PRESET_SUPERFAST = 2 };

/* Figures of one output since its start (a stream's reconnections included). Frame counts are
 * video frames. */
typedef struct LMROutputStats
{
    int32_t state;            /* LMR_OUTPUT_* */
    int32_t reconnectAttempt; /* while reconnecting: the attempt under way or next (1 = first) */
    int32_t reconnectDelayMs; /* while reconnecting: the wait before that attempt */
    int64_t bytesSent;        /* bytes sent to the server / written to the file */
    int32_t bitrateKbps;      /* over the last few seconds (measured between calls) */
    int64_t connectedMs;      /* time since the current connection (file) was established */
    int64_t framesSent;       /* frames handed to the output */
    int64_t framesDropped;    /* frames the output dropped (network congestion) */
    int64_t framesRendered;   /* frames composed while the output ran */
    int64_t framesLagged;     /* frames the compositor missed (rendering too slow) */
    int64_t framesSkipped;    /* frames the encoder skipped (encoding too slow) */
    int32_t encoderPreset;    /* LMR_ENCODER_PRESET_* the video encoder runs with */
    int32_t encoderThreads;   /* its frame threads; 0 when the encoder picked them itself */
    int32_t reserved[6];      /* zero */
} LMROutputStats;

/* output LMR_EVENT_TYPE_STREAM or LMR_EVENT_TYPE_RECORD. Fills stats (all zero and
 * LMR_OUTPUT_STOPPED when the output does not run) and returns LMR_OK; LMR_ERROR_NOT_INITIALIZED
 * before LMRInit, else LMR_ERROR_INVALID_ARGUMENT for NULL stats or another output. Cheap enough to call
 * every second. */
LMR_EXPORT int LMRGetOutputStats(int output, LMROutputStats *stats);
/* ---- Adaptive bitrate and extra destinations ------------------------------------------------ */

#define LMR_MAX_DESTINATIONS 4 /* extra RTMP destinations beside the stream target */

/* While streaming, the video bitrate follows the link when on: it steps down when the stream's send
 * queue grows or frames are dropped by the network, and back up to the chosen bitrate (the output
 * profile's videoBitrate) once the link has held for a while. The recording shares the video
 * encoder and so its bitrate. Off by default. Also before LMRInit and while streaming (taken at
 * once); a session starts from what was given before it. LMR_OK. */
LMR_EXPORT int LMRSetAdaptiveBitrate(bool on);

/* The video bitrate of the stream (LMRGetBitrateStats). */
typedef struct LMRBitrateStats
{
    int32_t currentKbps; /* the encoder's bitrate now; 0 when not streaming */
    int32_t chosenKbps;  /* the output profile's bitrate; 0 when not streaming */
    int32_t adapting;    /* 1 while the current bitrate is below the chosen one */
    int32_t atFloor;     /* 1 when the bitrate cannot go lower (adapting cannot help further) */
    int32_t enabled;     /* 1 when adaptive bitrate is on */
    int32_t reserved[7]; /* zero */
} LMRBitrateStats;

/* Fills stats and returns LMR_OK; LMR_ERROR_NOT_INITIALIZED before LMRInit, LMR_ERROR_INVALID_ARGUMENT
 * for NULL. */
LMR_EXPORT int LMRGetBitrateStats(LMRBitrateStats *stats);

/* One extra destination. Texts Latin-1; the engine copies them. */
typedef struct LMRDestination
{
    const char *server; /* "rtmp://host[:port]/app" or "rtmps://...", at most LMR_MAX_STREAM_SERVER_BYTES */
    const char *key;    /* at most LMR_MAX_STREAM_KEY_BYTES, may be NULL or empty */
    uint8_t enabled;    /* 0: kept in its place but not streamed to */
} LMRDestination;

/* Replaces the extra destinations (count 0..LMR_MAX_DESTINATIONS; 0 removes them). Each enabled one
 * gets its own RTMP connection fed by the stream's encoders from the next LMRStartStreaming on, with
 * its own reconnection (the same growing waits, for as long as the stream runs) and figures
 * (LMRGetDestinationStats). A destination never sends events and never stops or delays the stream.
 * LMR_ERROR_INVALID_ARGUMENT (and nothing changes) for a count out of range, NULL list with a count,
 * a server that is not rtmp:// or rtmps:// or too long, a key too long; LMR_ERROR_STATE while
 * streaming. Also before LMRInit, like LMRSetNewSettings. */
LMR_EXPORT int LMRSetDestinations(const LMRDestination *list, int count);

/* Figures of destination index (0-based, as given to LMRSetDestinations), as LMRGetOutputStats gives
 * them for the stream (all zero and LMR_OUTPUT_STOPPED when it does not run or is disabled).
 * LMR_ERROR_NOT_INITIALIZED before LMRInit, LMR_ERROR_INVALID_ARGUMENT for NULL stats or an index
 * outside 0..LMR_MAX_DESTINATIONS-1. */
LMR_EXPORT int LMRGetDestinationStats(int index, LMROutputStats *stats);

/* mode LMR_SCENE_NORMAL (window 0, sizes 0) or LMR_SCENE_DIRECTOR with the program display.
 * The program window must outlive its use: switch back to normal mode (or direct the program to
 * another window) before destroying it. */
LMR_EXPORT int LMRSwitchScene(int mode, LMRWindowHandle window, int width, int height);
/* Embeds data (copied) as user data in the outgoing video for expirySeconds seconds from now
 * (0 or less: once, with the next frame). LMR_ERROR_STATE when not streaming. */
LMR_EXPORT int LMRHandleSEI(const char *data, int length, int expirySeconds);

/* ---- Sources -------------------------------------------------------------------------------- */

/* Creates a source of the type under a new name and makes it current (selection callback).
 * position -1 puts it on top, n >= 0 at order index n counted from the bottom (clamped);
 * director slot sources ("LMR_PROGRAM_VIDEO_%d") take their 0-based slot index instead.
 * Returns the order index (>= 0) or LMR_ERROR_EXISTS / _INVALID_ARGUMENT / _FAILED / ... */
LMR_EXPORT int CreateSource(int type, const char *name, const void *settings, int visible, int position);
/* Create (or reuse) a source of the kind under name (a preview name such as "CameraSelector")
 * and fill list with what can be captured. The preview source is an ordinary scene source
 * (enumerated; removed by selecting it and LMRCurrentSourceRemove) but these calls leave the
 * current source unchanged. Return the item count or a negative error; the list is emptied
 * (count 0, every text NULL) first, so that releasing it after a failure is safe. */
LMR_EXPORT int CreateCamSourceEx(const char *name, LMRCameraList *list, int visible, int position);
LMR_EXPORT int CreateMonitorSource(const char *name, LMRMonitorList *list, int visible, int position);
LMR_EXPORT int CreateWinCapSource(const char *name, LMRWindowList *list, int visible, int position);
LMR_EXPORT int CreateGameCapSource(const char *name, LMRWindowList *list, int visible, int position);
/* Changes the settings of the current source; type must be its type. */
LMR_EXPORT int UpdateSourceSetting(int type, const void *settings);
/* true when found: *type is the source's type and *settings an engine-owned record of that type,
 * to be given back to LMRDeleteSourceSetting. Not found: false, *type -1, *settings NULL. */
LMR_EXPORT bool LMRGetSourceSettingByName(const char *name, int *type, void **settings);
LMR_EXPORT void LMRDeleteSourceSetting(int type, void *settings);
/* New name first. LMR_ERROR_NOT_FOUND / LMR_ERROR_EXISTS; same name: LMR_OK. */
LMR_EXPORT int LMRRenameSource(const char *newName, const char *name);
/* Fills names[0..*count-1] from the bottom of the scene to the top (at most LMR_MAX_LIST_ITEMS,
 * the bottom ones). Each name is malloc'ed; the caller frees it. */
LMR_EXPORT int LMREnumSource(char *names[LMR_MAX_LIST_ITEMS], int *count);
/* Selects the named source; NULL, "" or an unknown name selects nothing. */
LMR_EXPORT void LMRSourcesItemSelectionChanged(const char *name);
LMR_EXPORT int LMRSourcesVisible(const char *name, bool visible);
/* LMR_MOVE_*; nothing when there is no current source or it cannot move further. */
LMR_EXPORT void LMRCurrentSourceMove(int direction);
/* Removes the current source; then nothing is selected (selection callback with NULL). */
LMR_EXPORT void LMRCurrentSourceRemove(void);
/* Box of the source in canvas pixels. Not found: false and all four 0. After a set, get returns
 * exactly the values set until the source is moved or resized by other means. */
LMR_EXPORT bool LMRGetSourceTransformInfo(const char *name, int *x, int *y, int *width, int *height);
LMR_EXPORT bool LMRSetSourceTransformInfo(const char *name, int x, int y, int width, int height);
/* Canvas size and output size (the output size equals the canvas until an output record). */
LMR_EXPORT void LMRDisplayVideoInfo(int *canvasWidth, int *canvasHeight, int *outputWidth, int *outputHeight);

/* ---- Current source ------------------------------------------------------------------------- */
LMR_EXPORT void LMRRotate90CW(void);
LMR_EXPORT void LMRRotate90CCW(void);
LMR_EXPORT void LMRFlipHorizontal(void);
LMR_EXPORT void LMRFlipVertical(void);
LMR_EXPORT void LMRResetFlip(void);
LMR_EXPORT void LMRSetBoundType(int boundType);
LMR_EXPORT void LMRStretchToScreen(void); /* fill the canvas */
LMR_EXPORT void LMRResumeDisplay(void);   /* natural size (1:1) */

/* ---- Filters (sourceName NULL: the current source) ------------------------------------------ */
/* Adds the named filter of the kind to the source, or changes it. */
LMR_EXPORT int UpdateFilterSetting(int kind, const void *record, const char *filterName,
                                   const char *sourceName);
/* Fills the caller's record; false when the source or the filter does not exist. */
LMR_EXPORT bool LMRGetFilterSettingByName(const char *filterName, int kind, void *record,
                                          const char *sourceName);

/* ---- Audio (levels 0..100) ------------------------------------------------------------------ */
LMR_EXPORT void LMRSetOutputVolLevel(int level);
LMR_EXPORT void LMRSetAuxVolLevel(int level);
LMR_EXPORT void LMRSetOutputMute(bool mute);
LMR_EXPORT void LMRSetAuxMute(bool mute);
LMR_EXPORT void LMRGetCurOutputVolLevel(int *level, bool *muted);
LMR_EXPORT void LMRGetCurAuxVolLevel(int *level, bool *muted);
LMR_EXPORT int LMRSetSourceVolLevel(const char *name, int level);
LMR_EXPORT bool LMRGetSourceVolLevel(const char *name, int *level, bool *muted);
LMR_EXPORT int LMRSetSourceMute(const char *name, bool mute);
LMR_EXPORT int LMRMonitorAudio(const char *name, int monitorType);
/* *hasAudio: the source carries audio (only then monitoring means anything). */
LMR_EXPORT bool LMRGetSourceMonitorType(const char *name, int *monitorType, bool *hasAudio);
/* Fills list and the current microphone / desktop device ids (each malloc'ed, may be NULL). The
 * list is emptied first, also when the call fails. */
LMR_EXPORT int LMRGetAuxDesktopInfo(LMRAudioDeviceList *list, char **aux, char **desktop);
/* Also before LMRInit (taken at the next start, like LMRSetNewSettings); NULL or "" is "default". */
LMR_EXPORT int LMRSwitchAux(const char *deviceId);
LMR_EXPORT int LMRSwitchDesktopAudio(const char *deviceId);

/* Noise suppression on the microphone: libobs' noise suppression (Speex, for steady noise)
 * followed by a noise gate that closes between words. Off by default; like LMRSwitchAux, a choice
 * given before LMRInit is taken at the next start and every session starts from off unless told. */
LMR_EXPORT void LMRSetAuxNoiseSuppression(bool on);
LMR_EXPORT bool LMRGetAuxNoiseSuppression(void);

/* ---- Audio levels --------------------------------------------------------------------------- */
#define LMR_LEVEL_FLOOR_DB (-100.0f) /* silence, nothing measured yet, or below this */
#define LMR_LEVEL_NAME_SIZE 1025     /* a source name (at most 1024 bytes) and its NUL */
enum {
    LMR_LEVEL_AUX = 0,     /* the microphone (LMRSwitchAux) */
    LMR_LEVEL_DESKTOP = 1, /* the desktop audio (LMRSwitchDesktopAudio) */
    LMR_LEVEL_SOURCE = 2   /* a scene source with audio, by name */
};
/* One signal's levels over the engine's last meter interval (about 50 ms), loudest channel, in
 * dBFS clamped to [LMR_LEVEL_FLOOR_DB, 0]. peak and rms are what reaches the mix (after the
 * program's volume and mute); inputPeak is what the device or source delivers before them, so a
 * muted microphone still shows whether it hears something. A signal that delivered nothing for
 * half a second reads LMR_LEVEL_FLOOR_DB. */
typedef struct LMRAudioLevel
{
    int32_t kind;                   /* LMR_LEVEL_* */
    char name[LMR_LEVEL_NAME_SIZE]; /* the source's name; "" for the microphone and desktop audio */
    float peak;
    float rms;
    float inputPeak;
    int32_t muted; /* 1 when the program mutes it (its own mute or the master's) */
} LMRAudioLevel;

typedef struct LMRAudioLevelList
{
    int32_t count;
    LMRAudioLevel items[LMR_MAX_LIST_ITEMS]; /* the first LMR_MAX_LIST_ITEMS signals */
} LMRAudioLevelList;

/* Fills list with the levels of the microphone and desktop audio (when chosen and not
 * "disabled") and of each source with audio, in name order. Copies what the meters last stored:
 * it never waits on the audio or render threads and is cheap enough for 20 calls a second.
 * Metering starts with the first call after a signal appears (it reads the floor until then).
 * LMR_OK; LMR_ERROR_NOT_INITIALIZED before LMRInit (list emptied); LMR_ERROR_INVALID_ARGUMENT
 * for NULL. */
LMR_EXPORT int LMRGetAudioLevels(LMRAudioLevelList *list);

/* ---- Displays ------------------------------------------------------------------------------- */
/* The display widget of index (0 preview, 1 program) was resized. */
LMR_EXPORT void LMRResizeWindow(int canvasWidth, int canvasHeight, int widgetWidth, int widgetHeight,
                                int index);
/* The output resolution changed: new canvas and output sizes, preview widget size. */
LMR_EXPORT void LMRDisplaySwitch(int canvasWidth, int canvasHeight, int outputWidth, int outputHeight,
                                 int widgetWidth, int widgetHeight);
/* Mouse editing on the preview display (index 0), positions in its widget pixels. */
LMR_EXPORT void LMRMousePressEvent(int x, int y, bool alt);
LMR_EXPORT void LMRMouseMoveEvent(int x, int y, bool control, bool shift);
LMR_EXPORT void LMRMouseReleaseEvent(int x, int y, bool control);

/* ---- Director (slot indexes 0..4; slot i owns "LMR_PROGRAM_VIDEO_<i+1>") ----------------- */
/* Draws source name into window (a slot's small preview). LMRDestroyPreview before destroying
 * the window. */
LMR_EXPORT int LMRCreatePreview(const char *name, int index, LMRWindowHandle window, int width, int height);
LMR_EXPORT void LMRDestroyPreview(int index);
/* Puts slot sourceIndex's video into the program / preview template cell at the drop point
 * (widget pixels of the program / preview display). */
LMR_EXPORT int LMRDragSource2Live(int sourceIndex, int x, int y);
LMR_EXPORT int LMRDragSource2Preview(int sourceIndex, int x, int y);
LMR_EXPORT void LMRSetTemplate(int tpltMode); /* template of the preview, 1..4 */
LMR_EXPORT void LMRSync(void);                /* copy the preview to the program */
LMR_EXPORT int LMRRemoveSourceX(int slot);
/* *valid: the source exists and delivers video. */
LMR_EXPORT int LMRGetSourceXValidity(const char *name, bool *valid);

/* ---- Release helpers for lists handed out (free() on every counted text, NULLed) ------------- */

/* type: LMR_SOURCE_CAMERA (LMRCameraList), LMR_SOURCE_MONITOR (LMRMonitorList),
 * LMR_SOURCE_WINDOW / LMR_SOURCE_GAME (LMRWindowList); other types own nothing. */
static inline void LMRFreeSourceList(int type, void *list)
{
    int i;
    if (!list)
        return;
    if (type == LMR_SOURCE_CAMERA) {
        LMRCameraList *l = (LMRCameraList *)list;
        for (i = 0; i < l->count && i < LMR_MAX_LIST_ITEMS; ++i) {
            free(l->items[i].id);
            free(l->items[i].name);
            l->items[i].id = NULL;
            l->items[i].name = NULL;
        }
    } else if (type == LMR_SOURCE_MONITOR) {
        LMRMonitorList *l = (LMRMonitorList *)list;
        for (i = 0; i < l->count && i < LMR_MAX_LIST_ITEMS; ++i) {
            free(l->items[i].name);
            l->items[i].name = NULL;
        }
    } else if (type == LMR_SOURCE_WINDOW || type == LMR_SOURCE_GAME) {
        LMRWindowList *l = (LMRWindowList *)list;
        for (i = 0; i < l->count && i < LMR_MAX_LIST_ITEMS; ++i) {
            free(l->items[i].id);
            free(l->items[i].name);
            l->items[i].id = NULL;
            l->items[i].name = NULL;
        }
    }
}

static inline void LMRFreeDeviceList(LMRAudioDeviceList *list)
{
    int i;
    if (!list)
        return;
    for (i = 0; i < list->auxCount && i < LMR_MAX_LIST_ITEMS; ++i) {
        free(list->aux[i].id);
        free(list->aux[i].name);
        list->aux[i].id = NULL;
        list->aux[i].name = NULL;
    }
    for (i = 0; i < list->desktopCount && i < LMR_MAX_LIST_ITEMS; ++i) {
        free(list->desktop[i].id);
        free(list->desktop[i].name);
        list->desktop[i].id = NULL;
        list->desktop[i].name = NULL;
    }
    list->auxCount = 0;
    list->desktopCount = 0;
}

#ifdef __cplusplus
}
#endif

#endif /* LMR_LMR_H */
