#pragma once

#include "selectorframe.h"

#include <QJsonObject>
#include <lmr/lmr.h>

namespace Ui {
class GameWindowSelectorDialog;
}

// Captures a game window. The list comes from the engine through the preview source
// "GameCapSelector"; the chosen window shows in the preview at once, Cancel puts back what was
// there before (or removes the source the dialog added).
class GameWindowSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    static QString previewSourceName(); // "GameCapSelector"

    // Empty sourceName: add a window source; else edit that source. Returns the dialog result.
    static int run(QWidget *parent, const QString &sourceName);

    explicit GameWindowSelectorDialog(QWidget *parent = nullptr);
    ~GameWindowSelectorDialog() override;

    void open(const QString &sourceName);
    QJsonObject parameters() const { return m_params; }

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedRefresh();
    void didCheckedAntiCheatHook();
    void didGameCapSelectionChanged();
    void done(int result) override;

private:
    void refresh(bool opening);
    void apply();
    void releaseList();

    Ui::GameWindowSelectorDialog *ui;
    LMRWindowList m_list{};
    QJsonObject m_params;
    bool m_closed = false;
};
