#pragma once

#include "filechoice.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

// The file and colour choices the selectors ask the user for. By default they run the
// application's dialogs; a test (or another front end) may answer them instead.
namespace LMRSelectorChoosers {

// Returns the QDialog result. path comes in as the folder to open in and is set to the chosen file.
using FileChooser = std::function<int(const QString &caption, const QStringList &nameFilters, QString &path)>;
// Returns the chosen colour, or initial when cancelled.
using ColorChooser = std::function<QColor(const QColor &initial, const QString &title)>;

void setFileChooser(FileChooser chooser);   // empty: the application's file dialog
void setColorChooser(ColorChooser chooser); // empty: the application's colour dialog

int chooseFile(const QString &caption, const QStringList &nameFilters, QString &path);
QColor chooseColor(const QColor &initial, const QString &title);
// Asks for a file of that kind where such files are kept and remembers its folder in settings (may be
// null); false when no file was chosen.
bool chooseFileOfKind(LMRFileChoice::Kind kind, const QString &caption, QSettings *settings, QString &path);

} // namespace LMRSelectorChoosers
