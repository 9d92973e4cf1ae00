#pragma once

#include "overlaypanel.h"
#include "qenchandler.h"

#include <QDialog>

class AssetsControlPanelItemView;
namespace Ui {
class AssetsControlDialog;
}

// The assets list in a frameless dialog, for the director's preview; the director's own slot
// sources are not offered.
class AssetsControlDialog : public QDialog, public QENCHandler, public OverlayPanel
{
    Q_OBJECT

public:
    explicit AssetsControlDialog(LMROBSService *engine, QWidget *parent = nullptr);
    ~AssetsControlDialog() override;

    AssetsControlPanelItemView *tileAt(int row) const;

public slots:
    void didClickedCancel();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::AssetsControlDialog *ui;
};
