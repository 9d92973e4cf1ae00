#pragma once

#include <QWidget>

class QELabel;
class QPushButton;
class QToolButton;

// One row of the image panel: a picture source's thumbnail with show/hide, Edit and delete, or
// the "Add Image" tile in front of them.
class ImageControlPanelItemView : public QWidget
{
    Q_OBJECT

public:
    static const int TileHeight = 72;

    // An empty sourceName makes the add tile; imageFile is the picture shown as the thumbnail.
    ImageControlPanelItemView(const QString &sourceName, const QString &imageFile, QWidget *parent = nullptr);

    QString sourceName() const { return m_sourceName; }
    bool isAddTile() const { return m_sourceName.isEmpty(); }
    // "Hide" while the source is shown, "Show" while it is hidden.
    void setSourceShown(bool shown);
    bool isSourceShown() const;
    // Edit and delete are offered on the current row only.
    void setCurrent(bool current);

signals:
    void clickedAddButtonOnICPItemView(ImageControlPanelItemView *view);
    void clickedVisibleButtonOnICPItemView(ImageControlPanelItemView *view);
    void clickedEditButtonOnICPItemView(ImageControlPanelItemView *view);
    void clickedRemoveButtonOnICPItemView(ImageControlPanelItemView *view);

private:
    QString m_sourceName;
    QELabel *m_thumb = nullptr;
    QToolButton *m_add = nullptr;
    QPushButton *m_visible = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};
