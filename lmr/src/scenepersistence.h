#pragma once

#include "enginestate.h"
#include "scenefile.h"

#include <cstdint>
#include <string>

namespace lmr {

// The scene file: where it lives, saving, restoring at start, and the guard against a scene that
// kills every start.
class ScenePersistence
{
public:
    ScenePersistence(EngineState &state, EngineParts &parts) : m_s(state), m_parts(parts) {}

    // While the engine is stopped.
    int setDataFolder(const char *folder);
    bool restoreInterrupted() const;
    int setSceneAside();

    std::string dataFolder() const;
    std::string sceneFilePath() const;
    static std::string defaultDataFolder();

    // While it runs.
    int save();
    void loadSavedScene();
    OBSData serializeScene();
    void restoreScene(obs_data_t *root);
    // The restored scene has rendered a few frames: it does not kill the engine.
    void tick();
    void endRestoreWatch();

private:
    std::string restoreMarkerPath() const;
    void setSceneFileAside(const std::string &path, const char *why);
    void beginRestoreWatch();
    scenefile::SourceRecord recordOf(const SourceEntry &e) const;
    void applySourceState(SourceEntry &e, const scenefile::SourceRecord &r);
    void applyItems(Scene &scene, const std::vector<scenefile::ItemRecord> &items);
    bool restorable(const std::string &name) const;

    EngineState &m_s;
    EngineParts &m_parts;
    std::string m_dataDir; // empty: defaultDataFolder()
    bool m_restoreWatch = false;
    uint32_t m_restoreFramesFrom = 0;
};

} // namespace lmr
