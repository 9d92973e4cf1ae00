/*
 * Holds what the overlay panels share. setUpPanel loads the panel's style sheet, creates the
 * binder as the panel's child, and wires selection both ways: engine to list and list to engine.
 * The *Of methods map a tile to its current row, and do nothing when it has none. makeAssetsTile
 * builds the row used by both assets lists.
 */
#include "overlaypanel.h"

#include "assetscontrolpanelitemview.h"
#include "lmrobsservice.h"
#include "qedialogs.h"

#include <QListWidget>

OverlayPanel::OverlayPanel(LMROBSService *engine) : m_engine(engine)
{
}

OverlayPanel::~OverlayPanel() = default;

void OverlayPanel::setUpPanel(QWidget *panel, const QString &sheetName, OverlayListKind kind,
                              QListWidget *list, OverlayListBinder::TileFactory makeTile)
{
    panel->setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/") + sheetName));
    // Parented to the panel, so Qt deletes the binder along with the panel; this class never
    // deletes it.
    m_binder = new OverlayListBinder(m_engine, kind, list, std::move(makeTile), panel);
    // The binder is the context of both connections, so they end when it is deleted.
    QObject::connect(
        m_engine, &LMROBSService::sourceSelectionChanged, m_binder,
        [this](const QString &current, const QString &) { m_binder->showEngineSelection(current); });
    QObject::connect(list, &QListWidget::currentRowChanged, m_binder,
                     [this](int row) { m_binder->selectInEngine(row); });
}

void OverlayPanel::updateList()
{
    m_binder->rebuild();
}

QListWidget *OverlayPanel::listWidget() const
{
    return m_binder->listWidget();
}

QStringList OverlayPanel::sourceNames() const
{
    return m_binder->sources().names();
}

QWidget *OverlayPanel::tileWidget(int row) const
{
    return m_binder->tileAt(row);
}

int OverlayPanel::rowOfTile(const QWidget *tile) const
{
    return m_binder->rowOfTile(tile);
}

void OverlayPanel::moveUpOf(const QWidget *tile)
{
    // The row is looked up at click time rather than stored in the tile, because rows shift after
    // removals and rebuilds.
    const int row = rowOfTile(tile);
    if (row >= 0) {
        m_binder->moveUp(row);
    }
}

void OverlayPanel::moveDownOf(const QWidget *tile)
{
    const int row = rowOfTile(tile);
    if (row >= 0) {
        m_binder->moveDown(row);
    }
}

void OverlayPanel::removeOf(const QWidget *tile)
{
    const int row = rowOfTile(tile);
    if (row >= 0) {
        m_binder->remove(row);
    }
}

// The panel is the context of the tile's connections, so the lambdas stop being called once the
// panel is gone.
QWidget *OverlayPanel::makeAssetsTile(QObject *panel, int row)
{
    using Tile = AssetsControlPanelItemView;
    auto *tile = new Tile(sources().nameAt(row));
    tile->setSourceShown(sources().isVisible(row));
    QObject::connect(tile, &Tile::clickedVisibleButtonOnACPItemView, panel,
                     [this](Tile *view) { toggleVisibleOf(view); });
    // Order changes and removal rebuild the rows: not from inside the tile's own signal.
    QObject::connect(
        tile, &Tile::clickedOrderUpButtonOnACPItemView, panel, [this](Tile *view) { moveUpOf(view); },
        Qt::QueuedConnection);
    QObject::connect(
        tile, &Tile::clickedOrderDownButtonOnACPItemView, panel, [this](Tile *view) { moveDownOf(view); },
        Qt::QueuedConnection);
    QObject::connect(
        tile, &Tile::clickedRemoveButtonOnACPItemView, panel, [this](Tile *view) { removeOf(view); },
        Qt::QueuedConnection);
    return tile;
}
