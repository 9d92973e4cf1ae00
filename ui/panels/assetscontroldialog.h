#pragma once

#include "qenchandler.h"

#include <QDialog>

class AssetsControlPanelItemView;
class OverlayListBinder;
class QListWidget;
namespace Ui {
class AssetsControlDialog;
}

// The assets list in a frameless dialog, for the director's preview; the director's own slot
// sources are not offered.
class AssetsControlDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    explicit AssetsControlDialog(QWidget *parent = nullptr);
    ~AssetsControlDialog() override;

    // Rebuilds the list from the engine's scene.
    void updateList();
    QListWidget *listWidget() const;
    QStringList sourceNames() const;
    AssetsControlPanelItemView *tileAt(int row) const;

public slots:
    void didClickedCancel();
    void didSourceSelectionChanged(QString currentSource, QString prevSource);
    void didCurrentRowChanged(int row);
    void didClickedVisibleButtonOnACPItemView(AssetsControlPanelItemView *view);
    void didClickedOrderUpButtonOnACPItemView(AssetsControlPanelItemView *view);
    void didClickedOrderDownButtonOnACPItemView(AssetsControlPanelItemView *view);
    void didClickedRemoveButtonOnACPItemView(AssetsControlPanelItemView *view);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *makeTile(int row);

    Ui::AssetsControlDialog *ui;
    OverlayListBinder *m_binder = nullptr;
};
