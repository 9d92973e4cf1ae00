#pragma once

#include "directordroptarget.h"
#include "lmrdisplay.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>
class LMRHealthMark;
class QTimer;

namespace Ui {
class DirectorLiveFrame;
}

// The director's live (program) scene: its display, the broadcast button with the elapsed time,
// and the output volume. Slot videos dropped on it go straight into the program.
class DirectorLiveFrame : public QFrame
{
    Q_OBJECT

public:
    explicit DirectorLiveFrame(QWidget *parent = nullptr);
    ~DirectorLiveFrame() override;

    void setDisplay(LMRDisplay *display);
    LMRDisplay *display() const { return m_display; }
    void setDragOrigin(QWidget *origin) { m_drop.setOrigin(origin); }
    DirectorDropTarget *dropTarget() { return &m_drop; }

    // Takes the engine's output volume.
    void loadState();
    void setLive(bool living);
    bool isLive() const { return m_living; }
    void setStartEnabled(bool enabled);
    int volume() const;
    QString statusText() const;
    LMRHealthMark *healthMark() const { return m_healthMark; }

signals:
    void clickedStartStop();

public slots:
    void didClickedLive();
    void didLiveTimeInterval();
    void didClickedSoundPlus();
    void didClickedSoundMinus();
    void didSoundChanged(int value);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::DirectorLiveFrame *ui;
    QPointer<LMRDisplay> m_display;
    DirectorDropTarget m_drop;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    LMRHealthMark *m_healthMark = nullptr;
    bool m_living = false;
};
