#pragma once

#include <QFrame>

class OverlayListBinder;
class QListWidget;
class TextControlPanelItemView;
namespace Ui {
class TextControlPanel;
}

// Side panel listing the scene's texts; asks its owner to open the text selector for a new text
// or for the one chosen.
class TextControlPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TextControlPanel(QWidget *parent = nullptr);
    ~TextControlPanel() override;

    // Rebuilds the list from the engine's scene.
    void updateList();
    QListWidget *listWidget() const;
    QStringList sourceNames() const;
    TextControlPanelItemView *tileAt(int row) const;

signals:
    void clickedTextOnTCPanel(TextControlPanel *panel, QString imageName);
    void clickedHideOnTCPanel(TextControlPanel *panel);

public slots:
    void didClickedEditLabel();
    void didClickedAddLabel();
    void didClickedHideLabel();
    void didSourceSelectionChanged(QString currentSource, QString prevSource);
    void didCurrentRowChanged(int row);
    void didClickedVisibleButtonOnTCPItemView(TextControlPanelItemView *view);
    void didClickedEditButtonOnTCPItemView(TextControlPanelItemView *view);
    void didClickedRemoveButtonOnTCPItemView(TextControlPanelItemView *view);
    // Rebuilds the list once the events in progress are done.
    void didAsyncUpdatedTextList();

private:
    QWidget *makeTile(int row);

    Ui::TextControlPanel *ui;
    OverlayListBinder *m_binder = nullptr;
};
