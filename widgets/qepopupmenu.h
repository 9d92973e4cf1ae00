#pragma once

#include <QMenu>

// Frameless pop-up menu whose actions carry their index as data.
class QEPopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit QEPopupMenu(QWidget *parent = nullptr);

    void addItems(const QStringList &texts);
};
