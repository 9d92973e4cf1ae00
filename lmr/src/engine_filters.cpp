// Filters of a source, by name.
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
// Filters

FilterState *Engine::findFilter(SourceEntry &e, const std::string &name)
{
    // Linear search by exact name; updateFilter reuses an entry it finds here instead of adding a
    // second one with that name.
    for (auto &f : e.filters)
        if (f.name == name)
            return &f;
    return nullptr;
}

void Engine::applyFilter(SourceEntry &e, FilterState &f)
{
    filters::Mapping m = filters::mapping(f.name, f.kind, f.record);
    // A new libobs filter is made when none exists or when the mapping now names a different
    // filter id; otherwise the existing filter takes the new settings in place.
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
    // A null or empty source name targets the current source.
    SourceEntry *e = sourceName ? entry(sourceName) : currentEntry();
    if (sourceName && !*sourceName)
        e = currentEntry();
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    OBSData data = filters::recordToData(kind, record);
    if (!data)
        return LMR_ERROR_INVALID_ARGUMENT;
    FilterState *f = findFilter(*e, fname);
    // A name already used by a filter of another kind is refused rather than retyped.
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
    // A filter that libobs did not create is reported as unsupported.
    if (!f->filter) {
        e->filters.pop_back();
        return LMR_ERROR_UNSUPPORTED;
    }
    // The item in the edited scene gets its natural size refreshed and its transform reapplied
    // after the change.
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
    // The stored data is converted back into the caller's record of the same kind.
    filters::dataToRecord(kind, f->record, record);
    return true;
}

} // namespace lmr
