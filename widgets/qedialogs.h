#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Modal helpers shared by the windows.
namespace QEDialogs {

// Whole content of a file or resource as UTF-8 text; empty when it cannot be opened.
QString readTextFile(const QString &path);
// Modal file dialog; on acceptance `path` gets the first selected file (empty when none).
int openFile(const QString &caption, const QStringList &mimeTypeFilters, QString &path);
// Modal file dialog opening in the folder `path` names, with name filters (the first one chosen);
// on acceptance `path` gets the first selected file.
int openFileIn(const QString &caption, const QStringList &nameFilters, QString &path);
// Modal directory chooser starting in `path`; on acceptance `path` gets the first selected directory.
int openDirectory(const QString &caption, QString &path);
// Modal colour dialog; `initial` when cancelled.
QColor pickColor(const QColor &initial, const QString &title);

} // namespace QEDialogs
