#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// Where the main window is when the message viewer starts, in global screen coordinates, so that
// the viewer opens beside it rather than over its controls. `preview` is the part of the window the
// viewer may cover when there is no room beside it.
struct LMRViewerPlace
{
    QRect mainWindow;
    QRect preview;
};

namespace LMRViewerArguments {

// The viewer's command line: the page option ("--url" or "--advurl") with its address, then
// "--mainrect" and "--previewrect" as "x,y,w,h" for the rectangles that are known.
QStringList build(const QString &pageOption, const QString &address, const LMRViewerPlace &place);

QString formatRect(const QRect &rect);

} // namespace LMRViewerArguments
