#pragma once

// What the live and the director panel tests share: a fresh engine double for every test, menu
// actions found by their path of texts, and the capture targets the double offers as a source
// records them.
#include "lmr_fake_control.h"
#include "lmrobsservice.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

// Finds an action by its path of texts, e.g. {"Order", "Move Top"}.
inline QAction *lmrFindAction(QMenu *menu, const QStringList &path)
{
    for (QAction *action : menu->actions()) {
        if (action->text() != path.first())
            continue;
        if (path.size() == 1)
            return action;
        return action->menu() ? lmrFindAction(action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

// Nothing of the previous test stays: the double starts empty and the engine service anew.
inline void lmrFreshEngineDouble()
{
    lmrfake::reset();
    LMROBSService::destroyInstance();
}

// The window "Browser" (0x2) and the game "Racer" (0x7) as capture sources record them.
struct LMRCaptureTargets
{
    LMRCaptureTargets()
    {
        window.id = "0x2";
        window.name = "Browser";
        window.visible = 1;
        game.id = "0x7";
        game.name = "Racer";
        game.visible = 1;
    }

    LMRWindowSettings window{};
    LMRGameSettings game{};
};
