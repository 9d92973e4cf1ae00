#pragma once

#include "overlaysourcelist.h"

#include <QObject>
#include <functional>

class QListWidget;
class QWidget;

// Keeps a panel's list widget in step with its sources and with the engine's current source:
// rebuilds the rows (one tile each), shows the engine's selection without sending it back, and
// turns row changes and tile actions into engine operations.
class OverlayListBinder : public QObject
{
    Q_OBJECT

public:
    // Makes the tile of a row (the list's sources are already read).
    using TileFactory = std::function<QWidget *(int row)>;

    OverlayListBinder(LMROBSService *engine, OverlayListKind kind, QListWidget *list, TileFactory makeTile,
                      QObject *parent = nullptr);

    OverlaySourceList &sources() { return m_sources; }
    const OverlaySourceList &sources() const { return m_sources; }
    QListWidget *listWidget() const { return m_list; }
    QWidget *tileAt(int row) const;
    int rowOfTile(const QWidget *tile) const;

    // Deletes every tile, rereads the sources and makes a row per source; the engine's current
    // source is the current row.
    void rebuild();
    // The engine selected current: make its row current, without feeding it back.
    void showEngineSelection(const QString &current);
    // The user moved to row: select its source in the engine.
    void selectInEngine(int row);
    // Tile actions on a row.
    bool toggleVisible(int row);
    void moveUp(int row);
    void moveDown(int row);
    void remove(int row);

signals:
    // The current row changed (by the user or to show the engine's selection).
    void currentRowShown(int row);

private:
    LMROBSService *m_engine;
    OverlaySourceList m_sources;
    QListWidget *m_list;
    TileFactory m_makeTile;
};
