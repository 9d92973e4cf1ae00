/*
 * Routes the selectors' file and colour questions either to a replacement function or, when none
 * is set, to the QEDialogs dialogs.
 */
#include "selectorchoosers.h"

#include "qedialogs.h"

#include <QDialog>
#include <QFileInfo>

namespace LMRSelectorChoosers {

namespace {
FileChooser &fileChooser()
{
    // A function-local static, built on first use; an empty std::function means no replacement.
    static FileChooser chooser;
    return chooser;
}
ColorChooser &colorChooser()
{
    static ColorChooser chooser;
    return chooser;
}
} // namespace

void setFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

void setColorChooser(ColorChooser chooser)
{
    colorChooser() = std::move(chooser);
}

int chooseFile(const QString &caption, const QStringList &nameFilters, QString &path)
{
    if (fileChooser()) {
        return fileChooser()(caption, nameFilters, path);
    }
    return QEDialogs::openFileIn(caption, nameFilters, path);
}

bool chooseFileOfKind(LMRFileChoice::Kind kind, const QString &caption, QSettings *settings, QString &path)
{
    LMRFileChoice choice(kind, settings);
    // The dialog opens in the kind's start folder; path keeps whatever the chooser wrote even when
    // false is returned.
    path = choice.startFolder();
    // The folder it opened in is no choice.
    if (chooseFile(caption, choice.nameFilters(), path) != QDialog::Accepted || path.isEmpty() ||
        QFileInfo(path).isDir()) {
        return false;
    }
    // The folder is remembered only for an accepted file.
    choice.remember(path);
    return true;
}

QColor chooseColor(const QColor &initial, const QString &title)
{
    if (colorChooser()) {
        return colorChooser()(initial, title);
    }
    return QEDialogs::pickColor(initial, title);
}

} // namespace LMRSelectorChoosers
