#pragma once

#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>

// Common frame of the selector dialogs: frameless, translucent, its own style sheet, moved by
// dragging its title bar.
class LMRSelectorFrame : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // The dialog was not run (its first question was cancelled).
    enum { NotShown = -1 };

protected:
    LMRSelectorFrame(const LMRWindowServices &services, QWidget *parent);
    // Call after setupUi: sheet from ":/skin/<sheetName>", title bar as drag area.
    void setUpFrame(const QString &sheetName, QWidget *titleBar);

    LMROBSService *engine() const { return m_services.engine; }
    LMRAppContext *appContext() const { return m_services.context; }
    const LMRWindowServices &services() const { return m_services; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    LMRWindowServices m_services;
};
