#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class LMROBSService;

// Which sources an overlay list shows.
enum class OverlayListKind { Images, Texts, Assets, AssetsDialog };

// The rows of an overlay panel and what each row does to the engine, without a window: which
// sources are listed and in what order (top-most first), their shown/hidden state, and the
// order, visibility and removal operations. The image panel's row 0 is its "Add Image" tile, so
// its source rows start at 1.
class OverlaySourceList
{
public:
    OverlaySourceList(OverlayListKind kind, LMROBSService *service);

    // Whether a source of this name and type belongs in a list of this kind.
    static bool isListed(OverlayListKind kind, const QString &name, int type);

    OverlayListKind kind() const { return m_kind; }
    // Rereads the names and visible states from the engine.
    void reload();

    const QStringList &names() const { return m_names; }
    int rowOffset() const { return m_kind == OverlayListKind::Images ? 1 : 0; }
    int rowCount() const { return m_names.size() + rowOffset(); }
    // Row of a listed source; -1 for a name that is not listed (or empty).
    int rowOf(const QString &name) const;
    // Source of a row; empty for the add tile and rows out of range.
    QString nameAt(int row) const;
    bool isSourceRow(int row) const { return !nameAt(row).isEmpty(); }
    bool isLastRow(int row) const { return row == rowCount() - 1; }
    bool isVisible(int row) const;

    // Selects the row's source in the engine; an empty name when the row holds none.
    void selectRow(int row);
    // Shows a hidden source, hides a shown one; returns the new state (unchanged on failure).
    bool toggleVisible(int row);
    // Moves the row's source one listed place up / down. Down on the last row does nothing.
    // Returns whether the engine was asked to move something; reload() afterwards.
    bool moveUp(int row);
    bool moveDown(int row);
    // Takes the row out of the list and removes its source from the scene.
    bool remove(int row);

private:
    bool move(int row, int direction);
    QStringList sceneNames() const;

    OverlayListKind m_kind;
    LMROBSService *m_service;
    QStringList m_names;
    QVector<bool> m_visible;
};

// The picture file of an image source; empty when the source is unknown or no image.
QString overlayImageFile(LMROBSService *service, const QString &sourceName);
