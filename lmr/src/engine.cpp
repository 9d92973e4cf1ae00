// The engine's session: libobs, the scenes, the saved scene and the displays; the parts do the
// rest, each entry point reaching them through the guard in engine.h.
#include "engine.h"

#include "bounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lmr {

Engine &Engine::instance()
{
    // A function-local static, made on first use and destroyed at process exit, which runs the
    // destructor below.
    static Engine engine;
    return engine;
}

Engine::Engine() : m_parts(m_state)
{
}

Engine::~Engine()
{
    // Process exit: end the session if the application did not, then libobs itself.
    uninit();
    // The runtime is shut down after uninit, which stops it only when a session was started.
    m_state.runtime.shutdown();
}

int Engine::init(const LMRInitParam *p)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_state.initialized)
        return LMR_ERROR_STATE;
    // Zero sizes pass this check and fall back to 1920x1080 below; only oversized sides are
    // refused.
    if (!p || p->canvasWidth > bounds::kMaxCanvasSide || p->canvasHeight > bounds::kMaxCanvasSide)
        return LMR_ERROR_INVALID_ARGUMENT;

    EngineState &s = m_state;
    s.selectionCb = p->selectionCallback;
    s.eventCb = p->eventCallback;
    s.user = p->userData;
    s.canvasW = p->canvasWidth > 0 ? p->canvasWidth : 1920;
    s.canvasH = p->canvasHeight > 0 ? p->canvasHeight : 1080;
    // A non-finite or non-positive ratio becomes 1; any other ratio is held to 0.25 through 8.
    s.pixelRatio = std::isfinite(p->devicePixelRatio) && p->devicePixelRatio > 0.f
                       ? std::clamp(p->devicePixelRatio, 0.25f, 8.f)
                       : 1.f;
    s.current.clear();
    m_parts.mixer.startSession();

    // The video and audio settings come from the output part, and the module configuration lives
    // under the data folder.
    if (!s.runtime.start(m_parts.output.wantedVideo(), m_parts.output.wantedAudio(),
                         m_parts.folder.path() + "/module-config")) {
        std::fprintf(stderr, "[lmr] engine start failed: %s\n", s.runtime.lastError().c_str());
        return LMR_ERROR_FAILED;
    }
    bounds::readGraphicsLimits();
    // If any of the three scenes fails, all three are destroyed and libobs is stopped, so a failed
    // init leaves nothing running.
    if (!s.normal.create("lmr_normal_scene") || !s.dirPreview.create("lmr_director_preview") ||
        !s.dirProgram.create("lmr_director_program")) {
        s.normal.destroy();
        s.dirPreview.destroy();
        s.dirProgram.destroy();
        s.runtime.stop();
        return LMR_ERROR_FAILED;
    }
    s.mode = p->sceneMode == LMR_SCENE_DIRECTOR ? LMR_SCENE_DIRECTOR : LMR_SCENE_NORMAL;
    m_parts.director.startSession(p->tpltMode, p->liveTpltMode);
    m_parts.output.startSession();
    // The tick is registered before initialized is set, but tick returns at once until that flag
    // is true.
    obs_add_tick_callback(&Engine::tick, this);
    s.initialized = true;
    // Devices chosen before the start.
    m_parts.mixer.applyAudioDevice(true);
    m_parts.mixer.applyAudioDevice(false);

    // The saved scene is restored before the displays are made and before the director lays out
    // and routes the scenes.
    m_parts.persistence.loadSavedScene();

    if (p->previewWindow)
        m_parts.displays.createPreview(p->previewWindow, p->previewWidth, p->previewHeight);
    if (s.mode == LMR_SCENE_DIRECTOR && p->programWindow)
        m_parts.displays.createProgram(p->programWindow, p->programWidth, p->programHeight);
    m_parts.director.relayoutAll();
    m_parts.director.routeScenes();
    return LMR_OK;
}

void Engine::uninit()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    EngineState &s = m_state;
    if (!s.initialized)
        return;
    // The flag is cleared first, so a tick that still gets the lock returns at once.
    s.initialized = false;
    obs_remove_tick_callback(&Engine::tick, this);
    m_parts.persistence.endRestoreWatch();
    m_parts.director.endSession();
    m_parts.displays.destroyAll();
    m_parts.mouse.cancelDrag();
    m_parts.director.stopShowingPreview();
    m_parts.output.endSession();
    // Channels 1 and 3 are the ones applyAudioDevice uses for the desktop and aux devices.
    obs_set_output_source(0, nullptr);
    obs_set_output_source(1, nullptr);
    obs_set_output_source(3, nullptr);
    m_parts.levels.release();
    m_parts.mixer.endSession();
    s.normal.destroy();
    s.dirPreview.destroy();
    s.dirProgram.destroy();
    s.mode = LMR_SCENE_NORMAL;
    // Each source first loses its filters and the engine's extra filters, then it is removed from
    // libobs.
    for (auto &kv : s.sources) {
        for (auto &f : kv.second->filters)
            obs_source_filter_remove(kv.second->source, f.filter);
        if (kv.second->textBox)
            obs_source_filter_remove(kv.second->source, kv.second->textBox);
        if (kv.second->directDraw)
            obs_source_filter_remove(kv.second->source, kv.second->directDraw);
        if (kv.second->rgbFrames)
            obs_source_filter_remove(kv.second->source, kv.second->rgbFrames);
        obs_source_remove(kv.second->source);
    }
    s.sources.clear();
    s.current.clear();
    s.runtime.stop();
    s.selectionCb = nullptr;
    s.eventCb = nullptr;
    s.user = nullptr;
}

void Engine::tick(void *param, float)
{
    auto self = static_cast<Engine *>(param);
    // A try-lock: while an entry point holds the mutex, the tick is skipped rather than blocking
    // libobs' thread.
    std::unique_lock<std::recursive_mutex> lock(self->m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !self->m_state.initialized)
        return;
    self->m_parts.persistence.tick();
    self->m_parts.editor.followNaturalSizes();
}

} // namespace lmr
