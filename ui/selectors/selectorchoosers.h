#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

// The file and colour choices the selectors ask the user for. By default they run the
// application's dialogs; a test (or another front end) may answer them instead.
namespace LMRSelectorChoosers {

// Returns the QDialog result; path is set when a file was chosen.
using FileChooser =
    std::function<int(const QString &caption, const QStringList &mimeTypeFilters, QString &path)>;
// Returns the chosen colour, or initial when cancelled.
using ColorChooser = std::function<QColor(const QColor &initial, const QString &title)>;

void setFileChooser(FileChooser chooser);   // empty: the application's file dialog
void setColorChooser(ColorChooser chooser); // empty: the application's colour dialog

int chooseFile(const QString &caption, const QStringList &mimeTypeFilters, QString &path);
QColor chooseColor(const QColor &initial, const QString &title);

} // namespace LMRSelectorChoosers
