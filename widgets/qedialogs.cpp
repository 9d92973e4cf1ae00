/*
 * Runs modal file, folder and colour dialogs parented to the active window, each through exec
 * under QuitOnLastWindowGuard, and reads whole files as UTF-8. Each dialog helper returns exec's
 * result and writes path only on acceptance; pickColor returns a colour instead.
 */
#include "qedialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Closing a dialog while no other window is visible would end the event loop.
class QuitOnLastWindowGuard
{
public:
    // The flag is saved on construction and restored on destruction; nested guards therefore
    // restore in reverse order, and deleting copying makes the restore happen once.
    QuitOnLastWindowGuard() : m_previous(QApplication::quitOnLastWindowClosed())
    {
        QApplication::setQuitOnLastWindowClosed(false);
    }
    ~QuitOnLastWindowGuard() { QApplication::setQuitOnLastWindowClosed(m_previous); }
    QuitOnLastWindowGuard(const QuitOnLastWindowGuard &) = delete;
    QuitOnLastWindowGuard &operator=(const QuitOnLastWindowGuard &) = delete;

private:
    bool m_previous;
};

} // namespace

QString QEDialogs::readTextFile(const QString &path)
{
    QFile file(path);
    // An unopenable file gives the same empty string as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

int QEDialogs::openFile(const QString &caption, const QStringList &mimeTypeFilters, QString &path)
{
    QFileDialog dialog(QApplication::activeWindow(), caption);
    dialog.setMimeTypeFilters(mimeTypeFilters);
    QuitOnLastWindowGuard guard;
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        // An accepted dialog with no selection clears path instead of keeping its old value.
        path = files.isEmpty() ? QString() : files.first();
    }
    return result;
}

int QEDialogs::openFileIn(const QString &caption, const QStringList &nameFilters, QString &path)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, path);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters);
    // Wide enough for the long media filter; the date column sized to its text, which Qt's fixed
    // width cuts short in Chinese.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(800, 480)));
    // When the dialog has no child with this name, for example a native dialog, the column step is
    // skipped.
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    QuitOnLastWindowGuard guard;
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        path = files.isEmpty() ? QString() : files.first();
    }
    return result;
}

int QEDialogs::openDirectory(const QString &caption, QString &path)
{
    QFileDialog dialog(QApplication::activeWindow(), caption, path);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QuitOnLastWindowGuard guard;
    const int result = dialog.exec();
    if (result == QDialog::Accepted) {
        const QStringList dirs = dialog.selectedFiles();
        // Unlike the file helpers, an empty selection leaves path unchanged.
        if (!dirs.isEmpty())
            path = dirs.first();
    }
    return result;
}

QColor QEDialogs::pickColor(const QColor &initial, const QString &title)
{
    QColorDialog dialog(initial, QApplication::activeWindow());
    dialog.setWindowTitle(title);
    QuitOnLastWindowGuard guard;
    // A cancel returns initial, so callers cannot tell a cancel from picking the same colour.
    if (dialog.exec() != QDialog::Accepted)
        return initial;
    return dialog.selectedColor();
}
