#pragma once

#include <QDateTime>
#include <QRect>
#include <QString>
#include <QStringList>

// The application's side of the engine's scene: sources addressed by unique names, the current
// (selected) source, creation, removal, renaming, enumeration, positions and the rectangle
// conversions used for themes. Rectangles are inclusive: right = x + width - 1.
class LMROBSSourceControl
{
public:
    virtual ~LMROBSSourceControl() = default;

    // Called after a source was created / removed through this control.
    virtual void sourceCreated(const QString &name) = 0;
    virtual void sourceDeleted(const QString &name) = 0;

    // Current source, as last reported by the engine's selection callback.
    int currentSourceType() const { return m_currentType; }
    QString currentSourceName() const { return m_currentName; }
    int currentBoundType() const { return m_boundType; }
    bool isCurrentLocalFile() const { return m_localFile; }
    // Callers of LMRSetBoundType store the new bound type here (setBoundType does both).
    void setCurrentBoundType(int boundType) { m_boundType = boundType; }
    void setBoundType(int boundType);

    // CreateSource; on success (>= 0) sourceCreated(name). Returns the engine's result.
    int createSource(int type, const QString &name, const void *record, int visible, int position);
    int renameSource(const QString &name, const QString &newName);
    // Selects and removes every source of the scene.
    void removeAllSources();
    // Appends the scene's names, top-most first.
    void enumSources(QStringList &list);
    // Whether the named source is shown; *type gets its type (-1 when the engine does not know it).
    bool sourceVisible(const QString &name, int *type = nullptr);
    // LMRSourcesVisible: shows or hides the named source; the engine's result.
    int setSourceVisible(const QString &name, bool visible);
    // A null name selects nothing.
    void selectSource(const QString &name = QString());
    // Removes the current source; sourceDeleted unless it was a selector's preview source.
    void removeCurrentSource();
    QRect sourceRect(const QString &name);
    // Places the source at the inclusive rectangle (canvas pixels); false when it does not exist.
    bool setSourceRect(const QString &name, const QRect &rect);
    // Canvas and output sizes as the engine reports them (all 0 before it started).
    static void displayVideoInfo(int *canvasWidth, int *canvasHeight, int *outputWidth, int *outputHeight);
    bool sourceExists(const QString &name);
    // Canvas pixels to output pixels (engine's current sizes).
    QRect canvasToOutput(const QRect &rect);
    // Theme pixels ("W*H" resolution) to canvas pixels.
    QRect themeToCanvas(const QRect &rect, const QString &resolution);

    // Releases the texts of an item list filled by the engine (kind = source type).
    static void freeSourceList(int kind, void *list);

    // "[kind](yyyy-MM-dd HH:mm:ss)-item"; the kind word depends on type and record.
    static QString makeSourceName(int type, const void *record, const QString &itemName,
                                  const QDateTime &when = QDateTime::currentDateTime());
    // Translated kind word; empty for types without one.
    static QString kindWord(int type, const void *record);
    // Preview sources of the selectors, whose removal is not announced.
    static bool isSelectorPreviewName(const QString &name);
    // Integer rectangle scaling from a (fromW x fromH) space to a (toW x toH) space; rect is
    // returned unchanged when a size is not positive.
    static QRect scaleRect(const QRect &rect, int fromW, int fromH, int toW, int toH);

protected:
    // Stores what the selection callback reports and returns the previous current name.
    QString setCurrentSource(const QString &name, int type, int boundType, bool localFile);

private:
    int m_currentType = -1;
    QString m_currentName;
    int m_boundType = 0;
    bool m_localFile = false;
};
