#pragma once

#include "overlaypanel.h"

#include <QFrame>

class AssetsControlPanelItemView;
namespace Ui {
class AssetsControlPanel;
}

// Side panel listing every source of the scene, top-most first, with show/hide, up, down and
// remove per row.
class AssetsControlPanel : public QFrame, public OverlayPanel
{
    Q_OBJECT

public:
    explicit AssetsControlPanel(LMROBSService *engine, QWidget *parent = nullptr);
    ~AssetsControlPanel() override;

    AssetsControlPanelItemView *tileAt(int row) const;

signals:
    void clickedHideOnACPanel(AssetsControlPanel *panel);

public slots:
    void didClickedHideLabel();

private:
    Ui::AssetsControlPanel *ui;
};
