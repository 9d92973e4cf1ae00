/*
 * Shows the assets list in a frameless tool window, with rows from makeAssetsTile. Its hide label
 * does not hide anything itself: it emits clickedHideOnACPanel so the owner can act.
 */
#include "assetscontrolpanel.h"

#include "assetscontrolpanelitemview.h"
#include "qedropshadow.h"
#include "qelabel.h"
#include "ui_assetscontrolpanel.h"

AssetsControlPanel::AssetsControlPanel(LMROBSService *engine, QWidget *parent)
    : QFrame(parent), OverlayPanel(engine), ui(new Ui::AssetsControlPanel)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    setUpPanel(this, QStringLiteral("assetsctrlpanel.qss"), OverlayListKind::Assets, ui->listWidget,
               [this](int row) { return makeAssetsTile(this, row); });
    ui->labelShowHide->setCursor(Qt::PointingHandCursor);
    connect(ui->labelShowHide, &QELabel::clicked, this, &AssetsControlPanel::didClickedHideLabel);
    // Comes last: the rows can only be built once setUpPanel has created the binder.
    updateList();
}

AssetsControlPanel::~AssetsControlPanel()
{
    delete ui;
}

AssetsControlPanelItemView *AssetsControlPanel::tileAt(int row) const
{
    return qobject_cast<AssetsControlPanelItemView *>(tileWidget(row));
}

void AssetsControlPanel::didClickedHideLabel()
{
    emit clickedHideOnACPanel(this);
}
