#include "assetscontroldialog.h"

#include "assetscontrolpanelitemview.h"
#include "lmrobsservice.h"
#include "overlaylistbinder.h"
#include "qedialogs.h"
#include "qelabel.h"
#include "ui_assetscontroldialog.h"

#include <QPushButton>

AssetsControlDialog::AssetsControlDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AssetsControlDialog)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/assetsctrldialog.qss")));

    m_binder = new OverlayListBinder(
        OverlayListKind::AssetsDialog, ui->listWidget, [this](int row) { return makeTile(row); }, this);
    setWindowTitle(ui->labelTitle->text());
    setTarget(this);
    setDragArea(ui->titleFrame);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &AssetsControlDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &AssetsControlDialog::didClickedCancel);
    connect(LMROBSService::instance(), &LMROBSService::sourceSelectionChanged, this,
            &AssetsControlDialog::didSourceSelectionChanged);
    connect(ui->listWidget, &QListWidget::currentRowChanged, this,
            &AssetsControlDialog::didCurrentRowChanged);
    updateList();
}

AssetsControlDialog::~AssetsControlDialog()
{
    delete ui;
}

void AssetsControlDialog::updateList()
{
    m_binder->rebuild();
}

QListWidget *AssetsControlDialog::listWidget() const
{
    return ui->listWidget;
}

QStringList AssetsControlDialog::sourceNames() const
{
    return m_binder->sources().names();
}

AssetsControlPanelItemView *AssetsControlDialog::tileAt(int row) const
{
    return qobject_cast<AssetsControlPanelItemView *>(m_binder->tileAt(row));
}

QWidget *AssetsControlDialog::makeTile(int row)
{
    const OverlaySourceList &sources = m_binder->sources();
    auto *tile = new AssetsControlPanelItemView(sources.nameAt(row));
    tile->setSourceShown(sources.isVisible(row));
    connect(tile, &AssetsControlPanelItemView::clickedVisibleButtonOnACPItemView, this,
            &AssetsControlDialog::didClickedVisibleButtonOnACPItemView);
    // Order changes and removal rebuild the rows: not from inside the tile's own signal.
    connect(tile, &AssetsControlPanelItemView::clickedOrderUpButtonOnACPItemView, this,
            &AssetsControlDialog::didClickedOrderUpButtonOnACPItemView, Qt::QueuedConnection);
    connect(tile, &AssetsControlPanelItemView::clickedOrderDownButtonOnACPItemView, this,
            &AssetsControlDialog::didClickedOrderDownButtonOnACPItemView, Qt::QueuedConnection);
    connect(tile, &AssetsControlPanelItemView::clickedRemoveButtonOnACPItemView, this,
            &AssetsControlDialog::didClickedRemoveButtonOnACPItemView, Qt::QueuedConnection);
    return tile;
}

void AssetsControlDialog::didClickedCancel()
{
    reject();
}

void AssetsControlDialog::didSourceSelectionChanged(QString currentSource, QString prevSource)
{
    Q_UNUSED(prevSource)
    m_binder->showEngineSelection(currentSource);
}

void AssetsControlDialog::didCurrentRowChanged(int row)
{
    m_binder->selectInEngine(row);
}

void AssetsControlDialog::didClickedVisibleButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        view->setSourceShown(m_binder->toggleVisible(row));
    }
}

void AssetsControlDialog::didClickedOrderUpButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->moveUp(row);
    }
}

void AssetsControlDialog::didClickedOrderDownButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->moveDown(row);
    }
}

void AssetsControlDialog::didClickedRemoveButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->remove(row);
    }
}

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
