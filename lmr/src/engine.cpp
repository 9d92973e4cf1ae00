// The engine facade: life of a session (start, stop, output profile, outputs).
#include "engine.h"

#include "bounds.h"
#include "camerasv4l2.h"
#include "display.h"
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

namespace {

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
    // A frame rate of "0" (a live configuration without one) keeps the current rate as 0 does.
    const bool fpsGiven = given(r->frameRate) && std::strtod(r->frameRate, nullptr) != 0.0;
    auto within = [](int v, int lo, int hi) { return v == 0 || (v >= lo && v <= hi); };
    int w = 0, h = 0, num = 0, den = 0;
    if ((given(r->resolution) && !parseSize(r->resolution, &w, &h)) ||
        (fpsGiven && !parseFps(r->frameRate, &num, &den)) || !within(r->videoMode, 1, 2) ||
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

int Engine::outputStats(int output, LMROutputStats *stats)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!stats || (output != LMR_EVENT_TYPE_STREAM && output != LMR_EVENT_TYPE_RECORD))
        return LMR_ERROR_INVALID_ARGUMENT;
    return m_outputs->stats(output, stats) ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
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

} // namespace lmr
