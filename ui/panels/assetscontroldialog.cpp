/*
 * Shows the assets list in a frameless, translucent dialog, bound through OverlayPanel and built
 * from the shared assets tiles. The list kind passed to setUpPanel decides which sources appear.
 * Cancel and Close both reject the dialog.
 */
#include "assetscontroldialog.h"

#include "assetscontrolpanelitemview.h"
#include "qedropshadow.h"
#include "ui_assetscontroldialog.h"

#include <QPushButton>

AssetsControlDialog::AssetsControlDialog(LMROBSService *engine, QWidget *parent)
    : QDialog(parent), OverlayPanel(engine), ui(new Ui::AssetsControlDialog)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    // setUpPanel needs the widgets that setupUi made. updateList comes last because it needs the
    // binder that setUpPanel creates.
    setUpPanel(this, QStringLiteral("assetsctrldialog.qss"), OverlayListKind::AssetsDialog, ui->listWidget,
               [this](int row) { return makeAssetsTile(this, row); });
    setWindowTitle(ui->labelTitle->text());
    setTarget(this);
    // The window and its title frame are handed to the mouse handler. The overrides below give it
    // each mouse event before QDialog's own handling.
    setDragArea(ui->titleFrame);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &AssetsControlDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &AssetsControlDialog::didClickedCancel);
    updateList();
}

AssetsControlDialog::~AssetsControlDialog()
{
    delete ui;
}

AssetsControlPanelItemView *AssetsControlDialog::tileAt(int row) const
{
    return qobject_cast<AssetsControlPanelItemView *>(tileWidget(row));
}

void AssetsControlDialog::didClickedCancel()
{
    reject();
}

// The handler sees every press first, then QDialog handles it as usual.
void AssetsControlDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void AssetsControlDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void AssetsControlDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
