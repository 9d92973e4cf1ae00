// Saving and restoring the scene (LMRSave / LMRInit).
#include "scenepersistence.h"

#include "audiomixer.h"
#include "bounds.h"
#include "datafolder.h"
#include "director.h"
#include "sceneeditor.h"
#include "slotnames.h"
#include "sourcelibrary.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <util/platform.h>

namespace lmr {
namespace {

// Temporary sources of the selector dialogs are never saved.
bool isSelectorName(const std::string &n)
{
    // Names are matched exactly. Both saving loops skip them, so a selector dialog's temporary
    // source never reaches the file as a normal source, a director source or a director item.
    return n == "CameraSelector" || n == "MonitorSelector" || n == "WinCapSelector" ||
           n == "GameCapSelector" || n == "FreeClipMonitorSelector";
}

// hasTransform is always set because a live item always has a transform. A record from the file
// may lack one.
scenefile::ItemRecord itemOf(const SceneItem &si)
{
    scenefile::ItemRecord item;
    item.name = si.name;
    item.visible = si.visible;
    item.hasTransform = true;
    item.t = si.t;
    return item;
}

} // namespace

std::string ScenePersistence::restoreMarkerPath() const
{
    // The scene file's path with ".restoring" appended, so marker and scene share a folder.
    return m_folder.sceneFilePath() + ".restoring";
}

bool ScenePersistence::restoreInterrupted() const
{
    // True when a previous start wrote the marker in beginRestoreWatch and it was never removed.
    // That start ended while restoring or before three frames were rendered.
    return os_file_exists(restoreMarkerPath().c_str());
}

// Moves the scene file to "<path>.crashed" so the next start begins empty. The marker is removed
// only if that worked or there was no file, so a failed rename keeps the guard and returns
// LMR_ERROR_FAILED.
int ScenePersistence::setSceneAside()
{
    const std::string path = m_folder.sceneFilePath();
    int result = LMR_OK;
    if (os_file_exists(path.c_str())) {
        const std::string aside = path + ".crashed";
        // An older ".crashed" file is deleted first because std::rename does not portably replace
        // an existing target; if the delete fails, the error is ignored.
        std::remove(aside.c_str());
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            result = LMR_ERROR_FAILED;
        else
            blog(LOG_WARNING, "[lmr] scene file set aside as %s", aside.c_str());
    }
    if (result == LMR_OK)
        std::remove(restoreMarkerPath().c_str());
    return result;
}

void ScenePersistence::beginRestoreWatch()
{
    // Written before the scene is restored and removed once frames were rendered with it (or the
    // session ended normally): found at the next start, it means this scene killed the engine.
    const std::string marker = restoreMarkerPath();
    if (FILE *f = std::fopen(marker.c_str(), "w")) {
        std::fputs("restoring\n", f);
        std::fclose(f);
    }
    m_restoreWatch = true;
    // The frame count at this point is the base that tick() measures from.
    m_restoreFramesFrom = obs_get_total_frames();
}

void ScenePersistence::endRestoreWatch()
{
    // Calls made while no watch is running leave the marker alone, so ending twice is harmless.
    if (!m_restoreWatch)
        return;
    m_restoreWatch = false;
    std::remove(restoreMarkerPath().c_str());
}

void ScenePersistence::tick()
{
    // The watch ends three frames after the count taken in beginRestoreWatch, e.g. from 120 it
    // ends at 123 or later. A crash before then leaves the marker for the next start.
    if (m_restoreWatch && obs_get_total_frames() >= m_restoreFramesFrom + 3)
        endRestoreWatch();
}

scenefile::SourceRecord ScenePersistence::recordOf(const SourceEntry &e) const
{
    scenefile::SourceRecord r;
    r.name = e.name;
    r.type = e.type;
    r.config = e.config;
    r.volume = e.volume;
    r.muted = e.muted;
    r.monitorType = e.monitorType;
    for (const FilterState &f : e.filters)
        r.filters.push_back(scenefile::FilterRecord{f.name, f.kind, f.record});
    return r;
}

// Writes version, mixer levels, canvas size, the normal scene's sources bottom to top, and a
// "director" object. In each normal entry the item's fields are written into the source's own
// object.
OBSData ScenePersistence::serializeScene()
{
    OBSDataAutoRelease root = obs_data_create();
    obs_data_set_int(root, "version", scenefile::kVersion);
    int outputLevel = 100, auxLevel = 100;
    bool outputMuted = false, auxMuted = false;
    m_mixer.outputLevel(&outputLevel, &outputMuted);
    m_mixer.auxLevel(&auxLevel, &auxMuted);
    obs_data_set_int(root, "outputLevel", outputLevel);
    obs_data_set_bool(root, "outputMuted", outputMuted);
    obs_data_set_int(root, "auxLevel", auxLevel);
    obs_data_set_bool(root, "auxMuted", auxMuted);
    obs_data_set_int(root, "canvasWidth", m_s.canvasW);
    obs_data_set_int(root, "canvasHeight", m_s.canvasH);
    OBSDataArrayAutoRelease list = obs_data_array_create();
    for (const SceneItem &si : m_s.normal.items()) {
        SourceEntry *e = m_s.entry(si.name);
        // Items without an entry in the engine state are left out.
        if (!e || isSelectorName(si.name))
            continue;
        OBSData s = scenefile::sourceData(recordOf(*e));
        scenefile::itemData(s, itemOf(si));
        obs_data_array_push_back(list, s);
    }
    obs_data_set_array(root, "sources", list);

    // Director: the sources that only its scenes (or its slots) use, and both scenes' items.
    Director &director = m_director;
    OBSDataAutoRelease dir = obs_data_create();
    obs_data_set_int(dir, "previewTemplate", director.templateOf(false));
    obs_data_set_int(dir, "programTemplate", director.templateOf(true));
    OBSDataArrayAutoRelease previewCells = obs_data_array_create(), programCells = obs_data_array_create();
    // The director has four cells per scene, each saved as an object with a "slot" value: preview
    // from cells(false), program from cells(true).
    for (size_t i = 0; i < 4; ++i) {
        OBSDataAutoRelease a = obs_data_create(), b = obs_data_create();
        obs_data_set_int(a, "slot", director.cells(false)[i]);
        obs_data_set_int(b, "slot", director.cells(true)[i]);
        obs_data_array_push_back(previewCells, a);
        obs_data_array_push_back(programCells, b);
    }
    obs_data_set_array(dir, "previewCells", previewCells);
    obs_data_set_array(dir, "programCells", programCells);
    OBSDataArrayAutoRelease own = obs_data_array_create();
    for (const auto &kv : m_s.sources) {
        const SourceEntry &e = *kv.second;
        bool inDirector =
            slotOf(e.name, nullptr, nullptr) || m_s.dirPreview.find(e.name) || m_s.dirProgram.find(e.name);
        // The engine's own slot pictures are made again at start.
        if (!inDirector || m_s.normal.find(e.name) || isSelectorName(e.name) ||
            director.isEnginePlaceholder(e))
            continue;
        OBSData s = scenefile::sourceData(recordOf(e));
        obs_data_array_push_back(own, s);
    }
    obs_data_set_array(dir, "sources", own);
    // The same loop serves both scenes, and the key doubles as the array's name in dir.
    for (const char *key : {"preview", "program"}) {
        Scene &scene = std::string(key) == "preview" ? m_s.dirPreview : m_s.dirProgram;
        OBSDataArrayAutoRelease items = obs_data_array_create();
        for (const SceneItem &si : scene.items()) {
            const SourceEntry *e = m_s.entry(si.name);
            // Unlike the normal scene, an item is kept here even when its source has no entry.
            if (isSelectorName(si.name) || (e && director.isEnginePlaceholder(*e)))
                continue;
            OBSDataAutoRelease d = obs_data_create();
            scenefile::itemData(d, itemOf(si));
            obs_data_array_push_back(items, d);
        }
        obs_data_set_array(dir, key, items);
    }
    obs_data_set_obj(root, "director", dir);
    // The OBSData made from root takes its own reference, so the object outlives root's release at
    // return.
    return OBSData(root.Get());
}

bool ScenePersistence::restorable(const std::string &name) const
{
    // A name is restored only while no source of that name exists. Restoring never replaces a live
    // source, and a name seen twice in the file is created once.
    return !m_s.sources.count(name);
}

void ScenePersistence::applySourceState(SourceEntry &e, const scenefile::SourceRecord &r)
{
    e.volume = r.volume;
    e.muted = r.muted;
    e.monitorType = r.monitorType;
    // Volume is applied only after the record's level, mute and monitoring are in the entry.
    m_mixer.applyVolume(e);
    for (const scenefile::FilterRecord &f : r.filters) {
        FilterState state;
        state.name = f.name;
        state.kind = f.kind;
        state.record = f.record;
        m_library.addRestoredFilter(e, state);
    }
}

void ScenePersistence::applyItems(Scene &scene, const std::vector<scenefile::ItemRecord> &items)
{
    for (const scenefile::ItemRecord &item : items) {
        SourceEntry *e = m_s.entry(item.name);
        // Items are skipped if their source wasn't created or is already in this scene, and also
        // if adding fails.
        if (!e || scene.find(item.name) || scene.add(item.name, e->source, -1) < 0)
            continue;
        SceneItem *si = scene.find(item.name);
        // Without a transform in the file, the item keeps what add() gave it; visibility is
        // applied either way.
        if (item.hasTransform)
            si->t = item.t;
        si->visible = item.visible;
        obs_sceneitem_set_visible(si->item, si->visible);
        m_editor.applyTransform(*si);
    }
}

void ScenePersistence::restoreScene(obs_data_t *root)
{
    if (!root)
        return;
    const scenefile::Contents c = scenefile::read(root, m_s.canvasW, m_s.canvasH);
    if (c.hasLevels)
        m_mixer.restoreLevels(c.outputLevel, c.outputMuted, c.auxLevel, c.auxMuted);
    for (const scenefile::NormalSource &ns : c.normal) {
        const scenefile::SourceRecord &r = ns.source;
        // Slot sources are skipped because the engine makes its slot pictures again at start.
        if (!restorable(r.name) || slotOf(r.name, nullptr, nullptr))
            continue;
        const Transform &t = ns.item.t;
        // The normal scene's sources go back into the normal scene whatever the mode.
        if (m_library.addSource(r.type, r.name, r.config, ns.item.visible, -1,
                                ns.item.hasTransform ? t.boundType : Transform().boundType, false,
                                &m_s.normal) < 0)
            continue;
        SceneItem *si = m_s.normal.find(r.name);
        if (si && ns.item.hasTransform && t.w > 0 && t.h > 0) {
            si->t = t;
            m_editor.applyTransform(*si);
        }
        // Volume, mute, monitoring and filters follow once the source exists.
        applySourceState(*m_s.entry(r.name), r);
    }
    // A file without a director object leaves the director's cells and scenes as they are.
    if (!c.hasDirector)
        return;
    for (const scenefile::SourceRecord &r : c.directorSources) {
        if (!restorable(r.name))
            continue;
        // Director sources become entries without joining any scene. applyItems then places them,
        // and normal sources too, by name.
        if (SourceEntry *e = m_library.createEntry(r.type, r.name, r.config))
            applySourceState(*e, r);
    }
    // Cells are set before the items are placed.
    m_director.setCells(false, c.previewCells);
    m_director.setCells(true, c.programCells);
    applyItems(m_s.dirPreview, c.previewItems);
    applyItems(m_s.dirProgram, c.programItems);
}

void ScenePersistence::setSceneFileAside(const std::string &path, const char *why)
{
    // Keep the unreadable file for inspection instead of overwriting it with the next save.
    std::string aside = path + ".broken";
    blog(LOG_WARNING, "[lmr] scene file %s %s; kept as %s, starting empty", path.c_str(), why, aside.c_str());
    std::fprintf(stderr, "[lmr] scene file %s %s; kept as %s, starting empty\n", path.c_str(), why,
                 aside.c_str());
    // Both an empty directory and a file in the ".broken" spot are cleared. A directory set aside
    // earlier can stand there, and rename needs the spot free.
    os_rmdir(aside.c_str());
    std::remove(aside.c_str());
    if (std::rename(path.c_str(), aside.c_str()) != 0)
        std::fprintf(stderr, "[lmr] cannot move %s aside (%d)\n", path.c_str(), errno);
}

void ScenePersistence::loadSavedScene()
{
    std::string path = m_folder.sceneFilePath();
    struct stat st = {};
    // No scene file means an empty start, and no marker is written.
    if (stat(path.c_str(), &st) != 0)
        return;
    // Only a regular file that can be read is a scene (a directory standing there made libobs'
    // reader ask for all memory).
    if (!S_ISREG(st.st_mode) || access(path.c_str(), R_OK) != 0) {
        setSceneFileAside(path, "is not a readable file");
        return;
    }
    // If the main file can't be read, this falls back to the backup file with the "bak" extension.
    OBSDataAutoRelease root = obs_data_create_from_json_file_safe(path.c_str(), "bak");
    if (!root) {
        setSceneFileAside(path, "is unreadable");
        return;
    }
    // The marker is written only after the file was parsed and just before restoring, so only a
    // crash during restoreScene or the first frames leaves it behind.
    beginRestoreWatch();
    if (const char *hook = std::getenv("LMR_TEST_DIE_IN_RESTORE"); hook && *hook == '1')
        std::abort(); // test hook: a start that dies while restoring
    restoreScene(root);
}

int ScenePersistence::save()
{
    std::string path = m_folder.sceneFilePath();
    // An existing folder is fine; only a failure to create it stops the save.
    if (os_mkdirs(m_folder.path().c_str()) == MKDIR_ERROR)
        return LMR_ERROR_FAILED;
    OBSData root = serializeScene();
    // Written next to the old file and swapped in, with the previous one kept as ".bak".
    if (!obs_data_save_json_safe(root, path.c_str(), "tmp", "bak"))
        return LMR_ERROR_FAILED;
    return LMR_OK;
}

} // namespace lmr
