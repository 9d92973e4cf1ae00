#pragma once

#include "overlaypanel.h"

#include <QFrame>

class TextControlPanelItemView;
namespace Ui {
class TextControlPanel;
}

// Side panel listing the scene's texts; asks its owner to open the text selector for a new text
// or for the one chosen.
class TextControlPanel : public QFrame, public OverlayPanel
{
    Q_OBJECT

public:
    explicit TextControlPanel(LMROBSService *engine, QWidget *parent = nullptr);
    ~TextControlPanel() override;

    TextControlPanelItemView *tileAt(int row) const;

signals:
    void clickedTextOnTCPanel(TextControlPanel *panel, QString imageName);
    void clickedHideOnTCPanel(TextControlPanel *panel);

public slots:
    void didClickedEditLabel();
    void didClickedAddLabel();
    void didClickedHideLabel();
    void didClickedVisibleButtonOnTCPItemView(TextControlPanelItemView *view);
    void didClickedEditButtonOnTCPItemView(TextControlPanelItemView *view);
    void didClickedRemoveButtonOnTCPItemView(TextControlPanelItemView *view);
    // Rebuilds the list once the events in progress are done.
    void didAsyncUpdatedTextList();

private:
    QWidget *makeTile(int row);

    Ui::TextControlPanel *ui;
};
