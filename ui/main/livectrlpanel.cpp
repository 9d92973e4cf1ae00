/*
 * Live-mode work area. The constructor builds the helpers (source actions, overlay host, tips,
 * health mark, volume controls, clock and advice toasts) and wires the tool buttons to them.
 * setMode connects or drops the engine and settings signals and the clock timer. setDisplay puts
 * the preview display into the layout and turns its mouse and key events into source actions.
 * Source changes, selector closes and show/hide refresh the overlays and the empty-scene tips,
 * while resize and move keep the tips and overlay panel over the preview.
 */
#include "livectrlpanel.h"

#include "liveadvicetoasts.h"
#include "livesourceactions.h"
#include "livetipswidget.h"
#include "lmrdisplay.h"
#include "lmrhealthmark.h"
#include "lmrobsservice.h"
#include "overlaypanelhost.h"
#include "qedialogs.h"
#include "qedropshadow.h"
#include "ui_livectrlpanel.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

namespace {

// A source's editor opens a moment after the double click so the click's own release and the
// engine's selection have settled.
const int EditDelayMs = 100;

} // namespace

LiveCtrlPanel::LiveCtrlPanel(const LMRWindowServices &services, QWidget *parent)
    : QFrame(parent), ui(new Ui::LiveCtrlPanel), m_services(services)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/livectrlpanel.qss")));

    m_sourceActions = new LiveSourceActions(services, this);
    // The host gets a callback rather than a rectangle, so it reads the preview's current screen
    // rectangle whenever it places a panel.
    m_overlays = new OverlayPanelHost(services, this, [this] { return previewArea(); });
    connectTools();

    connect(ui->buttonStart, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedLive);

    m_tips = new LiveTipsWidget(this);
    m_tips->hide();

    m_healthMark = new LMRHealthMark(ui->widgetLive);
    // The health mark goes right after the time label in the live buttons row.
    ui->layoutLiveButtons->insertWidget(ui->layoutLiveButtons->indexOf(ui->labelTime) + 1, m_healthMark);
    LMRStreamHealth *health = services.engine->streamHealth();
    m_healthMark->setHealth(health);

    m_volumes =
        new LiveVolumeControls(services, this, ui->buttonSound, ui->buttonMicro, ui->layoutLiveButtons);
    m_clock = new LiveClock(ui->labelTime, this);
    // The toasts read the same clock object as the duration label, so a clock installed through
    // setClock also stamps the microphone readings.
    m_advice = new LiveAdviceToasts(services, this, [clock = m_clock] { return clock->now(); });
}

void LiveCtrlPanel::connectTools()
{
    LiveSourceActions *actions = m_sourceActions;
    connect(ui->pushButtonCamera, &QPushButton::clicked, actions, &LiveSourceActions::addCamera);
    connect(ui->pushButtonSource, &QPushButton::clicked, this,
            [this] { showMenuBelow(m_sourceActions->createSourceKindMenu(this), ui->pushButtonSource); });
    connect(ui->pushButtonClip, &QPushButton::clicked, this,
            [this] { showMenuBelow(m_sourceActions->createClipMenu(this), ui->pushButtonClip); });
    // Tips are hidden while a selector is open; refreshTips decides again once it closes.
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

LiveCtrlPanel::~LiveCtrlPanel()
{
    m_overlays->close();
    delete m_volumes;
    delete ui;
}

QWidget *LiveCtrlPanel::overlayPanel() const
{
    return m_overlays->panel();
}

void LiveCtrlPanel::setDisplay(LMRDisplay *display)
{
    // Passing the current display again does nothing; passing null only detaches the old one.
    if (m_display == display) {
        return;
    }
    // The old display leaves the layout and is no longer filtered, but it is not deleted. The
    // QPointer clears m_display if the display is destroyed elsewhere.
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
    // Director mode hides the whole panel with its tips and overlays, drops the live-mode
    // connections and deletes the clock timer.
    if (mode == DirectorMode) {
        disconnectLiveMode();
        m_overlays->close();
        m_tips->hide();
        hide();
        return;
    }
    // In live mode the timer is created and the signals connected, and the floating parts are
    // placed before the tips are checked.
    connectLiveMode();
    updatePosition();
    refreshTips();
}

void LiveCtrlPanel::connectLiveMode()
{
    m_clock->setTicking(true);
    // Queued, so the handlers run later from the event loop rather than inside the emitter.
    // Unique, so calling setMode(LiveMode) repeatedly never connects a handler twice.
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
    m_clock->setTicking(false);
}

void LiveCtrlPanel::setLiving(bool living)
{
    m_living = living;
    m_advice->setLiving(living);
    ui->buttonStart->setText(living ? tr("Stop") : tr("Start"));
    m_clock->setLiving(living);
}

void LiveCtrlPanel::setStartEnabled(bool enabled)
{
    ui->buttonStart->setEnabled(enabled);
}

QString LiveCtrlPanel::durationText() const
{
    return m_clock->text();
}

QRect LiveCtrlPanel::previewArea() const
{
    // The preview frame's rectangle in screen coordinates; the tips and the overlay host are
    // placed from it.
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
    // The scene counts as empty when the engine enumerates no source names.
    m_services.engine->enumSources(names);
    return names.isEmpty();
}

void LiveCtrlPanel::refreshTips()
{
    // Tips show only when all three conditions hold: live mode, a visible panel and an empty
    // scene. They are placed first so they cover the preview's current rectangle.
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
    // The display takes the output resolution from the app context. With no display or no context,
    // only repositioning happens.
    if (m_display && m_services.context) {
        const QSize output = m_services.context->outputResolution();
        m_display->setResolution(nullptr, output.width(), output.height());
    }
    updatePosition();
}

void LiveCtrlPanel::didOBSCreatedSource(QString sourceName)
{
    // The name is not needed: any create or delete refreshes the overlays and re-checks the tips.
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
            // A right-button release inside the display opens the source menu at the cursor and is
            // consumed; other releases reach the display.
            if (mouse->button() == Qt::RightButton && m_display->rect().contains(mouse->pos())) {
                m_sourceActions->showSourceMenu(mouse->globalPos());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The edit runs after EditDelayMs. The event is not consumed, so the display still
                // gets the double click.
                QTimer::singleShot(EditDelayMs, m_sourceActions, &LiveSourceActions::editCurrentSource);
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Delete and Return both remove the current source, and the key press is consumed.
            if (key == Qt::Key_Delete || key == Qt::Key_Return) {
                m_sourceActions->removeCurrentSource();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void LiveCtrlPanel::showMenuBelow(QMenu *menu, QWidget *button)
{
    // exec blocks until the menu closes; the menu is deleted right after.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    delete menu;
    // The menu held the pointer, so the button never heard it leave and would stay highlighted.
    if (!button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
        // A synthetic Leave event plus clearing WA_UnderMouse resets the hover look. This is done
        // only when the pointer really is outside the button.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        button->setAttribute(Qt::WA_UnderMouse, false);
        button->update();
    }
}

void LiveCtrlPanel::didClickedLive()
{
    emit clickedStartStop();
}

void LiveCtrlPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The overlay host follows the panel's visibility.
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
    // Both resizing and moving re-place the floating tips and overlay panel.
    updatePosition();
}

void LiveCtrlPanel::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    updatePosition();
}
