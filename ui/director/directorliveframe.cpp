/*
 * Shows the program scene: a broadcast button, an elapsed-time clock, a health mark and an output
 * volume slider tied to the engine. The owner calls setLive to start or stop the clock, loadState
 * to pull the engine's volume into the slider, and setStartEnabled to gate the button. The button
 * itself only emits clickedStartStop. Every slider change passes through didSoundChanged to the
 * engine and the app context, whether it comes from dragging or from the plus and minus buttons.
 */
#include "directorliveframe.h"

#include "directorvolume.h"
#include "lmrdisplay.h"
#include "lmrhealthmark.h"
#include "lmrobsservice.h"
#include "qelevelmeter.h"
#include "ui_directorliveframe.h"

#include <QTimer>

namespace {

QString formatElapsed(qint64 seconds)
{
    // Hours do not wrap at 24: 3725 seconds gives "01:02:05", and 90061 gives "25:01:01".
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

} // namespace

// The drop handler captures the engine pointer, so dropped slots go straight to dragSourceToLive
// with the slot and the display coordinates.
DirectorLiveFrame::DirectorLiveFrame(const LMRWindowServices &services, QWidget *parent)
    : DirectorSceneFrame(
          services,
          [engine = services.engine](int slot, int x, int y) { return engine->dragSourceToLive(slot, x, y); },
          parent),
      ui(new Ui::DirectorLiveFrame)
{
    ui->setupUi(this);
    setUpScene(QStringLiteral("directorliveframe.qss"), ui->layoutVideo);
    auto *meter = new QELevelMeter(ui->frameBar);
    meter->setObjectName(QStringLiteral("meterSound"));
    // The meter sits just after the sound label, and the watch callback feeds it the program mix
    // levels.
    ui->layoutBar->insertWidget(ui->layoutBar->indexOf(ui->labelSound) + 1, meter);
    engine()->audioLevels()->watch(meter, LMRAudioLevels::kProgram, [meter](const LMRSignalLevel &l) {
        meter->setSignal(l.peak, l.rms, l.inputPeak, l.muted);
    });

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &DirectorLiveFrame::didLiveTimeInterval);
    connect(ui->buttonLive, &QPushButton::clicked, this, &DirectorLiveFrame::didClickedLive);
    connect(ui->buttonSoundPlus, &QPushButton::clicked, this, &DirectorLiveFrame::didClickedSoundPlus);
    connect(ui->buttonSoundMinus, &QPushButton::clicked, this, &DirectorLiveFrame::didClickedSoundMinus);
    connect(ui->sliderSound, &QSlider::valueChanged, this, &DirectorLiveFrame::didSoundChanged);
    ui->sliderSound->setRange(LMRDirectorVolume::Minimum, LMRDirectorVolume::Maximum);
    // The stream's health beside the clock, as in Live mode.
    m_healthMark = new LMRHealthMark(ui->frameTitle);
    ui->layoutTitle->insertWidget(ui->layoutTitle->indexOf(ui->labelStatus) + 1, m_healthMark);
    m_healthMark->setHealth(engine()->streamHealth());
    // The frame starts stopped: the button reads Start, the clock is invalid and the timer is
    // idle.
    setLive(false);
}

DirectorLiveFrame::~DirectorLiveFrame()
{
    delete ui;
}

void DirectorLiveFrame::loadState()
{
    int level = 0;
    bool muted = false;
    engine()->getCurOutputVolLevel(&level, &muted);
    level = LMRDirectorVolume::clamp(level);
    // Signals are blocked so that loading the engine's own level does not write it back to the
    // engine and the app context. The earlier blocking state is restored rather than forced off.
    const bool blocked = ui->sliderSound->blockSignals(true);
    ui->sliderSound->setValue(level);
    ui->sliderSound->blockSignals(blocked);
    // The label is set by hand because the blocked slider never reaches didSoundChanged.
    ui->labelSound->setText(QString::number(level));
}

void DirectorLiveFrame::setLive(bool living)
{
    m_living = living;
    // Starting and stopping both reset the shown time to 00:00:00. While live, the timer then
    // updates it once a second.
    ui->labelStatus->setText(formatElapsed(0));
    if (living) {
        ui->buttonLive->setText(tr("Stop"));
        m_clock.start();
        m_timer->start();
    } else {
        ui->buttonLive->setText(tr("Start"));
        // With the clock invalid, a timeout that still arrives leaves the label alone.
        m_clock.invalidate();
        m_timer->stop();
    }
}

void DirectorLiveFrame::setStartEnabled(bool enabled)
{
    ui->buttonLive->setEnabled(enabled);
}

int DirectorLiveFrame::volume() const
{
    return ui->sliderSound->value();
}

QString DirectorLiveFrame::statusText() const
{
    return ui->labelStatus->text();
}

void DirectorLiveFrame::didClickedLive()
{
    emit clickedStartStop();
}

void DirectorLiveFrame::didLiveTimeInterval()
{
    if (m_clock.isValid()) {
        // Shows whole seconds since setLive(true); for example, 61500 ms shows "00:01:01".
        ui->labelStatus->setText(formatElapsed(m_clock.elapsed() / 1000));
    }
}

void DirectorLiveFrame::didClickedSoundPlus()
{
    // The new value reaches the engine through valueChanged and didSoundChanged. If step returns
    // the same value, no signal fires and nothing is written.
    ui->sliderSound->setValue(LMRDirectorVolume::step(ui->sliderSound->value(), 1));
}

void DirectorLiveFrame::didClickedSoundMinus()
{
    ui->sliderSound->setValue(LMRDirectorVolume::step(ui->sliderSound->value(), -1));
}

void DirectorLiveFrame::didSoundChanged(int value)
{
    // The value is clamped again because this public slot can be called directly, not only by the
    // ranged slider.
    value = LMRDirectorVolume::clamp(value);
    engine()->setOutputVolLevel(value);
    ui->labelSound->setText(QString::number(value));
    // Without an app context the engine still gets the level; only the app-level notice is
    // skipped.
    if (LMRAppContext *app = appContext()) {
        app->outputVolume(value);
    }
}
