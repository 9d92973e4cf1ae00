#include "assetscontrolpanel.h"

#include "assetscontrolpanelitemview.h"
#include "lmrobsservice.h"
#include "overlaylistbinder.h"
#include "qedialogs.h"
#include "qelabel.h"
#include "ui_assetscontrolpanel.h"

#include <QPushButton>

AssetsControlPanel::AssetsControlPanel(QWidget *parent) : QFrame(parent), ui(new Ui::AssetsControlPanel)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/assetsctrlpanel.qss")));

    m_binder = new OverlayListBinder(
        OverlayListKind::Assets, ui->listWidget, [this](int row) { return makeTile(row); }, this);
    ui->labelShowHide->setCursor(Qt::PointingHandCursor);
    connect(ui->labelShowHide, &QELabel::clicked, this, &AssetsControlPanel::didClickedHideLabel);
    connect(LMROBSService::instance(), &LMROBSService::sourceSelectionChanged, this,
            &AssetsControlPanel::didSourceSelectionChanged);
    connect(ui->listWidget, &QListWidget::currentRowChanged, this, &AssetsControlPanel::didCurrentRowChanged);
    updateList();
}

AssetsControlPanel::~AssetsControlPanel()
{
    delete ui;
}

void AssetsControlPanel::updateList()
{
    m_binder->rebuild();
}

QListWidget *AssetsControlPanel::listWidget() const
{
    return ui->listWidget;
}

QStringList AssetsControlPanel::sourceNames() const
{
    return m_binder->sources().names();
}

AssetsControlPanelItemView *AssetsControlPanel::tileAt(int row) const
{
    return qobject_cast<AssetsControlPanelItemView *>(m_binder->tileAt(row));
}

QWidget *AssetsControlPanel::makeTile(int row)
{
    const OverlaySourceList &sources = m_binder->sources();
    auto *tile = new AssetsControlPanelItemView(sources.nameAt(row));
    tile->setSourceShown(sources.isVisible(row));
    connect(tile, &AssetsControlPanelItemView::clickedVisibleButtonOnACPItemView, this,
            &AssetsControlPanel::didClickedVisibleButtonOnACPItemView);
    // Order changes and removal rebuild the rows: not from inside the tile's own signal.
    connect(tile, &AssetsControlPanelItemView::clickedOrderUpButtonOnACPItemView, this,
            &AssetsControlPanel::didClickedOrderUpButtonOnACPItemView, Qt::QueuedConnection);
    connect(tile, &AssetsControlPanelItemView::clickedOrderDownButtonOnACPItemView, this,
            &AssetsControlPanel::didClickedOrderDownButtonOnACPItemView, Qt::QueuedConnection);
    connect(tile, &AssetsControlPanelItemView::clickedRemoveButtonOnACPItemView, this,
            &AssetsControlPanel::didClickedRemoveButtonOnACPItemView, Qt::QueuedConnection);
    return tile;
}

void AssetsControlPanel::didClickedHideLabel()
{
    emit clickedHideOnACPanel(this);
}

void AssetsControlPanel::didSourceSelectionChanged(QString currentSource, QString prevSource)
{
    Q_UNUSED(prevSource)
    m_binder->showEngineSelection(currentSource);
}

void AssetsControlPanel::didCurrentRowChanged(int row)
{
    m_binder->selectInEngine(row);
}

void AssetsControlPanel::didClickedVisibleButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        view->setSourceShown(m_binder->toggleVisible(row));
    }
}

void AssetsControlPanel::didClickedOrderUpButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->moveUp(row);
    }
}

void AssetsControlPanel::didClickedOrderDownButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->moveDown(row);
    }
}

void AssetsControlPanel::didClickedRemoveButtonOnACPItemView(AssetsControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->remove(row);
    }
}
