#include "selectorchoosers.h"

#include "qedialogs.h"

#include <QDialog>

namespace LMRSelectorChoosers {

namespace {
FileChooser &fileChooser()
{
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

int chooseFile(const QString &caption, const QStringList &mimeTypeFilters, QString &path)
{
    if (fileChooser()) {
        return fileChooser()(caption, mimeTypeFilters, path);
    }
    return QEDialogs::openFile(caption, mimeTypeFilters, path);
}

QColor chooseColor(const QColor &initial, const QString &title)
{
    if (colorChooser()) {
        return colorChooser()(initial, title);
    }
    return QEDialogs::pickColor(initial, title);
}

} // namespace LMRSelectorChoosers
