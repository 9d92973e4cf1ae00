#pragma once

#include "selectorframe.h"

#include <QJsonObject>
#include <lmr/lmr.h>

namespace Ui {
class WindowSelectorDialog;
}

// Captures one window. The list comes from the engine through the preview source
// "WinCapSelector"; the chosen window shows in the preview at once, Cancel puts back what was
// there before (or removes the source the dialog added).
class WindowSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    static QString previewSourceName(); // "WinCapSelector"

    // Empty sourceName: add a window source; else edit that source. Returns the dialog result.
    static int run(QWidget *parent, const QString &sourceName);

    explicit WindowSelectorDialog(QWidget *parent = nullptr);
    ~WindowSelectorDialog() override;

    void open(const QString &sourceName);
    QJsonObject parameters() const { return m_params; }

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedRefresh();
    void didWinCapSelectionChanged();
    void done(int result) override;

private:
    void refresh(bool opening);
    void apply();
    void releaseList();

    Ui::WindowSelectorDialog *ui;
    LMRWindowList m_list{};
    QJsonObject m_params;
    bool m_closed = false;
};
