#include "livectrlpanel.h"

#include "livesourceactions.h"
#include "livetipswidget.h"
#include "lmrdisplay.h"
#include "lmrhealthmark.h"
#include "lmrobsservice.h"
#include "lmrverticalslider.h"
#include "microphonehints.h"
#include "overlaypanelhost.h"
#include "qedialogs.h"
#include "qedropshadow.h"
#include "qelevelmeter.h"
#include "qetoast.h"
#include "ui_livectrlpanel.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace {

// A source's editor opens a moment after the double click so the click's own release and the
// engine's selection have settled.
const int EditDelayMs = 100;

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

LiveCtrlPanel::LiveCtrlPanel(const LMRWindowServices &services, QWidget *parent)
    : QFrame(parent), ui(new Ui::LiveCtrlPanel), m_services(services), m_now(monotonicMs)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/livectrlpanel.qss")));

    m_sourceActions = new LiveSourceActions(services, this);
    m_overlays = new OverlayPanelHost(services, this, [this] { return previewArea(); });
    connectTools();

    connect(ui->buttonSound, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedSound);
    connect(ui->buttonMicro, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedMicro);
    connect(ui->buttonStart, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedLive);

    m_tips = new LiveTipsWidget(this);
    m_tips->hide();

    m_healthMark = new LMRHealthMark(ui->widgetLive);
    ui->layoutLiveButtons->insertWidget(ui->layoutLiveButtons->indexOf(ui->labelTime) + 1, m_healthMark);
    LMRStreamHealth *health = services.engine->streamHealth();
    m_healthMark->setHealth(health);
    connect(health, &LMRStreamHealth::lowerQualitySuggested, this, &LiveCtrlPanel::didSuggestLowerQuality);

    // Level meters beside the microphone and the output volume buttons.
    LMRAudioLevels *levels = services.engine->audioLevels();
    for (auto [button, kind] :
         {std::pair{ui->buttonMicro, int(LMR_LEVEL_AUX)}, {ui->buttonSound, LMRAudioLevels::kProgram}}) {
        auto *meter = new QELevelMeter(ui->widgetLive, Qt::Vertical);
        meter->setObjectName(kind == LMR_LEVEL_AUX ? QStringLiteral("meterMicro")
                                                   : QStringLiteral("meterSound"));
        ui->layoutLiveButtons->insertWidget(ui->layoutLiveButtons->indexOf(button) + 1, meter);
        levels->watch(meter, kind, [meter](const LMRSignalLevel &l) {
            meter->setSignal(l.peak, l.rms, l.inputPeak, l.muted);
        });
    }

    m_micHints = new LMRMicrophoneHints(this);
    connect(m_micHints, &LMRMicrophoneHints::hintChanged, this,
            [this](LMRMicrophoneHints::Hint hint) { didChangedMicrophoneHint(hint); });
}

void LiveCtrlPanel::followMicrophone(bool living)
{
    m_micHints->setLive(living);
    disconnect(m_micLevels);
    if (!living)
        return;
    if (LMRAppContext *app = m_services.context) {
        QSettings *settings = app->appSettings();
        m_micHints->setHintEnabled(LMRMicrophoneHints::MutedWhileTalking,
                                   settings->value(QStringLiteral("Output/MutedMicHint"), true).toBool());
        m_micHints->setHintEnabled(LMRMicrophoneHints::SilentMicrophone,
                                   settings->value(QStringLiteral("Output/SilentMicHint"), true).toBool());
    }
    LMRAudioLevels *levels = m_services.engine->audioLevels();
    m_micLevels = connect(levels, &LMRAudioLevels::levelsChanged, this, [this, levels] {
        const LMRSignalLevel mic = levels->level(LMR_LEVEL_AUX);
        if (mic.present)
            m_micHints->addReading(m_now(), mic.inputPeak, mic.muted);
    });
}

void LiveCtrlPanel::didChangedMicrophoneHint(int hint)
{
    const bool muted = hint == LMRMicrophoneHints::MutedWhileTalking;
    const QString text = muted ? tr("Your microphone is muted, but it hears you.")
                               : tr("Your microphone has heard nothing for a minute. Check in Settings that "
                                    "the right device is chosen and that it is plugged in.");
    QEToast *toast = QEToast::showToast(text, window(), 500);
    toast->setObjectName(muted ? QStringLiteral("toastMutedMicrophone")
                               : QStringLiteral("toastSilentMicrophone"));
}

void LiveCtrlPanel::connectTools()
{
    LiveSourceActions *actions = m_sourceActions;
    connect(ui->pushButtonCamera, &QPushButton::clicked, actions, &LiveSourceActions::addCamera);
    connect(ui->pushButtonSource, &QPushButton::clicked, this,
            [this] { showMenuBelow(m_sourceActions->createSourceKindMenu(this), ui->pushButtonSource); });
    connect(ui->pushButtonClip, &QPushButton::clicked, this,
            [this] { showMenuBelow(m_sourceActions->createClipMenu(this), ui->pushButtonClip); });
    connect(actions, &LiveSourceActions::selectorOpening, this, [this] { m_tips->hide(); });
    connect(actions, &LiveSourceActions::selectorClosed, this, &LiveCtrlPanel::didSelectorClosed);

    using Kind = OverlayPanelHost::Kind;
    connect(ui->pushButtonPicture, &QPushButton::clicked, this, [this] { m_overlays->toggle(Kind::Images); });
    connect(ui->pushButtonText, &QPushButton::clicked, this, [this] { m_overlays->toggle(Kind::Texts); });
    connect(ui->pushButtonManage, &QPushButton::clicked, this, [this] { m_overlays->toggle(Kind::Assets); });
    connect(ui->pushButtonTheme, &QPushButton::clicked, this, [this] { m_overlays->toggle(Kind::Themes); });
    connect(m_overlays, &OverlayPanelHost::imageEditRequested, actions, &LiveSourceActions::editImage);
    connect(m_overlays, &OverlayPanelHost::textEditRequested, actions, &LiveSourceActions::editText);
}

void LiveCtrlPanel::didSuggestLowerQuality()
{
    QEToast *toast = QEToast::showToast(tr("The stream keeps losing frames. Lower the quality in Settings, "
                                           "or let Auto Configuration choose it."),
                                        window(), 500);
    toast->setObjectName(QStringLiteral("toastLowerQuality"));
}

LiveCtrlPanel::~LiveCtrlPanel()
{
    m_overlays->close();
    delete m_soundSlider.data();
    delete m_microSlider.data();
    delete ui;
}

QWidget *LiveCtrlPanel::overlayPanel() const
{
    return m_overlays->panel();
}

void LiveCtrlPanel::setDisplay(LMRDisplay *display)
{
    if (m_display == display) {
        return;
    }
    if (m_display) {
        m_display->removeEventFilter(this);
        ui->layoutPreview->removeWidget(m_display);
    }
    m_display = display;
    if (m_display) {
        ui->layoutPreview->addWidget(m_display);
        m_display->installEventFilter(this);
        m_display->show();
    }
}

void LiveCtrlPanel::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == DirectorMode) {
        disconnectLiveMode();
        m_overlays->close();
        m_tips->hide();
        hide();
        return;
    }
    connectLiveMode();
    updatePosition();
    refreshTips();
}

void LiveCtrlPanel::connectLiveMode()
{
    if (!m_clockTimer) {
        m_clockTimer = new QTimer(this);
        m_clockTimer->setInterval(1000);
        connect(m_clockTimer, &QTimer::timeout, this, &LiveCtrlPanel::didLiveTimeInterval);
        if (m_living) {
            m_clockTimer->start();
        }
    }
    const auto queuedUnique = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection);
    if (LMRAppContext *app = m_services.context) {
        connect(app, &LMRAppContext::appSettingChanged, this, &LiveCtrlPanel::didAppSettingChanged,
                queuedUnique);
    }
    LMROBSService *service = m_services.engine;
    connect(service, &LMROBSService::obsCreatedSource, this, &LiveCtrlPanel::didOBSCreatedSource,
            queuedUnique);
    connect(service, &LMROBSService::obsDeletedSource, this, &LiveCtrlPanel::didOBSDeletedSource,
            queuedUnique);
}

void LiveCtrlPanel::disconnectLiveMode()
{
    if (LMRAppContext *app = m_services.context) {
        disconnect(app, &LMRAppContext::appSettingChanged, this, &LiveCtrlPanel::didAppSettingChanged);
    }
    LMROBSService *service = m_services.engine;
    disconnect(service, &LMROBSService::obsCreatedSource, this, &LiveCtrlPanel::didOBSCreatedSource);
    disconnect(service, &LMROBSService::obsDeletedSource, this, &LiveCtrlPanel::didOBSDeletedSource);
    delete m_clockTimer;
    m_clockTimer = nullptr;
}

void LiveCtrlPanel::setLiving(bool living)
{
    m_living = living;
    followMicrophone(living);
    if (living) {
        ui->buttonStart->setText(tr("Stop"));
        m_liveStartMs = m_now();
        ui->labelTime->setText(formatElapsed(0));
        if (m_clockTimer) {
            m_clockTimer->start();
        }
    } else {
        ui->buttonStart->setText(tr("Start"));
        m_liveStartMs = -1;
        if (m_clockTimer) {
            m_clockTimer->stop();
        }
        ui->labelTime->setText(formatElapsed(0));
    }
}

void LiveCtrlPanel::setStartEnabled(bool enabled)
{
    ui->buttonStart->setEnabled(enabled);
}

QString LiveCtrlPanel::durationText() const
{
    return ui->labelTime->text();
}

QString LiveCtrlPanel::formatElapsed(qint64 seconds)
{
    if (seconds < 0) {
        seconds = 0;
    }
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void LiveCtrlPanel::didLiveTimeInterval()
{
    if (m_liveStartMs >= 0) {
        ui->labelTime->setText(formatElapsed((m_now() - m_liveStartMs) / 1000));
    }
}

QRect LiveCtrlPanel::previewArea() const
{
    return QRect(ui->framePreview->mapToGlobal(QPoint(0, 0)), ui->framePreview->size());
}

void LiveCtrlPanel::updatePosition()
{
    m_tips->setGeometry(previewArea());
    m_overlays->place();
}

bool LiveCtrlPanel::sceneIsEmpty() const
{
    QStringList names;
    m_services.engine->enumSources(names);
    return names.isEmpty();
}

void LiveCtrlPanel::refreshTips()
{
    const bool show = m_mode == LiveMode && isVisible() && sceneIsEmpty();
    if (show) {
        updatePosition();
        m_tips->show();
        m_tips->raise();
    } else {
        m_tips->hide();
    }
}

void LiveCtrlPanel::didSelectorClosed()
{
    m_overlays->refresh();
    refreshTips();
}

void LiveCtrlPanel::didAppSettingChanged()
{
    if (m_display && m_services.context) {
        const QSize output = m_services.context->outputResolution();
        m_display->setResolution(nullptr, output.width(), output.height());
    }
    updatePosition();
}

void LiveCtrlPanel::didOBSCreatedSource(QString sourceName)
{
    Q_UNUSED(sourceName)
    m_overlays->refresh();
    refreshTips();
}

void LiveCtrlPanel::didOBSDeletedSource(QString sourceName)
{
    Q_UNUSED(sourceName)
    m_overlays->refresh();
    refreshTips();
}

bool LiveCtrlPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton && m_display->rect().contains(mouse->pos())) {
                m_sourceActions->showSourceMenu(mouse->globalPos());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                QTimer::singleShot(EditDelayMs, m_sourceActions, &LiveSourceActions::editCurrentSource);
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Return) {
                m_sourceActions->removeCurrentSource();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::Hide &&
               (watched == m_soundSlider.data() || watched == m_microSlider.data())) {
        // A pop-up exists only while it is shown.
        watched->deleteLater();
    }
    return QFrame::eventFilter(watched, event);
}

void LiveCtrlPanel::showMenuBelow(QMenu *menu, QWidget *button)
{
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    delete menu;
    // The menu held the pointer, so the button never heard it leave and would stay highlighted.
    if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->update();
    }
}

LMRVerticalSlider *LiveCtrlPanel::popupSlider(QWidget *button, int value)
{
    auto *slider = new LMRVerticalSlider(this);
    slider->setValue(value);
    slider->installEventFilter(this);
    slider->popupAbove(button);
    return slider;
}

void LiveCtrlPanel::setMutedLook(QWidget *button, bool muted)
{
    button->setProperty("muted", muted);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void LiveCtrlPanel::didClickedSound()
{
    if (m_soundSlider) {
        delete m_soundSlider.data();
        return;
    }
    m_soundSlider = popupSlider(ui->buttonSound, m_services.context->outputVolume());
    connect(m_soundSlider.data(), &LMRVerticalSlider::valueChanged, this,
            &LiveCtrlPanel::didChangedOutputVolume);
}

void LiveCtrlPanel::didClickedMicro()
{
    if (m_microSlider) {
        delete m_microSlider.data();
        return;
    }
    int level = 0;
    bool muted = false;
    m_services.engine->getCurAuxVolLevel(&level, &muted);
    m_microSlider = popupSlider(ui->buttonMicro, level);
    connect(m_microSlider.data(), &LMRVerticalSlider::valueChanged, this,
            &LiveCtrlPanel::didChangedAuxVolume);
}

void LiveCtrlPanel::didChangedOutputVolume(int value)
{
    m_services.engine->setOutputVolLevel(value);
    m_services.engine->setOutputMute(value == 0);
    m_services.context->outputVolume(value);
    setMutedLook(ui->buttonSound, value == 0);
}

void LiveCtrlPanel::didChangedAuxVolume(int value)
{
    m_services.engine->setAuxVolLevel(value);
    m_services.engine->setAuxMute(value == 0);
    setMutedLook(ui->buttonMicro, value == 0);
}

void LiveCtrlPanel::didClickedLive()
{
    emit clickedStartStop();
}

void LiveCtrlPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_overlays->setShown(true);
    refreshTips();
}

void LiveCtrlPanel::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_tips->hide();
    m_overlays->setShown(false);
}

void LiveCtrlPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updatePosition();
}

void LiveCtrlPanel::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    updatePosition();
}
