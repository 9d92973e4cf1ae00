#include "engine.h"

#include "bounds.h"
#include "camerasv4l2.h"
#include "display.h"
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
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::string str(const char *s)
{
    return s ? std::string(s) : std::string();
}

int clampLevel(int level)
{
    return std::max(0, std::min(100, level));
}

bool parseSize(const char *text, int *w, int *h)
{
    if (!text)
        return false;
    int a = 0, b = 0;
    const int side = std::min(bounds::kMaxOutputSide, bounds::maxTextureSide());
    if ((std::sscanf(text, "%d*%d", &a, &b) == 2 || std::sscanf(text, "%dx%d", &a, &b) == 2) && a > 0 &&
        b > 0 && a <= side && b <= side && static_cast<long long>(a) * b <= bounds::kMaxOutputPixels) {
        *w = a;
        *h = b;
        return true;
    }
    return false;
}

bool parseFps(const char *text, int *num, int *den)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    double fps = std::strtod(text, &end);
    if (end == text || *end || !(fps >= bounds::kMinFps) || fps > bounds::kMaxFps)
        return false;
    if (std::fabs(fps - std::round(fps)) < 1e-6) {
        *num = static_cast<int>(std::lround(fps));
        *den = 1;
    } else {
        *num = static_cast<int>(std::lround(fps * 1000));
        *den = 1000;
    }
    return true;
}

int evenDown(int v)
{
    return std::max(2, v & ~1);
}

} // namespace

Engine &Engine::instance()
{
    static Engine engine;
    return engine;
}

Engine::~Engine()
{
    // Process exit: end the session if the application did not, then libobs itself.
    uninit();
    m_runtime.shutdown();
}

// ---------------------------------------------------------------------------------------------
// Life

int Engine::init(const LMRInitParam *p)
{
    Lock lock(m_mutex);
    if (m_initialized)
        return LMR_ERROR_STATE;
    if (!p || p->canvasWidth > bounds::kMaxCanvasSide || p->canvasHeight > bounds::kMaxCanvasSide)
        return LMR_ERROR_INVALID_ARGUMENT;

    m_selectionCb = p->selectionCallback;
    m_eventCb = p->eventCallback;
    m_user = p->userData;
    m_canvasW = p->canvasWidth > 0 ? p->canvasWidth : 1920;
    m_canvasH = p->canvasHeight > 0 ? p->canvasHeight : 1080;
    m_pixelRatio = std::isfinite(p->devicePixelRatio) && p->devicePixelRatio > 0.f
                       ? std::clamp(p->devicePixelRatio, 0.25f, 8.f)
                       : 1.f;
    m_profile = OutputProfile();
    m_profileDirty = false;
    m_current.clear();
    m_outputLevel = 100;
    m_outputMuted = false;
    m_auxLevel = 100;
    m_auxMuted = false;
    m_auxId.clear();
    m_desktopId.clear();

    if (!m_runtime.start(wantedVideo(), m_profile.audio, dataFolder() + "/module-config")) {
        std::fprintf(stderr, "[lmr] engine start failed: %s\n", m_runtime.lastError().c_str());
        return LMR_ERROR_FAILED;
    }
    bounds::readGraphicsLimits();
    if (!m_normal.create("lmr_normal_scene") || !m_dirPreview.create("lmr_director_preview") ||
        !m_dirProgram.create("lmr_director_program")) {
        m_normal.destroy();
        m_dirPreview.destroy();
        m_dirProgram.destroy();
        m_runtime.stop();
        return LMR_ERROR_FAILED;
    }
    m_mode = p->sceneMode == LMR_SCENE_DIRECTOR ? LMR_SCENE_DIRECTOR : LMR_SCENE_NORMAL;
    m_previewTpl = (p->tpltMode >= 1 && p->tpltMode <= 4) ? p->tpltMode : 1;
    m_programTpl = (p->liveTpltMode >= 1 && p->liveTpltMode <= 4) ? p->liveTpltMode : m_previewTpl;
    m_previewCells = {{0, 1, 2, 3}};
    m_programCells = {{0, 1, 2, 3}};
    m_outputs.reset(new Outputs([this](int type, int code) { emitEvent(type, code); }));
    obs_add_tick_callback(&Engine::tick, this);
    m_initialized = true;

    loadSavedScene();

    if (p->previewWindow) {
        m_previewDisplay.reset(new Display);
        m_previewDisplay->create(p->previewWindow, p->previewWidth, p->previewHeight, m_pixelRatio);
        m_previewDisplay->setCanvas(m_canvasW, m_canvasH);
    }
    if (m_mode == LMR_SCENE_DIRECTOR && p->programWindow) {
        m_programDisplay.reset(new Display);
        m_programDisplay->create(p->programWindow, p->programWidth, p->programHeight, m_pixelRatio);
        m_programDisplay->setCanvas(m_canvasW, m_canvasH);
    }
    relayoutDirector();
    routeScenes();
    return LMR_OK;
}

void Engine::uninit()
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return;
    m_initialized = false;
    obs_remove_tick_callback(&Engine::tick, this);
    endRestoreWatch();
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        releaseSlotPreview(i);
    m_programDisplay.reset();
    m_previewDisplay.reset();
    if (m_previewShowing) {
        obs_source_dec_showing(m_dirPreview.source());
        m_previewShowing = false;
    }
    m_drag = Drag();
    if (m_outputs)
        m_outputs->shutdown();
    m_outputs.reset();
    obs_set_output_source(0, nullptr);
    obs_set_output_source(1, nullptr);
    obs_set_output_source(3, nullptr);
    m_auxSource = nullptr;
    m_desktopSource = nullptr;
    m_normal.destroy();
    m_dirPreview.destroy();
    m_dirProgram.destroy();
    m_mode = LMR_SCENE_NORMAL;
    for (auto &kv : m_sources) {
        for (auto &f : kv.second->filters)
            obs_source_filter_remove(kv.second->source, f.filter);
        if (kv.second->textBox)
            obs_source_filter_remove(kv.second->source, kv.second->textBox);
        obs_source_remove(kv.second->source);
    }
    m_sources.clear();
    m_current.clear();
    m_runtime.stop();
    m_selectionCb = nullptr;
    m_eventCb = nullptr;
    m_user = nullptr;
}

void Engine::emitEvent(int type, int code)
{
    LMREventCallback cb = m_eventCb;
    void *user = m_user;
    if (cb)
        cb(user, type, code);
}

int Engine::setNewSettings(int kind, const void *record)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!record)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (kind == LMR_SETTINGS_STREAM) {
        auto r = static_cast<const LMRStreamSettings *>(record);
        std::string server = str(r->server).substr(0, 2048);
        std::string key = str(r->key).substr(0, 256);
        m_outputs->setTarget(server, key);
        return LMR_OK;
    }
    if (kind != LMR_SETTINGS_OUTPUT)
        return LMR_ERROR_INVALID_ARGUMENT;

    auto r = static_cast<const LMROutputSettings *>(record);
    // NULL or empty texts and 0 numbers keep the current value; anything else out of range
    // refuses the whole record.
    auto given = [](const char *t) { return t && *t; };
    auto within = [](int v, int lo, int hi) { return v == 0 || (v >= lo && v <= hi); };
    int w = 0, h = 0, num = 0, den = 0;
    if ((given(r->resolution) && !parseSize(r->resolution, &w, &h)) ||
        (given(r->frameRate) && !parseFps(r->frameRate, &num, &den)) || !within(r->videoMode, 1, 2) ||
        !within(r->videoBitrate, 1, bounds::kMaxVideoBitrate) ||
        !within(r->keyframeInterval, 1, bounds::kMaxKeyframeSeconds) ||
        !within(r->audioBitrate, 1, bounds::kMaxAudioBitrate) || !within(r->audioSampleRate, 8000, 192000) ||
        !within(r->audioChannels, 1, 2) || !bounds::validUtf8(r->recordPath) ||
        str(r->recordPath).size() > bounds::kMaxPathBytes)
        return LMR_ERROR_INVALID_ARGUMENT;
    OutputProfile p = m_profile;
    if (w > 0 && h > 0) {
        p.width = evenDown(w);
        p.height = evenDown(h);
    }
    if (num > 0) {
        p.fpsNum = num;
        p.fpsDen = den;
    }
    if (r->videoMode)
        p.encode.videoMode = r->videoMode;
    if (r->videoBitrate)
        p.encode.videoBitrate = r->videoBitrate;
    if (r->keyframeInterval)
        p.encode.keyframeSeconds = r->keyframeInterval;
    if (r->audioBitrate)
        p.encode.audioBitrate = r->audioBitrate;
    if (r->audioSampleRate)
        p.audio.sampleRate = r->audioSampleRate;
    if (r->audioChannels)
        p.audio.channels = r->audioChannels;
    p.encode.recordFolder = str(r->recordPath);
    p.encode.recordMode = r->recordMode;
    m_profile = p;
    m_profileDirty = true;
    if (!m_outputs->anyActive())
        applyPendingProfile();
    return LMR_OK;
}

VideoFormat Engine::wantedVideo() const
{
    VideoFormat v;
    if (m_profile.width > 0 && m_profile.height > 0) {
        v.width = m_profile.width;
        v.height = m_profile.height;
    } else {
        // Following the canvas (a coordinate space of any shape): composed no larger than an
        // output profile could ask for.
        double w = m_canvasW, h = m_canvasH;
        double k = std::min({1.0, std::sqrt(static_cast<double>(bounds::kMaxOutputPixels) / (w * h)),
                             bounds::kMaxOutputSide / w, bounds::kMaxOutputSide / h});
        v.width = evenDown(static_cast<int>(w * k));
        v.height = evenDown(static_cast<int>(h * k));
    }
    v.fpsNum = m_profile.fpsNum;
    v.fpsDen = m_profile.fpsDen;
    return v;
}

void Engine::canvasFromOutput()
{
    const VideoFormat &v = m_runtime.video();
    if (m_profile.width > 0 && m_profile.height > 0) {
        m_canvasH = 1080;
        m_canvasW = static_cast<int>(1080.0f * static_cast<float>(v.width) / static_cast<float>(v.height));
    }
}

bool Engine::applyPendingProfile()
{
    if (!m_profileDirty)
        return true;
    if (m_outputs->anyActive() || !m_outputs->waitUntilReleased(3000))
        return false;
    bool ok = true;
    if (m_profile.audio != m_runtime.audio()) {
        // libobs cannot change the audio format under live sources: rebuild the scene around it.
        OBSData saved = serializeScene();
        std::string current = m_current;
        m_outputs->shutdown();
        obs_set_output_source(1, nullptr);
        obs_set_output_source(3, nullptr);
        m_auxSource = nullptr;
        m_desktopSource = nullptr;
        for (Scene *sc : scenes())
            sc->clear();
        std::array<SlotPreview, LMR_SLOT_COUNT> previews;
        for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
            SlotPreview &p = m_slotPreviews[static_cast<size_t>(i)];
            if (p.display) {
                previews[static_cast<size_t>(i)].name = p.name;
                previews[static_cast<size_t>(i)].window = p.window;
                previews[static_cast<size_t>(i)].width = p.width;
                previews[static_cast<size_t>(i)].height = p.height;
            }
            releaseSlotPreview(i);
        }
        for (auto &kv : m_sources)
            obs_source_remove(kv.second->source);
        m_sources.clear();
        if (!m_runtime.resetAudio(m_profile.audio)) {
            blog(LOG_WARNING, "audio format %d Hz/%d ch refused", m_profile.audio.sampleRate,
                 m_profile.audio.channels);
            m_profile.audio = m_runtime.audio();
            ok = false;
        }
        restoreScene(saved);
        m_current = entry(current) ? current : std::string();
        relayoutDirector();
        for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
            const SlotPreview &p = previews[static_cast<size_t>(i)];
            if (p.window)
                showSlotPreview(i, p.name, p.window, p.width, p.height);
        }
        applyAudioDevice(true);
        applyAudioDevice(false);
    }
    VideoFormat v = wantedVideo();
    if (v != m_runtime.video()) {
        if (m_runtime.resetVideo(v)) {
            canvasFromOutput();
            for (Display *d : {m_previewDisplay.get(), m_programDisplay.get()})
                if (d)
                    d->setCanvas(m_canvasW, m_canvasH);
            relayoutDirector();
            applyAllTransforms();
        } else {
            ok = false;
        }
    }
    m_outputs->setEncodeSettings(m_profile.encode);
    m_profileDirty = false;
    return ok;
}

int Engine::startStreaming()
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (m_outputs->streaming())
        return LMR_ERROR_STATE;
    applyPendingProfile();
    // Timed data belongs to the stream it was given for.
    clearSei();
    return m_outputs->startStreaming();
}

void Engine::stopStreaming()
{
    Lock lock(m_mutex);
    if (m_initialized)
        m_outputs->stopStreaming();
    clearSei();
}

int Engine::startRecording()
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (m_outputs->recording())
        return LMR_ERROR_STATE;
    applyPendingProfile();
    return m_outputs->startRecording();
}

void Engine::stopRecording()
{
    Lock lock(m_mutex);
    if (m_initialized)
        m_outputs->stopRecording();
}

std::string Engine::recordingPath()
{
    Lock lock(m_mutex);
    return m_outputs ? m_outputs->recordingPath() : std::string();
}

int Engine::handleSei(const char *data, int length, int expirySeconds)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!m_outputs->streaming())
        return LMR_ERROR_STATE;
    return submitSei(data, length, expirySeconds);
}

// ---------------------------------------------------------------------------------------------
// Sources

SourceEntry *Engine::entry(const std::string &name)
{
    auto it = m_sources.find(name);
    return it == m_sources.end() ? nullptr : it->second.get();
}

SourceEntry *Engine::currentEntry()
{
    return m_current.empty() ? nullptr : entry(m_current);
}

SceneItem *Engine::editItem(const std::string &name)
{
    return editScene().find(name);
}

OBSSource Engine::makeObsSource(int type, const std::string &name, obs_data_t *config)
{
    const char *id = kinds::obsSourceId(type);
    if (!id)
        return nullptr;
    OBSData settings = kinds::obsSettings(type, config);
    OBSSourceAutoRelease src = obs_source_create_private(id, name.c_str(), settings);
    return OBSSource(src.Get());
}

void Engine::applyConfig(SourceEntry &e)
{
    OBSData settings = kinds::obsSettings(e.type, e.config);
    obs_source_update(e.source, settings);
    if (e.type == LMR_SOURCE_TEXT) {
        OBSData box = kinds::textBoxSettings(e.config);
        if (!e.textBox) {
            OBSSourceAutoRelease f = obs_source_create_private(kTextBoxFilterId, "lmr_text_box", box);
            e.textBox = f.Get();
            if (e.textBox)
                obs_source_filter_add(e.source, e.textBox);
            // The box must sit under every other filter (scroll moves the boxed text).
            if (e.textBox)
                for (size_t i = 0; i < e.filters.size(); ++i)
                    obs_source_filter_set_order(e.source, e.textBox, OBS_ORDER_MOVE_UP);
        } else {
            obs_source_update(e.textBox, box);
        }
    }
}

SourceEntry *Engine::createEntry(int type, const std::string &name, obs_data_t *config)
{
    OBSSource src = makeObsSource(type, name, config);
    if (!src)
        return nullptr;
    auto e = std::make_unique<SourceEntry>();
    e->name = name;
    e->type = type;
    e->config = config;
    e->source = src;
    SourceEntry *ref = e.get();
    m_sources[name] = std::move(e);
    if (type == LMR_SOURCE_TEXT)
        applyConfig(*ref);
    applyVolume(*ref);
    return ref;
}

int Engine::addSource(int type, const std::string &name, obs_data_t *config, bool visible, int position,
                      int boundType, bool selectIt)
{
    SourceEntry *created = createEntry(type, name, config);
    if (!created)
        return kinds::obsSourceId(type) ? LMR_ERROR_UNSUPPORTED : LMR_ERROR_INVALID_ARGUMENT;
    OBSSource src = created->source;

    int slot = -1;
    bool video = false;
    if (slotOf(name, &slot, &video)) {
        // Director slot sources are placed by the templates, not by position.
        relayoutDirector();
        if (selectIt) {
            m_current = name;
            notifySelection();
        }
        return slot;
    }
    int index = editScene().add(name, src, position);
    if (index < 0) {
        obs_source_remove(src);
        m_sources.erase(name);
        return LMR_ERROR_FAILED;
    }
    if (type == LMR_SOURCE_TEXT) {
        // Text measures itself on the next video frame; wait for it so that the new source is
        // placed (and reported) at its real size.
        for (int i = 0; i < 200 && !obs_source_get_width(src); ++i)
            os_sleep_ms(5);
    }
    SceneItem *si = editScene().find(name);
    si->visible = visible;
    obs_sceneitem_set_visible(si->item, visible);
    placeNew(*si, type, boundType == LMR_BOUND_KEEP_ASPECT ? LMR_BOUND_KEEP_ASPECT : LMR_BOUND_FREE);
    if (selectIt) {
        m_current = name;
        notifySelection();
    }
    return index;
}

int Engine::createSource(int type, const char *name, const void *settings, int visible, int position)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    std::string n = str(name);
    if (!bounds::validName(name) || !kinds::isKnownType(type) || !settings)
        return LMR_ERROR_INVALID_ARGUMENT;
    int slot = -1;
    bool slotVideo = true;
    if (slotOf(n, &slot, &slotVideo) && !slotVideo)
        return createPlaceholder(slot, type, settings); // director.cpp
    if (entry(n))
        return LMR_ERROR_EXISTS;
    OBSData config = kinds::configFromRecord(type, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (type == LMR_SOURCE_MEDIA || type == LMR_SOURCE_IMAGE) {
        // A missing file would only ever show nothing: refuse it so the caller can say so.
        const char *path = obs_data_get_string(config, type == LMR_SOURCE_MEDIA ? "input" : "file");
        bool local = type == LMR_SOURCE_IMAGE || obs_data_get_bool(config, "isLocalFile");
        if (!*path || (local && !os_file_exists(path)))
            return LMR_ERROR_FAILED;
    }
    bool shown = visible != 0 && kinds::recordVisible(type, settings);
    return addSource(type, n, config, shown, position, kinds::recordBoundType(type, settings), true);
}

int Engine::createCameraList(const char *name, LMRCameraList *list, int visible, int position)
{
    Lock lock(m_mutex);
    // A list is always left countable, so that releasing it after a failed call is safe.
    if (list)
        std::memset(list, 0, sizeof *list);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!list || str(name).empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    std::memset(list, 0, sizeof *list);
    int count = camera::enumerate(list);
    if (SourceEntry *e = entry(name)) {
        if (e->type != LMR_SOURCE_CAMERA)
            return LMR_ERROR_EXISTS;
        return count;
    }
    OBSDataAutoRelease config = obs_data_create();
    if (count > 0) {
        obs_data_set_string(config, "deviceId", list->items[0].id);
        obs_data_set_string(config, "deviceName", list->items[0].name);
    }
    addSource(LMR_SOURCE_CAMERA, name, config, visible != 0, position, LMR_BOUND_KEEP_ASPECT, false);
    return count;
}

// A selector's list source: made empty on first use so the list reflects what it can capture;
// a name held by a source of another kind is refused.
int Engine::ensureListSource(int type, const char *name, int visible, int position, SourceEntry **out)
{
    SourceEntry *e = entry(name);
    if (e && e->type != type)
        return LMR_ERROR_EXISTS;
    if (!e) {
        OBSDataAutoRelease config = obs_data_create();
        addSource(type, name, config, visible != 0, position, LMR_BOUND_KEEP_ASPECT, false);
        e = entry(name);
    }
    *out = e;
    return LMR_OK;
}

int Engine::createMonitorList(const char *name, LMRMonitorList *list, int visible, int position)
{
    Lock lock(m_mutex);
    // A list is always left countable, so that releasing it after a failed call is safe.
    if (list)
        std::memset(list, 0, sizeof *list);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!list || str(name).empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    std::memset(list, 0, sizeof *list);
    SourceEntry *e = nullptr;
    if (int error = ensureListSource(LMR_SOURCE_MONITOR, name, visible, position, &e))
        return error;
    obs_properties_t *props = e ? obs_source_properties(e->source) : obs_get_source_properties("xshm_input");
    obs_property_t *p = props ? obs_properties_get(props, "screen") : nullptr;
    size_t n = p ? obs_property_list_item_count(p) : 0;
    for (size_t i = 0; i < n && list->count < LMR_MAX_LIST_ITEMS; ++i) {
        LMRMonitorItem &item = list->items[list->count++];
        item.monitor = static_cast<int32_t>(obs_property_list_item_int(p, i));
        item.name = strdup(obs_property_list_item_name(p, i));
    }
    obs_properties_destroy(props);
    return list->count;
}

int Engine::createWindowList(int type, const char *name, LMRWindowList *list, int visible, int position)
{
    Lock lock(m_mutex);
    // A list is always left countable, so that releasing it after a failed call is safe.
    if (list)
        std::memset(list, 0, sizeof *list);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!list || str(name).empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    std::memset(list, 0, sizeof *list);
    SourceEntry *e = nullptr;
    if (int error = ensureListSource(type, name, visible, position, &e))
        return error;
    obs_properties_t *props =
        e ? obs_source_properties(e->source) : obs_get_source_properties("xcomposite_input");
    obs_property_t *p = props ? obs_properties_get(props, "capture_window") : nullptr;
    size_t n = p ? obs_property_list_item_count(p) : 0;
    for (size_t i = 0; i < n && list->count < LMR_MAX_LIST_ITEMS; ++i) {
        const char *id = obs_property_list_item_string(p, i);
        if (!id || !*id)
            continue;
        LMRWindowItem &item = list->items[list->count++];
        item.id = strdup(id);
        item.name = strdup(obs_property_list_item_name(p, i));
    }
    obs_properties_destroy(props);
    return list->count;
}

int Engine::updateSourceSetting(int type, const void *settings)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!settings || !kinds::isKnownType(type))
        return LMR_ERROR_INVALID_ARGUMENT;
    SourceEntry *e = currentEntry();
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    if (e->type != type)
        return LMR_ERROR_INVALID_ARGUMENT;
    OBSData config = kinds::mergeRecord(type, e->config, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    e->config = config;
    applyConfig(*e);
    int bound = kinds::recordBoundType(type, settings);
    if (SceneItem *si = editItem(e->name)) {
        if (bound == LMR_BOUND_FREE || bound == LMR_BOUND_KEEP_ASPECT)
            si->t.boundType = bound;
        refreshNaturalSize(*si, e->type);
        applyTransform(*si);
    }
    return LMR_OK;
}

bool Engine::getSourceSetting(const char *name, int *type, void **settings)
{
    Lock lock(m_mutex);
    if (type)
        *type = -1;
    if (settings)
        *settings = nullptr;
    if (!m_initialized)
        return false;
    SourceEntry *e = entry(str(name));
    if (!e)
        return false;
    SceneItem *si = editItem(e->name);
    if (type)
        *type = e->type;
    if (settings)
        *settings = kinds::makeRecord(e->type, e->config, si ? si->visible : true,
                                      si ? si->t.boundType : LMR_BOUND_FREE);
    return true;
}

int Engine::renameSource(const char *newName, const char *name)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    std::string to = str(newName), from = str(name);
    if (!bounds::validName(newName) || from.empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    auto it = m_sources.find(from);
    if (it == m_sources.end())
        return LMR_ERROR_NOT_FOUND;
    if (to == from)
        return LMR_OK;
    // A director slot's sources are known by their names: they neither take nor give up one.
    if (slotOf(from, nullptr, nullptr) || slotOf(to, nullptr, nullptr))
        return LMR_ERROR_INVALID_ARGUMENT;
    if (entry(to))
        return LMR_ERROR_EXISTS;
    std::unique_ptr<SourceEntry> e = std::move(it->second);
    m_sources.erase(it);
    e->name = to;
    obs_source_set_name(e->source, to.c_str());
    m_sources[to] = std::move(e);
    for (Scene *sc : scenes())
        sc->rename(from, to);
    for (SlotPreview &p : m_slotPreviews)
        if (p.name == from)
            p.name = to;
    if (m_drag.name == from)
        m_drag.name = to;
    if (m_current == from) {
        m_current = to;
        notifySelection();
    }
    return LMR_OK;
}

int Engine::enumSources(char *names[LMR_MAX_LIST_ITEMS], int *count)
{
    Lock lock(m_mutex);
    if (count)
        *count = 0;
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!names || !count)
        return LMR_ERROR_INVALID_ARGUMENT;
    int n = 0;
    for (const SceneItem &si : editScene().items()) {
        if (n >= LMR_MAX_LIST_ITEMS)
            break;
        names[n++] = strdup(si.name.c_str());
    }
    *count = n;
    return n;
}

void Engine::notifySelection()
{
    refreshSelectionFrame();
    LMRSelectionCallback cb = m_selectionCb;
    if (!cb)
        return;
    SourceEntry *e = currentEntry();
    if (!e) {
        cb(m_user, nullptr, -1, nullptr);
        return;
    }
    SceneItem *si = editItem(e->name);
    void *record =
        kinds::makeRecord(e->type, e->config, si ? si->visible : true, si ? si->t.boundType : LMR_BOUND_FREE);
    std::string name = e->name;
    cb(m_user, name.c_str(), e->type, record);
    kinds::freeRecord(e->type, record);
}

void Engine::select(const char *name)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return;
    std::string n = str(name);
    // Director slot sources can be chosen (and edited) even while no template cell shows them.
    bool selectable = editItem(n) || (entry(n) && slotOf(n, nullptr, nullptr));
    m_current = selectable ? n : std::string();
    notifySelection();
}

int Engine::setVisible(const char *name, bool visible)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    SceneItem *si = editItem(str(name));
    if (!si)
        return LMR_ERROR_NOT_FOUND;
    si->visible = visible;
    obs_sceneitem_set_visible(si->item, visible);
    return LMR_OK;
}

void Engine::moveCurrent(int direction)
{
    Lock lock(m_mutex);
    if (!m_initialized || m_current.empty())
        return;
    Scene &s = editScene();
    int i = s.indexOf(m_current);
    if (i < 0)
        return;
    int last = static_cast<int>(s.items().size()) - 1;
    switch (direction) {
    case LMR_MOVE_UP:
        s.move(m_current, std::min(last, i + 1));
        break;
    case LMR_MOVE_DOWN:
        s.move(m_current, std::max(0, i - 1));
        break;
    case LMR_MOVE_TOP:
        s.move(m_current, last);
        break;
    case LMR_MOVE_BOTTOM:
        s.move(m_current, 0);
        break;
    default:
        break;
    }
}

void Engine::destroyEntry(const std::string &name)
{
    for (Scene *sc : scenes())
        sc->remove(name);
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        if (m_slotPreviews[i].source && obs_source_get_name(m_slotPreviews[i].source) == name)
            releaseSlotPreview(i);
    if (m_drag.name == name)
        m_drag = Drag();
    auto it = m_sources.find(name);
    if (it == m_sources.end())
        return;
    obs_source_remove(it->second->source);
    m_sources.erase(it);
}

void Engine::removeCurrent()
{
    Lock lock(m_mutex);
    if (!m_initialized || m_current.empty())
        return;
    std::string name = m_current;
    m_current.clear();
    destroyEntry(name);
    if (slotOf(name, nullptr, nullptr))
        relayoutDirector();
    notifySelection();
}

// ---------------------------------------------------------------------------------------------
// Transforms

void Engine::placeNew(SceneItem &si, int type, int boundType)
{
    SourceEntry *e = entry(si.name);
    uint32_t w = e ? obs_source_get_width(e->source) : 0;
    uint32_t h = e ? obs_source_get_height(e->source) : 0;
    si.t = defaultPlacement(type, w, h, m_canvasW, m_canvasH, boundType);
    applyTransform(si);
}

void Engine::refreshNaturalSize(SceneItem &si, int type)
{
    SourceEntry *e = entry(si.name);
    if (!e)
        return;
    uint32_t w = obs_source_get_width(e->source), h = obs_source_get_height(e->source);
    if (!w || !h || (w == si.t.natW && h == si.t.natH))
        return;
    if (!si.t.sized && !si.t.userSet) {
        Transform t = defaultPlacement(type, w, h, m_canvasW, m_canvasH, si.t.boundType);
        t.rotation = si.t.rotation;
        t.flipH = si.t.flipH;
        t.flipV = si.t.flipV;
        if (t.rotatedSideways()) {
            std::swap(t.w, t.h);
            t.x = (m_canvasW - t.w) / 2;
            t.y = (m_canvasH - t.h) / 2;
        }
        si.t = t;
    } else {
        followNaturalSize(si.t, w, h);
    }
}

void Engine::applyTransform(SceneItem &si)
{
    // Whatever moved the box (a call, the mouse, a changed source, the scene file), libobs only
    // ever sees finite values in range; the item keeps the clamped values so reports match.
    bounds::clampTransform(si.t, m_canvasW, m_canvasH);
    const VideoFormat &v = m_runtime.video();
    const double kx = static_cast<double>(v.width) / m_canvasW;
    const double ky = static_cast<double>(v.height) / m_canvasH;
    const Transform &t = si.t;
    obs_transform_info info = {};
    info.pos.x = static_cast<float>((t.x + t.w / 2) * kx);
    info.pos.y = static_cast<float>((t.y + t.h / 2) * ky);
    info.rot = static_cast<float>(t.rotation);
    info.alignment = OBS_ALIGN_CENTER;
    info.bounds_alignment = OBS_ALIGN_CENTER;
    const double lw = t.localW() * (t.rotatedSideways() ? ky : kx);
    const double lh = t.localH() * (t.rotatedSideways() ? kx : ky);
    const float sx = t.flipH ? -1.f : 1.f, sy = t.flipV ? -1.f : 1.f;
    if (t.boundType == LMR_BOUND_KEEP_ASPECT || !t.natW || !t.natH) {
        info.bounds_type = t.boundType == LMR_BOUND_KEEP_ASPECT ? OBS_BOUNDS_SCALE_INNER : OBS_BOUNDS_STRETCH;
        info.bounds.x = static_cast<float>(lw);
        info.bounds.y = static_cast<float>(lh);
        info.scale.x = sx;
        info.scale.y = sy;
    } else {
        info.bounds_type = OBS_BOUNDS_NONE;
        info.scale.x = static_cast<float>(lw / t.natW) * sx;
        info.scale.y = static_cast<float>(lh / t.natH) * sy;
    }
    obs_sceneitem_defer_update_begin(si.item);
    obs_sceneitem_set_info(si.item, &info);
    obs_sceneitem_crop crop = {t.cropLeft, t.cropTop, t.cropRight, t.cropBottom};
    obs_sceneitem_set_crop(si.item, &crop);
    obs_sceneitem_defer_update_end(si.item);
    if (si.name == m_current)
        refreshSelectionFrame();
}

void Engine::applyAllTransforms()
{
    for (Scene *sc : scenes())
        for (SceneItem &si : sc->items())
            applyTransform(si);
}

bool Engine::getTransform(const char *name, int *x, int *y, int *w, int *h)
{
    Lock lock(m_mutex);
    int vals[4] = {0, 0, 0, 0};
    bool found = false;
    if (m_initialized) {
        if (SceneItem *si = editItem(str(name))) {
            if (SourceEntry *e = entry(si->name))
                refreshNaturalSize(*si, e->type);
            bounds::clampTransform(si->t, m_canvasW, m_canvasH);
            vals[0] = static_cast<int>(std::lround(si->t.x));
            vals[1] = static_cast<int>(std::lround(si->t.y));
            vals[2] = static_cast<int>(std::lround(si->t.w));
            vals[3] = static_cast<int>(std::lround(si->t.h));
            found = true;
        }
    }
    if (x)
        *x = vals[0];
    if (y)
        *y = vals[1];
    if (w)
        *w = vals[2];
    if (h)
        *h = vals[3];
    return found;
}

bool Engine::setTransform(const char *name, int x, int y, int w, int h)
{
    Lock lock(m_mutex);
    if (!m_initialized || !bounds::transformInRange(x, y, w, h, m_canvasW, m_canvasH))
        return false;
    SceneItem *si = editItem(str(name));
    if (!si)
        return false;
    if (SourceEntry *e = entry(si->name))
        refreshNaturalSize(*si, e->type);
    si->t.x = x;
    si->t.y = y;
    si->t.w = w;
    si->t.h = h;
    si->t.userSet = true;
    applyTransform(*si);
    return true;
}

void Engine::videoInfo(int *canvasW, int *canvasH, int *outW, int *outH)
{
    Lock lock(m_mutex);
    const VideoFormat &v = m_runtime.video();
    bool on = m_initialized;
    if (canvasW)
        *canvasW = on ? m_canvasW : 0;
    if (canvasH)
        *canvasH = on ? m_canvasH : 0;
    if (outW)
        *outW = on ? (m_profile.width > 0 ? v.width : m_canvasW) : 0;
    if (outH)
        *outH = on ? (m_profile.height > 0 ? v.height : m_canvasH) : 0;
}

void Engine::rotate(int degrees)
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    Transform &t = si->t;
    double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
    t.rotation = ((t.rotation + degrees) % 360 + 360) % 360;
    std::swap(t.w, t.h);
    t.x = cx - t.w / 2;
    t.y = cy - t.h / 2;
    applyTransform(*si);
}

void Engine::flip(bool horizontal)
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    // Flips are about the screen axes; in the item's own frame they swap when it lies sideways.
    bool local = si->t.rotatedSideways() ? !horizontal : horizontal;
    if (local)
        si->t.flipH = !si->t.flipH;
    else
        si->t.flipV = !si->t.flipV;
    applyTransform(*si);
}

void Engine::resetFlip()
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    si->t.flipH = si->t.flipV = false;
    applyTransform(*si);
}

void Engine::setBoundType(int boundType)
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si || (boundType != LMR_BOUND_FREE && boundType != LMR_BOUND_KEEP_ASPECT))
        return;
    si->t.boundType = boundType;
    applyTransform(*si);
}

void Engine::stretchToScreen()
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    Transform &t = si->t;
    SourceEntry *e = entry(si->name);
    if (e)
        refreshNaturalSize(*si, e->type);
    if (t.boundType == LMR_BOUND_KEEP_ASPECT && t.natW && t.natH) {
        // Keep the content's shape: the largest box of its aspect that fits.
        double nw = t.rotatedSideways() ? t.natH : t.natW, nh = t.rotatedSideways() ? t.natW : t.natH;
        double s = std::min(m_canvasW / nw, m_canvasH / nh);
        t.w = nw * s;
        t.h = nh * s;
        t.x = (m_canvasW - t.w) / 2;
        t.y = (m_canvasH - t.h) / 2;
    } else {
        t.x = 0;
        t.y = 0;
        t.w = m_canvasW;
        t.h = m_canvasH;
    }
    t.userSet = true;
    applyTransform(*si);
}

void Engine::resumeDisplay()
{
    Lock lock(m_mutex);
    SceneItem *si = m_initialized ? editItem(m_current) : nullptr;
    if (!si)
        return;
    SourceEntry *e = entry(si->name);
    if (e)
        refreshNaturalSize(*si, e->type);
    Transform &t = si->t;
    if (!t.natW || !t.natH)
        return;
    double cx = t.x + t.w / 2, cy = t.y + t.h / 2;
    t.w = t.rotatedSideways() ? t.natH : t.natW;
    t.h = t.rotatedSideways() ? t.natW : t.natH;
    t.x = cx - t.w / 2;
    t.y = cy - t.h / 2;
    t.userSet = true;
    applyTransform(*si);
}

void Engine::tick(void *param, float)
{
    auto self = static_cast<Engine *>(param);
    std::unique_lock<std::recursive_mutex> lock(self->m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !self->m_initialized)
        return;
    // The restored scene has rendered a few frames: it does not kill the engine.
    if (self->m_restoreWatch && obs_get_total_frames() >= self->m_restoreFramesFrom + 3)
        self->endRestoreWatch();
    for (Scene *sc : self->scenes())
        for (SceneItem &si : sc->items()) {
            SourceEntry *e = self->entry(si.name);
            if (!e)
                continue;
            uint32_t w = obs_source_get_width(e->source), h = obs_source_get_height(e->source);
            if (w && h && (w != si.t.natW || h != si.t.natH)) {
                self->refreshNaturalSize(si, e->type);
                self->applyTransform(si);
            }
        }
}

// ---------------------------------------------------------------------------------------------
// Filters

FilterState *Engine::findFilter(SourceEntry &e, const std::string &name)
{
    for (auto &f : e.filters)
        if (f.name == name)
            return &f;
    return nullptr;
}

void Engine::applyFilter(SourceEntry &e, FilterState &f)
{
    filters::Mapping m = filters::mapping(f.name, f.kind, f.record);
    if (!f.filter || std::strcmp(obs_source_get_id(f.filter), m.id) != 0) {
        if (f.filter)
            obs_source_filter_remove(e.source, f.filter);
        OBSSourceAutoRelease created = obs_source_create_private(m.id, f.name.c_str(), m.settings);
        f.filter = created.Get();
        if (f.filter)
            obs_source_filter_add(e.source, f.filter);
    } else {
        obs_source_update(f.filter, m.settings);
    }
}

int Engine::updateFilter(int kind, const void *record, const char *filterName, const char *sourceName)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    std::string fname = str(filterName);
    if (!bounds::validName(filterName) || !record || !filters::isKnownKind(kind) ||
        (sourceName && !bounds::validUtf8(sourceName)))
        return LMR_ERROR_INVALID_ARGUMENT;
    SourceEntry *e = sourceName ? entry(sourceName) : currentEntry();
    if (sourceName && !*sourceName)
        e = currentEntry();
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    OBSData data = filters::recordToData(kind, record);
    if (!data)
        return LMR_ERROR_INVALID_ARGUMENT;
    FilterState *f = findFilter(*e, fname);
    if (f && f->kind != kind)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (!f) {
        e->filters.push_back(FilterState());
        f = &e->filters.back();
        f->name = fname;
        f->kind = kind;
    }
    f->record = data;
    applyFilter(*e, *f);
    if (!f->filter) {
        e->filters.pop_back();
        return LMR_ERROR_UNSUPPORTED;
    }
    if (SceneItem *si = editItem(e->name)) {
        refreshNaturalSize(*si, e->type);
        applyTransform(*si);
    }
    return LMR_OK;
}

bool Engine::getFilter(const char *filterName, int kind, void *record, const char *sourceName)
{
    Lock lock(m_mutex);
    if (!m_initialized || !record)
        return false;
    SourceEntry *e = (sourceName && *sourceName) ? entry(sourceName) : currentEntry();
    if (!e)
        return false;
    FilterState *f = findFilter(*e, str(filterName));
    if (!f || f->kind != kind)
        return false;
    filters::dataToRecord(kind, f->record, record);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Audio

void Engine::applyVolume(SourceEntry &e)
{
    float master = m_outputMuted ? 0.f : m_outputLevel / 100.f;
    obs_source_set_volume(e.source, master * e.volume / 100.f);
    obs_source_set_muted(e.source, e.muted);
    obs_source_set_monitoring_type(e.source, static_cast<obs_monitoring_type>(e.monitorType));
}

void Engine::applyAudioDevice(bool aux)
{
    OBSSource &src = aux ? m_auxSource : m_desktopSource;
    const std::string &id = aux ? m_auxId : m_desktopId;
    const uint32_t channel = aux ? 3 : 1;
    if (id == "disabled" || id.empty()) {
        obs_set_output_source(channel, nullptr);
        src = nullptr;
        return;
    }
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "device_id", id.c_str());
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
    float own = aux ? (m_auxMuted ? 0.f : m_auxLevel / 100.f) : 1.f;
    obs_source_set_volume(src, master * own);
}

void Engine::setOutputLevel(int level)
{
    Lock lock(m_mutex);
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
    if (hasAudio)
        *hasAudio = e && (obs_source_get_output_flags(e->source) & OBS_SOURCE_AUDIO);
    return e != nullptr;
}

int Engine::audioDevices(LMRAudioDeviceList *list, char **aux, char **desktop)
{
    Lock lock(m_mutex);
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
