#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
#include <functional>

class AssetsControlPanel;
class LMRHealthMark;
class LMRMicrophoneHints;
class ImageControlPanel;
class LiveTipsWidget;
class TextControlPanel;
class ThemeControlPanel;
#include "lmrdisplay.h"
#include "lmrverticalslider.h"
class QMenu;
class QTimer;

namespace Ui {
class LiveCtrlPanel;
}

// Work area of the main window in Live mode: the preview of the composed scene, the tools that
// add sources, the source context menu, the volume pop-ups, start/stop and the duration clock.
class LiveCtrlPanel : public QFrame
{
    Q_OBJECT

public:
    enum Mode { LiveMode, DirectorMode };

    explicit LiveCtrlPanel(QWidget *parent = nullptr);
    ~LiveCtrlPanel() override;

    void setDisplay(LMRDisplay *display);
    LMRDisplay *display() const { return m_display; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setLiving(bool living);
    bool isLiving() const { return m_living; }
    // The broadcast clock: a monotonic reading in milliseconds (tests put in their own) and the
    // 1-second timer that refreshes the shown duration.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_now = std::move(clock); }
    QTimer *clockTimer() const { return m_clockTimer; }
    void setStartEnabled(bool enabled);
    // Moves the floating parts (tips) along with the window.
    void updatePosition();
    // Shows the tips while the scene has no source.
    void refreshTips();

    LiveTipsWidget *tipsWidget() const { return m_tips; }
    // The stream's health beside the clock.
    LMRHealthMark *healthMark() const { return m_healthMark; }
    QString durationText() const;
    // The context menu of the current source, as the right button opens it.
    QMenu *createSourceMenu(QWidget *parent);
    // The screen-capture menu of the Clip tool.
    QMenu *createClipMenu(QWidget *parent);
    // The open overlay panel (image, text, theme or assets), if any; at most one is open.
    QWidget *overlayPanel() const { return m_overlayPanel; }
    // The media menu of the Source tool (phone, network stream, file).
    QMenu *createSourceKindMenu(QWidget *parent);
    LMRVerticalSlider *soundSlider() const { return m_soundSlider; }
    LMRVerticalSlider *microSlider() const { return m_microSlider; }

    static QString formatElapsed(qint64 seconds);

signals:
    void clickedStartStop();

public slots:
    void didAppSettingChanged();
    void didOBSCreatedSource(QString sourceName);
    void didOBSDeletedSource(QString sourceName);
    void didSourceEdited();
    void didSourceRemoved();
    void didSourceOrderChanged();
    void didSourceRotationChanged();
    void didSourceDisplayChanged();
    void didSourceBoundsChanged();
    void didClickedCamera();
    void didClickedSource();
    void didClickedClip();
    void didClickedPicture();
    void didClickedText();
    void didClickedAsset();
    void didClickedImageOnICPanel(ImageControlPanel *panel, QString imageName);
    void didClickedHideOnICPanel(ImageControlPanel *panel);
    void didClickedTextOnTCPanel(TextControlPanel *panel, QString textName);
    void didClickedHideOnTCPanel(TextControlPanel *panel);
    void didClickedHideOnACPanel(AssetsControlPanel *panel);
    void didClickedTheme();
    void didClickedHideOnTHMCPanel(ThemeControlPanel *panel);
    void didClickedSound();
    void didClickedMicro();
    void didChangedOutputVolume(int value);
    void didChangedAuxVolume(int value);
    void didClickedLive();
    void didLiveTimeInterval();
    // The stream stayed unhealthy: suggest a lower quality (nothing changes by itself).
    void didSuggestLowerQuality();
    void didChangedMicrophoneHint(int hint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // While living the microphone hints hear the microphone (switched as the settings say).
    void followMicrophone(bool living);
    void connectLiveMode();
    void disconnectLiveMode();
    void showSourceMenu(const QPoint &globalPos);
    LMRVerticalSlider *popupSlider(QWidget *button, int value);
    void setMutedLook(QWidget *button, bool muted);
    bool sceneIsEmpty() const;
    // Whether a selector dialog exists that can edit the source.
    static bool hasSelector(int type, const QString &name);
    void addFullScreen();
    // Overlay panels: closes the open one when it is a Panel (true), else nothing (false).
    template <class Panel> bool closeOverlayPanelOf();
    void closeOverlayPanel();
    // Shows panel as the one open overlay panel, over the preview's right side.
    void openOverlayPanel(QWidget *panel);
    void placeOverlayPanel();
    // Rebuilds the open panel's list (sources were added, removed or renamed).
    void refreshOverlayPanel();
    void addScreenRegion();
    void addWindow();
    void addGame();
    void addMobile();
    void addNetStream();
    void addFile();

    Ui::LiveCtrlPanel *ui;
    Mode m_mode = DirectorMode;
    bool m_living = false;
    QPointer<LMRDisplay> m_display;
    LiveTipsWidget *m_tips = nullptr;
    LMRHealthMark *m_healthMark = nullptr;
    QTimer *m_clockTimer = nullptr;
    Clock m_now;
    qint64 m_liveStartMs = -1; // -1 while not living
    LMRMicrophoneHints *m_micHints = nullptr;
    QMetaObject::Connection m_micLevels; // the hints hear the microphone while living
    QPointer<QWidget> m_overlayPanel;
    QPointer<LMRVerticalSlider> m_soundSlider;
    QPointer<LMRVerticalSlider> m_microSlider;
};
