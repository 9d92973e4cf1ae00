/*
 * Decides, without any widget, what the director's scene menu holds. offersMenu filters out the
 * sources that are handled from their slots, entries builds the fixed list plus one bounds toggle,
 * and editorFor maps a source type to the selector that edits it. The entry texts are only marked
 * for translation, so whoever builds the menu must translate them in the "DirectorCtrlPanel"
 * context.
 */
#include "directorsourcemenu.h"

#include "directornames.h"

#include <QtGlobal>
#include <lmr/lmr.h>

namespace LMRDirectorSourceMenu {

bool offersMenu(int type, const QString &name)
{
    // An unnamed source gets no menu, and neither does an LMR_SOURCE_MEDIA or LMR_SOURCE_CAMERA
    // source, whatever its name.
    if (name.isEmpty() || type == LMR_SOURCE_MEDIA || type == LMR_SOURCE_CAMERA) {
        return false;
    }
    return !LMRDirectorNames::isPlaceholderName(name);
}

QVector<Entry> entries(int boundType)
{
    // Entries that share a handler are told apart by data: the move direction for Order, false for
    // "Rotate 90" and true for "Rotate -90", false for "1:1 Display" and true for "Fullscreen
    // Display".
    QVector<Entry> list = {
        {nullptr, QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Edit"), QVariant(), Handler::Edit},
        {nullptr, QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Remove"), QVariant(), Handler::Remove},
        {QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Order"), QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Move Up"),
         int(LMR_MOVE_UP), Handler::Order},
        {QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Order"), QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Move Down"),
         int(LMR_MOVE_DOWN), Handler::Order},
        {QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Order"), QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Move Top"),
         int(LMR_MOVE_TOP), Handler::Order},
        {QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Order"),
         QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Move Bottom"), int(LMR_MOVE_BOTTOM), Handler::Order},
        {QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Rotate"),
         QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Rotate 90"), false, Handler::Rotation},
        {QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Rotate"),
         QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Rotate -90"), true, Handler::Rotation},
        {nullptr, QT_TRANSLATE_NOOP("DirectorCtrlPanel", "1:1 Display"), false, Handler::Display},
        {nullptr, QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Fullscreen Display"), true, Handler::Display},
    };
    // Exactly one bounds entry is appended, and it offers the other mode: LMR_BOUND_KEEP_ASPECT
    // offers "Free Transform" with LMR_BOUND_FREE as data, and any other bound type, free
    // included, offers "Keep Aspect".
    if (boundType == LMR_BOUND_KEEP_ASPECT) {
        list.append({nullptr, QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Free Transform"), int(LMR_BOUND_FREE),
                     Handler::Bounds});
    } else {
        list.append({nullptr, QT_TRANSLATE_NOOP("DirectorCtrlPanel", "Keep Aspect"),
                     int(LMR_BOUND_KEEP_ASPECT), Handler::Bounds});
    }
    return list;
}

Editor editorFor(int type, const QString &name, bool screenRegion)
{
    // An empty name gets no editor whatever its type, so callers need no separate null check.
    if (name.isEmpty()) {
        return Editor::None;
    }
    switch (type) {
    case LMR_SOURCE_TEXT:
        return Editor::Text;
    case LMR_SOURCE_IMAGE:
        return LMRDirectorNames::isPlaceholderName(name) ? Editor::None : Editor::Image;
    case LMR_SOURCE_MONITOR:
        // A screen source that carries a crop reopens the region selector instead of the plain
        // monitor selector.
        return screenRegion ? Editor::ScreenRegion : Editor::Monitor;
    case LMR_SOURCE_WINDOW:
        return Editor::Window;
    case LMR_SOURCE_GAME:
        return Editor::Game;
    case LMR_SOURCE_MOBILE:
        return Editor::Mobile;
    // Media, camera and any other unlisted type fall through to None.
    default:
        return Editor::None;
    }
}

} // namespace LMRDirectorSourceMenu
