#pragma once

#include "directorctrlpanel.h"
#include "enginelauncher.h"
#include "livectrlpanel.h"
#include "lmrdisplay.h"
#include "lmrservices.h"

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QWidget;

// The main window's work area for the chosen edit mode: the live panel or the director panel with
// the displays they show, and the engine put on those displays as each one comes up. Leaving
// director mode lets go of its panel and program display; the live panel stays, hidden, to come back.
class ModePanelHost : public QObject
{
    Q_OBJECT

public:
    // Panels go into `layout` of `area`; questions and alerts open over `window`.
    ModePanelHost(const LMRWindowServices &services, QWidget *window, QWidget *area, QBoxLayout *layout);

    void showLive();
    void showDirector();
    bool isDirectorMode() const { return m_director; }
    bool isEngineStarted() const { return m_engineStarted; }

    LiveCtrlPanel *liveCtrlPanel() const { return m_liveCtrlPanel; }
    LMRDisplay *previewDisplay() const { return m_previewDisplay; }
    DirectorCtrlPanel *directorCtrlPanel() const { return m_directorCtrlPanel; }
    LMRDisplay *programDisplay() const { return m_programDisplay; }

    // Passed on to whichever panels exist.
    void setLiving(bool living);
    void setStartEnabled(bool enabled);
    // Moves the live panel's floating parts along with the window.
    void updatePosition();

signals:
    void startStopClicked();
    // The engine was started on this window's displays (not merely switched between modes).
    void engineStarted();

private:
    LMRDisplay *newDisplay(int index);
    // A display without a native window yet (null: the live display existed already) announced itself.
    void didCreateDisplay(LMRDisplay *display);
    void offerEmptyScene();

    LMRWindowServices m_services;
    QWidget *m_window;
    QWidget *m_area;
    QBoxLayout *m_layout;
    LMREngineLauncher m_engineLauncher;
    QPointer<LiveCtrlPanel> m_liveCtrlPanel;
    QPointer<LMRDisplay> m_previewDisplay;
    QPointer<DirectorCtrlPanel> m_directorCtrlPanel;
    QPointer<LMRDisplay> m_programDisplay;
    bool m_director = false;
    bool m_engineStarted = false;
};
