#pragma once

#include "directorsceneframe.h"

#include <QElapsedTimer>
class LMRHealthMark;
class QTimer;

namespace Ui {
class DirectorLiveFrame;
}

// The director's live (program) scene: its display, the broadcast button with the elapsed time,
// and the output volume. Slot videos dropped on it go straight into the program.
class DirectorLiveFrame : public DirectorSceneFrame
{
    Q_OBJECT

public:
    DirectorLiveFrame(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~DirectorLiveFrame() override;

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

private:
    Ui::DirectorLiveFrame *ui;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    LMRHealthMark *m_healthMark = nullptr;
    bool m_living = false;
};
