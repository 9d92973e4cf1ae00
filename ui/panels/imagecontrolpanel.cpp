/*
 * Lists picture sources: OverlayPanel binds the list with the Images kind, and this file makes the
 * image tiles, each with a thumbnail path read from the source's settings. The Add, Edit and hide
 * controls emit signals for the owner instead of acting. clickedImageOnPanel with an empty name
 * asks for a new picture; with a name it asks for that picture. The binder's currentRowShown
 * decides which tile shows Edit and delete, and whether the Edit label is enabled.
 */
#include "imagecontrolpanel.h"

#include "imagecontrolpanelitemview.h"
#include "lmrobsservice.h"
#include "qedropshadow.h"
#include "qelabel.h"
#include "ui_imagecontrolpanel.h"

ImageControlPanel::ImageControlPanel(LMROBSService *engine, QWidget *parent)
    : QFrame(parent), OverlayPanel(engine), ui(new Ui::ImageControlPanel)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    for (QELabel *label : {ui->labelEdit, ui->labelAdd, ui->labelShowHide}) {
        label->setCursor(Qt::PointingHandCursor);
    }
    connect(ui->labelEdit, &QELabel::clicked, this, &ImageControlPanel::didClickedEditLabel);
    connect(ui->labelAdd, &QELabel::clicked, this, &ImageControlPanel::didClickedAddLabel);
    connect(ui->labelShowHide, &QELabel::clicked, this, &ImageControlPanel::didClickedHideLabel);
    setUpPanel(this, QStringLiteral("imagectrlpanel.qss"), OverlayListKind::Images, ui->listWidget,
               [this](int row) { return makeTile(row); });
    // Must follow setUpPanel, because binder() is null until it runs.
    connect(binder(), &OverlayListBinder::currentRowShown, this, &ImageControlPanel::showCurrentRow);
    updateList();
}

ImageControlPanel::~ImageControlPanel()
{
    delete ui;
}

ImageControlPanelItemView *ImageControlPanel::tileAt(int row) const
{
    return qobject_cast<ImageControlPanelItemView *>(tileWidget(row));
}

// nameAt gives an empty name for a row without a source, and an empty name makes the add tile.
// overlayImageFile also returns an empty path for it.
QWidget *ImageControlPanel::makeTile(int row)
{
    const QString name = sources().nameAt(row);
    auto *tile = new ImageControlPanelItemView(name, overlayImageFile(engine(), name));
    tile->setSourceShown(sources().isVisible(row));
    connect(tile, &ImageControlPanelItemView::clickedAddButtonOnICPItemView, this,
            &ImageControlPanel::didClickedAddButtonOnICPItemView);
    connect(tile, &ImageControlPanelItemView::clickedVisibleButtonOnICPItemView, this,
            &ImageControlPanel::didClickedVisibleButtonOnICPItemView);
    connect(tile, &ImageControlPanelItemView::clickedEditButtonOnICPItemView, this,
            &ImageControlPanel::didClickedEditButtonOnICPItemView);
    // Removing deletes the tile: not from inside its own signal.
    connect(tile, &ImageControlPanelItemView::clickedRemoveButtonOnICPItemView, this,
            &ImageControlPanel::didClickedRemoveButtonOnICPItemView, Qt::QueuedConnection);
    return tile;
}

void ImageControlPanel::showCurrentRow(int row)
{
    // Only the current row's tile shows Edit and delete. Row -1 hides them on every tile.
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        if (ImageControlPanelItemView *tile = tileAt(i)) {
            tile->setCurrent(i == row);
        }
    }
    ui->labelEdit->setEnabled(sources().isSourceRow(row));
}

void ImageControlPanel::didClickedEditLabel()
{
    // The name is empty for the add row or when no row is current, and then Edit does nothing.
    const QString name = sources().nameAt(ui->listWidget->currentRow());
    if (!name.isEmpty()) {
        emit clickedImageOnPanel(this, name);
    }
}

void ImageControlPanel::didClickedAddLabel()
{
    emit clickedImageOnPanel(this, QString());
}

void ImageControlPanel::didClickedHideLabel()
{
    emit clickedHideOnPanel(this);
}

void ImageControlPanel::didClickedAddButtonOnICPItemView(ImageControlPanelItemView *view)
{
    Q_UNUSED(view)
    emit clickedImageOnPanel(this, QString());
}

void ImageControlPanel::didClickedVisibleButtonOnICPItemView(ImageControlPanelItemView *view)
{
    toggleVisibleOf(view);
}

void ImageControlPanel::didClickedEditButtonOnICPItemView(ImageControlPanelItemView *view)
{
    // Ignores a tile whose row is gone after a rebuild, and ignores the add tile. Otherwise the
    // engine selects the source before the owner is asked to edit it.
    if (rowOfTile(view) < 0 || view->isAddTile()) {
        return;
    }
    engine()->selectSource(view->sourceName());
    emit clickedImageOnPanel(this, view->sourceName());
}

void ImageControlPanel::didClickedRemoveButtonOnICPItemView(ImageControlPanelItemView *view)
{
    if (!view->isAddTile()) {
        removeOf(view);
    }
}
