#pragma once

// The engine's parts, bottom to top: each is built on the ones above it in this list and knows
// nothing of those after it. EngineFlows holds what one call does across several of them.
#include "audiolevels.h"
#include "audiomixer.h"
#include "datafolder.h"
#include "director.h"
#include "displays.h"
#include "engineflows.h"
#include "enginestate.h"
#include "mouseeditor.h"
#include "outputcontrol.h"
#include "sceneeditor.h"
#include "scenepersistence.h"
#include "sourcelibrary.h"

namespace lmr {

struct EngineParts
{
    explicit EngineParts(EngineState &s)
        : state(s), mixer(s), levels(s, mixer), displays(s), editor(s, displays), library(s, mixer, editor),
          director(s, library, editor, displays, folder), mouse(s, displays, editor, director),
          persistence(s, folder, mixer, library, editor, director),
          flows(s, mixer, displays, editor, library, director, mouse, persistence), output(s, flows)
    {
    }
    EngineParts(const EngineParts &) = delete;
    EngineParts &operator=(const EngineParts &) = delete;

    EngineState &state;
    DataFolder folder;
    AudioMixer mixer;
    AudioLevels levels;
    Displays displays;
    SceneEditor editor;
    SourceLibrary library;
    Director director;
    MouseEditor mouse;
    ScenePersistence persistence;
    EngineFlows flows;
    OutputControl output; // tells the flows when a new profile reaches into the scene
};

} // namespace lmr
