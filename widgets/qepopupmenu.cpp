/*
 * A frameless pop-up menu built from a list of texts, one action per text, with separators between
 * them.
 */
#include "qepopupmenu.h"

QEPopupMenu::QEPopupMenu(QWidget *parent) : QMenu(parent)
{
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint);
}

void QEPopupMenu::addItems(const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            addSeparator();
        QAction *action = addAction(texts.at(i));
        // The index in texts, so data().toInt() maps a triggered action back to its text.
        action->setData(i);
        action->setIconVisibleInMenu(false);
    }
}
