// In-memory engine with the C interface of liblmr. It keeps a scene of named sources with their
// records, order, visibility, boxes, filters and volumes, records every call, and reaches the
// network only to see whether a stream server accepts a TCP connection.
#include "lmr_fake_control.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// ---- Records ------------------------------------------------------------------------------------

// Calls `f` with the record as a pointer to its type's settings struct; `otherwise` for an unknown type.
template <class T, class F> T withRecord(int type, void *r, T otherwise, F f)
{
    // Each case casts the same pointer to one settings struct, so the generic `f` is instantiated
    // once per type and its result must convert to T. An unknown type returns `otherwise` without
    // calling `f`, so `r` may be null whenever `f` does not dereference it.
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return f(static_cast<LMRMediaSettings *>(r));
    case LMR_SOURCE_CAMERA:
        return f(static_cast<LMRCameraSettings *>(r));
    case LMR_SOURCE_TEXT:
        return f(static_cast<LMRTextSettings *>(r));
    case LMR_SOURCE_IMAGE:
        return f(static_cast<LMRImageSettings *>(r));
    case LMR_SOURCE_MONITOR:
        return f(static_cast<LMRMonitorSettings *>(r));
    case LMR_SOURCE_WINDOW:
        return f(static_cast<LMRWindowSettings *>(r));
    case LMR_SOURCE_GAME:
        return f(static_cast<LMRGameSettings *>(r));
    case LMR_SOURCE_MOBILE:
        return f(static_cast<LMRMobileSettings *>(r));
    default:
        return otherwise;
    }
}

size_t recordSize(int type)
{
    // The record is null here, but `sizeof(*r)` is never evaluated, so nothing is read. An unknown
    // type gives 0, and CreateSource and OwnedRecord treat that 0 as "unsupported type".
    return withRecord(type, nullptr, size_t(0), [](auto *r) { return sizeof(*r); });
}

// Addresses of the record's char-pointer fields, in a fixed order per type. OwnedRecord keeps its
// texts_ at the same indices, and saved JSON "texts" arrays are matched to fields by that order.
// For example, the camera order is deviceId, deviceName, resolution.
std::vector<const char **> textFields(int type, void *r)
{
    switch (type) {
    case LMR_SOURCE_MEDIA:
        return {&static_cast<LMRMediaSettings *>(r)->input};
    case LMR_SOURCE_CAMERA: {
        auto c = static_cast<LMRCameraSettings *>(r);
        return {&c->deviceId, &c->deviceName, &c->resolution};
    }
    case LMR_SOURCE_TEXT: {
        auto t = static_cast<LMRTextSettings *>(r);
        return {&t->text, &t->face, &t->align};
    }
    case LMR_SOURCE_IMAGE:
        return {&static_cast<LMRImageSettings *>(r)->file};
    case LMR_SOURCE_MONITOR:
        return {&static_cast<LMRMonitorSettings *>(r)->name};
    case LMR_SOURCE_WINDOW: {
        auto w = static_cast<LMRWindowSettings *>(r);
        return {&w->id, &w->name};
    }
    case LMR_SOURCE_GAME: {
        auto g = static_cast<LMRGameSettings *>(r);
        return {&g->id, &g->name};
    }
    case LMR_SOURCE_MOBILE:
        return {&static_cast<LMRMobileSettings *>(r)->resolution};
    default:
        return {};
    }
}

// Every struct named in withRecord must have a `visible` member of type uint8_t for this lambda to
// compile. An unknown type gives null.
uint8_t *visibleField(int type, void *r)
{
    return withRecord(type, r, static_cast<uint8_t *>(nullptr),
                      [](auto *record) { return &record->visible; });
}

// Every struct named in withRecord needs an int32_t `boundType` member. An unknown type gives
// null.
int32_t *boundField(int type, void *r)
{
    return withRecord(type, r, static_cast<int32_t *>(nullptr),
                      [](auto *record) { return &record->boundType; });
}

// A size of 0 marks an unknown filter kind, and UpdateFilterSetting refuses such a kind before
// copying any bytes.
size_t filterSize(int kind)
{
    switch (kind) {
    case LMR_FILTER_COLOR:
        return sizeof(LMRColorFilterSettings);
    case LMR_FILTER_SCROLL:
        return sizeof(LMRScrollFilterSettings);
    case LMR_FILTER_SCALE:
        return sizeof(LMRScaleFilterSettings);
    case LMR_FILTER_CROP:
        return sizeof(LMRCropFilterSettings);
    default:
        return 0;
    }
}

// A settings record with its own copies of the texts it points to.
class OwnedRecord
{
public:
    OwnedRecord() = default;
    // Copies recordSize(type) bytes from src and takes its own copy of each text. With an unknown
    // type no bytes are kept, so valid() is false.
    OwnedRecord(int type, const void *src) { assign(type, src); }
    // The bytes of `o` hold pointers into o.texts_, so copying bytes_ verbatim would share those
    // strings. assign reads the texts through those pointers and relinks them to this object's
    // copies.
    OwnedRecord(const OwnedRecord &o) { assign(o.type_, o.bytes_.empty() ? nullptr : o.bytes_.data()); }
    // The copied bytes_ still point into copy.texts_, which is destroyed at the end of this block.
    // relink must therefore run last, so that the pointers move to this->texts_.
    OwnedRecord &operator=(const OwnedRecord &o)
    {
        if (this != &o) {
            OwnedRecord copy(o);
            type_ = copy.type_;
            bytes_ = copy.bytes_;
            texts_ = copy.texts_;
            relink();
        }
        return *this;
    }

    int type() const { return type_; }
    // Only a known type, or a JSON record whose size matched, has bytes. visible() and bound()
    // check this before casting.
    bool valid() const { return !bytes_.empty(); }
    void *data() { return bytes_.data(); }
    const void *data() const { return bytes_.data(); }
    uint8_t *visible() { return valid() ? visibleField(type_, data()) : nullptr; }
    int32_t *bound() { return valid() ? boundField(type_, data()) : nullptr; }
    // `i` follows the textFields order; for example, text(0) of an image record is its file. An
    // out-of-range index gives an empty string.
    std::string text(size_t i) const { return i < texts_.size() ? texts_[i] : std::string(); }

    // A malloc'ed copy with strdup'ed texts, released by release().
    void *handOut() const
    {
        // After memcpy the text fields still point at this object's strings. Each one is then
        // replaced by its own strdup, so the block stays usable after this record is gone. Pass it
        // to release() with the same type.
        void *p = malloc(bytes_.size());
        memcpy(p, bytes_.data(), bytes_.size());
        auto fields = textFields(type_, p);
        for (size_t i = 0; i < fields.size(); ++i)
            *fields[i] = strdup(texts_[i].c_str());
        return p;
    }
    static void release(int type, void *p)
    {
        // A null block is ignored. The type must be the one the block was handed out with, because
        // textFields decides which pointers get freed.
        if (!p)
            return;
        for (const char **f : textFields(type, p))
            free(const_cast<char *>(*f));
        free(p);
    }

    // Pointers mean nothing in another run, so the text fields are nulled in a scratch copy before
    // the bytes are hex-encoded. The texts are saved separately, in textFields order.
    QJsonObject toJson() const
    {
        std::vector<unsigned char> raw = bytes_;
        for (const char **f : textFields(type_, raw.data()))
            *f = nullptr;
        QJsonArray texts;
        for (const auto &t : texts_)
            texts.append(QString::fromStdString(t));
        return QJsonObject{
            {"type", type_},
            {"raw", QString::fromLatin1(
                        QByteArray(reinterpret_cast<const char *>(raw.data()), int(raw.size())).toHex())},
            {"texts", texts}};
    }
    // An unknown or missing type gives size 0, so the record can at best get empty bytes and stays
    // invalid. A known type is refused unless the decoded hex is exactly its struct size.
    static OwnedRecord fromJson(const QJsonObject &o)
    {
        OwnedRecord r;
        r.type_ = o.value("type").toInt(-1);
        QByteArray raw = QByteArray::fromHex(o.value("raw").toString().toLatin1());
        if (size_t(raw.size()) != recordSize(r.type_))
            return OwnedRecord();
        r.bytes_.assign(raw.begin(), raw.end());
        for (const auto &t : o.value("texts").toArray())
            r.texts_.push_back(t.toString().toStdString());
        // Padding or trimming leaves exactly one text per field, so relink sets every pointer.
        // Missing entries become empty strings and extra entries are dropped.
        r.texts_.resize(textFields(r.type_, r.bytes_.data()).size());
        r.relink();
        return r;
    }

private:
    void assign(int type, const void *src)
    {
        type_ = type;
        // The buffer is zero-filled first, so a null src gives a record with all fields zero. Its
        // texts are then read as empty strings below.
        bytes_.assign(recordSize(type), 0);
        texts_.clear();
        if (bytes_.empty())
            return;
        if (src)
            memcpy(bytes_.data(), src, bytes_.size());
        // A null text pointer is stored as an empty string, so after relink no text field of a
        // valid record is null.
        for (const char **f : textFields(type, bytes_.data()))
            texts_.push_back(*f ? std::string(*f) : std::string());
        relink();
    }
    // This must rerun after any change to bytes_ or texts_. The pointers it writes stay good only
    // while texts_ is not reallocated and its strings are not modified.
    void relink()
    {
        auto fields = textFields(type_, bytes_.data());
        for (size_t i = 0; i < fields.size() && i < texts_.size(); ++i)
            *fields[i] = texts_[i].c_str();
    }

    int type_ = -1;
    std::vector<unsigned char> bytes_;
    std::vector<std::string> texts_;
};

// Raw filter settings, sized by filterSize(kind) and kept per filter name on a source. Saving and
// loading them is a hex round trip.
struct Filter
{
    int kind = 0;
    std::vector<unsigned char> bytes;
};

// A scene item. The live visibility and bound type are kept here rather than inside settings;
// report() writes them into a copy of the record.
struct Source
{
    std::string name;
    int type = -1;
    OwnedRecord settings;
    bool visible = true;
    int boundType = LMR_BOUND_FREE;
    // The box is in canvas coordinates. CreateSource sets width and height to the natural size,
    // and the transform and stretch calls change the box later.
    int x = 0, y = 0, width = 0, height = 0;
    int naturalWidth = 0, naturalHeight = 0;
    // In degrees. The rotate calls keep it in 0, 90, 180 or 270.
    int rotation = 0;
    bool flipH = false, flipV = false;
    std::map<std::string, Filter> filters;
    // Clamped to 0..100 by LMRSetSourceVolLevel. A loaded source without a "volume" key gets 100.
    int volume = 100;
    bool muted = false;
    int monitorType = LMR_MONITOR_NONE;

    // The record as reported: current visibility and bound type.
    OwnedRecord report() const
    {
        // Works on a copy, so the stored settings keep their creation-time bytes. For an invalid
        // record the two pointers are null and the copy is returned unchanged.
        OwnedRecord r = settings;
        if (uint8_t *v = r.visible())
            *v = visible ? 1 : 0;
        if (int32_t *b = r.bound())
            *b = boundType;
        return r;
    }
};

// ---- Engine state -------------------------------------------------------------------------------

struct Engine
{
    // Recursive because some paths take it twice on one thread. For example, previewList holds it
    // while ensurePreviewSource builds its own Opening.
    std::recursive_mutex mutex;
    std::vector<lmrfake::Call> calls;
    // Maps a function name to the result it must return next. A second failNext for the same name
    // overwrites the first rather than queueing.
    std::map<std::string, int> failures;

    bool initialized = false;
    // Counts successful LMRInit calls. Only reset() sets it back to zero; LMRUnInit does not.
    int initCount = 0;
    lmrfake::InitRecord init;
    LMRSelectionCallback selection = nullptr;
    LMREventCallback event = nullptr;
    void *user = nullptr;

    std::vector<Source> scene; // bottom to top
    // An empty string means no selection. Removing or renaming the current source keeps this in
    // step.
    std::string current;
    // The output size starts as the canvas size at LMRInit. A resolution from LMRSetNewSettings or
    // LMRDisplaySwitch changes it.
    int canvasWidth = 0, canvasHeight = 0, outputWidth = 0, outputHeight = 0;
    // An output size given while stopped: the next start composes at it (as the real engine).
    int startOutputWidth = 0, startOutputHeight = 0;

    std::string server, key;
    lmrfake::OutputRecord output;
    bool streaming = false, recording = false;
    // Set only by the connector thread, once the TCP probe succeeds. It decides between LIVE and
    // CONNECTING in the stats calls.
    bool streamConnected = false;
    // Since when the stream is connected and the recording writes: its figures grow from there.
    std::chrono::steady_clock::time_point streamSince, recordSince;
    std::map<int, LMROutputStats> statsOverride; // figures a test gave, per output
    bool adaptive = false;
    std::vector<lmrfake::DestinationRecord> destinations;
    bool bitrateGiven = false;
    LMRBitrateStats bitrate = {};                      // figures a test gave while streaming
    std::map<int, LMROutputStats> destinationOverride; // per destination index
    // Bumped on each start and stop. A connector thread applies its result only if the generation
    // still matches, so a probe finishing after a stop or restart is ignored.
    unsigned streamGeneration = 0;
    // The probing thread of the last start. It is joined before a new one replaces it, and on
    // every stop.
    std::thread connector;
    std::string sei;

    int outputLevel = 100, auxLevel = 100;
    bool outputMuted = false, auxMuted = false;
    std::string currentAux = "default", currentDesktop = "default";
    bool auxNoiseSuppression = false;
    std::vector<lmrfake::Level> levels; // what LMRGetAudioLevels reports
    std::vector<std::pair<std::string, std::string>> auxDevices, desktopDevices;
    std::vector<lmrfake::CameraDevice> cameras;
    std::vector<std::pair<int, std::string>> monitors;
    std::vector<std::pair<std::string, std::string>> windows, games;
    // Per-name answers for LMRGetSourceXValidity; a name with no entry counts as valid. LMRUnInit
    // keeps these, and reset() clears them.
    std::map<std::string, bool> validity;
    // Maps a preview slot to its source name. It is filled by LMRCreatePreview and emptied per
    // slot by LMRDestroyPreview and LMRRemoveSourceX.
    std::map<int, std::string> previews;
    int tplt = 0;

    Engine() { setDefaultDevices(); }

    void setDefaultDevices()
    {
        // The device lists a new engine and reset() start with. Tests replace them through
        // lmrfake::setCameras and the other set functions.
        cameras = {{"fake-camera-0", "Fake Camera", {{1280, 720, 400, 333333}, {640, 480, 301, 333333}}}};
        monitors = {{0, "Screen 0 (1920x1080)"}};
        windows = {{"0x1", "Fake Window"}};
        games.clear();
        auxDevices = {{"default", "Default"}, {"fake-mic", "Fake Microphone"}};
        desktopDevices = {{"default", "Default"}, {"fake-speaker", "Fake Speaker"}};
        currentAux = "default";
        currentDesktop = "default";
    }

    // Returns the first source with the name. The create, rename and load paths refuse duplicate
    // names. The pointer is invalid after any insert into or erase from scene.
    Source *find(const std::string &name)
    {
        for (auto &s : scene)
            if (s.name == name)
                return &s;
        return nullptr;
    }
    int indexOf(const std::string &name) const
    {
        for (size_t i = 0; i < scene.size(); ++i)
            if (scene[i].name == name)
                return int(i);
        return -1;
    }
};

Engine &engine()
{
    // A leaked singleton created on first use. Every function here reaches the state through this
    // call.
    static Engine *e = new Engine; // never destroyed: callbacks may still arrive at exit
    return *e;
}

std::string str(const char *s)
{
    return s ? std::string(s) : std::string();
}
// Used to log arguments as text. For example, a bool passed as int(on) logs "1" or "0".
template <typename T> std::string num(T v)
{
    std::ostringstream o;
    o << v;
    return o.str();
}

void logCall(const std::string &function, std::vector<std::string> args = {})
{
    Engine &e = engine();
    std::lock_guard<std::recursive_mutex> lock(e.mutex);
    // The call is logged before any check in the C functions, so refused and forced-failure calls
    // appear in the log too.
    e.calls.push_back({function, std::move(args)});
}

// Consumes a forced failure of function; true when there was one.
bool forcedFailure(const std::string &function, int *result)
{
    Engine &e = engine();
    std::lock_guard<std::recursive_mutex> lock(e.mutex);
    auto it = e.failures.find(function);
    if (it == e.failures.end())
        return false;
    *result = it->second;
    // Erasing makes the failure one-shot: the next call to the same function runs normally.
    e.failures.erase(it);
    return true;
}

// Reports the current source through the selection callback, outside the lock.
void notifySelection()
{
    // The callback and everything it reports are copied under the lock, and the callback runs
    // after the lock is released. The engine lock is therefore never held while the callback runs.
    Engine &e = engine();
    LMRSelectionCallback cb;
    void *user;
    std::string name;
    OwnedRecord record;
    int type = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(e.mutex);
        cb = e.selection;
        user = e.user;
        name = e.current;
        if (Source *s = e.find(name)) {
            // This copy owns the texts that the record passed to the callback points at. It lives
            // until the callback has returned.
            record = s->report();
            type = s->type;
        }
    }
    if (!cb)
        return;
    // No selection is reported as a null name, type -1 and a null record.
    if (name.empty())
        cb(user, nullptr, -1, nullptr);
    else
        cb(user, name.c_str(), type, record.valid() ? record.data() : nullptr);
}

// Same pattern as notifySelection: the callback and user data are copied under the lock, and the
// call is made outside it.
void notifyEvent(int type, int code)
{
    Engine &e = engine();
    LMREventCallback cb;
    void *user;
    {
        std::lock_guard<std::recursive_mutex> lock(e.mutex);
        cb = e.event;
        user = e.user;
    }
    if (cb)
        cb(user, type, code);
}

// The data folder given with LMRSetDataFolder (empty: the default one).
std::string &dataFolder()
{
    // Function-local static, so it exists before any engine call. reset() clears it back to the
    // default location.
    static std::string folder;
    return folder;
}

std::string scenePathFor()
{
    // With folder "/tmp/d" the path is "/tmp/d/lmr-scene.json". Without a folder the path is under
    // the platform's generic data location, in LMRToolApp.
    const QString folder =
        dataFolder().empty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/LMRToolApp"
            : QString::fromStdString(dataFolder());
    return QDir(folder).filePath("lmr-scene.json").toStdString();
}

// The real engine's marker of a start that died while restoring its scene.
std::string markerPathFor()
{
    // For the example above the marker is "/tmp/d/lmr-scene.json.restoring". This code only tests
    // for it and deletes it.
    return scenePathFor() + ".restoring";
}

QJsonObject filterToJson(const std::string &name, const Filter &f)
{
    return QJsonObject{
        {"name", QString::fromStdString(name)},
        {"kind", f.kind},
        {"raw",
         QString::fromLatin1(
             QByteArray(reinterpret_cast<const char *>(f.bytes.data()), int(f.bytes.size())).toHex())}};
}

// The record's own visible and boundType bytes are saved as they were at creation. The live values
// go under their own keys, which sourceFromJson reads back. The selection is not saved.
QJsonObject sourceToJson(const Source &s)
{
    QJsonArray filters;
    for (const auto &f : s.filters)
        filters.append(filterToJson(f.first, f.second));
    return QJsonObject{{"name", QString::fromStdString(s.name)},
                       {"settings", s.settings.toJson()},
                       {"visible", s.visible},
                       {"boundType", s.boundType},
                       {"box", QJsonArray{s.x, s.y, s.width, s.height}},
                       {"natural", QJsonArray{s.naturalWidth, s.naturalHeight}},
                       {"rotation", s.rotation},
                       {"flip", QJsonArray{s.flipH, s.flipV}},
                       {"filters", filters},
                       {"volume", s.volume},
                       {"muted", s.muted},
                       {"monitorType", s.monitorType}};
}

// Returns false when the name is empty or the settings fail the size check, and `s` may then be
// partly filled. Other keys fall back to defaults: a missing "visible" gives true, a missing
// "volume" gives 100, and missing box entries give 0.
bool sourceFromJson(const QJsonObject &o, Source *s)
{
    s->name = o.value("name").toString().toStdString();
    s->settings = OwnedRecord::fromJson(o.value("settings").toObject());
    if (s->name.empty() || !s->settings.valid())
        return false;
    s->type = s->settings.type();
    s->visible = o.value("visible").toBool(true);
    s->boundType = o.value("boundType").toInt(LMR_BOUND_FREE);
    QJsonArray box = o.value("box").toArray();
    s->x = box.at(0).toInt();
    s->y = box.at(1).toInt();
    s->width = box.at(2).toInt();
    s->height = box.at(3).toInt();
    QJsonArray natural = o.value("natural").toArray();
    s->naturalWidth = natural.at(0).toInt();
    s->naturalHeight = natural.at(1).toInt();
    s->rotation = o.value("rotation").toInt();
    s->flipH = o.value("flip").toArray().at(0).toBool();
    s->flipV = o.value("flip").toArray().at(1).toBool();
    for (const auto &fv : o.value("filters").toArray()) {
        QJsonObject fo = fv.toObject();
        Filter f;
        f.kind = fo.value("kind").toInt();
        QByteArray raw = QByteArray::fromHex(fo.value("raw").toString().toLatin1());
        // A filter whose decoded length differs from its kind's size is skipped. The rest of the
        // source still loads.
        if (size_t(raw.size()) != filterSize(f.kind))
            continue;
        f.bytes.assign(raw.begin(), raw.end());
        // If two saved filters share a name, the later one wins.
        s->filters[fo.value("name").toString().toStdString()] = f;
    }
    s->volume = o.value("volume").toInt(100);
    s->muted = o.value("muted").toBool();
    s->monitorType = o.value("monitorType").toInt();
    return true;
}

// A missing or unreadable file leaves the scene as it is, and malformed JSON yields no sources. A
// saved source whose name is already in the scene is skipped. Natural sizes come from the file and
// are not recomputed.
void loadScene(Engine &e)
{
    QFile file(QString::fromStdString(scenePathFor()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (const auto &v : root.value("sources").toArray()) {
        Source s;
        if (sourceFromJson(v.toObject(), &s) && !e.find(s.name))
            e.scene.push_back(s);
    }
}

// An image's size is read from its file through QImageReader, and an unreadable file gives 0x0.
// Monitor and mobile sources take the current canvas size. Other types keep their current natural
// size, which is 0x0 for a new Source.
void naturalSize(Source &s)
{
    if (s.type == LMR_SOURCE_IMAGE) {
        QSize size = QImageReader(QString::fromUtf8(s.settings.text(0).c_str())).size();
        s.naturalWidth = size.isValid() ? size.width() : 0;
        s.naturalHeight = size.isValid() ? size.height() : 0;
    } else if (s.type == LMR_SOURCE_MONITOR || s.type == LMR_SOURCE_MOBILE) {
        s.naturalWidth = engine().canvasWidth;
        s.naturalHeight = engine().canvasHeight;
    }
}

// Stream servers: rtmp[s]://host[:port]/...; empty host or other schemes are unusable.
bool parseServer(const std::string &server, std::string *host, int *port)
{
    QUrl url(QString::fromLatin1(server.c_str()));
    QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "rtmp" && scheme != "rtmps") || url.host().isEmpty())
        return false;
    *host = url.host().toStdString();
    *port = url.port(scheme == "rtmps" ? 443 : 1935);
    return true;
}

// Each resolved address is tried in turn until one connects. Every attempt can wait up to
// timeoutMs, so an unreachable host with several addresses takes longer. Nothing is sent, and each
// socket is closed right after its check.
bool tcpReachable(const std::string &host, int port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(host.c_str(), num(port).c_str(), &hints, &res) != 0 || !res)
        return false;
    bool ok = false;
    for (addrinfo *a = res; a && !ok; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0)
            continue;
        // Non-blocking, so connect returns at once. The wait then happens in poll with the given
        // timeout, instead of the system's connect timeout.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            // poll returns 0 on timeout, which counts as unreachable. Once the socket is writable,
            // SO_ERROR tells whether the connect succeeded or was refused.
            if (poll(&p, 1, timeoutMs) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                ok = err == 0;
            }
        }
        close(fd);
    }
    freeaddrinfo(res);
    return ok;
}

// The thread is moved out under the lock but joined outside it. The connector takes the same lock
// before finishing, so joining while holding it would block both threads.
void joinConnector()
{
    Engine &e = engine();
    std::thread t;
    {
        std::lock_guard<std::recursive_mutex> lock(e.mutex);
        t = std::move(e.connector);
    }
    if (t.joinable())
        t.join();
}

// Bumping the generation makes a pending connector drop its result. Events are sent after the join
// and only when `notify` is set: recording first, then stream.
void stopOutputs(bool notify)
{
    Engine &e = engine();
    bool wasStreaming, wasRecording;
    {
        std::lock_guard<std::recursive_mutex> lock(e.mutex);
        wasStreaming = e.streaming;
        wasRecording = e.recording;
        e.streaming = false;
        e.streamConnected = false;
        e.recording = false;
        ++e.streamGeneration;
    }
    joinConnector();
    if (notify && wasRecording)
        notifyEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED);
    if (notify && wasStreaming)
        notifyEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED);
}

Source *currentSource(Engine &e)
{
    return e.find(e.current);
}

} // namespace

// ---- Control ------------------------------------------------------------------------------------

namespace lmrfake {

namespace {
// A copy of one field of the fake engine, taken under its lock.
template <class T> T readLocked(T Engine::*field)
{
    // Returns by value, so the caller holds a copy after the lock is released. For example,
    // calls() copies the whole log.
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    return engine().*field;
}
} // namespace

// The given figures replace the computed ones in LMRGetOutputStats, but only while that output
// runs. A stopped output still reports zeros.
void setOutputStats(int output, const LMROutputStats &stats)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().statsOverride[output] = stats;
}

void clearOutputStats()
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().statsOverride.clear();
}

int Call::intArg(size_t i) const
{
    // Uses atoi, so text that does not start with a number gives 0.
    return atoi(arg(i).c_str());
}
double Call::doubleArg(size_t i) const
{
    return atof(arg(i).c_str());
}

void reset()
{
    // Runs before taking the lock, because stopOutputs joins the connector, which needs that lock.
    // No stop events are sent.
    stopOutputs(false);
    Engine &e = engine();
    std::lock_guard<std::recursive_mutex> lock(e.mutex);
    e.calls.clear();
    e.failures.clear();
    // Unlike LMRUnInit, reset() also clears the call log, forced failures, data folder, init
    // count, stream server and key, output record, validity overrides and device lists.
    dataFolder().clear();
    e.initialized = false;
    e.initCount = 0;
    e.init = InitRecord();
    e.selection = nullptr;
    e.event = nullptr;
    e.user = nullptr;
    e.scene.clear();
    e.current.clear();
    e.canvasWidth = e.canvasHeight = e.outputWidth = e.outputHeight = 0;
    e.startOutputWidth = e.startOutputHeight = 0;
    e.server.clear();
    e.key.clear();
    e.output = OutputRecord();
    e.sei.clear();
    e.outputLevel = e.auxLevel = 100;
    e.outputMuted = e.auxMuted = false;
    e.validity.clear();
    e.previews.clear();
    e.tplt = 0;
    e.statsOverride.clear();
    e.auxNoiseSuppression = false;
    e.levels.clear();
    e.adaptive = false;
    e.destinations.clear();
    e.bitrateGiven = false;
    e.destinationOverride.clear();
    e.setDefaultDevices();
}

bool adaptiveBitrate()
{
    return readLocked(&Engine::adaptive);
}

std::vector<DestinationRecord> destinations()
{
    return readLocked(&Engine::destinations);
}

void setBitrateStats(const LMRBitrateStats &stats)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().bitrate = stats;
    engine().bitrateGiven = true;
}

void setDestinationStats(int index, const LMROutputStats &stats)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().destinationOverride[index] = stats;
}

std::vector<Call> calls()
{
    return readLocked(&Engine::calls);
}

// A copy of the log filtered by name, kept in call order.
std::vector<Call> calls(const std::string &function)
{
    std::vector<Call> out;
    for (const auto &c : calls())
        if (c.function == function)
            out.push_back(c);
    return out;
}

int callCount(const std::string &function)
{
    return int(calls(function).size());
}

Call lastCall(const std::string &function)
{
    auto list = calls(function);
    // A default Call when the function was never called.
    return list.empty() ? Call() : list.back();
}

void clearCalls()
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().calls.clear();
}

void failNext(const std::string &function, int result)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    // The function is matched by its logged name. The forced-failure check comes after logging, so
    // the call is still recorded. LMRGetSourceSettingByName and LMRSetSourceTransformInfo consume
    // a non-negative result but carry on as usual.
    engine().failures[function] = result;
}

void fireEvent(int type, int code)
{
    notifyEvent(type, code);
}

// Passes the arguments through unchanged. Unlike clickSelect it does not change the engine's
// current source.
void fireSelection(const char *name, int type, const void *settings)
{
    Engine &e = engine();
    LMRSelectionCallback cb;
    void *user;
    {
        std::lock_guard<std::recursive_mutex> lock(e.mutex);
        cb = e.selection;
        user = e.user;
    }
    if (cb)
        cb(user, name, type, settings);
}

void clickSelect(const std::string &name)
{
    {
        std::lock_guard<std::recursive_mutex> lock(engine().mutex);
        // An unknown name clears the selection. The callback then reports the result as a click in
        // the view would.
        engine().current = engine().find(name) ? name : std::string();
    }
    notifySelection();
}

bool initialized()
{
    return readLocked(&Engine::initialized);
}

int initCount()
{
    return readLocked(&Engine::initCount);
}

InitRecord initRecord()
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    InitRecord r = engine().init;
    // e.init.param still holds the slot-name pointers the caller gave to LMRInit. The copy's
    // pointers are reset to point at its own copied strings.
    for (size_t i = 0; i < r.slotNames.size() && i < LMR_SLOT_COUNT; ++i)
        r.param.slotNames[i] = r.slotNames[i].c_str();
    return r;
}

bool streaming()
{
    return readLocked(&Engine::streaming);
}

bool recording()
{
    return readLocked(&Engine::recording);
}

std::string streamServer()
{
    return readLocked(&Engine::server);
}

std::string streamKey()
{
    return readLocked(&Engine::key);
}

OutputRecord outputSettings()
{
    return readLocked(&Engine::output);
}

std::string currentSource()
{
    return readLocked(&Engine::current);
}

std::vector<std::string> sourceNames()
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    std::vector<std::string> names;
    for (const auto &s : engine().scene)
        names.push_back(s.name);
    return names;
}

bool hasSource(const std::string &name)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    return engine().find(name) != nullptr;
}

std::string scenePath()
{
    return scenePathFor();
}

std::string lastSei()
{
    return readLocked(&Engine::sei);
}

int currentTemplate()
{
    return readLocked(&Engine::tplt);
}

void setCameras(const std::vector<CameraDevice> &cameras)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    // Only later list calls see the new list; sources already created keep their settings.
    engine().cameras = cameras;
}

void setMonitors(const std::vector<std::pair<int, std::string>> &monitors)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().monitors = monitors;
}

void setWindows(const std::vector<std::pair<std::string, std::string>> &windows)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().windows = windows;
}

void setGames(const std::vector<std::pair<std::string, std::string>> &games)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().games = games;
}

void setAudioDevices(const std::vector<std::pair<std::string, std::string>> &aux,
                     const std::vector<std::pair<std::string, std::string>> &desktop,
                     const std::string &currentAux, const std::string &currentDesktop)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().auxDevices = aux;
    engine().desktopDevices = desktop;
    // The current ids are not checked against the lists.
    engine().currentAux = currentAux;
    engine().currentDesktop = currentDesktop;
}

void setAudioLevels(const std::vector<Level> &levels)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    engine().levels = levels;
}

bool auxNoiseSuppression()
{
    return readLocked(&Engine::auxNoiseSuppression);
}

void setSourceValid(const std::string &name, bool valid)
{
    std::lock_guard<std::recursive_mutex> lock(engine().mutex);
    // Stored per name, so it also applies to a source created later under that name.
    engine().validity[name] = valid;
}

} // namespace lmrfake

// ---- C interface ---------------------------------------------------------------------------------

using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

// The opening of every call that needs a running engine, as the real engine answers: the
// engine's lock (held for the rest of the call), then "not initialised", then for a call on a
// named source "not found".
struct Opening
{
    // Members are built in declaration order: `e` is bound before `lock` is built from e.mutex.
    // The order of these two members must stay.
    Engine &e = engine();
    Lock lock{e.mutex};

    // Callers return any nonzero result at once, as the call's answer.
    int check() const { return e.initialized ? int(LMR_OK) : int(LMR_ERROR_NOT_INITIALIZED); }
    // Returns null before LMRInit. The lookup functions therefore answer "not found" while the
    // engine is stopped.
    Source *find(const char *name) const { return e.initialized ? e.find(str(name)) : nullptr; }
    int named(const char *name, Source **out) const
    {
        if (int opening = check()) {
            *out = nullptr;
            return opening;
        }
        *out = e.find(str(name));
        // A null name is looked up as the empty string, which no source can have.
        return *out ? LMR_OK : LMR_ERROR_NOT_FOUND;
    }
};

bool utf8(const char *text)
{
    // The text is round-tripped through QString. Invalid sequences come back changed, so the byte
    // comparison fails. A null text counts as valid.
    return !text || QString::fromUtf8(text).toUtf8() == QByteArray(text);
}

// The texts of a record the interface takes: valid UTF-8 (the real engine refuses anything else).
bool recordTextsValid(int type, const void *r)
{
    // Only text, image and media records are checked. Other types pass whatever their texts
    // contain.
    switch (type) {
    case LMR_SOURCE_TEXT: {
        auto t = static_cast<const LMRTextSettings *>(r);
        return utf8(t->text) && utf8(t->face) && utf8(t->align);
    }
    case LMR_SOURCE_IMAGE:
        return utf8(static_cast<const LMRImageSettings *>(r)->file);
    case LMR_SOURCE_MEDIA:
        return utf8(static_cast<const LMRMediaSettings *>(r)->input);
    default:
        return true;
    }
}

// A running output's figures as a steady one would have them: every frame of the profile's rate
// sent, at its bitrates, nothing dropped or late.
void fillRunningStats(const Engine &e, std::chrono::steady_clock::time_point since, LMROutputStats *stats)
{
    // Example: frameRate "30", videoBitrate 2500 and audioBitrate 128, after 2000 ms. That gives
    // 60 frames sent, kbps 2628 and bytesSent 2000*2628/8 = 657000. At 0 ms every figure is 0,
    // bitrateKbps included.
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count();
    // An empty rate gives 20 fps. Text atof cannot parse gives 0, which is raised to 1 fps.
    const double fps = e.output.frameRate.empty() ? 20.0 : std::max(1.0, atof(e.output.frameRate.c_str()));
    // Unset bitrates fall back to 800 kbps for video and 64 kbps for audio.
    const int kbps = (e.output.videoBitrate > 0 ? e.output.videoBitrate : 800) +
                     (e.output.audioBitrate > 0 ? e.output.audioBitrate : 64);
    stats->state = LMR_OUTPUT_LIVE;
    stats->connectedMs = ms;
    stats->framesSent = static_cast<long long>(ms * fps / 1000);
    stats->framesRendered = stats->framesSent;
    stats->bytesSent = ms * kbps / 8;
    stats->bitrateKbps = ms > 0 ? kbps : 0;
    stats->encoderPreset = LMR_ENCODER_PRESET_VERYFAST;
}

} // namespace

int LMRSetDataFolder(const char *folder)
{
    // The folder is not created here; LMRSave creates it on first save.
    logCall("LMRSetDataFolder", {str(folder)});
    Engine &e = engine();
    Lock lock(e.mutex);
    if (e.initialized)
        return LMR_ERROR_STATE;
    if (!folder || !*folder)
        return LMR_ERROR_INVALID_ARGUMENT;
    dataFolder() = folder;
    return LMR_OK;
}

bool LMRSceneRestoreInterrupted(void)
{
    logCall("LMRSceneRestoreInterrupted");
    // Uses the current data folder and works without LMRInit.
    return QFile::exists(QString::fromStdString(markerPathFor()));
}

// Moves the saved scene to "<scene>.crashed", replacing an older one, then deletes the restoring
// marker. The next LMRInit then starts empty. A missing scene file is not an error. If the rename
// fails, the marker is left in place.
int LMRSetSceneAside(void)
{
    logCall("LMRSetSceneAside");
    int forced;
    if (forcedFailure("LMRSetSceneAside", &forced))
        return forced;
    Engine &e = engine();
    Lock lock(e.mutex);
    if (e.initialized)
        return LMR_ERROR_STATE;
    const QString scene = QString::fromStdString(scenePathFor());
    if (QFile::exists(scene)) {
        QFile::remove(scene + ".crashed");
        if (!QFile::rename(scene, scene + ".crashed"))
            return LMR_ERROR_FAILED;
    }
    QFile::remove(QString::fromStdString(markerPathFor()));
    return LMR_OK;
}

int LMRInit(const LMRInitParam *param)
{
    // The log holds the sizes, handles and scene mode only; slot names and callbacks are not
    // logged.
    logCall("LMRInit", param ? std::vector<std::string>{num(param->previewWindow), num(param->programWindow),
                                                        num(param->canvasWidth), num(param->canvasHeight),
                                                        num(param->previewWidth), num(param->previewHeight),
                                                        num(param->programWidth), num(param->programHeight),
                                                        num(param->sceneMode)}
                             : std::vector<std::string>{});
    int forced;
    // A forced failure is answered before the null check, so it applies even to a null param.
    if (forcedFailure("LMRInit", &forced))
        return forced;
    if (!param)
        return LMR_ERROR_INVALID_ARGUMENT;
    Engine &e = engine();
    Lock lock(e.mutex);
    if (e.initialized)
        return LMR_ERROR_STATE;
    e.initialized = true;
    ++e.initCount;
    e.init.param = *param;
    e.init.slotNames.clear();
    // Every slot name is copied because the caller's strings need not outlive this call. A null
    // name becomes an empty string.
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        e.init.slotNames.push_back(str(param->slotNames[i]));
    e.selection = param->selectionCallback;
    e.event = param->eventCallback;
    e.user = param->userData;
    // The output size equals the canvas size unless a resolution was given while stopped. Example:
    // canvas 1920x1080 after "1280*720" was set before init gives output 1280x720.
    e.canvasWidth = e.outputWidth = param->canvasWidth;
    e.canvasHeight = e.outputHeight = param->canvasHeight;
    if (e.startOutputWidth > 0) {
        e.outputWidth = e.startOutputWidth;
        e.outputHeight = e.startOutputHeight;
    }
    // The scene is rebuilt from the saved file and nothing is selected. No selection callback
    // fires here.
    e.scene.clear();
    e.current.clear();
    e.tplt = param->tpltMode;
    loadScene(e);
    return LMR_OK;
}

void LMRUnInit(void)
{
    logCall("LMRUnInit");
    // Runs before the lock, as in reset(), and sends no stop events.
    stopOutputs(false);
    Engine &e = engine();
    Lock lock(e.mutex);
    e.initialized = false;
    e.selection = nullptr;
    e.event = nullptr;
    e.user = nullptr;
    // The scene is dropped without saving. Server, key, output settings, volumes and device lists
    // stay for the next LMRInit.
    e.scene.clear();
    e.current.clear();
    e.previews.clear();
    // Settings given for a session end with it.
    e.startOutputWidth = e.startOutputHeight = 0;
    e.currentAux = e.currentDesktop = "default";
    e.auxNoiseSuppression = false;
    e.adaptive = false;
    e.destinations.clear();
}

int LMRSave(void)
{
    logCall("LMRSave");
    int forced;
    if (forcedFailure("LMRSave", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    // Only sources are written. Selection, canvas size, volumes and output settings are not
    // stored.
    QJsonArray sources;
    for (const auto &s : e.scene)
        sources.append(sourceToJson(s));
    QString path = QString::fromStdString(scenePathFor());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed save
    // therefore leaves the previous scene file intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return LMR_ERROR_FAILED;
    file.write(QJsonDocument(QJsonObject{{"sources", sources}}).toJson());
    return file.commit() ? LMR_OK : LMR_ERROR_FAILED;
}

int LMRSetNewSettings(int kind, const void *record)
{
    Engine &e = engine();
    std::vector<std::string> args{num(kind)};
    // The record is read for the log only when non-null. A null record is logged with just its
    // kind and then refused.
    if (kind == LMR_SETTINGS_STREAM && record) {
        auto r = static_cast<const LMRStreamSettings *>(record);
        args.insert(args.end(), {str(r->server), str(r->key), num(int(r->flag))});
    } else if (kind == LMR_SETTINGS_OUTPUT && record) {
        auto r = static_cast<const LMROutputSettings *>(record);
        args.insert(args.end(),
                    {str(r->resolution), num(r->videoMode), num(r->videoBitrate), str(r->frameRate),
                     num(r->keyframeInterval), num(r->audioBitrate), num(r->audioSampleRate),
                     num(r->audioChannels), str(r->recordPath), num(r->recordMode)});
    }
    logCall("LMRSetNewSettings", args);
    int forced;
    if (forcedFailure("LMRSetNewSettings", &forced))
        return forced;
    if (!record)
        return LMR_ERROR_INVALID_ARGUMENT;
    Lock lock(e.mutex);
    // An oversized server or key refuses the whole record and keeps the previous pair. A null
    // server or key is stored as empty, and `flag` is logged but not kept.
    if (kind == LMR_SETTINGS_STREAM) {
        auto r = static_cast<const LMRStreamSettings *>(record);
        if (str(r->server).size() > LMR_MAX_STREAM_SERVER_BYTES ||
            str(r->key).size() > LMR_MAX_STREAM_KEY_BYTES)
            return LMR_ERROR_INVALID_ARGUMENT;
        e.server = str(r->server);
        e.key = str(r->key);
        return LMR_OK;
    }
    if (kind == LMR_SETTINGS_OUTPUT) {
        auto r = static_cast<const LMROutputSettings *>(record);
        // Null text fields keep their previous values, while the numeric fields are always
        // overwritten.
        lmrfake::OutputRecord &o = e.output;
        if (r->resolution)
            o.resolution = r->resolution;
        if (r->frameRate)
            o.frameRate = r->frameRate;
        if (r->recordPath)
            o.recordPath = r->recordPath;
        o.videoMode = r->videoMode;
        o.videoBitrate = r->videoBitrate;
        o.keyframeInterval = r->keyframeInterval;
        o.audioBitrate = r->audioBitrate;
        o.audioSampleRate = r->audioSampleRate;
        o.audioChannels = r->audioChannels;
        o.recordMode = r->recordMode;
        int w = 0, h = 0;
        // The resolution must look like "1280*720", which sets 1280x720. "1280x720" stops sscanf
        // after one number, so the sizes stay. Given while stopped, the size is also kept for the
        // next LMRInit.
        if (r->resolution && sscanf(r->resolution, "%d*%d", &w, &h) == 2 && w > 0 && h > 0) {
            e.outputWidth = w;
            e.outputHeight = h;
            if (!e.initialized) {
                e.startOutputWidth = w;
                e.startOutputHeight = h;
            }
        }
        return LMR_OK;
    }
    return LMR_ERROR_INVALID_ARGUMENT;
}

// Returns OK once the probe thread is started. The outcome arrives later as a STARTED or
// CONNECT_FAILED stream event. Until then streaming is true but not connected.
int LMRStartStreaming(void)
{
    logCall("LMRStartStreaming");
    int forced;
    if (forcedFailure("LMRStartStreaming", &forced))
        return forced;
    Engine &e = engine();
    std::string host;
    int port = 0;
    unsigned generation = 0;
    {
        Opening call;
        if (int opening = call.check())
            return opening;
        if (e.streaming)
            return LMR_ERROR_STATE;
        if (!parseServer(e.server, &host, &port)) {
            // An empty host marks an unusable server after the lock is released. streaming stays
            // false, so nothing needs undoing.
            host.clear();
        } else {
            e.streaming = true;
            generation = ++e.streamGeneration;
        }
    }
    // For an unusable server, the event is sent synchronously before the error is returned. The
    // caller's event callback sees it first.
    if (host.empty()) {
        notifyEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_INVALID_OUTPUT_PATH);
        return LMR_ERROR_INVALID_ARGUMENT;
    }
    // Joins any previous connector. That thread's generation is already stale, so it can no longer
    // change the new stream's state.
    joinConnector();
    std::thread t([host, port, generation] {
        // The probe runs off the caller's thread and waits up to 3000 ms per resolved address.
        bool ok = tcpReachable(host, port, 3000);
        Engine &e = engine();
        {
            Lock lock(e.mutex);
            // Either a stop, or a newer start, has happened since this probe began; the result is
            // dropped without an event.
            if (e.streamGeneration != generation || !e.streaming)
                return;
            // A failed probe ends the stream, so a later LMRStopStreaming sends no STOPPED event
            // for it.
            if (!ok)
                e.streaming = false;
            e.streamConnected = ok;
            e.streamSince = std::chrono::steady_clock::now();
        }
        notifyEvent(LMR_EVENT_TYPE_STREAM, ok ? LMR_EVENT_STARTED : LMR_EVENT_CONNECT_FAILED);
    });
    // Stored under the lock so that a stop or reset can join it. The thread may already have
    // finished by then.
    Lock lock(e.mutex);
    e.connector = std::move(t);
    return LMR_OK;
}

int LMRGetOutputStats(int output, LMROutputStats *stats)
{
    logCall("LMRGetOutputStats", {num(output)});
    int forced;
    if (forcedFailure("LMRGetOutputStats", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    // The output is chosen by the stream or record event-type constant. Any other value is
    // refused.
    if (!stats || (output != LMR_EVENT_TYPE_STREAM && output != LMR_EVENT_TYPE_RECORD))
        return LMR_ERROR_INVALID_ARGUMENT;
    *stats = LMROutputStats();
    const bool running = output == LMR_EVENT_TYPE_STREAM ? e.streaming : e.recording;
    // A stopped output reports all-zero figures with OK.
    if (!running)
        return LMR_OK;
    // Order: figures a test gave, then computed figures for recording or a connected stream, then
    // only the CONNECTING state for a stream still being probed.
    auto given = e.statsOverride.find(output);
    if (given != e.statsOverride.end())
        *stats = given->second;
    else if (output == LMR_EVENT_TYPE_RECORD || e.streamConnected)
        fillRunningStats(e, output == LMR_EVENT_TYPE_RECORD ? e.recordSince : e.streamSince, stats);
    else
        stats->state = LMR_OUTPUT_CONNECTING;
    return LMR_OK;
}

int LMRSetAdaptiveBitrate(bool on)
{
    logCall("LMRSetAdaptiveBitrate", {num(int(on))});
    int forced;
    if (forcedFailure("LMRSetAdaptiveBitrate", &forced))
        return forced;
    // Needs no LMRInit. The flag stays until LMRUnInit or reset().
    Lock lock(engine().mutex);
    engine().adaptive = on;
    return LMR_OK;
}

int LMRGetBitrateStats(LMRBitrateStats *stats)
{
    logCall("LMRGetBitrateStats");
    int forced;
    if (forcedFailure("LMRGetBitrateStats", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    if (!stats)
        return LMR_ERROR_INVALID_ARGUMENT;
    *stats = LMRBitrateStats();
    // Figures a test gave apply only while streaming. Otherwise the current and chosen rates are
    // the video bitrate, or 800 if it is unset. Both stay 0 when stopped.
    if (e.streaming && e.bitrateGiven)
        *stats = e.bitrate;
    else if (e.streaming)
        stats->currentKbps = stats->chosenKbps = e.output.videoBitrate > 0 ? e.output.videoBitrate : 800;
    // Reported even when stopped.
    stats->enabled = e.adaptive ? 1 : 0;
    return LMR_OK;
}

int LMRSetDestinations(const LMRDestination *list, int count)
{
    std::vector<std::string> args = {num(count)};
    // At most LMR_MAX_DESTINATIONS servers are logged, even when count is larger; the count itself
    // is logged as given.
    for (int i = 0; list && i >= 0 && i < count && i < LMR_MAX_DESTINATIONS; ++i)
        args.push_back(str(list[i].server)); // keys are not logged
    logCall("LMRSetDestinations", args);
    int forced;
    if (forcedFailure("LMRSetDestinations", &forced))
        return forced;
    // Every entry is checked before any is stored, so one bad entry keeps the previous list.
    if (count < 0 || count > LMR_MAX_DESTINATIONS || (count > 0 && !list))
        return LMR_ERROR_INVALID_ARGUMENT;
    std::vector<lmrfake::DestinationRecord> given;
    for (int i = 0; i < count; ++i) {
        lmrfake::DestinationRecord d{str(list[i].server), str(list[i].key), list[i].enabled != 0};
        const bool scheme = d.server.compare(0, 7, "rtmp://") == 0 || d.server.compare(0, 8, "rtmps://") == 0;
        if (!scheme || d.server.size() <= 8 || d.server.size() > LMR_MAX_STREAM_SERVER_BYTES ||
            d.key.size() > LMR_MAX_STREAM_KEY_BYTES)
            return LMR_ERROR_INVALID_ARGUMENT;
        given.push_back(d);
    }
    Engine &e = engine();
    Lock lock(e.mutex);
    // Checked after validation, so while streaming a valid list gets STATE and an invalid one gets
    // INVALID_ARGUMENT.
    if (e.streaming)
        return LMR_ERROR_STATE;
    e.destinations = given;
    return LMR_OK;
}

int LMRGetDestinationStats(int index, LMROutputStats *stats)
{
    logCall("LMRGetDestinationStats", {num(index)});
    int forced;
    if (forcedFailure("LMRGetDestinationStats", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    if (!stats || index < 0 || index >= LMR_MAX_DESTINATIONS)
        return LMR_ERROR_INVALID_ARGUMENT;
    *stats = LMROutputStats();
    // An index past the stored list, or a disabled destination, reports zeros with OK, as does a
    // stopped stream.
    if (!e.streaming || index >= int(e.destinations.size()) || !e.destinations[index].enabled)
        return LMR_OK;
    auto given = e.destinationOverride.find(index);
    if (given != e.destinationOverride.end())
        *stats = given->second;
    else
        stats->state = e.streamConnected ? LMR_OUTPUT_LIVE : LMR_OUTPUT_CONNECTING;
    return LMR_OK;
}

void LMRStopStreaming(void)
{
    logCall("LMRStopStreaming");
    Engine &e = engine();
    bool was;
    {
        Lock lock(e.mutex);
        // A stream still being probed counts as streaming, so stopping it sends STOPPED. After a
        // failed probe, streaming is already false and no event is sent.
        was = e.streaming;
        e.streaming = false;
        e.streamConnected = false;
        ++e.streamGeneration;
    }
    joinConnector();
    if (was)
        notifyEvent(LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED);
}

int LMRStartRecording(void)
{
    logCall("LMRStartRecording");
    int forced;
    if (forcedFailure("LMRStartRecording", &forced))
        return forced;
    Engine &e = engine();
    // Recording needs no stream server. The folder is created if missing, and it must then be
    // writable.
    bool usable;
    {
        Opening call;
        if (int opening = call.check())
            return opening;
        if (e.recording)
            return LMR_ERROR_STATE;
        const QString path = QString::fromUtf8(e.output.recordPath.c_str());
        usable = !path.isEmpty() && QDir().mkpath(path) && QFileInfo(path).isWritable();
        e.recording = usable;
        // Set even when the path is unusable; it only matters once recording is true.
        e.recordSince = std::chrono::steady_clock::now();
    }
    // Sent synchronously, before the result is returned, on both success and failure.
    notifyEvent(LMR_EVENT_TYPE_RECORD, usable ? LMR_EVENT_STARTED : LMR_EVENT_INVALID_RECORD_PATH);
    return usable ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
}

void LMRStopRecording(void)
{
    logCall("LMRStopRecording");
    Engine &e = engine();
    bool was;
    {
        Lock lock(e.mutex);
        was = e.recording;
        e.recording = false;
    }
    if (was)
        notifyEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED);
}

int LMRSwitchScene(int mode, LMRWindowHandle window, int width, int height)
{
    logCall("LMRSwitchScene", {num(mode), num(window), num(width), num(height)});
    int forced;
    if (forcedFailure("LMRSwitchScene", &forced))
        return forced;
    Lock lock(engine().mutex);
    if (!engine().initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    // Needs LMRInit but changes no state; only the mode value is checked.
    return mode == LMR_SCENE_NORMAL || mode == LMR_SCENE_DIRECTOR ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
}

int LMRHandleSEI(const char *data, int length, int expirySeconds)
{
    // The payload is taken as raw bytes, embedded zeros included, and logged as is. A null pointer
    // or non-positive length gives an empty payload.
    std::string payload = data && length > 0 ? std::string(data, size_t(length)) : std::string();
    logCall("LMRHandleSEI", {payload, num(length), num(expirySeconds)});
    int forced;
    if (forcedFailure("LMRHandleSEI", &forced))
        return forced;
    Lock lock(engine().mutex);
    if (!engine().initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    // Accepted only while streaming, including a stream still being probed. Only the last payload
    // is kept, and expirySeconds is logged but not stored.
    if (!engine().streaming)
        return LMR_ERROR_STATE;
    engine().sei = payload;
    return LMR_OK;
}

// Returns the index of the new source (0 = bottom) on success, and a negative error otherwise.
// Checks run in order: forced failure, init, arguments, then a duplicate name.
int CreateSource(int type, const char *name, const void *settings, int visible, int position)
{
    logCall("CreateSource", {num(type), str(name), num(visible), num(position)});
    int forced;
    if (forcedFailure("CreateSource", &forced))
        return forced;
    Engine &e = engine();
    int index;
    {
        Opening call;
        if (int opening = call.check())
            return opening;
        if (!name || !*name || !utf8(name) || !settings || recordSize(type) == 0 ||
            !recordTextsValid(type, settings))
            return LMR_ERROR_INVALID_ARGUMENT;
        if (e.find(name))
            return LMR_ERROR_EXISTS;
        Source s;
        s.name = name;
        s.type = type;
        s.settings = OwnedRecord(type, settings);
        // Visible only when both the argument and the record's visible byte are nonzero.
        s.visible = visible != 0 && *s.settings.visible() != 0;
        // A bound type of 0 in the record means LMR_BOUND_FREE.
        s.boundType = *s.settings.bound() != 0 ? *s.settings.bound() : LMR_BOUND_FREE;
        naturalSize(s);
        s.width = s.naturalWidth;
        s.height = s.naturalHeight;
        // With 3 sources: position -1 or 10 gives index 3 (top), and 0 gives the bottom.
        index = position < 0 ? int(e.scene.size()) : std::min(position, int(e.scene.size()));
        e.scene.insert(e.scene.begin() + index, s);
        // The new source becomes current. The selection callback then fires after the lock is
        // released.
        e.current = name;
    }
    notifySelection();
    return index;
}

namespace {
// The preview source behind an item list: created once, selection untouched.
int ensurePreviewSource(int type, const char *name, int visible, int position)
{
    // Unlike CreateSource it checks no UTF-8, sets no selection and sends no callback. Its record
    // is zeroed apart from the visible and bound fields.
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    if (!name || !*name)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (Source *s = e.find(name))
        return s->type == type ? LMR_OK : LMR_ERROR_EXISTS;
    Source s;
    s.name = name;
    s.type = type;
    s.settings = OwnedRecord(type, nullptr);
    s.visible = visible != 0;
    *s.settings.visible() = s.visible;
    *s.settings.bound() = LMR_BOUND_FREE;
    int index = position < 0 ? int(e.scene.size()) : std::min(position, int(e.scene.size()));
    e.scene.insert(e.scene.begin() + index, s);
    return LMR_OK;
}
} // namespace

namespace {
// The selectors' list calls: the preview source of the kind (created or reused), then the devices,
// at most LMR_MAX_LIST_ITEMS. fill(engine, list) adds the devices.
template <class List, class Fill>
int previewList(const char *function, int type, const char *name, List *list, int visible, int position,
                Fill fill)
{
    logCall(function, {str(name), num(visible), num(position)});
    int forced;
    if (forcedFailure(function, &forced))
        return forced;
    Engine &e = engine();
    Lock lock(e.mutex);
    if (!list)
        return LMR_ERROR_INVALID_ARGUMENT;
    // The list is cleared before the source checks, so a caller sees count 0 on failure. A forced
    // failure returns before this and leaves the list untouched.
    memset(list, 0, sizeof *list);
    int rc = ensurePreviewSource(type, name, visible, position);
    if (rc < 0)
        return rc;
    // The item strings are strdup'ed, so they belong to the caller. The result is the item count.
    fill(e, *list);
    return list->count;
}

int windowList(const char *function, int type, const char *name, LMRWindowList *list, int visible,
               int position)
{
    return previewList(function, type, name, list, visible, position, [type](Engine &e, LMRWindowList &l) {
        // Game capture lists the games, and window capture the windows.
        for (const auto &w : type == LMR_SOURCE_GAME ? e.games : e.windows) {
            if (l.count == LMR_MAX_LIST_ITEMS)
                break;
            l.items[l.count].id = strdup(w.first.c_str());
            l.items[l.count++].name = strdup(w.second.c_str());
        }
    });
}
} // namespace

int CreateCamSourceEx(const char *name, LMRCameraList *list, int visible, int position)
{
    return previewList("CreateCamSourceEx", LMR_SOURCE_CAMERA, name, list, visible, position,
                       [](Engine &e, LMRCameraList &l) {
                           for (const auto &c : e.cameras) {
                               if (l.count == LMR_MAX_LIST_ITEMS)
                                   break;
                               LMRCameraItem &item = l.items[l.count++];
                               item.id = strdup(c.id.c_str());
                               item.name = strdup(c.name.c_str());
                               // Resolutions beyond LMR_MAX_CAMERA_RESOLUTIONS per camera are
                               // dropped. Cameras beyond LMR_MAX_LIST_ITEMS are dropped too.
                               for (const auto &r : c.resolutions)
                                   if (item.resolutionCount < LMR_MAX_CAMERA_RESOLUTIONS)
                                       item.resolutions[item.resolutionCount++] = r;
                           }
                       });
}

int CreateMonitorSource(const char *name, LMRMonitorList *list, int visible, int position)
{
    return previewList("CreateMonitorSource", LMR_SOURCE_MONITOR, name, list, visible, position,
                       [](Engine &e, LMRMonitorList &l) {
                           for (const auto &m : e.monitors) {
                               if (l.count == LMR_MAX_LIST_ITEMS)
                                   break;
                               l.items[l.count].monitor = m.first;
                               l.items[l.count++].name = strdup(m.second.c_str());
                           }
                       });
}

int CreateWinCapSource(const char *name, LMRWindowList *list, int visible, int position)
{
    return windowList("CreateWinCapSource", LMR_SOURCE_WINDOW, name, list, visible, position);
}

int CreateGameCapSource(const char *name, LMRWindowList *list, int visible, int position)
{
    return windowList("CreateGameCapSource", LMR_SOURCE_GAME, name, list, visible, position);
}

int UpdateSourceSetting(int type, const void *settings)
{
    logCall("UpdateSourceSetting", {num(type)});
    int forced;
    if (forcedFailure("UpdateSourceSetting", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    // Applies to the current selection, not to a name; with nothing selected it answers NOT_FOUND.
    Source *s = currentSource(e);
    if (!s)
        return LMR_ERROR_NOT_FOUND;
    if (!settings || s->type != type)
        return LMR_ERROR_INVALID_ARGUMENT;
    // The record's visible byte is ignored: the source's live visibility stays as it was. A
    // nonzero bound type is adopted, and 0 keeps the current one.
    s->settings = OwnedRecord(type, settings);
    if (*s->settings.bound() != 0)
        s->boundType = *s->settings.bound();
    // Only images get a new natural size. The box takes it only while still 0x0, so a box the user
    // sized is kept.
    if (s->type == LMR_SOURCE_IMAGE) {
        naturalSize(*s);
        if (s->width == 0 && s->height == 0) {
            s->width = s->naturalWidth;
            s->height = s->naturalHeight;
        }
    }
    return LMR_OK;
}

bool LMRGetSourceSettingByName(const char *name, int *type, void **settings)
{
    logCall("LMRGetSourceSettingByName", {str(name)});
    // The outputs are cleared first, so every failure leaves -1 and null.
    if (type)
        *type = -1;
    if (settings)
        *settings = nullptr;
    int forced;
    // Only a negative forced result fails this bool call. Any other forced value is consumed, and
    // the call runs normally.
    if (forcedFailure("LMRGetSourceSettingByName", &forced) && forced < 0)
        return false;
    Opening call;
    Source *s = call.find(name);
    if (!s)
        return false;
    if (type)
        *type = s->type;
    if (settings)
        *settings = s->report().handOut();
    return true;
}

void LMRDeleteSourceSetting(int type, void *settings)
{
    logCall("LMRDeleteSourceSetting", {num(type)});
    // Needs no lock: it touches only the caller's block.
    OwnedRecord::release(type, settings);
}

int LMRRenameSource(const char *newName, const char *name)
{
    logCall("LMRRenameSource", {str(newName), str(name)});
    int forced;
    if (forcedFailure("LMRRenameSource", &forced))
        return forced;
    Engine &e = engine();
    bool wasCurrent;
    {
        Opening call;
        if (int opening = call.check())
            return opening;
        // The new name comes first in the arguments. An unknown old name is reported before an
        // empty new name.
        Source *s = e.find(str(name));
        if (!s)
            return LMR_ERROR_NOT_FOUND;
        if (!newName || !*newName)
            return LMR_ERROR_INVALID_ARGUMENT;
        // Renaming to the same name succeeds without changes or callbacks.
        if (str(newName) == str(name))
            return LMR_OK;
        if (e.find(newName))
            return LMR_ERROR_EXISTS;
        s->name = newName;
        wasCurrent = e.current == str(name);
        if (wasCurrent)
            e.current = newName;
    }
    // The selection callback fires only if the renamed source was selected; it then reports the
    // new name.
    if (wasCurrent)
        notifySelection();
    return LMR_OK;
}

int LMREnumSource(char *names[LMR_MAX_LIST_ITEMS], int *count)
{
    logCall("LMREnumSource");
    if (count)
        *count = 0;
    int forced;
    if (forcedFailure("LMREnumSource", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    if (!names || !count)
        return LMR_ERROR_INVALID_ARGUMENT;
    int n = 0;
    // Names are listed bottom to top and capped at LMR_MAX_LIST_ITEMS. Each is strdup'ed for the
    // caller, and the result is the count.
    for (const auto &s : e.scene) {
        if (n == LMR_MAX_LIST_ITEMS)
            break;
        names[n++] = strdup(s.name.c_str());
    }
    *count = n;
    return n;
}

void LMRSourcesItemSelectionChanged(const char *name)
{
    logCall("LMRSourcesItemSelectionChanged", {str(name)});
    Engine &e = engine();
    {
        Opening call;
        if (call.check())
            return;
        // An unknown or null name clears the selection. The callback fires even when the selection
        // did not change. Before LMRInit nothing happens.
        e.current = e.find(str(name)) ? str(name) : std::string();
    }
    notifySelection();
}

int LMRSourcesVisible(const char *name, bool visible)
{
    logCall("LMRSourcesVisible", {str(name), num(int(visible))});
    int forced;
    if (forcedFailure("LMRSourcesVisible", &forced))
        return forced;
    Opening call;
    Source *s = nullptr;
    if (int opening = call.named(name, &s))
        return opening;
    // Sets only the live flag. The record's own visible byte is rewritten only in reported copies.
    s->visible = visible;
    return LMR_OK;
}

void LMRCurrentSourceMove(int direction)
{
    logCall("LMRCurrentSourceMove", {num(direction)});
    Engine &e = engine();
    Opening call;
    // The scene runs bottom to top, so UP moves toward the end. With 4 sources and the current one
    // at 1: UP gives 2, DOWN 0, TOP 3 and BOTTOM 0. At the top, UP stays put.
    int i = e.indexOf(e.current);
    if (call.check() || i < 0)
        return;
    int last = int(e.scene.size()) - 1;
    int to = i;
    switch (direction) {
    case LMR_MOVE_UP:
        to = std::min(i + 1, last);
        break;
    case LMR_MOVE_DOWN:
        to = std::max(i - 1, 0);
        break;
    case LMR_MOVE_TOP:
        to = last;
        break;
    case LMR_MOVE_BOTTOM:
        to = 0;
        break;
    default:
        return;
    }
    // The source is copied, erased and then reinserted. `to` never exceeds `last`, which is the
    // size after the erase, so the insert stays in range. The current name is unchanged and no
    // callback fires.
    Source s = e.scene[size_t(i)];
    e.scene.erase(e.scene.begin() + i);
    e.scene.insert(e.scene.begin() + to, s);
}

void LMRCurrentSourceRemove(void)
{
    logCall("LMRCurrentSourceRemove");
    Engine &e = engine();
    {
        Opening call;
        int i = e.indexOf(e.current);
        if (call.check() || i < 0)
            return;
        // Only the current source can be removed this way. Afterwards nothing is selected, and the
        // callback reports that.
        e.scene.erase(e.scene.begin() + i);
        e.current.clear();
    }
    notifySelection();
}

bool LMRGetSourceTransformInfo(const char *name, int *x, int *y, int *width, int *height)
{
    logCall("LMRGetSourceTransformInfo", {str(name)});
    int vx = 0, vy = 0, vw = 0, vh = 0;
    bool found = false;
    {
        Opening call;
        if (Source *s = call.find(name)) {
            found = true;
            vx = s->x;
            vy = s->y;
            vw = s->width;
            vh = s->height;
        }
    }
    // The outputs are written even on failure, as zeros. This call takes no forced failure.
    if (x)
        *x = vx;
    if (y)
        *y = vy;
    if (width)
        *width = vw;
    if (height)
        *height = vh;
    return found;
}

bool LMRSetSourceTransformInfo(const char *name, int x, int y, int width, int height)
{
    logCall("LMRSetSourceTransformInfo", {str(name), num(x), num(y), num(width), num(height)});
    int forced;
    if (forcedFailure("LMRSetSourceTransformInfo", &forced) && forced < 0)
        return false;
    Opening call;
    // The box is stored without checks: negative or zero sizes are kept.
    Source *s = call.find(name);
    if (!s)
        return false;
    s->x = x;
    s->y = y;
    s->width = width;
    s->height = height;
    return true;
}

void LMRDisplayVideoInfo(int *canvasWidth, int *canvasHeight, int *outputWidth, int *outputHeight)
{
    logCall("LMRDisplayVideoInfo");
    Engine &e = engine();
    Lock lock(e.mutex);
    bool on = e.initialized;
    // Reports zeros before LMRInit and after LMRUnInit.
    if (canvasWidth)
        *canvasWidth = on ? e.canvasWidth : 0;
    if (canvasHeight)
        *canvasHeight = on ? e.canvasHeight : 0;
    if (outputWidth)
        *outputWidth = on ? e.outputWidth : 0;
    if (outputHeight)
        *outputHeight = on ? e.outputHeight : 0;
}

namespace {
// The call is logged, then `f` runs under the lock on the current source. Before LMRInit, or with
// nothing selected, it does nothing.
template <typename F> void onCurrent(const char *function, std::vector<std::string> args, F f)
{
    logCall(function, std::move(args));
    Opening call;
    if (Source *s = call.check() ? nullptr : currentSource(call.e))
        f(*s, call.e);
}
} // namespace

void LMRRotate90CW(void)
{
    // Example: 270 + 90 = 360, and 360 % 360 = 0.
    onCurrent("LMRRotate90CW", {}, [](Source &s, Engine &) { s.rotation = (s.rotation + 90) % 360; });
}

void LMRRotate90CCW(void)
{
    // Adds 270 instead of subtracting 90, so the result never goes negative. Example: 0 gives 270,
    // and 90 gives 0.
    onCurrent("LMRRotate90CCW", {}, [](Source &s, Engine &) { s.rotation = (s.rotation + 270) % 360; });
}

void LMRFlipHorizontal(void)
{
    onCurrent("LMRFlipHorizontal", {}, [](Source &s, Engine &) { s.flipH = !s.flipH; });
}

void LMRFlipVertical(void)
{
    onCurrent("LMRFlipVertical", {}, [](Source &s, Engine &) { s.flipV = !s.flipV; });
}

void LMRResetFlip(void)
{
    onCurrent("LMRResetFlip", {}, [](Source &s, Engine &) { s.flipH = s.flipV = false; });
}

void LMRSetBoundType(int boundType)
{
    onCurrent("LMRSetBoundType", {num(boundType)}, [boundType](Source &s, Engine &) {
        // Other bound values are ignored without an error.
        if (boundType == LMR_BOUND_FREE || boundType == LMR_BOUND_KEEP_ASPECT)
            s.boundType = boundType;
    });
}

void LMRStretchToScreen(void)
{
    // The box is set to the whole canvas at its current size. A later canvas change does not
    // resize it.
    onCurrent("LMRStretchToScreen", {}, [](Source &s, Engine &e) {
        s.x = s.y = 0;
        s.width = e.canvasWidth;
        s.height = e.canvasHeight;
    });
}

void LMRResumeDisplay(void)
{
    // Restores the natural size and keeps the position.
    onCurrent("LMRResumeDisplay", {}, [](Source &s, Engine &) {
        s.width = s.naturalWidth;
        s.height = s.naturalHeight;
    });
}

int UpdateFilterSetting(int kind, const void *record, const char *filterName, const char *sourceName)
{
    std::vector<std::string> args{num(kind), str(filterName), str(sourceName)};
    // Each kind's fields are logged so that tests can check them. The scale filter logs its
    // resolution text.
    if (record && kind == LMR_FILTER_COLOR) {
        auto r = static_cast<const LMRColorFilterSettings *>(record);
        args.insert(args.end(), {num(r->color), num(r->reserved), num(r->opacity), num(r->value1),
                                 num(r->value2), num(r->value3)});
    } else if (record && kind == LMR_FILTER_SCROLL) {
        auto r = static_cast<const LMRScrollFilterSettings *>(record);
        args.insert(args.end(), {num(r->horizontalSpeed), num(r->verticalSpeed)});
    } else if (record && kind == LMR_FILTER_SCALE) {
        args.push_back(std::string(static_cast<const LMRScaleFilterSettings *>(record)->resolution));
    } else if (record && kind == LMR_FILTER_CROP) {
        auto r = static_cast<const LMRCropFilterSettings *>(record);
        args.insert(args.end(), {num(r->top), num(r->left), num(r->bottom), num(r->right)});
    }
    logCall("UpdateFilterSetting", args);
    int forced;
    if (forcedFailure("UpdateFilterSetting", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    if (!record || !filterName || !*filterName || filterSize(kind) == 0)
        return LMR_ERROR_INVALID_ARGUMENT;
    // A null source name means the current selection.
    Source *s = sourceName ? e.find(sourceName) : currentSource(e);
    if (!s)
        return LMR_ERROR_NOT_FOUND;
    Filter f;
    f.kind = kind;
    const auto *bytes = static_cast<const unsigned char *>(record);
    f.bytes.assign(bytes, bytes + filterSize(kind));
    // A filter of the same name is replaced, even when its kind differs.
    s->filters[filterName] = f;
    return LMR_OK;
}

bool LMRGetFilterSettingByName(const char *filterName, int kind, void *record, const char *sourceName)
{
    logCall("LMRGetFilterSettingByName", {str(filterName), num(kind), str(sourceName)});
    Opening call;
    Engine &e = call.e;
    if (call.check() || !record || !filterName)
        return false;
    Source *s = sourceName ? e.find(sourceName) : currentSource(e);
    if (!s)
        return false;
    auto it = s->filters.find(filterName);
    // The kind must match the stored one. The caller's record must hold filterSize(kind) bytes.
    if (it == s->filters.end() || it->second.kind != kind)
        return false;
    memcpy(record, it->second.bytes.data(), it->second.bytes.size());
    return true;
}

void LMRSetOutputVolLevel(int level)
{
    logCall("LMRSetOutputVolLevel", {num(level)});
    Lock lock(engine().mutex);
    // Clamped, e.g. 150 gives 100 and -5 gives 0. No LMRInit is needed, and the level survives
    // LMRUnInit.
    engine().outputLevel = std::max(0, std::min(100, level));
}

void LMRSetAuxVolLevel(int level)
{
    logCall("LMRSetAuxVolLevel", {num(level)});
    Lock lock(engine().mutex);
    engine().auxLevel = std::max(0, std::min(100, level));
}

void LMRSetOutputMute(bool mute)
{
    logCall("LMRSetOutputMute", {num(int(mute))});
    Lock lock(engine().mutex);
    engine().outputMuted = mute;
}

void LMRSetAuxMute(bool mute)
{
    logCall("LMRSetAuxMute", {num(int(mute))});
    Lock lock(engine().mutex);
    engine().auxMuted = mute;
}

void LMRGetCurOutputVolLevel(int *level, bool *muted)
{
    logCall("LMRGetCurOutputVolLevel");
    Lock lock(engine().mutex);
    if (level)
        *level = engine().outputLevel;
    if (muted)
        *muted = engine().outputMuted;
}

void LMRGetCurAuxVolLevel(int *level, bool *muted)
{
    logCall("LMRGetCurAuxVolLevel");
    Lock lock(engine().mutex);
    if (level)
        *level = engine().auxLevel;
    if (muted)
        *muted = engine().auxMuted;
}

int LMRSetSourceVolLevel(const char *name, int level)
{
    logCall("LMRSetSourceVolLevel", {str(name), num(level)});
    Opening call;
    Source *s = nullptr;
    if (int opening = call.named(name, &s))
        return opening;
    // Clamped to 0..100 like the master levels.
    s->volume = std::max(0, std::min(100, level));
    return LMR_OK;
}

bool LMRGetSourceVolLevel(const char *name, int *level, bool *muted)
{
    logCall("LMRGetSourceVolLevel", {str(name)});
    Opening call;
    Source *s = call.find(name);
    // An unknown source reports 0 and not muted, and the call returns false.
    if (level)
        *level = s ? s->volume : 0;
    if (muted)
        *muted = s ? s->muted : false;
    return s != nullptr;
}

int LMRSetSourceMute(const char *name, bool mute)
{
    logCall("LMRSetSourceMute", {str(name), num(int(mute))});
    Opening call;
    Source *s = nullptr;
    if (int opening = call.named(name, &s))
        return opening;
    s->muted = mute;
    return LMR_OK;
}

int LMRMonitorAudio(const char *name, int monitorType)
{
    logCall("LMRMonitorAudio", {str(name), num(monitorType)});
    Opening call;
    Source *s = nullptr;
    if (int opening = call.named(name, &s))
        return opening;
    // Checked after the source lookup, so an unknown source with a bad type answers NOT_FOUND.
    if (monitorType < LMR_MONITOR_NONE || monitorType > LMR_MONITOR_AND_OUTPUT)
        return LMR_ERROR_INVALID_ARGUMENT;
    s->monitorType = monitorType;
    return LMR_OK;
}

bool LMRGetSourceMonitorType(const char *name, int *monitorType, bool *hasAudio)
{
    logCall("LMRGetSourceMonitorType", {str(name)});
    Opening call;
    Source *s = call.find(name);
    if (monitorType)
        *monitorType = s ? s->monitorType : LMR_MONITOR_NONE;
    if (hasAudio)
        *hasAudio = s && (s->type == LMR_SOURCE_MEDIA || s->type == LMR_SOURCE_CAMERA);
    return s != nullptr;
}

int LMRGetAuxDesktopInfo(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    logCall("LMRGetAuxDesktopInfo");
    // The outputs are cleared before the forced-failure check, so every failure leaves null
    // pointers and zero counts.
    if (aux)
        *aux = nullptr;
    if (desktop)
        *desktop = nullptr;
    if (list)
        memset(list, 0, sizeof *list);
    int forced;
    if (forcedFailure("LMRGetAuxDesktopInfo", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    if (list) {
        for (const auto &d : e.auxDevices) {
            if (list->auxCount == LMR_MAX_LIST_ITEMS)
                break;
            list->aux[list->auxCount].id = strdup(d.first.c_str());
            list->aux[list->auxCount++].name = strdup(d.second.c_str());
        }
        for (const auto &d : e.desktopDevices) {
            if (list->desktopCount == LMR_MAX_LIST_ITEMS)
                break;
            list->desktop[list->desktopCount].id = strdup(d.first.c_str());
            list->desktop[list->desktopCount++].name = strdup(d.second.c_str());
        }
    }
    // The current ids are strdup'ed for the caller even when they are in neither list.
    if (aux)
        *aux = strdup(e.currentAux.c_str());
    if (desktop)
        *desktop = strdup(e.currentDesktop.c_str());
    return LMR_OK;
}

int LMRSwitchAux(const char *deviceId)
{
    logCall("LMRSwitchAux", {str(deviceId)});
    Lock lock(engine().mutex);
    // A null or empty id selects "default". The id is not checked against the list, and LMRUnInit
    // resets it.
    engine().currentAux = deviceId && *deviceId ? deviceId : "default";
    return LMR_OK;
}

int LMRSwitchDesktopAudio(const char *deviceId)
{
    logCall("LMRSwitchDesktopAudio", {str(deviceId)});
    Lock lock(engine().mutex);
    engine().currentDesktop = deviceId && *deviceId ? deviceId : "default";
    return LMR_OK;
}

void LMRSetAuxNoiseSuppression(bool on)
{
    logCall("LMRSetAuxNoiseSuppression", {num(int(on))});
    Lock lock(engine().mutex);
    engine().auxNoiseSuppression = on;
}

bool LMRGetAuxNoiseSuppression(void)
{
    logCall("LMRGetAuxNoiseSuppression");
    Lock lock(engine().mutex);
    return engine().auxNoiseSuppression;
}

int LMRGetAudioLevels(LMRAudioLevelList *list)
{
    logCall("LMRGetAudioLevels");
    if (list)
        list->count = 0;
    Opening call;
    if (int opening = call.check())
        return opening;
    if (!list)
        return LMR_ERROR_INVALID_ARGUMENT;
    Engine &e = call.e;
    // Keeps values between the floor and 0 dB: +3 becomes 0, and a NaN or infinite value becomes
    // the floor.
    auto dbfs = [](float v) {
        return std::isfinite(v) ? std::max(LMR_LEVEL_FLOOR_DB, std::min(0.f, v)) : LMR_LEVEL_FLOOR_DB;
    };
    for (const auto &level : e.levels) {
        if (list->count == LMR_MAX_LIST_ITEMS)
            break;
        // Output mute silences every entry. Aux entries also follow aux mute, and source entries
        // their own source's mute.
        bool muted = e.outputMuted;
        if (level.kind == LMR_LEVEL_AUX) {
            muted = muted || e.auxMuted;
        } else if (level.kind == LMR_LEVEL_SOURCE) {
            const Source *s = e.find(level.name);
            // A level naming a missing source is skipped and does not use a slot.
            if (!s)
                continue;
            muted = muted || s->muted;
        }
        LMRAudioLevel &out = list->items[list->count++];
        memset(&out, 0, sizeof out);
        out.kind = level.kind;
        // Only source entries get a name. It is truncated to fit, and the memset above keeps it
        // zero-terminated.
        if (level.kind == LMR_LEVEL_SOURCE)
            strncpy(out.name, level.name.c_str(), sizeof out.name - 1);
        out.peak = dbfs(level.peak);
        out.rms = dbfs(level.rms);
        out.inputPeak = dbfs(level.inputPeak);
        out.muted = muted ? 1 : 0;
    }
    return LMR_OK;
}

void LMRResizeWindow(int canvasWidth, int canvasHeight, int widgetWidth, int widgetHeight, int index)
{
    // Only logged; no state changes.
    logCall("LMRResizeWindow",
            {num(canvasWidth), num(canvasHeight), num(widgetWidth), num(widgetHeight), num(index)});
}

void LMRDisplaySwitch(int canvasWidth, int canvasHeight, int outputWidth, int outputHeight, int widgetWidth,
                      int widgetHeight)
{
    logCall("LMRDisplaySwitch", {num(canvasWidth), num(canvasHeight), num(outputWidth), num(outputHeight),
                                 num(widgetWidth), num(widgetHeight)});
    Opening call;
    Engine &e = call.e;
    // Nothing changes unless the engine runs and all four sizes are positive. Sources' natural
    // sizes and boxes are left as they were.
    if (call.check() || canvasWidth <= 0 || canvasHeight <= 0 || outputWidth <= 0 || outputHeight <= 0)
        return;
    e.canvasWidth = canvasWidth;
    e.canvasHeight = canvasHeight;
    e.outputWidth = outputWidth;
    e.outputHeight = outputHeight;
}

void LMRMousePressEvent(int x, int y, bool alt)
{
    logCall("LMRMousePressEvent", {num(x), num(y), num(int(alt))});
}

void LMRMouseMoveEvent(int x, int y, bool control, bool shift)
{
    logCall("LMRMouseMoveEvent", {num(x), num(y), num(int(control)), num(int(shift))});
}

void LMRMouseReleaseEvent(int x, int y, bool control)
{
    logCall("LMRMouseReleaseEvent", {num(x), num(y), num(int(control))});
}

int LMRCreatePreview(const char *name, int index, LMRWindowHandle window, int width, int height)
{
    logCall("LMRCreatePreview", {str(name), num(index), num(window), num(width), num(height)});
    int forced;
    if (forcedFailure("LMRCreatePreview", &forced))
        return forced;
    Opening call;
    if (int opening = call.check())
        return opening;
    Engine &e = call.e;
    // Both a bad slot and an unknown source answer NOT_FOUND. A slot already in use is given the
    // new name.
    if (index < 0 || index >= LMR_SLOT_COUNT || !e.find(str(name)))
        return LMR_ERROR_NOT_FOUND;
    e.previews[index] = str(name);
    return LMR_OK;
}

void LMRDestroyPreview(int index)
{
    logCall("LMRDestroyPreview", {num(index)});
    Lock lock(engine().mutex);
    // Needs no LMRInit, and an unused index is a no-op.
    engine().previews.erase(index);
}

int LMRDragSource2Live(int sourceIndex, int x, int y)
{
    logCall("LMRDragSource2Live", {num(sourceIndex), num(x), num(y)});
    // Only the slot range is checked. No source is moved.
    return sourceIndex >= 0 && sourceIndex < LMR_SLOT_COUNT ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
}

int LMRDragSource2Preview(int sourceIndex, int x, int y)
{
    logCall("LMRDragSource2Preview", {num(sourceIndex), num(x), num(y)});
    return sourceIndex >= 0 && sourceIndex < LMR_SLOT_COUNT ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
}

void LMRSetTemplate(int tpltMode)
{
    logCall("LMRSetTemplate", {num(tpltMode)});
    Lock lock(engine().mutex);
    // Needs no LMRInit, but the next LMRInit overwrites it with its tpltMode.
    engine().tplt = tpltMode;
}

void LMRSync(void)
{
    logCall("LMRSync");
}

int LMRRemoveSourceX(int slot)
{
    logCall("LMRRemoveSourceX", {num(slot)});
    Engine &e = engine();
    bool wasCurrent = false;
    {
        Opening call;
        if (int opening = call.check())
            return opening;
        // The slot maps to a fixed name: slot 0 is "LMR_PROGRAM_VIDEO_1".
        std::string name = "LMR_PROGRAM_VIDEO_" + num(slot + 1);
        int i = e.indexOf(name);
        if (slot < 0 || slot >= LMR_SLOT_COUNT || i < 0)
            return LMR_ERROR_NOT_FOUND;
        e.scene.erase(e.scene.begin() + i);
        // The slot's preview is dropped with the source. The selection callback fires only if that
        // source was selected.
        e.previews.erase(slot);
        wasCurrent = e.current == name;
        if (wasCurrent)
            e.current.clear();
    }
    if (wasCurrent)
        notifySelection();
    return LMR_OK;
}

int LMRGetSourceXValidity(const char *name, bool *valid)
{
    logCall("LMRGetSourceXValidity", {str(name)});
    Engine &e = engine();
    Lock lock(e.mutex);
    // Before LMRInit, or for an unknown name, the answer is NOT_FOUND with valid false. An
    // existing source with no override counts as valid.
    bool exists = e.initialized && e.find(str(name));
    auto it = e.validity.find(str(name));
    if (valid)
        *valid = exists && (it == e.validity.end() || it->second);
    return exists ? LMR_OK : LMR_ERROR_NOT_FOUND;
}
