// Saving and restoring the scene (LMRSave / LMRInit).
#include "bounds.h"
#include "engine.h"
#include "filters.h"
#include "sourcekinds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <util/platform.h>

namespace lmr {
namespace {

// Written into every saved file; restoreScene does not read it.
const int kSceneFileVersion = 1;

// Temporary sources of the selector dialogs are never saved.
bool isSelectorName(const std::string &n)
{
    return n == "CameraSelector" || n == "MonitorSelector" || n == "WinCapSelector" ||
           n == "GameCapSelector" || n == "FreeClipMonitorSelector";
}

// Each transform field goes under its own key, and transformFrom reads the same keys back.
OBSData transformData(const Transform &t)
{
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
    return OBSData(d.Get());
}

Transform transformFrom(obs_data_t *d)
{
    Transform t;
    t.x = obs_data_get_double(d, "x");
    t.y = obs_data_get_double(d, "y");
    t.w = obs_data_get_double(d, "w");
    t.h = obs_data_get_double(d, "h");
    int rot = static_cast<int>(obs_data_get_int(d, "rotation"));
    // Any rotation other than 90, 180 or 270 is read as 0.
    t.rotation = (rot == 90 || rot == 180 || rot == 270) ? rot : 0;
    t.flipH = obs_data_get_bool(d, "flipH");
    t.flipV = obs_data_get_bool(d, "flipV");
    // boundType is 2 only when saved as 2; anything else, including a missing key, reads as 1.
    t.boundType = obs_data_get_int(d, "boundType") == 2 ? 2 : 1;
    t.sized = obs_data_get_bool(d, "sized");
    t.userSet = obs_data_get_bool(d, "userSet");
    long long nw = obs_data_get_int(d, "natW"), nh = obs_data_get_int(d, "natH");
    // Natural sizes outside 1–99999 read as 0. Crops are taken as stored here, and the callers
    // then pass the whole transform through clampTransform.
    t.natW = nw > 0 && nw < 100000 ? static_cast<uint32_t>(nw) : 0;
    t.natH = nh > 0 && nh < 100000 ? static_cast<uint32_t>(nh) : 0;
    t.cropLeft = static_cast<int>(obs_data_get_int(d, "cropLeft"));
    t.cropTop = static_cast<int>(obs_data_get_int(d, "cropTop"));
    t.cropRight = static_cast<int>(obs_data_get_int(d, "cropRight"));
    t.cropBottom = static_cast<int>(obs_data_get_int(d, "cropBottom"));
    return t;
}

} // namespace

std::string Engine::defaultDataFolder()
{
    // The application's data folder when the caller names none: $XDG_DATA_HOME/LMRToolApp, or
    // ~/.local/share/LMRToolApp.
    const char *xdg = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME counts as unset; with neither variable set, the folder is relative to
    // the working directory.
    std::string base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char *home = std::getenv("HOME"))
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/LMRToolApp";
}

std::string Engine::dataFolder() const
{
    // An empty m_dataDir means no folder was set.
    return m_dataDir.empty() ? defaultDataFolder() : m_dataDir;
}

std::string Engine::sceneFilePath() const
{
    return dataFolder() + "/lmr-scene.json";
}

std::string Engine::restoreMarkerPath() const
{
    // Example: the scene file <folder>/lmr-scene.json has the marker
    // <folder>/lmr-scene.json.restoring.
    return sceneFilePath() + ".restoring";
}

int Engine::setDataFolder(const char *folder)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Only allowed while stopped, so the scene path never changes under a running session.
    if (m_initialized)
        return LMR_ERROR_STATE;
    if (!folder || !*folder || std::strlen(folder) > bounds::kMaxPathBytes || !bounds::validUtf8(folder))
        return LMR_ERROR_INVALID_ARGUMENT;
    std::string f = folder;
    // Trailing slashes are dropped but a lone "/" is kept; for example, "/data//" becomes "/data".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    m_dataDir = f;
    return LMR_OK;
}

bool Engine::restoreInterrupted()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A leftover marker means a previous restore never reached its end.
    return os_file_exists(restoreMarkerPath().c_str());
}

int Engine::setSceneAside()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_initialized)
        return LMR_ERROR_STATE;
    const std::string path = sceneFilePath();
    int result = LMR_OK;
    if (os_file_exists(path.c_str())) {
        // An older .crashed copy is removed first, so the rename can take its place.
        const std::string aside = path + ".crashed";
        std::remove(aside.c_str());
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            result = LMR_ERROR_FAILED;
        else
            blog(LOG_WARNING, "[lmr] scene file set aside as %s", aside.c_str());
    }
    // The marker is removed only when the file is absent or was moved, so a failed rename still
    // reports an interrupted restore at the next check.
    if (result == LMR_OK)
        std::remove(restoreMarkerPath().c_str());
    return result;
}

void Engine::beginRestoreWatch()
{
    // Written before the scene is restored and removed once frames were rendered with it (or the
    // session ended normally): found at the next start, it means this scene killed the engine.
    const std::string marker = restoreMarkerPath();
    if (FILE *f = std::fopen(marker.c_str(), "w")) {
        std::fputs("restoring\n", f);
        std::fclose(f);
    }
    m_restoreWatch = true;
    // The frame count at this point is the baseline for counting frames rendered with the restored
    // scene.
    m_restoreFramesFrom = obs_get_total_frames();
}

void Engine::endRestoreWatch()
{
    // Only a watch begun in this session removes the marker.
    if (!m_restoreWatch)
        return;
    m_restoreWatch = false;
    std::remove(restoreMarkerPath().c_str());
}

// One source's saved record: its name, type, config, volume, mute, monitor type and each filter
// with its name, kind and data record.
OBSData Engine::sourceData(const SourceEntry &e)
{
    OBSDataAutoRelease s = obs_data_create();
    obs_data_set_string(s, "name", e.name.c_str());
    obs_data_set_int(s, "type", e.type);
    obs_data_set_obj(s, "config", e.config);
    obs_data_set_int(s, "volume", e.volume);
    obs_data_set_bool(s, "muted", e.muted);
    obs_data_set_int(s, "monitorType", e.monitorType);
    OBSDataArrayAutoRelease filters = obs_data_array_create();
    for (const FilterState &f : e.filters) {
        OBSDataAutoRelease fd = obs_data_create();
        obs_data_set_string(fd, "name", f.name.c_str());
        obs_data_set_int(fd, "kind", f.kind);
        obs_data_set_obj(fd, "record", f.record);
        obs_data_array_push_back(filters, fd);
    }
    obs_data_set_array(s, "filters", filters);
    return OBSData(s.Get());
}

void Engine::itemData(obs_data_t *s, const SceneItem &si)
{
    obs_data_set_string(s, "name", si.name.c_str());
    obs_data_set_bool(s, "visible", si.visible);
    // The transform is stored as a nested object under "transform".
    OBSData t = transformData(si.t);
    obs_data_set_obj(s, "transform", t);
}

// The root holds the audio levels, the canvas size, the normal scene's sources in item order, and
// a director object.
OBSData Engine::serializeScene()
{
    OBSDataAutoRelease root = obs_data_create();
    obs_data_set_int(root, "version", kSceneFileVersion);
    obs_data_set_int(root, "outputLevel", m_outputLevel);
    obs_data_set_bool(root, "outputMuted", m_outputMuted);
    obs_data_set_int(root, "auxLevel", m_auxLevel);
    obs_data_set_bool(root, "auxMuted", m_auxMuted);
    obs_data_set_int(root, "canvasWidth", m_canvasW);
    obs_data_set_int(root, "canvasHeight", m_canvasH);
    OBSDataArrayAutoRelease list = obs_data_array_create();
    for (const SceneItem &si : m_normal.items()) {
        SourceEntry *e = entry(si.name);
        // Items whose source is unknown, and the selector dialogs' temporary sources, are left
        // out.
        if (!e || isSelectorName(si.name))
            continue;
        OBSData s = sourceData(*e);
        // Each normal-scene source shares one record with its item state, which restoreScene reads
        // back through addSource.
        itemData(s, si);
        obs_data_array_push_back(list, s);
    }
    obs_data_set_array(root, "sources", list);

    // Director: the sources that only its scenes (or its slots) use, and both scenes' items.
    OBSDataAutoRelease director = obs_data_create();
    obs_data_set_int(director, "previewTemplate", m_previewTpl);
    obs_data_set_int(director, "programTemplate", m_programTpl);
    OBSDataArrayAutoRelease previewCells = obs_data_array_create(), programCells = obs_data_array_create();
    // Four cells per template, each storing a slot index.
    for (int i = 0; i < 4; ++i) {
        OBSDataAutoRelease a = obs_data_create(), b = obs_data_create();
        obs_data_set_int(a, "slot", m_previewCells[static_cast<size_t>(i)]);
        obs_data_set_int(b, "slot", m_programCells[static_cast<size_t>(i)]);
        obs_data_array_push_back(previewCells, a);
        obs_data_array_push_back(programCells, b);
    }
    obs_data_set_array(director, "previewCells", previewCells);
    obs_data_set_array(director, "programCells", programCells);
    OBSDataArrayAutoRelease own = obs_data_array_create();
    for (const auto &kv : m_sources) {
        const SourceEntry &e = *kv.second;
        // A source lands here only if the director uses it and the normal scene does not, so no
        // source is written in both lists.
        bool inDirector =
            slotOf(e.name, nullptr, nullptr) || m_dirPreview.find(e.name) || m_dirProgram.find(e.name);
        // The engine's own slot pictures are made again at start.
        if (!inDirector || m_normal.find(e.name) || isSelectorName(e.name) || isEnginePlaceholder(e))
            continue;
        OBSData s = sourceData(e);
        obs_data_array_push_back(own, s);
    }
    obs_data_set_array(director, "sources", own);
    for (const char *key : {"preview", "program"}) {
        Scene &scene = std::string(key) == "preview" ? m_dirPreview : m_dirProgram;
        OBSDataArrayAutoRelease items = obs_data_array_create();
        for (const SceneItem &si : scene.items()) {
            const SourceEntry *e = entry(si.name);
            // Director items are saved by name only; their sources come from the normal list or
            // the director's own list.
            if (isSelectorName(si.name) || (e && isEnginePlaceholder(*e)))
                continue;
            OBSDataAutoRelease d = obs_data_create();
            itemData(d, si);
            obs_data_array_push_back(items, d);
        }
        obs_data_set_array(director, key, items);
    }
    obs_data_set_obj(root, "director", director);
    return OBSData(root.Get());
}

void Engine::restoreItems(Scene &scene, obs_data_array_t *items)
{
    size_t n = items ? obs_data_array_count(items) : 0;
    for (size_t i = 0; i < n; ++i) {
        OBSDataAutoRelease d = obs_data_array_item(items, i);
        std::string name = obs_data_get_string(d, "name");
        SourceEntry *e = entry(name);
        // Unknown sources, names already in the scene and failed adds are skipped, so a name
        // repeated in the file adds only one item.
        if (!e || scene.find(name) || scene.add(name, e->source, -1) < 0)
            continue;
        SceneItem *si = scene.find(name);
        OBSDataAutoRelease td = obs_data_get_obj(d, "transform");
        if (td)
            si->t = transformFrom(td);
        // The box is clamped to the current canvas before the transform is applied.
        if (bounds::clampTransform(si->t, m_canvasW, m_canvasH))
            blog(LOG_WARNING, "[lmr] scene file: the box of \"%s\" was out of range and is clamped",
                 name.c_str());
        si->visible = obs_data_get_bool(d, "visible");
        obs_sceneitem_set_visible(si->item, si->visible);
        applyTransform(*si);
    }
}

bool Engine::restorable(const std::string &name, int type)
{
    if (!bounds::validName(name.c_str()) || !kinds::isKnownType(type)) {
        blog(LOG_WARNING, "[lmr] scene file: a source with a bad name or type %d is skipped", type);
        return false;
    }
    // A name already known is not restored again, so the first record with a given name wins.
    return !entry(name);
}

OBSData Engine::restoredConfig(const std::string &name, int type, obs_data_t *s)
{
    OBSDataAutoRelease saved = obs_data_get_obj(s, "config");
    // The saved values are applied onto a fresh data object; a missing config gives an empty one.
    OBSDataAutoRelease config = obs_data_create();
    if (saved)
        obs_data_apply(config, saved);
    // A value that the interface would refuse once crashed every later start: clamp it here.
    bounds::Findings found = bounds::checkSourceConfig(type, config, true);
    if (!found.ok())
        blog(LOG_WARNING, "[lmr] scene file: \"%s\" clamped: %s", name.c_str(), found.text().c_str());
    return OBSData(config.Get());
}

void Engine::restoreScene(obs_data_t *root)
{
    if (!root)
        return;
    // The levels are read only when the file holds an output level, and each is held to 0–100, so
    // 150 becomes 100.
    if (obs_data_has_user_value(root, "outputLevel")) {
        m_outputLevel = std::max(0, std::min(100, static_cast<int>(obs_data_get_int(root, "outputLevel"))));
        m_outputMuted = obs_data_get_bool(root, "outputMuted");
        m_auxLevel = std::max(0, std::min(100, static_cast<int>(obs_data_get_int(root, "auxLevel"))));
        m_auxMuted = obs_data_get_bool(root, "auxMuted");
    }
    // Positions were saved on the canvas of that time; the canvas height is fixed, only its width
    // follows the output's shape, so positions carry over as they are.
    OBSDataArrayAutoRelease list = obs_data_get_array(root, "sources");
    size_t n = list ? obs_data_array_count(list) : 0;
    for (size_t i = 0; i < n; ++i) {
        OBSDataAutoRelease s = obs_data_array_item(list, i);
        std::string name = obs_data_get_string(s, "name");
        int type = static_cast<int>(obs_data_get_int(s, "type"));
        if (!restorable(name, type) || slotOf(name, nullptr, nullptr))
            continue;
        OBSData config = restoredConfig(name, type, s);
        OBSDataAutoRelease td = obs_data_get_obj(s, "transform");
        Transform t = td ? transformFrom(td) : Transform();
        if (td && bounds::clampTransform(t, m_canvasW, m_canvasH))
            blog(LOG_WARNING, "[lmr] scene file: the box of \"%s\" was out of range and is clamped",
                 name.c_str());
        // A negative result from addSource skips this source's box and audio and filter state too.
        if (addSource(type, name, config, obs_data_get_bool(s, "visible"), -1, t.boundType, false) < 0)
            continue;
        SceneItem *si = m_normal.find(name);
        // The saved box replaces the item's box only when it has a positive width and height.
        if (si && td && t.w > 0 && t.h > 0) {
            si->t = t;
            applyTransform(*si);
        }
        restoreSourceState(*entry(name), s);
    }

    OBSDataAutoRelease director = obs_data_get_obj(root, "director");
    if (!director)
        return;
    OBSDataArrayAutoRelease own = obs_data_get_array(director, "sources");
    size_t dn = own ? obs_data_array_count(own) : 0;
    for (size_t i = 0; i < dn; ++i) {
        OBSDataAutoRelease s = obs_data_array_item(own, i);
        std::string name = obs_data_get_string(s, "name");
        int type = static_cast<int>(obs_data_get_int(s, "type"));
        if (!restorable(name, type))
            continue;
        OBSData config = restoredConfig(name, type, s);
        // These sources get an entry and their saved state; their items come from the preview and
        // program lists below.
        if (SourceEntry *e = createEntry(type, name, config))
            restoreSourceState(*e, s);
    }
    auto cellsFrom = [&](const char *key, std::array<int, 4> &cells) {
        OBSDataArrayAutoRelease a = obs_data_get_array(director, key);
        for (size_t i = 0; a && i < 4 && i < obs_data_array_count(a); ++i) {
            OBSDataAutoRelease c = obs_data_array_item(a, i);
            int slot = static_cast<int>(obs_data_get_int(c, "slot"));
            // An out-of-range slot falls back to the cell's own index, so slot 9 in cell 2 becomes
            // 2. Cells that the file does not list keep their current values.
            cells[i] = (slot >= 0 && slot < LMR_SLOT_COUNT) ? slot : static_cast<int>(i);
        }
    };
    cellsFrom("previewCells", m_previewCells);
    cellsFrom("programCells", m_programCells);
    OBSDataArrayAutoRelease preview = obs_data_get_array(director, "preview");
    OBSDataArrayAutoRelease program = obs_data_get_array(director, "program");
    // Items are restored after all sources, so their names can be found among the entries.
    restoreItems(m_dirPreview, preview);
    restoreItems(m_dirProgram, program);
}

void Engine::restoreSourceState(SourceEntry &e, obs_data_t *s)
{
    // The volume is held to 0–100, and an out-of-range monitor type becomes none.
    e.volume = std::max(0, std::min(100, static_cast<int>(obs_data_get_int(s, "volume"))));
    e.muted = obs_data_get_bool(s, "muted");
    int mt = static_cast<int>(obs_data_get_int(s, "monitorType"));
    e.monitorType = (mt >= LMR_MONITOR_NONE && mt <= LMR_MONITOR_AND_OUTPUT) ? mt : LMR_MONITOR_NONE;
    applyVolume(e);
    OBSDataArrayAutoRelease filters = obs_data_get_array(s, "filters");
    size_t fn = filters ? obs_data_array_count(filters) : 0;
    for (size_t j = 0; j < fn; ++j) {
        OBSDataAutoRelease fd = obs_data_array_item(filters, j);
        FilterState f;
        f.name = obs_data_get_string(fd, "name");
        f.kind = static_cast<int>(obs_data_get_int(fd, "kind"));
        OBSDataAutoRelease rec = obs_data_get_obj(fd, "record");
        // Filters with a bad name, an unknown kind, no record, or a name already used on this
        // source are skipped.
        if (!bounds::validName(f.name.c_str()) || !filters::isKnownKind(f.kind) || !rec ||
            findFilter(e, f.name)) {
            blog(LOG_WARNING, "[lmr] scene file: a filter of \"%s\" is skipped (bad name or kind)",
                 e.name.c_str());
            continue;
        }
        bounds::Findings found = bounds::checkFilterRecord(f.kind, rec, true);
        if (!found.ok())
            blog(LOG_WARNING, "[lmr] scene file: filter \"%s\" of \"%s\" clamped: %s", f.name.c_str(),
                 e.name.c_str(), found.text().c_str());
        f.record = rec.Get();
        e.filters.push_back(f);
        applyFilter(e, e.filters.back());
        // A filter that libobs did not create is not kept.
        if (!e.filters.back().filter)
            e.filters.pop_back();
    }
}

void Engine::setSceneFileAside(const std::string &path, const char *why)
{
    // Keep the unreadable file for inspection instead of overwriting it with the next save.
    std::string aside = path + ".broken";
    blog(LOG_WARNING, "[lmr] scene file %s %s; kept as %s, starting empty", path.c_str(), why, aside.c_str());
    std::fprintf(stderr, "[lmr] scene file %s %s; kept as %s, starting empty\n", path.c_str(), why,
                 aside.c_str());
    // Whatever stands at the .broken name, an empty directory or a file, is removed first so the
    // rename can take its place.
    os_rmdir(aside.c_str());
    std::remove(aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        std::fprintf(stderr, "[lmr] cannot move %s aside (%d)\n", path.c_str(), errno);
}

void Engine::loadSavedScene()
{
    std::string path = sceneFilePath();
    struct stat st = {};
    // With no file at the path, the session starts empty without a warning.
    if (stat(path.c_str(), &st) != 0)
        return;
    // Only a regular file that can be read is a scene (a directory standing there made libobs'
    // reader ask for all memory).
    if (!S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0) {
        setSceneFileAside(path, "is not a readable file");
        return;
    }
    // The "bak" extension matches the backup that save() keeps beside the file.
    OBSDataAutoRelease root = obs_data_create_from_json_file_safe(path.c_str(), "bak");
    if (!root) {
        setSceneFileAside(path, "is unreadable");
        return;
    }
    // The marker is written before restoring, so a crash during the restore leaves it for the next
    // start to find.
    beginRestoreWatch();
    if (const char *hook = std::getenv("LMR_TEST_DIE_IN_RESTORE"); hook && *hook == '1')
        std::abort(); // test hook: a start that dies while restoring
    restoreScene(root);
}

int Engine::save()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    std::string path = sceneFilePath();
    // The data folder is created on the first save if it does not exist.
    if (os_mkdirs(dataFolder().c_str()) == MKDIR_ERROR)
        return LMR_ERROR_FAILED;
    OBSData root = serializeScene();
    // Written next to the old file and swapped in, with the previous one kept as ".bak".
    if (!obs_data_save_json_safe(root, path.c_str(), "tmp", "bak"))
        return LMR_ERROR_FAILED;
    return LMR_OK;
}

} // namespace lmr
