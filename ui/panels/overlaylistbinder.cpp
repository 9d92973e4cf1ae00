/*
 * Owns the source list of one kind and the list-widget rows that mirror it, one factory-made
 * widget per row. Each change it makes to the list runs under a QSignalBlocker, so
 * currentRowChanged does not reach selectInEngine and echo back to the engine. The outcome is
 * reported through currentRowShown instead.
 */
#include "overlaylistbinder.h"

#include "lmrobsservice.h"

#include <QListWidget>
#include <QSignalBlocker>

OverlayListBinder::OverlayListBinder(LMROBSService *engine, OverlayListKind kind, QListWidget *list,
                                     TileFactory makeTile, QObject *parent)
    : QObject(parent), m_engine(engine), m_sources(kind, engine), m_list(list),
      m_makeTile(std::move(makeTile))
{
}

QWidget *OverlayListBinder::tileAt(int row) const
{
    QListWidgetItem *item = m_list->item(row);
    return item ? m_list->itemWidget(item) : nullptr;
}

int OverlayListBinder::rowOfTile(const QWidget *tile) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (tileAt(row) == tile) {
            return row;
        }
    }
    return -1;
}

void OverlayListBinder::rebuild()
{
    {
        const QSignalBlocker blocker(m_list);
        for (int row = 0; row < m_list->count(); ++row) {
            // tileAt finds a tile through its item, so the tiles are deleted before clear() drops
            // the items.
            delete tileAt(row);
        }
        m_list->clear();
        m_sources.reload();
        for (int row = 0; row < m_sources.rowCount(); ++row) {
            auto *item = new QListWidgetItem(m_list);
            QWidget *tile = m_makeTile(row);
            // Style sheets apply only once the tile is in the list: a fixed height wins over the hint.
            item->setSizeHint(QSize(0, qMax(tile->sizeHint().height(), tile->minimumHeight())));
            m_list->setItemWidget(item, tile);
        }
    }
    showEngineSelection(m_engine->currentSourceName());
}

void OverlayListBinder::showEngineSelection(const QString &current)
{
    // rowOf gives -1 for an empty or unlisted name. The list is then left with no current row and
    // nothing selected.
    const int row = m_sources.rowOf(current);
    {
        const QSignalBlocker blocker(m_list);
        if (row < 0) {
            m_list->setCurrentRow(-1);
            m_list->clearSelection();
        } else {
            m_list->setCurrentRow(row);
        }
    }
    emit currentRowShown(row);
}

void OverlayListBinder::selectInEngine(int row)
{
    m_sources.selectRow(row);
    emit currentRowShown(m_list->currentRow());
}

bool OverlayListBinder::toggleVisible(int row)
{
    return m_sources.toggleVisible(row);
}

void OverlayListBinder::moveUp(int row)
{
    // Rebuilds only when the sources report a move. Every tile is then new, so a tile pointer kept
    // from before no longer maps to a row.
    if (m_sources.moveUp(row)) {
        rebuild();
    }
}

void OverlayListBinder::moveDown(int row)
{
    if (m_sources.moveDown(row)) {
        rebuild();
    }
}

void OverlayListBinder::remove(int row)
{
    // Rows that isSourceRow rejects, such as out-of-range rows, are left alone.
    if (!m_sources.isSourceRow(row)) {
        return;
    }
    {
        const QSignalBlocker blocker(m_list);
        delete tileAt(row);
        // Only this row is taken out, so the other rows keep their tiles. The tile is deleted
        // first, while tileAt can still reach it through its item.
        delete m_list->takeItem(row);
    }
    m_sources.remove(row);
}
