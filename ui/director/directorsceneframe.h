#pragma once

#include "directordroptarget.h"
#include "lmrdisplay.h"
#include "lmrservices.h"

#include <QFrame>
#include <QPointer>
class QLayout;

// What the director's preview and live frames share: a frameless frame with its own style sheet
// whose video area holds an engine display, accepting a slot's video dropped on the frame or on
// the display.
class DirectorSceneFrame : public QFrame
{
    Q_OBJECT

public:
    ~DirectorSceneFrame() override;

    void setDisplay(LMRDisplay *display);
    LMRDisplay *display() const { return m_display; }
    // Drags that start inside origin are accepted.
    void setDragOrigin(QWidget *origin) { m_drop.setOrigin(origin); }
    DirectorDropTarget *dropTarget() { return &m_drop; }

protected:
    DirectorSceneFrame(const LMRWindowServices &services, DirectorDropTarget::DropHandler drop,
                       QWidget *parent);
    // Call after setupUi: the sheet from ":/skin/<sheetName>" and the layout the display goes into.
    void setUpScene(const QString &sheetName, QLayout *videoLayout);

    LMROBSService *engine() const { return m_services.engine; }
    LMRAppContext *appContext() const { return m_services.context; }
    const LMRWindowServices &services() const { return m_services; }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LMRWindowServices m_services;
    QPointer<LMRDisplay> m_display;
    DirectorDropTarget m_drop;
    QLayout *m_videoLayout = nullptr;
};
