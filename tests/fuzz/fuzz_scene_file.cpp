// The engine's saved scene file ("lmr-scene.json"): read into checked records without a running
// libobs, as the engine does at start. What the reader hands out must be within the interface's
// bounds, and writing it back and reading it again must give the same records.
#include "bounds.h"
#include "scenefile.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <lmr/lmr.h>
#include <obs.h>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void quiet(int, const char *, va_list, void *)
{
}

void require(bool ok)
{
    if (!ok)
        std::abort();
}

void checkBox(const lmr::Transform &t)
{
    require(std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.w) && std::isfinite(t.h));
    require(t.w >= 1 && t.h >= 1);
    require(t.rotation == 0 || t.rotation == 90 || t.rotation == 180 || t.rotation == 270);
    require(t.cropLeft >= 0 && t.cropTop >= 0 && t.cropRight >= 0 && t.cropBottom >= 0);
}

void checkSource(const lmr::scenefile::SourceRecord &s)
{
    require(lmr::bounds::validName(s.name.c_str()) && lmr::bounds::knownSourceType(s.type));
    require(s.config && lmr::bounds::checkSourceConfig(s.type, s.config, false).ok());
    require(s.volume >= 0 && s.volume <= 100);
    for (const auto &f : s.filters)
        require(f.record && lmr::bounds::checkFilterRecord(f.kind, f.record, false).ok());
}

// The contents written the way the engine writes its file.
OBSData written(const lmr::scenefile::Contents &c)
{
    OBSDataAutoRelease root = obs_data_create();
    obs_data_set_int(root, "outputLevel", c.outputLevel);
    OBSDataArrayAutoRelease list = obs_data_array_create();
    for (const auto &ns : c.normal) {
        OBSData s = lmr::scenefile::sourceData(ns.source);
        lmr::scenefile::itemData(s, ns.item);
        obs_data_array_push_back(list, s);
    }
    obs_data_set_array(root, "sources", list);
    return OBSData(root.Get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = [] {
        base_set_log_handler(quiet, nullptr);
        return true;
    }();
    (void)silenced;
    const std::string text(reinterpret_cast<const char *>(data), size);
    OBSDataAutoRelease root = obs_data_create_from_json(text.c_str());
    if (!root)
        return 0;
    const lmr::scenefile::Contents c = lmr::scenefile::read(root, 1920, 1080);
    require(c.outputLevel >= 0 && c.outputLevel <= 100 && c.auxLevel >= 0 && c.auxLevel <= 100);
    for (const auto &ns : c.normal) {
        checkSource(ns.source);
        if (ns.item.hasTransform)
            checkBox(ns.item.t);
    }
    for (const auto &s : c.directorSources)
        checkSource(s);
    for (const auto *items : {&c.previewItems, &c.programItems})
        for (const auto &item : *items)
            if (item.hasTransform)
                checkBox(item.t);
    for (const auto *cells : {&c.previewCells, &c.programCells})
        for (int slot : *cells)
            require(slot >= 0 && slot < LMR_SLOT_COUNT);

    // Read back what was written: the same sources with the same filters.
    OBSData again = written(c);
    const lmr::scenefile::Contents d = lmr::scenefile::read(again, 1920, 1080);
    require(d.normal.size() == c.normal.size());
    for (size_t i = 0; i < c.normal.size(); ++i) {
        const auto &a = c.normal[i].source, &b = d.normal[i].source;
        require(a.name == b.name && a.type == b.type && a.volume == b.volume && a.muted == b.muted &&
                a.monitorType == b.monitorType && a.filters.size() == b.filters.size());
        require(c.normal[i].item.visible == d.normal[i].item.visible);
    }
    return 0;
}
