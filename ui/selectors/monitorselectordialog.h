#pragma once

#include "selectorframe.h"

#include <QJsonObject>
#include <lmr/lmr.h>

namespace Ui {
class MonitorSelectorDialog;
}

// Captures a whole monitor. The scene holds at most one such source, always under the same name;
// the chosen monitor shows in the preview at once, Cancel puts back what was there before.
class MonitorSelectorDialog : public LMRSelectorFrame
{
    Q_OBJECT

public:
    static QString fixedSourceName();   // "[全屏]"
    static QString previewSourceName(); // "MonitorSelector"

    // Empty sourceName: add the monitor source; else edit that source. Returns the dialog result.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName);

    MonitorSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~MonitorSelectorDialog() override;

    void open(const QString &sourceName);
    QJsonObject parameters() const { return m_params; }

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didClickedRefresh();
    void didMonitorSelectionChanged();
    void done(int result) override;

private:
    // What closing does in the engine (done() and, unanswered, the destructor).
    void finishSelection(int result);
    void refresh(bool opening);
    void apply();
    void releaseList();

    Ui::MonitorSelectorDialog *ui;
    LMRMonitorList m_list{};
    QJsonObject m_params;
    bool m_closed = false;
    bool m_opened = false;
};
