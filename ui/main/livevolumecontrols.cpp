/*
 * Adds a level meter after each of the two volume buttons and turns each button into a toggle for
 * a pop-up vertical slider. A slider is held in a QPointer and parented to the panel. It is
 * deleted on the second click, or later when it hides. Moving it sets the engine's level and mute,
 * and for output also the stored volume.
 */
#include "livevolumecontrols.h"

#include "lmrobsservice.h"
#include "qelevelmeter.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPushButton>
#include <QStyle>

LiveVolumeControls::LiveVolumeControls(const LMRWindowServices &services, QWidget *panel, QPushButton *sound,
                                       QPushButton *micro, QBoxLayout *buttonsLayout)
    : QObject(panel), m_services(services), m_panel(panel), m_sound(sound), m_micro(micro)
{
    // The microphone meter watches the aux level, the sound meter the program mix.
    addMeter(micro, LMR_LEVEL_AUX, buttonsLayout);
    addMeter(sound, LMRAudioLevels::kProgram, buttonsLayout);
    connect(sound, &QPushButton::clicked, this, &LiveVolumeControls::toggleSound);
    connect(micro, &QPushButton::clicked, this, &LiveVolumeControls::toggleMicro);
}

LiveVolumeControls::~LiveVolumeControls()
{
    // The sliders belong to the panel, not to this object, so open ones are deleted here; a
    // cleared QPointer deletes nothing.
    delete m_soundSlider.data();
    delete m_microSlider.data();
}

void LiveVolumeControls::addMeter(QPushButton *button, int kind, QBoxLayout *buttonsLayout)
{
    auto *meter = new QELevelMeter(button->parentWidget(), Qt::Vertical);
    meter->setObjectName(kind == LMR_LEVEL_AUX ? QStringLiteral("meterMicro") : QStringLiteral("meterSound"));
    // indexOf + 1 puts the meter right after its button; a button absent from the layout gives
    // index 0.
    buttonsLayout->insertWidget(buttonsLayout->indexOf(button) + 1, meter);
    m_services.engine->audioLevels()->watch(meter, kind, [meter](const LMRSignalLevel &l) {
        meter->setSignal(l.peak, l.rms, l.inputPeak, l.muted);
    });
}

void LiveVolumeControls::toggleSound()
{
    // A second click deletes the open slider. The QPointer then reads null, so the next click
    // opens a new one.
    if (m_soundSlider) {
        delete m_soundSlider.data();
        return;
    }
    m_soundSlider = popupSlider(m_sound, m_services.context->outputVolume());
    connect(m_soundSlider.data(), &LMRVerticalSlider::valueChanged, this,
            &LiveVolumeControls::setOutputVolume);
}

void LiveVolumeControls::toggleMicro()
{
    if (m_microSlider) {
        delete m_microSlider.data();
        return;
    }
    int level = 0;
    bool muted = false;
    // The microphone slider starts at the engine's current aux level, whereas the output slider
    // starts at the volume stored in the context.
    m_services.engine->getCurAuxVolLevel(&level, &muted);
    m_microSlider = popupSlider(m_micro, level);
    connect(m_microSlider.data(), &LMRVerticalSlider::valueChanged, this, &LiveVolumeControls::setAuxVolume);
}

LMRVerticalSlider *LiveVolumeControls::popupSlider(QWidget *button, int value)
{
    auto *slider = new LMRVerticalSlider(m_panel);
    slider->setValue(value);
    // Installing the filter lets hiding free the slider (see eventFilter).
    slider->installEventFilter(this);
    slider->popupAbove(button);
    return slider;
}

bool LiveVolumeControls::eventFilter(QObject *watched, QEvent *event)
{
    // deleteLater, not delete, because the slider is still inside its own event dispatch; the
    // QPointers clear once it is gone.
    if (event->type() == QEvent::Hide &&
        (watched == m_soundSlider.data() || watched == m_microSlider.data())) {
        // A pop-up exists only while it is shown.
        watched->deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

void LiveVolumeControls::setOutputVolume(int value)
{
    m_services.engine->setOutputVolLevel(value);
    // Zero means muted: value 0 sets level 0 and mute on, and any other value turns mute off.
    m_services.engine->setOutputMute(value == 0);
    m_services.context->outputVolume(value);
    setMutedLook(m_sound, value == 0);
}

void LiveVolumeControls::setAuxVolume(int value)
{
    m_services.engine->setAuxVolLevel(value);
    m_services.engine->setAuxMute(value == 0);
    setMutedLook(m_micro, value == 0);
}

void LiveVolumeControls::setMutedLook(QWidget *button, bool muted)
{
    button->setProperty("muted", muted);
    // Unpolish and polish re-apply the style sheet so a selector on the "muted" property sees the
    // new value.
    button->style()->unpolish(button);
    button->style()->polish(button);
}
