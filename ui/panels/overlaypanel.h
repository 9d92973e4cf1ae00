#pragma once

#include "overlaylistbinder.h"

#include <QStringList>

class LMROBSService;
class QListWidget;
class QWidget;

// What the overlay panels share: a list of the scene's sources of one kind, one tile per row, kept
// in step with the engine's current source, and the tile actions (show/hide, order, remove) on the
// row a tile stands in. A tile whose row is gone (the list was rebuilt) does nothing. The panels
// are frames or a dialog, so this is a part they add rather than their widget base.
class OverlayPanel
{
public:
    virtual ~OverlayPanel();

    // Rebuilds the list from the engine's scene.
    void updateList();
    QListWidget *listWidget() const;
    QStringList sourceNames() const;

protected:
    explicit OverlayPanel(LMROBSService *engine);

    // Call after setupUi: the panel's sheet from ":/skin/<sheetName>" and the list bound to the
    // sources of kind, following the engine's selection (updateList() fills it).
    void setUpPanel(QWidget *panel, const QString &sheetName, OverlayListKind kind, QListWidget *list,
                    OverlayListBinder::TileFactory makeTile);

    LMROBSService *engine() const { return m_engine; }
    OverlayListBinder *binder() const { return m_binder; }
    const OverlaySourceList &sources() const { return m_binder->sources(); }
    QWidget *tileWidget(int row) const;
    int rowOfTile(const QWidget *tile) const;

    template <class Tile> void toggleVisibleOf(Tile *tile)
    {
        const int row = rowOfTile(tile);
        if (row >= 0) {
            tile->setSourceShown(m_binder->toggleVisible(row));
        }
    }
    void moveUpOf(const QWidget *tile);
    void moveDownOf(const QWidget *tile);
    void removeOf(const QWidget *tile);
    // A row of the assets lists (panel and dialog): show/hide, up, down and remove on its source.
    QWidget *makeAssetsTile(QObject *panel, int row);

private:
    LMROBSService *m_engine;
    OverlayListBinder *m_binder = nullptr;
};
