// Sources of the scene: creation, lists for the selectors, settings, names and filters.
#include "sourcelibrary.h"

#include "audiomixer.h"
#include "bounds.h"
#include "camerasv4l2.h"
#include "enginecalls.h"
#include "filters.h"
#include "ownsources.h"
#include "sceneeditor.h"
#include "slotnames.h"
#include "sourcekinds.h"

#include <cstring>
#include <util/platform.h>

namespace lmr {

// Creates a private libobs source with settings derived from the config. The result is nullptr
// when the type has no source id or creation fails.
OBSSource SourceLibrary::makeObsSource(int type, const std::string &name, obs_data_t *config)
{
    const char *id = kinds::obsSourceId(type);
    if (!id)
        return nullptr;
    OBSData settings = kinds::obsSettings(type, config);
    OBSSourceAutoRelease src = obs_source_create_private(id, name.c_str(), settings);
    return OBSSource(src.Get());
}

// Pushes the stored config to the live source. A text source also gets its box filter, which is
// created on the first call and only updated on later calls.
void SourceLibrary::applyConfig(SourceEntry &e)
{
    OBSData settings = kinds::obsSettings(e.type, e.config);
    obs_source_update(e.source, settings);
    if (e.type == LMR_SOURCE_TEXT) {
        OBSData box = kinds::textBoxSettings(e.config);
        if (!e.textBox) {
            // The filter is kept in e.textBox and appended after the existing filters. Each step
            // in the loop below then moves it past one entry of e.filters; with two user filters,
            // it moves twice.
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

// Creates the libobs source and stores its entry under name, replacing any entry already stored
// there. Filters go on in a fixed order: the text box, then direct draw, then RGB frames, each
// only where it applies. The mixer volume is applied last.
SourceEntry *SourceLibrary::createEntry(int type, const std::string &name, obs_data_t *config)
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
    m_s.sources[name] = std::move(e);
    if (type == LMR_SOURCE_TEXT)
        applyConfig(*ref);
    if (kinds::drawnDirect(type)) {
        // Added first, so it stays under every filter the user adds later.
        OBSSourceAutoRelease f = obs_source_create_private(kDirectDrawFilterId, "lmr_direct_draw", nullptr);
        ref->directDraw = f.Get();
        if (ref->directDraw)
            obs_source_filter_add(ref->source, ref->directDraw);
    }
    // Decoded frames reach libobs as RGBA, converted on the CPU (cheaper than libobs' GPU pass).
    if (obs_source_get_output_flags(ref->source) & OBS_SOURCE_ASYNC) {
        OBSSourceAutoRelease f = obs_source_create_private(kRgbFramesFilterId, "lmr_rgb_frames", nullptr);
        ref->rgbFrames = f.Get();
        if (ref->rgbFrames)
            obs_source_filter_add(ref->source, ref->rgbFrames);
    }
    m_mixer.applyVolume(*ref);
    return ref;
}

// Returns the item's index in the scene, the 0-based slot for a director slot source, or an error.
// A failed creation gives LMR_ERROR_UNSUPPORTED when the type has a libobs id and
// LMR_ERROR_INVALID_ARGUMENT when it has none.
int SourceLibrary::addSource(int type, const std::string &name, obs_data_t *config, bool visible,
                             int position, int boundType, bool selectIt, Scene *target)
{
    SourceEntry *created = createEntry(type, name, config);
    if (!created)
        return kinds::obsSourceId(type) ? LMR_ERROR_UNSUPPORTED : LMR_ERROR_INVALID_ARGUMENT;
    OBSSource src = created->source;

    int slot = -1;
    // A slot source is kept only as an entry: it joins no scene and gets no placement, visibility
    // or selection.
    if (slotOf(name, &slot, nullptr))
        return slot;
    Scene &scene = target ? *target : m_s.editScene();
    int index = scene.add(name, src, position);
    // If the scene refuses the item, both the source and its entry are removed, so the name is
    // free again.
    if (index < 0) {
        obs_source_remove(src);
        m_s.sources.erase(name);
        return LMR_ERROR_FAILED;
    }
    // The wait lasts at most 200 × 5 ms = 1 s; after that the source is placed at whatever size it
    // reports.
    if (type == LMR_SOURCE_TEXT) {
        // Text measures itself on the next video frame; wait for it so that the new source is
        // placed (and reported) at its real size.
        for (int i = 0; i < 200 && !obs_source_get_width(src); ++i)
            os_sleep_ms(5);
    }
    SceneItem *si = scene.find(name);
    si->visible = visible;
    obs_sceneitem_set_visible(si->item, visible);
    // Any bound type other than LMR_BOUND_KEEP_ASPECT places the item as LMR_BOUND_FREE.
    m_editor.placeNew(*si, type, boundType == LMR_BOUND_KEEP_ASPECT ? LMR_BOUND_KEEP_ASPECT : LMR_BOUND_FREE);
    if (selectIt)
        m_editor.selectAndNotify(name);
    return index;
}

bool SourceLibrary::validRequest(int type, const std::string &name, const void *settings)
{
    return bounds::validName(name.c_str()) && kinds::isKnownType(type) && settings;
}

// Checks run in order: name, type and record, then an existing entry (LMR_ERROR_EXISTS), then the
// record's contents through configFromRecord.
int SourceLibrary::createSource(int type, const std::string &name, const void *settings, int visible,
                                int position)
{
    if (!validRequest(type, name, settings))
        return LMR_ERROR_INVALID_ARGUMENT;
    if (m_s.entry(name))
        return LMR_ERROR_EXISTS;
    OBSData config = kinds::configFromRecord(type, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (type == LMR_SOURCE_MEDIA || type == LMR_SOURCE_IMAGE) {
        // A missing file would only ever show nothing: refuse it so the caller can say so.
        const char *path = obs_data_get_string(config, type == LMR_SOURCE_MEDIA ? "input" : "file");
        // An image path is always treated as a local file. Media is looked for on disk only when
        // isLocalFile is set, so a URL only has to be non-empty.
        bool local = type == LMR_SOURCE_IMAGE || obs_data_get_bool(config, "isLocalFile");
        if (!*path || (local && !os_file_exists(path)))
            return LMR_ERROR_FAILED;
    }
    // The source is shown only when both the caller's visible argument and the record's own
    // visible flag are set.
    bool shown = visible != 0 && kinds::recordVisible(type, settings);
    return addSource(type, name, config, shown, position, kinds::recordBoundType(type, settings), true);
}

// Fills list and returns the device count, even when name already exists as a camera, which is
// then left unchanged. A new camera source starts on the first device listed, or with no device
// when none is found.
int SourceLibrary::createCameraList(const std::string &name, LMRCameraList *list, int visible, int position)
{
    if (!list || name.empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    int count = camera::enumerate(list);
    if (SourceEntry *e = m_s.entry(name)) {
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
int SourceLibrary::ensureListSource(int type, const std::string &name, int visible, int position,
                                    SourceEntry **out)
{
    SourceEntry *e = m_s.entry(name);
    if (e && e->type != type)
        return LMR_ERROR_EXISTS;
    if (!e) {
        OBSDataAutoRelease config = obs_data_create();
        addSource(type, name, config, visible != 0, position, LMR_BOUND_KEEP_ASPECT, false);
        e = m_s.entry(name);
    }
    *out = e;
    return LMR_OK;
}

int SourceLibrary::createMonitorList(const std::string &name, LMRMonitorList *list, int visible, int position)
{
    if (!list || name.empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    SourceEntry *e = nullptr;
    if (int error = ensureListSource(LMR_SOURCE_MONITOR, name, visible, position, &e))
        return error;
    // If the entry could not be made, the list comes from the xshm_input type's own properties
    // instead.
    obs_properties_t *props = e ? obs_source_properties(e->source) : obs_get_source_properties("xshm_input");
    obs_property_t *p = props ? obs_properties_get(props, "screen") : nullptr;
    size_t n = p ? obs_property_list_item_count(p) : 0;
    // Items are appended after list->count and never past LMR_MAX_LIST_ITEMS. Each name is
    // strdup'ed, so the caller owns the copies.
    for (size_t i = 0; i < n && list->count < LMR_MAX_LIST_ITEMS; ++i) {
        LMRMonitorItem &item = list->items[list->count++];
        item.monitor = static_cast<int32_t>(obs_property_list_item_int(p, i));
        item.name = strdup(obs_property_list_item_name(p, i));
    }
    obs_properties_destroy(props);
    return list->count;
}

int SourceLibrary::createWindowList(int type, const std::string &name, LMRWindowList *list, int visible,
                                    int position)
{
    if (!list || name.empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    SourceEntry *e = nullptr;
    if (int error = ensureListSource(type, name, visible, position, &e))
        return error;
    obs_properties_t *props =
        e ? obs_source_properties(e->source) : obs_get_source_properties("xcomposite_input");
    obs_property_t *p = props ? obs_properties_get(props, "capture_window") : nullptr;
    size_t n = p ? obs_property_list_item_count(p) : 0;
    for (size_t i = 0; i < n && list->count < LMR_MAX_LIST_ITEMS; ++i) {
        const char *id = obs_property_list_item_string(p, i);
        // Entries with an empty or NULL id are skipped, so every listed window has an id.
        if (!id || !*id)
            continue;
        LMRWindowItem &item = list->items[list->count++];
        item.id = strdup(id);
        item.name = strdup(obs_property_list_item_name(p, i));
    }
    obs_properties_destroy(props);
    return list->count;
}

// Applies only to the currently selected source, which must be of the given type. Its config is
// replaced only when the merged config passes the checks.
int SourceLibrary::updateSourceSetting(int type, const void *settings)
{
    if (!settings || !kinds::isKnownType(type))
        return LMR_ERROR_INVALID_ARGUMENT;
    SourceEntry *e = m_s.currentEntry();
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
    if (SceneItem *si = m_s.editItem(e->name)) {
        // A bound value other than LMR_BOUND_FREE or LMR_BOUND_KEEP_ASPECT leaves the item's bound
        // type unchanged.
        if (bound == LMR_BOUND_FREE || bound == LMR_BOUND_KEEP_ASPECT)
            si->t.boundType = bound;
        // The new settings may change the source's size, so the natural size is read again before
        // the transform is reapplied.
        m_editor.refreshNaturalSize(*si, e->type);
        m_editor.applyTransform(*si);
    }
    return LMR_OK;
}

// The record comes from kinds::makeRecord and must be released with kinds::freeRecord. Without an
// item in the edit scene, it reports visible and LMR_BOUND_FREE.
void SourceLibrary::sourceSetting(const SourceEntry &e, int *type, void **settings)
{
    SceneItem *si = m_s.editItem(e.name);
    if (type)
        *type = e.type;
    if (settings)
        *settings = kinds::makeRecord(e.type, e.config, si ? si->visible : true,
                                      si ? si->t.boundType : LMR_BOUND_FREE);
}

int SourceLibrary::renameSource(const char *newName, const char *name)
{
    std::string to = str(newName), from = str(name);
    if (!bounds::validName(newName) || from.empty())
        return LMR_ERROR_INVALID_ARGUMENT;
    auto it = m_s.sources.find(from);
    if (it == m_s.sources.end())
        return LMR_ERROR_NOT_FOUND;
    if (to == from)
        return LMR_OK;
    // A director slot's sources are known by their names: they neither take nor give up one.
    if (slotOf(from, nullptr, nullptr) || slotOf(to, nullptr, nullptr))
        return LMR_ERROR_INVALID_ARGUMENT;
    if (m_s.entry(to))
        return LMR_ERROR_EXISTS;
    // The map is keyed by name, so the entry is moved out and reinserted under the new key. The
    // libobs source name and the items in every scene are then renamed to match.
    std::unique_ptr<SourceEntry> e = std::move(it->second);
    m_s.sources.erase(it);
    e->name = to;
    obs_source_set_name(e->source, to.c_str());
    m_s.sources[to] = std::move(e);
    for (Scene *sc : m_s.scenes())
        sc->rename(from, to);
    // A selected source is selected again under its new name.
    if (m_s.current == from)
        m_editor.selectAndNotify(to);
    return LMR_OK;
}

void SourceLibrary::destroyEntry(const std::string &name)
{
    for (Scene *sc : m_s.scenes())
        sc->remove(name);
    auto it = m_s.sources.find(name);
    if (it == m_s.sources.end())
        return;
    // The scene items are removed first; then libobs is told the source is removed and the entry
    // is erased.
    obs_source_remove(it->second->source);
    m_s.sources.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Filters

FilterState *SourceLibrary::findFilter(SourceEntry &e, const std::string &name)
{
    for (auto &f : e.filters)
        if (f.name == name)
            return &f;
    return nullptr;
}

// When the filter's kind now maps to a different libobs id, the old filter is removed and a new
// one is appended at the end of the chain. With the same id, the existing filter is only updated.
void SourceLibrary::applyFilter(SourceEntry &e, FilterState &f)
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

// Appends the saved filter to e.filters. If libobs creates no filter, the filter is dropped again
// and false is returned.
bool SourceLibrary::addRestoredFilter(SourceEntry &e, const FilterState &f)
{
    e.filters.push_back(f);
    applyFilter(e, e.filters.back());
    if (e.filters.back().filter)
        return true;
    e.filters.pop_back();
    return false;
}

// Adds the filter named fname to e, or updates it if it exists. An existing filter of another kind
// is refused, and a new one is appended to e.filters. When libobs creates no filter,
// LMR_ERROR_UNSUPPORTED is returned.
int SourceLibrary::updateFilter(int kind, const void *record, const std::string &fname, SourceEntry &e)
{
    OBSData data = filters::recordToData(kind, record);
    if (!data)
        return LMR_ERROR_INVALID_ARGUMENT;
    FilterState *f = findFilter(e, fname);
    if (f && f->kind != kind)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (!f) {
        e.filters.push_back(FilterState());
        f = &e.filters.back();
        f->name = fname;
        f->kind = kind;
    }
    f->record = data;
    applyFilter(e, *f);
    if (!f->filter) {
        e.filters.pop_back();
        return LMR_ERROR_UNSUPPORTED;
    }
    // A filter can change the source's size, so the natural size and the transform are refreshed.
    if (SceneItem *si = m_s.editItem(e.name)) {
        m_editor.refreshNaturalSize(*si, e.type);
        m_editor.applyTransform(*si);
    }
    return LMR_OK;
}

// Writes the stored filter data into the caller's record. Returns false when no filter has that
// name or the named filter is of another kind.
bool SourceLibrary::getFilter(const std::string &filterName, int kind, void *record, SourceEntry &e)
{
    FilterState *f = findFilter(e, filterName);
    if (!f || f->kind != kind)
        return false;
    filters::dataToRecord(kind, f->record, record);
    return true;
}

} // namespace lmr
