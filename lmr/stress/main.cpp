// Stress driver for the engine's C interface: a seeded random sequence of calls (every entry of
// lmr.h, with valid and hostile values) against the real engine, on native X windows.
//
//   lmr_stress --seed N --seconds S [--log FILE] [--call-timeout S]
//   lmr_stress --replay FILE
//
// Every call is written to the log (stdout by default) before it is made, one line each, in the
// form that --replay reads back, so the last line of a crashed run is the call that crashed.
// A call that does not return within --call-timeout seconds (default 30) is reported as hanging
// and the driver aborts. Exit code 0: the run ended by itself.
#include <X11/Xlib.h>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <lmr/lmr.h>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---- One call: an operation and its arguments, printable and parseable. ---------------------

struct Call
{
    // One of kOps; execute compares it against each branch, and a name that matches none does
    // nothing.
    std::string op;
    std::vector<long long> i;   // integers (and booleans)
    std::vector<double> d;      // doubles
    std::vector<std::string> s; // texts (bytes; may be invalid UTF-8)
};

// Each byte becomes a lowercase hex pair, and an empty text becomes "-", so any text is one token
// without spaces; "ab" becomes "6162".
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = bytes.empty() ? "-" : "";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses hex: "-" gives the empty text, each pair is read in base 16, and a last unpaired digit
// is dropped.
std::string unhex(const std::string &text)
{
    std::string out;
    if (text == "-")
        return out;
    for (size_t k = 0; k + 1 < text.size(); k += 2)
        out += static_cast<char>(std::stoi(text.substr(k, 2), nullptr, 16));
    return out;
}

// For op Rename with i = {1, 2}, d = {1.0} and s = {"a", ""}, this gives "Rename i 1 2 d 0x1p+0 s
// 61 -". Doubles use %a, the exact hexadecimal form, so a replayed NaN, infinity or fraction is
// the same double.
std::string format(const Call &c)
{
    std::ostringstream o;
    o << c.op << " i";
    for (long long v : c.i)
        o << ' ' << v;
    o << " d";
    char buf[64];
    for (double v : c.d) {
        std::snprintf(buf, sizeof buf, " %a", v);
        o << buf;
    }
    o << " s";
    for (const std::string &t : c.s)
        o << ' ' << hex(t);
    return o.str();
}

// Reads the op and the literal i, then integers up to d, doubles up to s, and texts to the end of
// the line. Values are appended to c, so the caller passes an empty Call. Nothing is padded here:
// a replayed call has only what its line holds, and lines written by format hold all 24 integers,
// 3 doubles and 4 texts.
bool parse(const std::string &line, Call *c)
{
    std::istringstream in(line);
    std::string word;
    if (!(in >> c->op) || !(in >> word) || word != "i")
        return false;
    int part = 0;
    while (in >> word) {
        if (word == "d" && part == 0) {
            part = 1;
            continue;
        }
        if (word == "s" && part <= 1) {
            part = 2;
            continue;
        }
        // strtod reads back the %a form that format writes, including nan and inf.
        if (part == 0)
            c->i.push_back(std::stoll(word));
        else if (part == 1)
            c->d.push_back(std::strtod(word.c_str(), nullptr));
        else
            c->s.push_back(unhex(word));
    }
    return true;
}

// ---- The world the calls run in: windows, files, a folder. ----------------------------------

struct World
{
    // Every window comes from this display, which setUpWorld opens after putting Xlib in thread
    // mode.
    Display *dpy = nullptr;
    // Native windows passed to the engine: preview at every Init, program only in director mode,
    // and slot only to CreatePreview.
    Window preview = 0, program = 0, slot = 0;
    // The run's temporary folder, a BMP written into it, and a path inside it that is never
    // created.
    std::string folder, image, missing;
};

World g_world;

Window makeWindow(int w, int h)
{
    // A plain top-level window; XSync makes the server create it before its id reaches the engine.
    Window win = XCreateSimpleWindow(g_world.dpy, DefaultRootWindow(g_world.dpy), 0, 0, w, h, 0, 0, 0);
    XMapWindow(g_world.dpy, win);
    XSync(g_world.dpy, False);
    return win;
}

// A small 24-bit BMP: something every image reader takes.
void writeImage(const std::string &path, int w, int h)
{
    // BMP rows are padded to four bytes: for 64 x 32, a row is 192 bytes and the file is 54 + 192
    // * 32 = 6198 bytes, where 54 is the two headers.
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    // Zero-filled, so padding bytes and header fields left unset stay zero.
    std::vector<unsigned char> b(static_cast<size_t>(size), 0);
    auto put32 = [&](int at, int v) {
        for (int k = 0; k < 4; ++k)
            b[static_cast<size_t>(at + k)] = static_cast<unsigned char>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    // File size, pixel offset, info header size, width and height, each little-endian; a positive
    // height means rows run bottom-up.
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    // One plane and 24 bits per pixel; compression stays zero, meaning none.
    b[26] = 1;
    b[28] = 24;
    // Pixels are stored blue, green, red, and only the third byte is set, so the picture is solid
    // red.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b[static_cast<size_t>(54 + y * row + x * 3 + 2)] = 255;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), size);
}

bool setUpWorld()
{
    // This must precede every other Xlib call for the display to be usable from more than one
    // thread.
    XInitThreads();
    g_world.dpy = XOpenDisplay(nullptr);
    if (!g_world.dpy) {
        std::fprintf(stderr, "lmr_stress: no X display\n");
        return false;
    }
    g_world.preview = makeWindow(960, 540);
    g_world.program = makeWindow(640, 360);
    g_world.slot = makeWindow(160, 90);
    // mkdtemp replaces the X's in place, so tmpl then holds the created folder's name.
    char tmpl[] = "/tmp/lmr-stress-XXXXXX";
    if (!mkdtemp(tmpl))
        return false;
    g_world.folder = tmpl;
    g_world.image = g_world.folder + "/picture.bmp";
    g_world.missing = g_world.folder + "/missing.png";
    writeImage(g_world.image, 64, 32);
    // The data folder lies inside the run folder, so teardown removes it too; a refusal ends the
    // run with exit code 2.
    return LMRSetDataFolder((g_world.folder + "/data").c_str()) == LMR_OK;
}

void tearDownWorld()
{
    // The engine stops before the folder it writes into is removed and before the display owning
    // its windows is closed.
    LMRUnInit();
    std::string cmd = "rm -rf '" + g_world.folder + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "lmr_stress: could not remove %s\n", g_world.folder.c_str());
    XCloseDisplay(g_world.dpy);
}

// ---- Random values: mostly sensible, often hostile. -----------------------------------------

class Dice
{
public:
    // A seed always yields the same call sequence, because generate reads only the dice and never
    // anything the engine returns.
    explicit Dice(unsigned seed) : m_rng(seed) {}
    long long between(long long lo, long long hi)
    {
        // Both ends are included.
        return std::uniform_int_distribution<long long>(lo, hi)(m_rng);
    }
    // chance(75) is true for 75 of the 100 equally likely draws from 1 to 100.
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T> const T &pick(const std::vector<T> &v)
    {
        // The vector must not be empty, since its size minus one is the upper bound.
        return v[static_cast<size_t>(between(0, static_cast<long long>(v.size()) - 1))];
    }
    // An int: within [lo, hi] most of the time, else one of the values that break things.
    long long number(long long lo, long long hi)
    {
        static const std::vector<long long> hostile = {0,     -1,     1,     INT_MIN, INT_MAX, 65535,
                                                       65536, -65536, 16384, 16385,   100000,  2147483646};
        // One draw in four ignores the range and returns a listed value, so a field meant for
        // 1..5000 can get INT_MIN or 65536.
        return chance(75) ? between(lo, hi) : pick(hostile);
    }
    double real(double lo, double hi)
    {
        static const std::vector<double> hostile = {NAN,     INFINITY, -INFINITY, 1e308, -1e308,
                                                    DBL_MIN, 0,        2,         -2};
        // One draw in five returns a listed value, such as NaN or an infinity, instead of a value
        // in [lo, hi).
        return chance(80) ? std::uniform_real_distribution<double>(lo, hi)(m_rng) : pick(hostile);
    }
    std::string name()
    {
        static const std::vector<std::string> names = {"a",
                                                       "b",
                                                       "c",
                                                       "text",
                                                       "[Text](2024-01-01 00:00:00)-你好",
                                                       "LMR_PROGRAM_VIDEO_1",
                                                       "LMR_PROGRAM_VIDEO_3",
                                                       "default_image_X2",
                                                       "MonitorSelector",
                                                       "CameraSelector",
                                                       "WinCapSelector",
                                                       "GameCapSelector",
                                                       "FreeClipMonitorSelector",
                                                       "",
                                                       "\xff\xfe",
                                                       "caf\xc3",
                                                       "é",
                                                       std::string(1500, 'n')};
        // Names repeat often, so creations, renames and lookups keep hitting the same few entries.
        // The list also holds an empty name and a 1500-character one.
        return pick(names);
    }
    std::string text()
    {
        static const std::vector<std::string> texts = {"B",
                                                       "hello world hello",
                                                       "hi",
                                                       "你好 世界",
                                                       "",
                                                       "line\nline\nline",
                                                       "\xc3\x28",
                                                       "\xed\xa0\x80",
                                                       std::string(5000, 'x'),
                                                       std::string(300, 'w') + " x"};
        // Texts serve as content and as paths: an empty one, a multi-line one, and ones of 5000
        // and 302 characters are among them.
        return pick(texts);
    }

private:
    std::mt19937_64 m_rng;
};

// ---- Calls: generation and execution. --------------------------------------------------------

const std::vector<std::string> kOps = {"Init",
                                       "UnInit",
                                       "Save",
                                       "SetDataFolder",
                                       "RestoreInterrupted",
                                       "SetSceneAside",
                                       "StreamTarget",
                                       "OutputProfile",
                                       "StartStreaming",
                                       "StopStreaming",
                                       "StartRecording",
                                       "StopRecording",
                                       "SwitchScene",
                                       "HandleSEI",
                                       "CreateText",
                                       "CreateImage",
                                       "CreateMedia",
                                       "CreateCamera",
                                       "CreateMonitor",
                                       "CreateWindow",
                                       "CreateGame",
                                       "CreateMobile",
                                       "CamList",
                                       "MonitorList",
                                       "WinList",
                                       "GameList",
                                       "UpdateText",
                                       "UpdateOther",
                                       "GetSetting",
                                       "Rename",
                                       "Enum",
                                       "Select",
                                       "Visible",
                                       "Move",
                                       "Remove",
                                       "GetTransform",
                                       "SetTransform",
                                       "VideoInfo",
                                       "Rotate",
                                       "Flip",
                                       "ResetFlip",
                                       "BoundType",
                                       "Stretch",
                                       "Resume",
                                       "FilterColor",
                                       "FilterScroll",
                                       "FilterScale",
                                       "FilterCrop",
                                       "GetFilter",
                                       "OutputLevel",
                                       "AuxLevel",
                                       "OutputMute",
                                       "AuxMute",
                                       "GetLevels",
                                       "SourceLevel",
                                       "SourceMute",
                                       "MonitorAudio",
                                       "GetSourceAudio",
                                       "AudioDevices",
                                       "SwitchAux",
                                       "SwitchDesktop",
                                       "Resize",
                                       "DisplaySwitch",
                                       "Press",
                                       "MoveMouse",
                                       "Release",
                                       "CreatePreview",
                                       "DestroyPreview",
                                       "DragLive",
                                       "DragPreview",
                                       "Template",
                                       "Sync",
                                       "RemoveSlot",
                                       "SlotValidity",
                                       "SignalLevels",
                                       "NoiseSuppression",
                                       "Adaptive",
                                       "Destinations",
                                       "BitrateStats",
                                       "DestinationStats"};

// Builds one random call. Afterwards i always has 24 entries, s has 4 and d has 3, so execute may
// index any of them whatever the op.
Call generate(Dice &dice)
{
    Call c;
    // Start the engine again soon after it stopped: most calls only mean something while it runs.
    c.op = dice.chance(3) ? "Init" : dice.pick(kOps);
    if (c.op == "UnInit" && dice.chance(70))
        c.op = "Select"; // keep sessions long enough to build a scene
    // Half of these draws become Enum.
    if ((c.op == "SetSceneAside" || c.op == "SetDataFolder") && dice.chance(50))
        c.op = "Enum";
    // Zeros come first, so ops whose branch sets only texts still carry 24 integers. Branches that
    // assign i replace the vector and are padded again at the end.
    const int fields = 24;
    for (int k = 0; k < fields; ++k)
        c.i.push_back(0);
    auto &i = c.i;
    if (c.op == "Init") {
        // Canvas width and height, preview width and height, scene mode, two template modes, and a
        // 5-bit mask that execute reads to name the slots.
        i = {dice.chance(70) ? 1920 : dice.number(1, 4000),
             dice.chance(70) ? 1080 : dice.number(1, 4000),
             dice.chance(80) ? 960 : dice.number(1, 3000),
             dice.chance(80) ? 540 : dice.number(1, 3000),
             dice.between(0, 1),
             dice.number(1, 4),
             dice.number(1, 4),
             dice.between(0, 31)};
        c.d = {dice.chance(85) ? 1.0 : dice.real(0.5, 3)};
    } else if (c.op == "SetDataFolder") {
        c.s = {dice.chance(80) ? std::string("data") : dice.text()};
    } else if (c.op == "StreamTarget") {
        // Mostly an RTMP address on the local host at port 1, 2 or 3; otherwise a random text.
        c.s = {dice.chance(70) ? "rtmp://127.0.0.1:" + std::to_string(dice.between(1, 3)) + "/live"
                               : dice.text(),
               dice.text()};
    } else if (c.op == "Destinations") {
        c.s = {dice.chance(70) ? "rtmp://127.0.0.1:" + std::to_string(dice.between(1, 3)) + "/extra"
                               : dice.text(),
               dice.text(), dice.chance(50) ? std::string("rtmps://127.0.0.1:4/x") : dice.text()};
        // i[0] is the count given to the engine and is independent of the six records execute
        // builds. In one draw of ten, i[1] is set and a null list is passed. i[2] to i[7] hold
        // each record's flag.
        i = {dice.number(-1, 6), dice.chance(10) ? 1 : 0, dice.between(0, 1), dice.between(0, 1),
             dice.between(0, 1), dice.between(0, 1),      dice.between(0, 1), dice.between(0, 1)};
    } else if (c.op == "Adaptive" || c.op == "BitrateStats") {
        i = {dice.between(0, 1)};
    } else if (c.op == "DestinationStats") {
        // i[0] picks the destination; in one draw of ten, i[1] asks for a null stats record.
        i = {dice.number(-2, 5), dice.chance(10) ? 1 : 0};
    } else if (c.op == "OutputProfile") {
        // Sizes and rates are texts, with valid ones mixed among empty, huge, zero and non-numeric
        // ones. s[2] is mostly empty and is appended to the recording folder name.
        static const std::vector<std::string> sizes = {"640*360",     "1280*720", "1920*1080", "720*1280", "",
                                                       "65535*65536", "0*0",      "abc",       "1*1"};
        static const std::vector<std::string> rates = {"15", "30", "29.97", "", "1000", "nan", "-5", "0.1"};
        c.s = {dice.pick(sizes), dice.pick(rates), dice.chance(85) ? std::string() : dice.text()};
        i = {dice.number(0, 2),
             dice.number(0, 6000),
             dice.number(0, 5),
             dice.number(0, 320),
             dice.chance(80) ? 44100 : dice.number(0, 200000),
             dice.number(0, 2),
             dice.number(0, 2)};
    } else if (c.op == "SwitchScene") {
        // The scene index is mostly 0 or 1; i[1] chooses whether the program window is passed, and
        // two sizes follow.
        i = {dice.chance(90) ? dice.between(0, 1) : dice.number(-1, 5), dice.between(0, 1),
             dice.number(1, 2000), dice.number(1, 2000)};
    } else if (c.op == "HandleSEI") {
        c.s = {dice.text()};
        // i[0] is the requested length, which execute compares with the text's size; i[1] is
        // passed unchanged.
        i = {dice.number(-5, 6000), dice.number(-5, 30)};
    } else if (c.op.rfind("Create", 0) == 0 || c.op.rfind("Update", 0) == 0) {
        // Shared by every Create and Update op: s holds name, text, face and alignment, and i
        // holds the fields execute copies into whichever record the type needs. i[11], the
        // position, is -1 nine times in ten, and i[14] picks the written image or the missing
        // path.
        c.s = {dice.name(), dice.text(), dice.chance(80) ? std::string("DejaVu Sans") : dice.text(),
               dice.chance(80) ? std::string("left") : dice.text()};
        i = {dice.chance(80) ? dice.between(8, 120) : dice.number(0, 600),
             dice.number(0, 100),
             dice.number(0, 100),
             dice.number(0, 50),
             dice.number(0, 100),
             dice.between(0, 1),
             dice.number(1, 5000),
             dice.number(1, 5000),
             dice.between(0, 1),
             dice.between(0, 1),
             dice.number(0, 2),
             dice.chance(90) ? -1 : dice.number(0, 10),
             dice.between(0, 1),
             dice.number(0, 3),
             dice.between(0, 1),
             dice.number(0, 120),
             dice.between(0, 9),
             dice.number(0, 1000000),
             dice.between(0, 1)};
    } else if (c.op.size() > 4 && c.op.substr(c.op.size() - 4) == "List") {
        c.s = {dice.name()};
        // Visibility first, then the position, which is -1 nine times in ten.
        i = {dice.between(0, 1), dice.chance(90) ? -1 : dice.number(0, 10)};
    } else if (c.op == "SetTransform" || c.op == "Press" || c.op == "MoveMouse" || c.op == "Release" ||
               c.op == "DragLive" || c.op == "DragPreview") {
        c.s = {dice.name()};
        // Coordinates reach 200 pixels past each edge of a 1920 x 1080 canvas; then come sizes,
        // two flags and a small index. Each op reads only the fields it needs.
        i = {dice.number(-200, 2200), dice.number(-200, 1200), dice.number(1, 2500), dice.number(1, 1500),
             dice.between(0, 1),      dice.between(0, 1),      dice.number(0, 4)};
    } else if (c.op == "Resize" || c.op == "DisplaySwitch" || c.op == "CreatePreview") {
        c.s = {dice.name()};
        i = {dice.number(100, 2500), dice.number(100, 1500), dice.number(100, 2500), dice.number(100, 1500),
             dice.number(1, 2000),   dice.number(1, 2000),   dice.number(0, 4)};
    } else if (c.op.rfind("Filter", 0) == 0) {
        static const std::vector<std::string> filters = {"color", "beautyWhite", "opaque", "scroll",
                                                         "scale", "crop",        "",       "\xff"};
        static const std::vector<std::string> scales = {"None", "640x360", "70000x70000", "-1x5", "x", ""};
        // Filter name, then a source name that is empty three times in ten (execute turns it into
        // null), then the scale text.
        c.s = {dice.pick(filters), dice.chance(30) ? std::string() : dice.name(), dice.pick(scales)};
        i = {dice.number(0, 0xFFFFFF), dice.number(0, 100), dice.number(-500, 500), dice.number(-500, 500),
             dice.number(0, 300),      dice.number(0, 300), dice.number(0, 300),    dice.number(0, 300)};
        // Three doubles for the colour filter, each in [-1, 1) or a listed value.
        c.d = {dice.real(-1, 1), dice.real(-1, 1), dice.real(-1, 1)};
    } else {
        // Everything else: a name and a few small numbers.
        c.s = {dice.name(), dice.text()};
        // For these ops, i[2] is the flag most of them read and i[3] a small index; s[0] is a name
        // and s[1] a text.
        i = {dice.number(0, 100), dice.number(0, 3), dice.between(0, 1), dice.number(0, 4),
             dice.number(0, 9)};
    }
    // For example, Init sets 8 integers, so 16 zeros are appended here.
    while (c.i.size() < static_cast<size_t>(fields))
        c.i.push_back(0);
    while (c.s.size() < 4)
        c.s.push_back(std::string());
    while (c.d.size() < 3)
        c.d.push_back(0);
    return c;
}

const char *orNull(const std::string &s, bool null)
{
    // Lets a C string parameter receive null instead of the text.
    return null ? nullptr : s.c_str();
}

// Source type for Create and Update ops; anything unmatched, CreateMobile included, gives the
// mobile type.
int sourceType(const std::string &op)
{
    if (op == "CreateText" || op == "UpdateText")
        return LMR_SOURCE_TEXT;
    if (op == "CreateImage")
        return LMR_SOURCE_IMAGE;
    if (op == "CreateMedia")
        return LMR_SOURCE_MEDIA;
    if (op == "CreateCamera")
        return LMR_SOURCE_CAMERA;
    if (op == "CreateMonitor")
        return LMR_SOURCE_MONITOR;
    if (op == "CreateWindow")
        return LMR_SOURCE_WINDOW;
    if (op == "CreateGame")
        return LMR_SOURCE_GAME;
    return LMR_SOURCE_MOBILE;
}

void freeSetting(int type, void *record)
{
    // Frees through the library, with the type the lookup reported, and only when a record came
    // back.
    if (record)
        LMRDeleteSourceSetting(type, record);
}

// Runs one call against the engine and ignores every result: the run ends in success unless the
// process crashes or hangs.
void execute(const Call &c)
{
    const auto &i = c.i;
    const auto &s = c.s;
    const std::string &op = c.op;
    if (op == "Init") {
        LMRInitParam p = {};
        // Static, so the names p points to stay valid after this call returns.
        static char slotNames[LMR_SLOT_COUNT][LMR_SLOT_NAME_SIZE];
        for (int k = 0; k < LMR_SLOT_COUNT; ++k) {
            // Bit k of i[7] names slot k + 1 as a program video, otherwise as a default image.
            // With i[7] = 5, slots 1 to 3 become LMR_PROGRAM_VIDEO_1, default_image_X2 and
            // LMR_PROGRAM_VIDEO_3.
            std::snprintf(slotNames[k], LMR_SLOT_NAME_SIZE,
                          (i[7] >> k) & 1 ? "LMR_PROGRAM_VIDEO_%d" : "default_image_X%d", k + 1);
            p.slotNames[k] = slotNames[k];
        }
        p.previewWindow = g_world.preview;
        p.canvasWidth = static_cast<int>(i[0]);
        p.canvasHeight = static_cast<int>(i[1]);
        p.previewWidth = static_cast<int>(i[2]);
        p.previewHeight = static_cast<int>(i[3]);
        p.sceneMode = static_cast<int>(i[4]);
        // Only director mode gets the program window, at the size makeWindow gave it.
        if (p.sceneMode == LMR_SCENE_DIRECTOR) {
            p.programWindow = g_world.program;
            p.programWidth = 640;
            p.programHeight = 360;
        }
        p.tpltMode = static_cast<int>(i[5]);
        p.liveTpltMode = static_cast<int>(i[6]);
        p.devicePixelRatio = static_cast<float>(c.d[0]);
        LMRInit(&p);
    } else if (op == "UnInit") {
        LMRUnInit();
    } else if (op == "Save") {
        LMRSave();
    } else if (op == "SetDataFolder") {
        // The usual "data" maps to the run's data folder; any other text becomes a name under the
        // run folder.
        std::string f = s[0] == "data" ? g_world.folder + "/data" : g_world.folder + "/" + s[0];
        LMRSetDataFolder(f.c_str());
    } else if (op == "RestoreInterrupted") {
        LMRSceneRestoreInterrupted();
    } else if (op == "SetSceneAside") {
        LMRSetSceneAside();
    } else if (op == "StreamTarget") {
        LMRStreamSettings r = {s[0].c_str(), s[1].c_str(), 0};
        LMRSetNewSettings(LMR_SETTINGS_STREAM, &r);
    } else if (op == "OutputProfile") {
        // Recordings stay in the run's folder whatever text the folder name is.
        std::string path = g_world.folder + "/rec" + s[2];
        LMROutputSettings r = {s[0].c_str(),
                               static_cast<int32_t>(i[0]),
                               static_cast<int32_t>(i[1]),
                               s[1].c_str(),
                               static_cast<int32_t>(i[2]),
                               static_cast<int32_t>(i[3]),
                               static_cast<int32_t>(i[4]),
                               static_cast<int32_t>(i[5]),
                               path.c_str(),
                               static_cast<int32_t>(i[6])};
        LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &r);
    } else if (op == "StartStreaming") {
        LMRStartStreaming();
    } else if (op == "StopStreaming") {
        LMRStopStreaming();
    } else if (op == "StartRecording") {
        LMRStartRecording();
    } else if (op == "StopRecording") {
        LMRStopRecording();
    } else if (op == "SwitchScene") {
        // i[1] chooses between the program window and no window.
        LMRSwitchScene(static_cast<int>(i[0]), i[1] ? g_world.program : 0, static_cast<int>(i[2]),
                       static_cast<int>(i[3]));
    } else if (op == "Adaptive") {
        LMRSetAdaptiveBitrate(i[0] != 0);
    } else if (op == "Destinations") {
        LMRDestination list[6];
        // Even records use the first address text and odd ones the second; all share s[1], and
        // each takes its flag from i[2 + k].
        for (int k = 0; k < 6; ++k)
            list[k] =
                LMRDestination{s[k % 2 ? 2 : 0].c_str(), s[1].c_str(), static_cast<uint8_t>(i[2 + k] & 1)};
        LMRSetDestinations(i[1] ? nullptr : list, static_cast<int>(i[0]));
    } else if (op == "BitrateStats") {
        LMRBitrateStats b;
        // i[0] set passes null instead of the record.
        LMRGetBitrateStats(i[0] ? nullptr : &b);
    } else if (op == "DestinationStats") {
        LMROutputStats st;
        LMRGetDestinationStats(static_cast<int>(i[0]), i[1] ? nullptr : &st);
    } else if (op == "HandleSEI") {
        // The length passed is i[0] capped at the text's size, and it stays negative when i[0] is.
        // For "hi", i[0] = 5 gives 2 and i[0] = -3 gives -3.
        int length = static_cast<int>(std::min<long long>(i[0], static_cast<long long>(s[0].size())));
        LMRHandleSEI(s[0].c_str(),
                     i[0] > static_cast<long long>(s[0].size()) ? static_cast<int>(s[0].size()) : length,
                     static_cast<int>(i[1]));
    } else if (op.rfind("Create", 0) == 0 && op.size() > 6 && op.substr(op.size() - 4) != "List" &&
               op != "CreatePreview") {
        const int type = sourceType(op);
        const bool update = false;
        (void)update;
        // Every record is built from the same fields each time, but only the one for the op's type
        // is passed. Pointers into s and res stay valid until the call returns.
        LMRTextSettings text = {};
        text.text = s[1].c_str();
        text.face = s[2].c_str();
        text.align = s[3].c_str();
        text.fontSize = static_cast<int32_t>(i[0]);
        text.opacity = static_cast<int32_t>(i[1]);
        text.backgroundOpacity = static_cast<int32_t>(i[2]);
        text.outlineSize = static_cast<int32_t>(i[3]);
        text.outlineOpacity = static_cast<int32_t>(i[4]);
        text.outline = static_cast<uint8_t>(i[5]);
        text.extentsWidth = static_cast<int32_t>(i[6]);
        text.extentsHeight = static_cast<int32_t>(i[7]);
        text.useExtents = static_cast<uint8_t>(i[8]);
        text.wrap = static_cast<uint8_t>(i[9]);
        text.boundType = static_cast<int32_t>(i[10]);
        text.visible = 1;
        text.vertical = static_cast<uint8_t>(i[18]);
        text.color = 0xFFFFFF;
        // i[14] chooses between the written image and the path that was never created.
        LMRImageSettings image = {i[14] ? g_world.image.c_str() : g_world.missing.c_str(), 1,
                                  static_cast<int32_t>(i[10])};
        // Media points at the image when i[14] is set; otherwise the text field is used as its
        // path.
        LMRMediaSettings media = {i[14] ? g_world.image.c_str() : s[1].c_str(),
                                  static_cast<uint8_t>(i[14]),
                                  1,
                                  0,
                                  1,
                                  static_cast<int32_t>(i[10])};
        // Resolution text for camera and mobile, built from i[6] and i[7]: for example 1280x720,
        // or -1x65536 after listed draws.
        std::string res = std::to_string(i[6]) + "x" + std::to_string(i[7]);
        LMRCameraSettings camera = {"/dev/video-none",
                                    s[1].c_str(),
                                    1,
                                    static_cast<int32_t>(i[13]),
                                    res.c_str(),
                                    static_cast<int32_t>(i[17]),
                                    0,
                                    1,
                                    {0, 0},
                                    static_cast<int32_t>(i[10])};
        LMRMonitorSettings monitor = {
            static_cast<int32_t>(i[16]), s[1].c_str(), 1, 1, static_cast<int32_t>(i[10]),
            static_cast<uint8_t>(i[12])};
        LMRWindowSettings window = {s[1].c_str(), s[2].c_str(), 1, 1, static_cast<int32_t>(i[10])};
        LMRGameSettings game = {s[1].c_str(), s[2].c_str(), 0, 1, 1, static_cast<int32_t>(i[10])};
        LMRMobileSettings mobile = {res.c_str(), static_cast<int32_t>(i[15]), 1, static_cast<int32_t>(i[10])};
        const void *record = type == LMR_SOURCE_TEXT      ? static_cast<const void *>(&text)
                             : type == LMR_SOURCE_IMAGE   ? static_cast<const void *>(&image)
                             : type == LMR_SOURCE_MEDIA   ? static_cast<const void *>(&media)
                             : type == LMR_SOURCE_CAMERA  ? static_cast<const void *>(&camera)
                             : type == LMR_SOURCE_MONITOR ? static_cast<const void *>(&monitor)
                             : type == LMR_SOURCE_WINDOW  ? static_cast<const void *>(&window)
                             : type == LMR_SOURCE_GAME    ? static_cast<const void *>(&game)
                                                          : static_cast<const void *>(&mobile);
        // Visibility comes from i[12] and position from i[11].
        CreateSource(type, s[0].c_str(), record, static_cast<int>(i[12]), static_cast<int>(i[11]));
    } else if (op == "UpdateText" || op == "UpdateOther") {
        LMRTextSettings text = {};
        // With i[5] zero, the text field is null.
        text.text = i[5] ? s[1].c_str() : nullptr;
        text.face = s[2].c_str();
        text.align = s[3].c_str();
        text.fontSize = static_cast<int32_t>(i[0]);
        text.opacity = static_cast<int32_t>(i[1]);
        text.outlineSize = static_cast<int32_t>(i[3]);
        text.extentsWidth = static_cast<int32_t>(i[6]);
        text.extentsHeight = static_cast<int32_t>(i[7]);
        text.useExtents = static_cast<uint8_t>(i[8]);
        text.wrap = static_cast<uint8_t>(i[9]);
        text.boundType = static_cast<int32_t>(i[10]);
        text.color = 0xFFFFFF;
        if (op == "UpdateText") {
            UpdateSourceSetting(LMR_SOURCE_TEXT, &text);
        } else {
            LMRImageSettings image = {g_world.image.c_str(), 1, static_cast<int32_t>(i[10])};
            // i[16] is a type number from 0 to 9; only the image type gets an image record, and
            // every other number gets the text record.
            UpdateSourceSetting(static_cast<int>(i[16]), i[16] == LMR_SOURCE_IMAGE
                                                             ? static_cast<const void *>(&image)
                                                             : static_cast<const void *>(&text));
        }
    } else if (op == "CamList") {
        LMRCameraList list;
        // The call fills the list, and the library releases it right after, whatever the call
        // returned.
        CreateCamSourceEx(s[0].c_str(), &list, static_cast<int>(i[0]), static_cast<int>(i[1]));
        LMRFreeSourceList(LMR_SOURCE_CAMERA, &list);
    } else if (op == "MonitorList") {
        LMRMonitorList list;
        CreateMonitorSource(s[0].c_str(), &list, static_cast<int>(i[0]), static_cast<int>(i[1]));
        LMRFreeSourceList(LMR_SOURCE_MONITOR, &list);
    } else if (op == "WinList" || op == "GameList") {
        LMRWindowList list;
        if (op == "WinList")
            CreateWinCapSource(s[0].c_str(), &list, static_cast<int>(i[0]), static_cast<int>(i[1]));
        else
            CreateGameCapSource(s[0].c_str(), &list, static_cast<int>(i[0]), static_cast<int>(i[1]));
        // Window and game lists share LMRWindowList, so both are freed as window lists.
        LMRFreeSourceList(LMR_SOURCE_WINDOW, &list);
    } else if (op == "GetSetting") {
        // Starting at -1 and null means a failed lookup leaves nothing for freeSetting to free.
        int type = -1;
        void *record = nullptr;
        LMRGetSourceSettingByName(s[0].c_str(), &type, &record);
        freeSetting(type, record);
    } else if (op == "Rename") {
        // The new name comes first: s[1], a text, renames the entry named s[0].
        LMRRenameSource(s[1].c_str(), s[0].c_str());
    } else if (op == "Enum") {
        char *names[LMR_MAX_LIST_ITEMS];
        int count = 0;
        // Each of the count names returned is freed with free.
        LMREnumSource(names, &count);
        for (int k = 0; k < count; ++k)
            std::free(names[k]);
    } else if (op == "Select") {
        // Null, which clears the selection, when i[2] is set and i[0] is below 10.
        LMRSourcesItemSelectionChanged(orNull(s[0], i[2] != 0 && i[0] < 10));
    } else if (op == "Visible") {
        LMRSourcesVisible(s[0].c_str(), i[2] != 0);
    } else if (op == "Move") {
        LMRCurrentSourceMove(static_cast<int>(i[3]));
    } else if (op == "Remove") {
        LMRCurrentSourceRemove();
    } else if (op == "GetTransform") {
        int x, y, w, h;
        LMRGetSourceTransformInfo(s[0].c_str(), &x, &y, &w, &h);
    } else if (op == "SetTransform") {
        LMRSetSourceTransformInfo(s[0].c_str(), static_cast<int>(i[0]), static_cast<int>(i[1]),
                                  static_cast<int>(i[2]), static_cast<int>(i[3]));
    } else if (op == "VideoInfo") {
        int a, b, cc, dd;
        LMRDisplayVideoInfo(&a, &b, &cc, &dd);
    } else if (op == "Rotate") {
        // i[2] picks the direction.
        i[2] ? LMRRotate90CW() : LMRRotate90CCW();
    } else if (op == "Flip") {
        i[2] ? LMRFlipHorizontal() : LMRFlipVertical();
    } else if (op == "ResetFlip") {
        LMRResetFlip();
    } else if (op == "BoundType") {
        LMRSetBoundType(static_cast<int>(i[3]));
    } else if (op == "Stretch") {
        LMRStretchToScreen();
    } else if (op == "Resume") {
        LMRResumeDisplay();
    } else if (op == "FilterColor") {
        LMRColorFilterSettings r = {
            static_cast<uint32_t>(i[0]), 0, static_cast<int32_t>(i[1]), c.d[0], c.d[1], c.d[2]};
        // s[0] names the filter; an empty source name is passed as null.
        UpdateFilterSetting(LMR_FILTER_COLOR, &r, s[0].c_str(), orNull(s[1], s[1].empty()));
    } else if (op == "FilterScroll") {
        LMRScrollFilterSettings r = {static_cast<int32_t>(i[2]), static_cast<int32_t>(i[3])};
        UpdateFilterSetting(LMR_FILTER_SCROLL, &r, s[0].c_str(), orNull(s[1], s[1].empty()));
    } else if (op == "FilterScale") {
        LMRScaleFilterSettings r = {};
        // At most size - 1 bytes go into the zeroed record, so the last byte stays a terminator
        // even for longer text.
        std::strncpy(r.resolution, s[2].c_str(), sizeof r.resolution - 1);
        UpdateFilterSetting(LMR_FILTER_SCALE, &r, s[0].c_str(), orNull(s[1], s[1].empty()));
    } else if (op == "FilterCrop") {
        LMRCropFilterSettings r = {static_cast<int32_t>(i[4]), static_cast<int32_t>(i[5]),
                                   static_cast<int32_t>(i[6]), static_cast<int32_t>(i[7])};
        UpdateFilterSetting(LMR_FILTER_CROP, &r, s[0].c_str(), orNull(s[1], s[1].empty()));
    } else if (op == "GetFilter") {
        LMRColorFilterSettings r = {};
        LMRCropFilterSettings crop = {};
        // i[3] zero asks for the crop filter, otherwise for the colour one; i[2] set passes a null
        // source name.
        if (i[3] == 0)
            LMRGetFilterSettingByName("crop", LMR_FILTER_CROP, &crop, orNull(s[0], i[2] != 0));
        else
            LMRGetFilterSettingByName("color", LMR_FILTER_COLOR, &r, orNull(s[0], i[2] != 0));
    } else if (op == "OutputLevel") {
        LMRSetOutputVolLevel(static_cast<int>(i[0]));
    } else if (op == "AuxLevel") {
        LMRSetAuxVolLevel(static_cast<int>(i[0]));
    } else if (op == "OutputMute") {
        LMRSetOutputMute(i[2] != 0);
    } else if (op == "AuxMute") {
        LMRSetAuxMute(i[2] != 0);
    } else if (op == "GetLevels") {
        int level;
        bool muted;
        // Both getters write into the same two locals, whose values are never read.
        LMRGetCurOutputVolLevel(&level, &muted);
        LMRGetCurAuxVolLevel(&level, &muted);
    } else if (op == "SourceLevel") {
        LMRSetSourceVolLevel(s[0].c_str(), static_cast<int>(i[0]));
    } else if (op == "SourceMute") {
        LMRSetSourceMute(s[0].c_str(), i[2] != 0);
    } else if (op == "MonitorAudio") {
        LMRMonitorAudio(s[0].c_str(), static_cast<int>(i[1]));
    } else if (op == "GetSourceAudio") {
        int level, type;
        bool muted, hasAudio;
        LMRGetSourceVolLevel(s[0].c_str(), &level, &muted);
        LMRGetSourceMonitorType(s[0].c_str(), &type, &hasAudio);
    } else if (op == "AudioDevices") {
        LMRAudioDeviceList list;
        char *aux = nullptr, *desktop = nullptr;
        LMRGetAuxDesktopInfo(&list, &aux, &desktop);
        LMRFreeDeviceList(&list);
        std::free(aux);
        std::free(desktop);
    } else if (op == "SwitchAux") {
        // i[2] set switches to the text "disabled"; otherwise to s[1].
        LMRSwitchAux(i[2] ? "disabled" : s[1].c_str());
    } else if (op == "SignalLevels") {
        auto list = std::make_unique<LMRAudioLevelList>();
        // With i[2] set a null list is passed; unique_ptr frees the record either way.
        LMRGetAudioLevels(i[2] ? nullptr : list.get());
    } else if (op == "NoiseSuppression") {
        LMRSetAuxNoiseSuppression(i[2] != 0);
        // Sets the flag, then reads it back.
        LMRGetAuxNoiseSuppression();
    } else if (op == "SwitchDesktop") {
        LMRSwitchDesktopAudio(i[2] ? "disabled" : s[1].c_str());
    } else if (op == "Resize") {
        LMRResizeWindow(static_cast<int>(i[0]), static_cast<int>(i[1]), static_cast<int>(i[2]),
                        static_cast<int>(i[3]), static_cast<int>(i[6] % 3));
    } else if (op == "DisplaySwitch") {
        LMRDisplaySwitch(static_cast<int>(i[0]), static_cast<int>(i[1]), static_cast<int>(i[2]),
                         static_cast<int>(i[3]), static_cast<int>(i[4]), static_cast<int>(i[5]));
    } else if (op == "Press") {
        LMRMousePressEvent(static_cast<int>(i[0]), static_cast<int>(i[1]), i[4] != 0);
    } else if (op == "MoveMouse") {
        LMRMouseMoveEvent(static_cast<int>(i[0]), static_cast<int>(i[1]), i[4] != 0, i[5] != 0);
    } else if (op == "Release") {
        LMRMouseReleaseEvent(static_cast<int>(i[0]), static_cast<int>(i[1]), i[4] != 0);
    } else if (op == "CreatePreview") {
        // The slot window is passed only when i[5] is above 1; i[5] itself is also passed as a
        // number.
        LMRCreatePreview(s[0].c_str(), static_cast<int>(i[6]), i[5] > 1 ? g_world.slot : 0,
                         static_cast<int>(i[4]), static_cast<int>(i[5]));
    } else if (op == "DestroyPreview") {
        LMRDestroyPreview(static_cast<int>(i[3]));
    } else if (op == "DragLive") {
        LMRDragSource2Live(static_cast<int>(i[6]), static_cast<int>(i[0]), static_cast<int>(i[1]));
    } else if (op == "DragPreview") {
        LMRDragSource2Preview(static_cast<int>(i[6]), static_cast<int>(i[0]), static_cast<int>(i[1]));
    } else if (op == "Template") {
        LMRSetTemplate(static_cast<int>(i[3]));
    } else if (op == "Sync") {
        LMRSync();
    } else if (op == "RemoveSlot") {
        LMRRemoveSourceX(static_cast<int>(i[3]));
    } else if (op == "SlotValidity") {
        bool valid = false;
        LMRGetSourceXValidity(s[0].c_str(), &valid);
    }
}

// ---- Watchdog: a call that does not come back is a hang. -------------------------------------

// Where every thread stands, for a hang report (when gdb is installed).
void dumpThreads()
{
    // Returns silently when gdb is not on the PATH.
    if (std::system("command -v gdb >/dev/null 2>&1") != 0)
        return;
    const std::string command =
        "gdb -p " + std::to_string(getpid()) + " -batch -nx -ex 'thread apply all bt 30' 1>&2 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "lmr_stress: gdb could not read the threads\n");
}

// Watches calls from a thread of its own: enter stamps the call and its start time, leave clears
// the stamp, and the thread aborts the process when one call stays busy longer than limitSeconds.
// Every field the thread reads is guarded by mutex.
struct Watchdog
{
    std::mutex mutex;
    std::condition_variable wake;
    std::string current;
    long long number = -1;
    std::chrono::steady_clock::time_point since;
    bool busy = false, done = false;
    // Set from --call-timeout before start.
    int limitSeconds = 30;
    std::thread thread;

    void start()
    {
        thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            while (!done) {
                // Wakes once a second or on stop, so a hang is caught between limitSeconds and
                // about one second later.
                wake.wait_for(lock, std::chrono::seconds(1));
                if (busy && std::chrono::steady_clock::now() - since > std::chrono::seconds(limitSeconds)) {
                    std::fprintf(stderr, "lmr_stress: HANG: call %lld did not return in %d s: %s\n", number,
                                 limitSeconds, current.c_str());
                    std::fflush(stderr);
                    dumpThreads();
                    // Abort ends the process at once, leaving the hung call as the log's last
                    // line.
                    std::abort();
                }
            }
        });
    }
    // Called just before each call, with the number and log line the hang report repeats.
    void enter(long long n, const std::string &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        number = n;
        current = line;
        since = std::chrono::steady_clock::now();
        busy = true;
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(mutex);
        busy = false;
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // done is set under the lock, so the thread cannot check it and then sleep through the
            // notify.
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
};

// Lets X events of our own windows drain so the server never blocks on us.
void pumpX()
{
    // Reads and discards queued events; XPending only counts what is there, so this never blocks.
    while (XPending(g_world.dpy)) {
        XEvent e;
        XNextEvent(g_world.dpy, &e);
    }
}

} // namespace

int main(int argc, char **argv)
{
    unsigned seed = 1;
    int seconds = 60;
    std::string logPath, replayPath;
    Watchdog dog;
    // Flags are read in pairs: an unknown flag skips its value, and a final flag with no value is
    // ignored.
    for (int k = 1; k + 1 < argc; k += 2) {
        std::string a = argv[k];
        if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[k + 1], nullptr, 10));
        else if (a == "--seconds")
            seconds = std::atoi(argv[k + 1]);
        else if (a == "--log")
            logPath = argv[k + 1];
        else if (a == "--replay")
            replayPath = argv[k + 1];
        else if (a == "--call-timeout")
            dog.limitSeconds = std::atoi(argv[k + 1]);
    }
    // Exit code 2 means no display, no temporary folder, or a refused data folder.
    if (!setUpWorld())
        return 2;
    // A log file that cannot be opened also ends the run with code 2.
    FILE *log = logPath.empty() ? stdout : std::fopen(logPath.c_str(), "w");
    if (!log)
        return 2;
    // Started before the first call, so every call, teardown included, is watched.
    dog.start();
    long long n = 0;
    // The line is logged and flushed, then stamped for the watchdog, and only then made, so a
    // crash or hang leaves this call last in the log. The X queue is drained after each call.
    auto run = [&](const Call &c) {
        std::string line = format(c);
        std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
        dog.enter(n, line);
        execute(c);
        dog.leave();
        pumpX();
        // n counts the calls made and is the number the watchdog reports.
        ++n;
    };
    if (!replayPath.empty()) {
        std::ifstream in(replayPath);
        std::string line;
        while (std::getline(in, line)) {
            Call c;
            // Blank lines, comment lines such as the seed header written below, and lines parse
            // rejects are all skipped.
            if (line.empty() || line[0] == '#' || !parse(line, &c))
                continue;
            run(c);
        }
    } else {
        std::fprintf(log, "# lmr_stress --seed %u --seconds %d\n", seed, seconds);
        Dice dice(seed);
        // The deadline is checked only between calls, so a slow last call lengthens the run.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end)
            run(generate(dice));
    }
    // The final UnInit and cleanup are watched like any other call.
    dog.enter(n, "UnInit (end of run)");
    tearDownWorld();
    dog.leave();
    dog.stop();
    // Reached only when no call crashed or hung, since either ends the process before this point.
    std::fprintf(stderr, "lmr_stress: %lld calls, no crash\n", n);
    if (log != stdout)
        std::fclose(log);
    return 0;
}
