#pragma once

// What the engine's parts share: the sources, the three scenes, the canvas and the caller's
// callbacks. The facade owns one of these and hands it to every part; the parts keep their own
// state to themselves.
#include "obsruntime.h"
#include "scene.h"

#include <array>
#include <lmr/lmr.h>
#include <map>
#include <memory>
#include <obs.hpp>
#include <string>
#include <vector>

namespace lmr {

struct FilterState
{
    std::string name;
    int kind = 0;
    OBSData record; // the caller's record, field by field
    OBSSource filter;
};

struct SourceEntry
{
    std::string name;
    int type = -1;
    OBSData config;
    OBSSource source;
    OBSSource textBox;    // text sources only
    OBSSource directDraw; // video sources that fill large areas
    OBSSource rgbFrames;  // sources that deliver decoded frames (clips, cameras)
    std::vector<FilterState> filters;
    int volume = 100;
    bool muted = false;
    int monitorType = LMR_MONITOR_NONE;
};

struct EngineState
{
    bool initialized = false;
    ObsRuntime runtime;
    std::map<std::string, std::unique_ptr<SourceEntry>> sources;
    Scene normal;
    Scene dirPreview, dirProgram;
    int mode = LMR_SCENE_NORMAL;
    std::string current; // the selected source's name, empty for none
    int canvasW = 1920, canvasH = 1080;
    float pixelRatio = 1.f;

    LMRSelectionCallback selectionCb = nullptr;
    LMREventCallback eventCb = nullptr;
    void *user = nullptr;

    SourceEntry *entry(const std::string &name)
    {
        auto it = sources.find(name);
        return it == sources.end() ? nullptr : it->second.get();
    }
    SourceEntry *currentEntry() { return current.empty() ? nullptr : entry(current); }
    // The scene calls act on: the normal scene, or the director's preview.
    Scene &editScene() { return mode == LMR_SCENE_DIRECTOR ? dirPreview : normal; }
    Scene &outputScene() { return mode == LMR_SCENE_DIRECTOR ? dirProgram : normal; }
    std::array<Scene *, 3> scenes() { return {&normal, &dirPreview, &dirProgram}; }
    SceneItem *editItem(const std::string &name) { return editScene().find(name); }
};

} // namespace lmr
