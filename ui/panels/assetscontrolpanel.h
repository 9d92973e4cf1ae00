#pragma once

#include <QFrame>

class AssetsControlPanelItemView;
class OverlayListBinder;
class QListWidget;
namespace Ui {
class AssetsControlPanel;
}

// Side panel listing every source of the scene, top-most first, with show/hide, up, down and
// remove per row.
class AssetsControlPanel : public QFrame
{
    Q_OBJECT

public:
    explicit AssetsControlPanel(QWidget *parent = nullptr);
    ~AssetsControlPanel() override;

    // Rebuilds the list from the engine's scene.
    void updateList();
    QListWidget *listWidget() const;
    QStringList sourceNames() const;
    AssetsControlPanelItemView *tileAt(int row) const;

signals:
    void clickedHideOnACPanel(AssetsControlPanel *panel);

public slots:
    void didClickedHideLabel();
    void didSourceSelectionChanged(QString currentSource, QString prevSource);
    void didCurrentRowChanged(int row);
    void didClickedVisibleButtonOnACPItemView(AssetsControlPanelItemView *view);
    void didClickedOrderUpButtonOnACPItemView(AssetsControlPanelItemView *view);
    void didClickedOrderDownButtonOnACPItemView(AssetsControlPanelItemView *view);
    void didClickedRemoveButtonOnACPItemView(AssetsControlPanelItemView *view);

private:
    QWidget *makeTile(int row);

    Ui::AssetsControlPanel *ui;
    OverlayListBinder *m_binder = nullptr;
};
