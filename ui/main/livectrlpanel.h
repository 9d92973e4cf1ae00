#pragma once

#include "liveclock.h"
#include "livevolumecontrols.h"
#include "lmrdisplay.h"
#include "lmrservices.h"
#include "lmrverticalslider.h"

#include <QFrame>
#include <QPointer>

class LMRHealthMark;
class LiveAdviceToasts;
class LiveSourceActions;
class LiveTipsWidget;
class OverlayPanelHost;
class QMenu;
class QTimer;

namespace Ui {
class LiveCtrlPanel;
}

// Work area of the main window in Live mode: the preview of the composed scene with its tools, start/stop
// with the duration clock, and the tips shown over an empty scene. The source actions, overlay panels,
// volume controls, clock and advice toasts live in classes of their own.
class LiveCtrlPanel : public QFrame
{
    Q_OBJECT

public:
    enum Mode { LiveMode, DirectorMode };

    LiveCtrlPanel(const LMRWindowServices &services, QWidget *parent);
    ~LiveCtrlPanel() override;

    void setDisplay(LMRDisplay *display);
    LMRDisplay *display() const { return m_display; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setLiving(bool living);
    bool isLiving() const { return m_living; }
    // The broadcast clock: a monotonic reading in milliseconds (tests put in their own) and the
    // 1-second timer that refreshes the shown duration.
    using Clock = LiveClock::Clock;
    void setClock(Clock clock) { m_clock->setClock(std::move(clock)); }
    QTimer *clockTimer() const { return m_clock->timer(); }
    void setStartEnabled(bool enabled);
    // Moves the floating parts (tips, overlay panel) along with the window.
    void updatePosition();
    // Shows the tips while the scene has no source.
    void refreshTips();

    LiveTipsWidget *tipsWidget() const { return m_tips; }
    // The stream's health beside the clock.
    LMRHealthMark *healthMark() const { return m_healthMark; }
    QString durationText() const;
    // The tools' menus and add actions, and the source menu.
    LiveSourceActions *sourceActions() const { return m_sourceActions; }
    // The open overlay panel (image, text, theme or assets), if any; at most one is open.
    QWidget *overlayPanel() const;
    LMRVerticalSlider *soundSlider() const { return m_volumes->soundSlider(); }
    LMRVerticalSlider *microSlider() const { return m_volumes->microSlider(); }

    static QString formatElapsed(qint64 seconds) { return LiveClock::formatElapsed(seconds); }

signals:
    void clickedStartStop();

public slots:
    void didAppSettingChanged();
    void didOBSCreatedSource(QString sourceName);
    void didOBSDeletedSource(QString sourceName);
    void didClickedLive();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void connectTools();
    void connectLiveMode();
    void disconnectLiveMode();
    // Runs a tool's menu below its button.
    void showMenuBelow(QMenu *menu, QWidget *button);
    QRect previewArea() const;
    bool sceneIsEmpty() const;
    // After a selector: its source may be new or renamed.
    void didSelectorClosed();

    Ui::LiveCtrlPanel *ui;
    LMRWindowServices m_services;
    LiveSourceActions *m_sourceActions = nullptr;
    OverlayPanelHost *m_overlays = nullptr;
    LiveVolumeControls *m_volumes = nullptr;
    LiveClock *m_clock = nullptr;
    LiveAdviceToasts *m_advice = nullptr;
    Mode m_mode = DirectorMode;
    bool m_living = false;
    QPointer<LMRDisplay> m_display;
    LiveTipsWidget *m_tips = nullptr;
    LMRHealthMark *m_healthMark = nullptr;
};
