// Sources of the scene: creation, lists for the selectors, settings, names, order, selection.
#include "bounds.h"
#include "camerasv4l2.h"
#include "display.h"
#include "engine.h"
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

// ---------------------------------------------------------------------------------------------
// Sources

SourceEntry *Engine::entry(const std::string &name)
{
    // Returns null for an unknown name; callers test the result before use, so a miss is never an
    // error here.
    auto it = m_sources.find(name);
    return it == m_sources.end() ? nullptr : it->second.get();
}

SourceEntry *Engine::currentEntry()
{
    // An empty m_current means nothing is selected, and no lookup is made.
    return m_current.empty() ? nullptr : entry(m_current);
}

SceneItem *Engine::editItem(const std::string &name)
{
    // Only items of the edit scene are found; a director slot source that no template cell shows
    // has an entry but no item here.
    return editScene().find(name);
}

OBSSource Engine::makeObsSource(int type, const std::string &name, obs_data_t *config)
{
    // A type with no libobs id gives a null id, and then no source is made.
    const char *id = kinds::obsSourceId(type);
    if (!id)
        return nullptr;
    OBSData settings = kinds::obsSettings(type, config);
    // The private source is released when src goes out of scope, so the returned OBSSource keeps
    // its own reference.
    OBSSourceAutoRelease src = obs_source_create_private(id, name.c_str(), settings);
    return OBSSource(src.Get());
}

void Engine::applyConfig(SourceEntry &e)
{
    // The stored config is turned into libobs settings again on each call, so a changed config
    // shows after the next call.
    OBSData settings = kinds::obsSettings(e.type, e.config);
    obs_source_update(e.source, settings);
    if (e.type == LMR_SOURCE_TEXT) {
        OBSData box = kinds::textBoxSettings(e.config);
        if (!e.textBox) {
            // The box filter is made only the first time; later calls update the same filter in
            // place.
            OBSSourceAutoRelease f = obs_source_create_private(kTextBoxFilterId, "lmr_text_box", box);
            e.textBox = f.Get();
            if (e.textBox)
                obs_source_filter_add(e.source, e.textBox);
            // The box must sit under every other filter (scroll moves the boxed text).
            if (e.textBox)
                for (size_t i = 0; i < e.filters.size(); ++i)
                    obs_source_filter_set_order(e.source, e.textBox, OBS_ORDER_MOVE_UP);
        } else {
            // The box settings follow the text config each time, so the filter must already exist
            // here.
            obs_source_update(e.textBox, box);
        }
    }
}

// The engine owns the new entry through m_sources; the returned pointer stays valid until the
// entry is erased or moved by a rename.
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
    // Callers check beforehand that the name is free, since this assignment would replace an entry
    // of the same name.
    m_sources[name] = std::move(e);
    // Only text needs its box filter made at once; for the other types the settings were already
    // given at creation.
    if (type == LMR_SOURCE_TEXT)
        applyConfig(*ref);
    // Each new source gets its volume applied.
    applyVolume(*ref);
    return ref;
}

int Engine::addSource(int type, const std::string &name, obs_data_t *config, bool visible, int position,
                      int boundType, bool selectIt)
{
    // createEntry fails when the type has no libobs id or libobs could not make the source.
    SourceEntry *created = createEntry(type, name, config);
    if (!created)
        return kinds::obsSourceId(type) ? LMR_ERROR_UNSUPPORTED : LMR_ERROR_INVALID_ARGUMENT;
    OBSSource src = created->source;

    int slot = -1;
    bool video = false;
    // For a slot source the return is the slot number, not a scene index.
    if (slotOf(name, &slot, &video)) {
        // Director slot sources are placed by the templates, not by position.
        relayoutDirector();
        if (selectIt) {
            m_current = name;
            notifySelection();
        }
        return slot;
    }
    // Returns the stack index of the new item in the edit scene, or a negative value on failure.
    int index = editScene().add(name, src, position);
    // On failure the source and its entry are undone, so the name stays free for a later attempt.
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
    // The text wait can block for up to 200 × 5 ms, one second in all, while the engine lock is
    // held; if the width is still zero, placement uses a size of zero.
    SceneItem *si = editScene().find(name);
    si->visible = visible;
    obs_sceneitem_set_visible(si->item, visible);
    // Any bound type other than keep-aspect is placed as free.
    placeNew(*si, type, boundType == LMR_BOUND_KEEP_ASPECT ? LMR_BOUND_KEEP_ASPECT : LMR_BOUND_FREE);
    if (selectIt) {
        m_current = name;
        notifySelection();
    }
    // The index comes from add, before the wait, placement and selection that follow.
    return index;
}

int Engine::createSource(int type, const char *name, const void *settings, int visible, int position)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    // str turns the C string into a std::string; validName still checks the raw pointer.
    std::string n = str(name);
    if (!bounds::validName(name) || !kinds::isKnownType(type) || !settings)
        return LMR_ERROR_INVALID_ARGUMENT;
    int slot = -1;
    // slotVideo starts true, so a name that is no slot never takes the placeholder path.
    bool slotVideo = true;
    if (slotOf(n, &slot, &slotVideo) && !slotVideo)
        return createPlaceholder(slot, type, settings); // director.cpp
    // The slot check comes first: a non-video slot name goes to the placeholder even when an entry
    // of that name exists.
    if (entry(n))
        return LMR_ERROR_EXISTS;
    // A record that cannot be turned into a config is refused before any source is made.
    OBSData config = kinds::configFromRecord(type, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (type == LMR_SOURCE_MEDIA || type == LMR_SOURCE_IMAGE) {
        // A missing file would only ever show nothing: refuse it so the caller can say so.
        const char *path = obs_data_get_string(config, type == LMR_SOURCE_MEDIA ? "input" : "file");
        // Media marked as not local, such as a stream address, is only checked for being
        // non-empty.
        bool local = type == LMR_SOURCE_IMAGE || obs_data_get_bool(config, "isLocalFile");
        if (!*path || (local && !os_file_exists(path)))
            return LMR_ERROR_FAILED;
    }
    // The source is shown only when both the call and the record ask for it.
    bool shown = visible != 0 && kinds::recordVisible(type, settings);
    // A source made this way is always selected.
    return addSource(type, n, config, shown, position, kinds::recordBoundType(type, settings), true);
}

int Engine::createCameraList(const char *name, LMRCameraList *list, int visible, int position)
{
    Lock lock(m_mutex);
    // A list is always left countable, so that releasing it after a failed call is safe.
    if (list)
        std::memset(list, 0, sizeof *list);
    // The list is cleared again below so that a call with a null list does not touch memory.
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (!list || str(name).empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    std::memset(list, 0, sizeof *list);
    // The devices are listed before the name is checked, so a caller with an existing camera of
    // that name still gets the list.
    int count = camera::enumerate(list);
    if (SourceEntry *e = entry(name)) {
        // The name belongs to another kind of source, and the list is still returned filled.
        if (e->type != LMR_SOURCE_CAMERA)
            return LMR_ERROR_EXISTS;
        return count;
    }
    // With no device found the camera is made with an empty config.
    OBSDataAutoRelease config = obs_data_create();
    if (count > 0) {
        obs_data_set_string(config, "deviceId", list->items[0].id);
        obs_data_set_string(config, "deviceName", list->items[0].name);
    }
    // The result of addSource is not checked: the call returns the device count even when the
    // source could not be added, and the new camera is not selected.
    addSource(LMR_SOURCE_CAMERA, name, config, visible != 0, position, LMR_BOUND_KEEP_ASPECT, false);
    return count;
}

// A selector's list source: made empty on first use so the list reflects what it can capture;
// a name held by a source of another kind is refused.
int Engine::ensureListSource(int type, const char *name, int visible, int position, SourceEntry **out)
{
    // A second call for the same name reuses the existing source, so its current settings shape
    // the list.
    SourceEntry *e = entry(name);
    if (e && e->type != type)
        return LMR_ERROR_EXISTS;
    if (!e) {
        OBSDataAutoRelease config = obs_data_create();
        // If addSource fails, entry returns null and *out is null; the list callers then read the
        // properties of the plain source type.
        addSource(type, name, config, visible != 0, position, LMR_BOUND_KEEP_ASPECT, false);
        e = entry(name);
    }
    *out = e;
    // Success is reported even when *out is null.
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
    // The lookup of a source's own properties can list what that instance can capture; the
    // fallback asks the plain type.
    obs_properties_t *props = e ? obs_source_properties(e->source) : obs_get_source_properties("xshm_input");
    obs_property_t *p = props ? obs_properties_get(props, "screen") : nullptr;
    size_t n = p ? obs_property_list_item_count(p) : 0;
    // At most LMR_MAX_LIST_ITEMS items are copied; further screens are dropped.
    for (size_t i = 0; i < n && list->count < LMR_MAX_LIST_ITEMS; ++i) {
        LMRMonitorItem &item = list->items[list->count++];
        item.monitor = static_cast<int32_t>(obs_property_list_item_int(p, i));
        // The names are strdup copies that live in the list after the properties are destroyed.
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
    // Items with an empty or null id are skipped, so the count can be less than the property's
    // item count.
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
    // Settings always go to the selected source, never to a named one.
    SourceEntry *e = currentEntry();
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    // The record type must match the selected source, because the merge reads the record by type.
    if (e->type != type)
        return LMR_ERROR_INVALID_ARGUMENT;
    OBSData config = kinds::mergeRecord(type, e->config, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    // The merged config replaces the stored one only after the merge succeeds, so a failed merge
    // keeps the old settings.
    e->config = config;
    applyConfig(*e);
    int bound = kinds::recordBoundType(type, settings);
    if (SceneItem *si = editItem(e->name)) {
        // Any bound value other than free or keep-aspect leaves the item's bound type as it was.
        if (bound == LMR_BOUND_FREE || bound == LMR_BOUND_KEEP_ASPECT)
            si->t.boundType = bound;
        // A new file or text can change the natural size, so it is read again before the box goes
        // to libobs.
        refreshNaturalSize(*si, e->type);
        applyTransform(*si);
    }
    return LMR_OK;
}

bool Engine::getSourceSetting(const char *name, int *type, void **settings)
{
    Lock lock(m_mutex);
    // The outputs are reset first, so a failed call leaves -1 and null.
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
    // Renaming to the same name succeeds only after the source is found.
    if (to == from)
        return LMR_OK;
    // A director slot's sources are known by their names: they neither take nor give up one.
    if (slotOf(from, nullptr, nullptr) || slotOf(to, nullptr, nullptr))
        return LMR_ERROR_INVALID_ARGUMENT;
    if (entry(to))
        return LMR_ERROR_EXISTS;
    // The entry is moved out before the erase, so its pointer stays the same under the new key.
    std::unique_ptr<SourceEntry> e = std::move(it->second);
    m_sources.erase(it);
    e->name = to;
    obs_source_set_name(e->source, to.c_str());
    m_sources[to] = std::move(e);
    // Each scene, each slot preview, the drag and the selection that used the old name are given
    // the new one.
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
    // Names come in the edit scene's stack order, from the bottom up, and at most
    // LMR_MAX_LIST_ITEMS of them are returned.
    for (const SceneItem &si : editScene().items()) {
        if (n >= LMR_MAX_LIST_ITEMS)
            break;
        // Each name is a strdup copy for the caller.
        names[n++] = strdup(si.name.c_str());
    }
    *count = n;
    return n;
}

void Engine::notifySelection()
{
    // The selection frame is redrawn even when no callback is set.
    refreshSelectionFrame();
    // With nothing selected the callback gets a null name, type -1 and no record.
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
    // The record is freed as soon as the callback returns, so the callback has to copy whatever it
    // keeps.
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
    // An unknown name clears the selection, and listeners are still told.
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
    // The item keeps its own visible flag in step with libobs, so records report it.
    obs_sceneitem_set_visible(si->item, visible);
    return LMR_OK;
}

void Engine::moveCurrent(int direction)
{
    Lock lock(m_mutex);
    if (!m_initialized || m_current.empty())
        return;
    Scene &s = editScene();
    // A selected slot source with no edit-scene item has no index and does not move.
    int i = s.indexOf(m_current);
    if (i < 0)
        return;
    int last = static_cast<int>(s.items().size()) - 1;
    switch (direction) {
    // Index 0 is the bottom of the stack. With three items and the source at index 2, up gives
    // min(2, 3) = 2, so it stays on top.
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
    // The name is dropped from every scene before the source goes, so no item still points to the
    // removed source.
    for (Scene *sc : scenes())
        sc->remove(name);
    // A slot preview is matched by the libobs name of its source.
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        if (m_slotPreviews[i].source && obs_source_get_name(m_slotPreviews[i].source) == name)
            releaseSlotPreview(i);
    if (m_drag.name == name)
        m_drag = Drag();
    // A name with no entry has still been removed from the scenes and previews.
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
    // The name is copied and m_current cleared before the destroy, so the notification below
    // reports no selection.
    std::string name = m_current;
    m_current.clear();
    destroyEntry(name);
    // A removed slot source leaves its template cell, so the director is laid out again.
    if (slotOf(name, nullptr, nullptr))
        relayoutDirector();
    notifySelection();
}

} // namespace lmr
