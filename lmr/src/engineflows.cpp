/*
 * Coordinates calls that reach across several engine parts: creating, renaming and removing
 * sources, switching the scene mode, and tearing the scene down and rebuilding it when the audio
 * format or the canvas changes. Every create call ends in placeSlotSource, which relays out the
 * director only for a newly added name that belongs to a director slot. Removal goes through
 * forget, which tells the director and the mouse editor before the library destroys the entry.
 * rebuildSceneAround and canvasChanged are the callbacks OutputControl makes through SceneHost.
 */
#include "engineflows.h"

#include "audiomixer.h"
#include "director.h"
#include "displays.h"
#include "mouseeditor.h"
#include "sceneeditor.h"
#include "scenepersistence.h"
#include "slotnames.h"
#include "sourcelibrary.h"

namespace lmr {

int EngineFlows::placeSlotSource(const std::string &name, bool existed, int result, bool select)
{
    // Nothing happens unless the call succeeded (a non-negative result), the name is new, it maps
    // to a director slot and its entry now exists. A repeated create therefore does not reshuffle
    // the layout, and the library's result is always passed back unchanged.
    if (result < 0 || existed || !slotOf(name, nullptr, nullptr) || !m_s.entry(name))
        return result;
    m_director.relayoutAll();
    // Only createSource asks for selection; the list creators pass false.
    if (select)
        m_editor.selectAndNotify(name);
    return result;
}

int EngineFlows::createSource(int type, const std::string &name, const void *settings, int visible,
                              int position)
{
    if (!SourceLibrary::validRequest(type, name, settings))
        return LMR_ERROR_INVALID_ARGUMENT;
    int slot = -1;
    bool video = true;
    // A slot name whose slotOf reports a non-video part does not become a library source. The
    // director makes a placeholder for that slot, and its result is returned as it is.
    if (slotOf(name, &slot, &video) && !video)
        return m_director.createPlaceholder(slot, type, settings);
    // Read before the library call, because after a successful call the entry exists either way.
    const bool existed = m_s.entry(name) != nullptr;
    return placeSlotSource(name, existed, m_library.createSource(type, name, settings, visible, position),
                           true);
}

int EngineFlows::createCameraList(const std::string &name, LMRCameraList *list, int visible, int position)
{
    const bool existed = m_s.entry(name) != nullptr;
    return placeSlotSource(name, existed, m_library.createCameraList(name, list, visible, position), false);
}

int EngineFlows::createMonitorList(const std::string &name, LMRMonitorList *list, int visible, int position)
{
    const bool existed = m_s.entry(name) != nullptr;
    return placeSlotSource(name, existed, m_library.createMonitorList(name, list, visible, position), false);
}

int EngineFlows::createWindowList(int type, const std::string &name, LMRWindowList *list, int visible,
                                  int position)
{
    const bool existed = m_s.entry(name) != nullptr;
    return placeSlotSource(name, existed, m_library.createWindowList(type, name, list, visible, position),
                           false);
}

int EngineFlows::renameSource(const char *newName, const char *name)
{
    const int result = m_library.renameSource(newName, name);
    // The director and the mouse editor key on names, so they follow a rename only when it
    // succeeded and both texts are non-null.
    if (result == LMR_OK && newName && name) {
        m_director.sourceRenamed(name, newName);
        m_mouse.sourceRenamed(name, newName);
    }
    return result;
}

void EngineFlows::forget(const std::string &name)
{
    // Whatever shows or drags the source lets go of it before it goes.
    m_director.sourceRemoved(name);
    m_mouse.sourceRemoved(name);
    // The entry is destroyed last, once nothing else refers to it by name.
    m_library.destroyEntry(name);
}

void EngineFlows::removeCurrent()
{
    if (m_s.current.empty())
        return;
    // The name is copied before current is cleared, so forget and the slot check still have it,
    // and notifySelection runs with current already empty.
    const std::string name = m_s.current;
    m_s.current.clear();
    forget(name);
    if (slotOf(name, nullptr, nullptr))
        m_director.relayoutAll();
    m_editor.notifySelection();
}

int EngineFlows::removeSlot(int slot)
{
    const int result = m_director.removeSlot(slot);
    // The mouse editor is given the slot's video name, and only when the director's removal
    // succeeded.
    if (result == LMR_OK)
        m_mouse.sourceRemoved(slotVideoName(slot));
    return result;
}

int EngineFlows::switchScene(int mode, LMRWindowHandle window, int width, int height)
{
    // The drag is cancelled only if the director actually changed the mode, whatever result it
    // returns.
    const int before = m_s.mode;
    const int result = m_director.switchScene(mode, window, width, height);
    // A drag belongs to the scene that was left.
    if (m_s.mode != before)
        m_mouse.cancelDrag();
    return result;
}

bool EngineFlows::rebuildSceneAround(const std::function<bool()> &resetAudio)
{
    // The scene is serialized and the selection noted before anything is torn down, because both
    // are restored from these copies afterwards.
    OBSData saved = m_persistence.serializeScene();
    const std::string current = m_s.current;
    obs_set_output_source(1, nullptr);
    obs_set_output_source(3, nullptr);
    m_mixer.releaseDevices();
    for (Scene *sc : m_s.scenes())
        sc->clear();
    const auto previews = m_director.closeSlotPreviews();
    for (auto &kv : m_s.sources)
        obs_source_remove(kv.second->source);
    m_s.sources.clear();
    // The scene is restored whether or not the audio reset succeeds; ok is only passed back.
    const bool ok = resetAudio();
    m_persistence.restoreScene(saved);
    // The selection is kept only if the restore brought back a source with the same name;
    // otherwise it becomes empty.
    m_s.current = m_s.entry(current) ? current : std::string();
    m_director.relayoutAll();
    m_director.reopenSlotPreviews(previews);
    m_mixer.applyAudioDevice(true);
    m_mixer.applyAudioDevice(false);
    return ok;
}

void EngineFlows::canvasChanged()
{
    // The displays learn the new canvas first, so the relayout and the reapplied transforms work
    // on the new size.
    m_displays.canvasChanged();
    m_director.relayoutAll();
    m_editor.applyAllTransforms();
}

} // namespace lmr
