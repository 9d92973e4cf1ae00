#pragma once

#include "overlaypanel.h"

#include <QFrame>

class ImageControlPanelItemView;
namespace Ui {
class ImageControlPanel;
}

// Side panel listing the scene's pictures behind an "Add Image" tile; asks its owner to open the
// image selector for a new picture or for the one chosen.
class ImageControlPanel : public QFrame, public OverlayPanel
{
    Q_OBJECT

public:
    explicit ImageControlPanel(LMROBSService *engine, QWidget *parent = nullptr);
    ~ImageControlPanel() override;

    ImageControlPanelItemView *tileAt(int row) const;

signals:
    void clickedImageOnPanel(ImageControlPanel *panel, QString imageName);
    void clickedHideOnPanel(ImageControlPanel *panel);

public slots:
    void didClickedEditLabel();
    void didClickedAddLabel();
    void didClickedHideLabel();
    void didClickedAddButtonOnICPItemView(ImageControlPanelItemView *view);
    void didClickedVisibleButtonOnICPItemView(ImageControlPanelItemView *view);
    void didClickedEditButtonOnICPItemView(ImageControlPanelItemView *view);
    void didClickedRemoveButtonOnICPItemView(ImageControlPanelItemView *view);

private:
    QWidget *makeTile(int row);
    // Edit and delete on the current row only; the Edit label while a picture is current.
    void showCurrentRow(int row);

    Ui::ImageControlPanel *ui;
};
