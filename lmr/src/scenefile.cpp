// Reading (and the pieces of writing) the scene file.
#include "scenefile.h"

#include "bounds.h"

#include <algorithm>
#include <lmr/lmr.h>

namespace lmr {
namespace scenefile {
namespace {

int level(long long v)
{
    // Levels are held to 0..100, so 150 becomes 100 and -5 becomes 0.
    return static_cast<int>(std::max(0LL, std::min(100LL, v)));
}

int smallInt(long long v)
{
    // Crop margins beyond an int are as out of range as any other; clampTransform bounds them.
    return static_cast<int>(std::max<long long>(-1000000000LL, std::min<long long>(1000000000LL, v)));
}

Transform transformFrom(obs_data_t *d)
{
    Transform t;
    t.x = obs_data_get_double(d, "x");
    t.y = obs_data_get_double(d, "y");
    t.w = obs_data_get_double(d, "w");
    t.h = obs_data_get_double(d, "h");
    long long rot = obs_data_get_int(d, "rotation");
    // Only quarter turns are kept. Any other value, such as 45 or -90, becomes 0.
    t.rotation = (rot == 90 || rot == 180 || rot == 270) ? static_cast<int>(rot) : 0;
    t.flipH = obs_data_get_bool(d, "flipH");
    t.flipV = obs_data_get_bool(d, "flipV");
    // A stored 2 is kept and every other value, including a missing key, becomes 1.
    t.boundType = obs_data_get_int(d, "boundType") == 2 ? 2 : 1;
    t.sized = obs_data_get_bool(d, "sized");
    t.userSet = obs_data_get_bool(d, "userSet");
    long long nw = obs_data_get_int(d, "natW"), nh = obs_data_get_int(d, "natH");
    // Natural sizes outside 1..99999 read as 0, meaning unknown. applyTransform then uses a bound
    // instead of an explicit scale.
    t.natW = nw > 0 && nw < 100000 ? static_cast<uint32_t>(nw) : 0;
    t.natH = nh > 0 && nh < 100000 ? static_cast<uint32_t>(nh) : 0;
    t.cropLeft = smallInt(obs_data_get_int(d, "cropLeft"));
    t.cropTop = smallInt(obs_data_get_int(d, "cropTop"));
    t.cropRight = smallInt(obs_data_get_int(d, "cropRight"));
    t.cropBottom = smallInt(obs_data_get_int(d, "cropBottom"));
    return t;
}

// The item's box, if the record has one.
bool readBox(obs_data_t *d, const std::string &name, int canvasW, int canvasH, Transform *t)
{
    OBSDataAutoRelease td = obs_data_get_obj(d, "transform");
    // With no box, the caller's transform is left untouched and the item reports no transform.
    if (!td)
        return false;
    *t = transformFrom(td);
    // A clamp only produces a warning; the clamped box is still used.
    if (bounds::clampTransform(*t, canvasW, canvasH))
        blog(LOG_WARNING, "[lmr] scene file: the box of \"%s\" was out of range and is clamped",
             name.c_str());
    return true;
}

void readFilters(obs_data_t *s, SourceRecord &src)
{
    OBSDataArrayAutoRelease filters = obs_data_get_array(s, "filters");
    // A missing filters array reads as zero filters.
    size_t n = filters ? obs_data_array_count(filters) : 0;
    for (size_t j = 0; j < n; ++j) {
        OBSDataAutoRelease fd = obs_data_array_item(filters, j);
        FilterRecord f;
        f.name = obs_data_get_string(fd, "name");
        // The value is clamped before the cast so that a huge stored integer cannot overflow int.
        // knownFilterKind then decides whether the kind is usable.
        f.kind = static_cast<int>(
            std::max<long long>(-1, std::min<long long>(1000, obs_data_get_int(fd, "kind"))));
        OBSDataAutoRelease rec = obs_data_get_obj(fd, "record");
        // Duplicates are checked against the filters already accepted for this source, so the
        // first filter with a given name wins.
        bool duplicate = std::any_of(src.filters.begin(), src.filters.end(),
                                     [&](const FilterRecord &o) { return o.name == f.name; });
        // A bad filter is skipped on its own; the source and its other filters are still read.
        if (!bounds::validName(f.name.c_str()) || !bounds::knownFilterKind(f.kind) || !rec || duplicate) {
            blog(LOG_WARNING, "[lmr] scene file: a filter of \"%s\" is skipped (bad name or kind)",
                 src.name.c_str());
            continue;
        }
        // A copy: the clamps must not reach back into the caller's object.
        OBSDataAutoRelease record = obs_data_create();
        obs_data_apply(record, rec);
        bounds::Findings found = bounds::checkFilterRecord(f.kind, record, true);
        // Any findings are logged, and the checked copy is what the record keeps.
        if (!found.ok())
            blog(LOG_WARNING, "[lmr] scene file: filter \"%s\" of \"%s\" clamped: %s", f.name.c_str(),
                 src.name.c_str(), found.text().c_str());
        f.record = record.Get();
        src.filters.push_back(f);
    }
}

// A source record; false (logged) when its name or type is unusable.
bool readSource(obs_data_t *s, SourceRecord *out)
{
    SourceRecord src;
    src.name = obs_data_get_string(s, "name");
    long long type = obs_data_get_int(s, "type");
    // The type gets the same overflow-proof clamp as filter kinds before it is checked.
    src.type = static_cast<int>(std::max<long long>(-1, std::min<long long>(1000, type)));
    if (!bounds::validName(src.name.c_str()) || !bounds::knownSourceType(src.type)) {
        blog(LOG_WARNING, "[lmr] scene file: a source with a bad name or type %lld is skipped", type);
        return false;
    }
    OBSDataAutoRelease saved = obs_data_get_obj(s, "config");
    OBSDataAutoRelease config = obs_data_create();
    // A missing config leaves an empty object, which is still checked.
    if (saved)
        obs_data_apply(config, saved);
    // A value that the interface would refuse once crashed every later start: clamp it here.
    bounds::Findings found = bounds::checkSourceConfig(src.type, config, true);
    if (!found.ok())
        blog(LOG_WARNING, "[lmr] scene file: \"%s\" clamped: %s", src.name.c_str(), found.text().c_str());
    src.config = config.Get();
    src.volume = level(obs_data_get_int(s, "volume"));
    src.muted = obs_data_get_bool(s, "muted");
    long long mt = obs_data_get_int(s, "monitorType");
    src.monitorType =
        (mt >= LMR_MONITOR_NONE && mt <= LMR_MONITOR_AND_OUTPUT) ? static_cast<int>(mt) : LMR_MONITOR_NONE;
    readFilters(s, src);
    *out = std::move(src);
    return true;
}

std::vector<ItemRecord> readItems(obs_data_t *director, const char *key, int canvasW, int canvasH)
{
    std::vector<ItemRecord> out;
    OBSDataArrayAutoRelease items = obs_data_get_array(director, key);
    size_t n = items ? obs_data_array_count(items) : 0;
    for (size_t i = 0; i < n; ++i) {
        OBSDataAutoRelease d = obs_data_array_item(items, i);
        ItemRecord item;
        item.name = obs_data_get_string(d, "name");
        // Records with an empty name are dropped here; other names are not checked in this
        // function.
        if (item.name.empty())
            continue;
        item.hasTransform = readBox(d, item.name, canvasW, canvasH, &item.t);
        // With obs_data_get_bool, a missing key reads as false, so such an item loads hidden.
        item.visible = obs_data_get_bool(d, "visible");
        out.push_back(std::move(item));
    }
    return out;
}

void readCells(obs_data_t *director, const char *key, std::array<int, 4> &cells)
{
    OBSDataArrayAutoRelease a = obs_data_get_array(director, key);
    // At most 4 cells are read, and cells past the array's end keep their prior values. An
    // out-of-range slot falls back to the cell's own index, so cell 2 with slot 99 gets slot 2.
    for (size_t i = 0; a && i < 4 && i < obs_data_array_count(a); ++i) {
        OBSDataAutoRelease c = obs_data_array_item(a, i);
        long long slot = obs_data_get_int(c, "slot");
        cells[i] = (slot >= 0 && slot < LMR_SLOT_COUNT) ? static_cast<int>(slot) : static_cast<int>(i);
    }
}

} // namespace

Contents read(obs_data_t *root, int canvasW, int canvasH)
{
    Contents c;
    if (!root)
        return c;
    // Levels are taken only when outputLevel was stored explicitly, and hasLevels tells the caller
    // so.
    if (obs_data_has_user_value(root, "outputLevel")) {
        c.hasLevels = true;
        c.outputLevel = level(obs_data_get_int(root, "outputLevel"));
        c.outputMuted = obs_data_get_bool(root, "outputMuted");
        c.auxLevel = level(obs_data_get_int(root, "auxLevel"));
        c.auxMuted = obs_data_get_bool(root, "auxMuted");
    }
    // Positions were saved on the canvas of that time; the canvas height is fixed, only its width
    // follows the output's shape, so positions carry over as they are.
    OBSDataArrayAutoRelease list = obs_data_get_array(root, "sources");
    size_t n = list ? obs_data_array_count(list) : 0;
    for (size_t i = 0; i < n; ++i) {
        OBSDataAutoRelease s = obs_data_array_item(list, i);
        NormalSource ns;
        // A rejected source loses its item and box as well.
        if (!readSource(s, &ns.source))
            continue;
        ns.item.name = ns.source.name;
        ns.item.visible = obs_data_get_bool(s, "visible");
        ns.item.hasTransform = readBox(s, ns.item.name, canvasW, canvasH, &ns.item.t);
        c.normal.push_back(std::move(ns));
    }

    OBSDataAutoRelease director = obs_data_get_obj(root, "director");
    // Without a director object, hasDirector stays false and every director field keeps its
    // default.
    if (!director)
        return c;
    c.hasDirector = true;
    OBSDataArrayAutoRelease own = obs_data_get_array(director, "sources");
    size_t dn = own ? obs_data_array_count(own) : 0;
    for (size_t i = 0; i < dn; ++i) {
        OBSDataAutoRelease s = obs_data_array_item(own, i);
        SourceRecord src;
        // Director sources carry no box of their own; their placement comes from the preview and
        // program item lists.
        if (readSource(s, &src))
            c.directorSources.push_back(std::move(src));
    }
    readCells(director, "previewCells", c.previewCells);
    readCells(director, "programCells", c.programCells);
    c.previewItems = readItems(director, "preview", canvasW, canvasH);
    c.programItems = readItems(director, "program", canvasW, canvasH);
    return c;
}

OBSData transformData(const Transform &t)
{
    // Every field that transformFrom reads is written under the same key, so a saved box reads
    // back, subject to the range checks made there.
    OBSDataAutoRelease d = obs_data_create();
    obs_data_set_double(d, "x", t.x);
    obs_data_set_double(d, "y", t.y);
    obs_data_set_double(d, "w", t.w);
    obs_data_set_double(d, "h", t.h);
    obs_data_set_int(d, "rotation", t.rotation);
    obs_data_set_bool(d, "flipH", t.flipH);
    obs_data_set_bool(d, "flipV", t.flipV);
    obs_data_set_int(d, "boundType", t.boundType);
    obs_data_set_bool(d, "sized", t.sized);
    obs_data_set_bool(d, "userSet", t.userSet);
    obs_data_set_int(d, "natW", t.natW);
    obs_data_set_int(d, "natH", t.natH);
    obs_data_set_int(d, "cropLeft", t.cropLeft);
    obs_data_set_int(d, "cropTop", t.cropTop);
    obs_data_set_int(d, "cropRight", t.cropRight);
    obs_data_set_int(d, "cropBottom", t.cropBottom);
    // OBSData takes its own reference, and the auto-release wrapper drops its reference at the end
    // of the scope.
    return OBSData(d.Get());
}

OBSData sourceData(const SourceRecord &src)
{
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "name", src.name.c_str());
    obs_data_set_int(s, "type", src.type);
    obs_data_set_obj(s, "config", src.config);
    obs_data_set_int(s, "volume", src.volume);
    obs_data_set_bool(s, "muted", src.muted);
    obs_data_set_int(s, "monitorType", src.monitorType);
    OBSDataArrayAutoRelease filters = obs_data_array_create();
    for (const FilterRecord &f : src.filters) {
        OBSDataAutoRelease fd = obs_data_create();
        obs_data_set_string(fd, "name", f.name.c_str());
        obs_data_set_int(fd, "kind", f.kind);
        // Each filter record is stored as a nested object under the key that readFilters reads.
        obs_data_set_obj(fd, "record", f.record);
        obs_data_array_push_back(filters, fd);
    }
    obs_data_set_array(s, "filters", filters);
    return OBSData(s.Get());
}

void itemData(obs_data_t *d, const ItemRecord &item)
{
    obs_data_set_string(d, "name", item.name.c_str());
    obs_data_set_bool(d, "visible", item.visible);
    OBSData t = transformData(item.t);
    // The transform is always written, even for an item without one, so reading it back sets
    // hasTransform.
    obs_data_set_obj(d, "transform", t);
}

} // namespace scenefile
} // namespace lmr
