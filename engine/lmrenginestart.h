#pragma once

#include <QSize>
#include <QStringList>
#include <lmr/lmr.h>

// How the engine starts on the main window: the scene mode, the canvas, the preview display and, in
// director mode, the program display, the stored template modes and the director's slot names.
struct LMREngineStartSettings
{
    int sceneMode = LMR_SCENE_NORMAL;
    QSize canvas;
    LMRWindowHandle previewWindow = 0;
    QSize previewSize;
    // Director mode: the program display. Without a valid size the engine gets none.
    LMRWindowHandle programWindow = 0;
    QSize programSize;
    int templateMode = 1;
    int liveTemplateMode = 0;
    QStringList slotNames;
    float pixelRatio = 1.0f;
};

class LMROBSService;

// Starts the engine service once with one settings value.
class LMREngineStarter
{
public:
    explicit LMREngineStarter(LMROBSService *engine) : m_engine(engine) {}

    // The engine's result (negative: failed; a failed start may be retried).
    int start(const LMREngineStartSettings &settings) const;

private:
    LMROBSService *m_engine;
};
