#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// What the director's scene menu offers for the current source, decided without a window: which
// sources get a menu at all, its entries by bound type, and which selector edits a source.
namespace LMRDirectorSourceMenu {

enum class Handler { Edit, Remove, Order, Rotation, Display, Bounds };

struct Entry
{
    const char *submenu; // untranslated title of the submenu, nullptr at the top level
    const char *text;    // untranslated text (context "DirectorCtrlPanel")
    QVariant data;
    Handler handler;
};

// Slot videos (types 0 and 1) and the slots' stand-in pictures are handled from their slots.
bool offersMenu(int type, const QString &name);
// Entries in menu order; "Keep Aspect" unless the bound type already keeps the aspect, then
// "Free Transform".
QVector<Entry> entries(int boundType);

// The selector that edits a source, as in the live scene. screenRegion: a screen source carries a
// crop (it was made by the region selector).
enum class Editor { None, Text, Image, Monitor, ScreenRegion, Window, Game, Mobile };
Editor editorFor(int type, const QString &name, bool screenRegion = false);

} // namespace LMRDirectorSourceMenu
