#pragma once

#include "lmrservices.h"
#include "lmrverticalslider.h"

#include <QObject>
#include <QPointer>

class QBoxLayout;
class QPushButton;
class QWidget;

// The live panel's output and microphone volume buttons: each opens a slider above itself (a second
// click, or the slider hiding, closes it) that sets the engine's volume and mutes at zero, and a
// level meter beside each button shows its signal.
class LiveVolumeControls : public QObject
{
    Q_OBJECT

public:
    // The meters go into `buttonsLayout` right after their buttons; sliders pop up over `panel`.
    LiveVolumeControls(const LMRWindowServices &services, QWidget *panel, QPushButton *sound,
                       QPushButton *micro, QBoxLayout *buttonsLayout);
    ~LiveVolumeControls() override;

    LMRVerticalSlider *soundSlider() const { return m_soundSlider; }
    LMRVerticalSlider *microSlider() const { return m_microSlider; }

public slots:
    void toggleSound();
    void toggleMicro();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addMeter(QPushButton *button, int kind, QBoxLayout *buttonsLayout);
    LMRVerticalSlider *popupSlider(QWidget *button, int value);
    void setOutputVolume(int value);
    void setAuxVolume(int value);
    static void setMutedLook(QWidget *button, bool muted);

    LMRWindowServices m_services;
    QWidget *m_panel;
    QPushButton *m_sound;
    QPushButton *m_micro;
    QPointer<LMRVerticalSlider> m_soundSlider;
    QPointer<LMRVerticalSlider> m_microSlider;
};
