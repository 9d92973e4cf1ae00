#pragma once

#include "selectorframe.h"

#include <QJsonObject>
#include <functional>
#include <lmr/lmr.h>

namespace Ui {
class WindowSelectorDialog;
}

// Captures one window (LMR_SOURCE_WINDOW) or one game window (LMR_SOURCE_GAME, which also offers
// the anti-cheat hook). The list comes from the engine through a preview source ("WinCapSelector"
// or "GameCapSelector"); the chosen window shows in the preview at once, Cancel puts back what was
// there before (or removes the source the dialog added).
class WindowSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    static QString previewSourceName(int sourceType);

    // Empty sourceName: add a capture of sourceType; else edit that source. Returns the dialog result.
    static int run(const LMRWindowServices &services, int sourceType, QWidget *parent,
                   const QString &sourceName);

    WindowSelectorDialog(const LMRWindowServices &services, int sourceType, QWidget *parent = nullptr);
    ~WindowSelectorDialog() override;

    int sourceType() const { return m_type; }
    void open(const QString &sourceName);
    QJsonObject parameters() const { return m_params; }

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedRefresh();
    void didCheckedAntiCheatHook();
    void didWinCapSelectionChanged();
    void done(int result) override;

private:
    // What closing does in the engine (done() and, unanswered, the destructor).
    void finishSelection(int result);
    bool isGame() const { return m_type == LMR_SOURCE_GAME; }
    // The parameter keys keep each kind's own names: "winId", "lastGameName"...
    QString key(const char *field, bool last = false) const;
    // Builds the engine's settings record of the capture (valid only during `use`).
    void withRecord(const QString &id, const QString &name, bool antiCheat, bool newSource,
                    const std::function<void(const void *record)> &use) const;
    void refresh(bool opening);
    void apply();
    void releaseList();

    Ui::WindowSelectorDialog *ui;
    const int m_type;
    LMRWindowList m_list{};
    QJsonObject m_params;
    bool m_closed = false;
    bool m_opened = false;
};
