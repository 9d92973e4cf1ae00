#include "livectrlpanel.h"

#include "assetscontrolpanel.h"
#include "cameraselectordialog.h"
#include "fileselectordialog.h"
#include "freeclipselectordialog.h"
#include "gamewindowselectordialog.h"
#include "imagecontrolpanel.h"
#include "imageselectordialog.h"
#include "livetipswidget.h"
#include "lmralertdialog.h"
#include "lmrdisplay.h"
#include "lmrhealthmark.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrverticalslider.h"
#include "microphonehints.h"
#include "mobileselectordialog.h"
#include "monitorselectordialog.h"
#include "netstreamselectordialog.h"
#include "qedialogs.h"
#include "qelevelmeter.h"
#include "qepopupmenu.h"
#include "qetoast.h"
#include "textcontrolpanel.h"
#include "textselectordialog.h"
#include "themecontrolpanel.h"
#include "ui_livectrlpanel.h"
#include "windowselectordialog.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace {

// A source's editor opens a moment after the double click so the click's own release and the
// engine's selection have settled.
const int EditDelayMs = 100;
// Width of an overlay panel along the preview's right edge.
const int OverlayPanelWidth = 280;
const int ThemePanelWidth = 720;

int actionData(QObject *sender)
{
    auto *action = qobject_cast<QAction *>(sender);
    return action ? action->data().toInt() : -1;
}

} // namespace

namespace {

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

LiveCtrlPanel::LiveCtrlPanel(QWidget *parent) : QFrame(parent), ui(new Ui::LiveCtrlPanel), m_now(monotonicMs)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/livectrlpanel.qss")));

    connect(ui->buttonSound, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedSound);
    connect(ui->buttonMicro, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedMicro);
    connect(ui->buttonStart, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedLive);

    connect(ui->pushButtonCamera, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedCamera);
    connect(ui->pushButtonSource, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedSource);
    connect(ui->pushButtonClip, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedClip);
    connect(ui->pushButtonPicture, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedPicture);
    connect(ui->pushButtonText, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedText);
    connect(ui->pushButtonManage, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedAsset);
    connect(ui->pushButtonTheme, &QPushButton::clicked, this, &LiveCtrlPanel::didClickedTheme);

    m_tips = new LiveTipsWidget(this);
    m_tips->hide();

    m_healthMark = new LMRHealthMark(ui->widgetLive);
    ui->layoutLiveButtons->insertWidget(ui->layoutLiveButtons->indexOf(ui->labelTime) + 1, m_healthMark);
    LMRStreamHealth *health = LMROBSService::instance()->streamHealth();
    m_healthMark->setHealth(health);
    connect(health, &LMRStreamHealth::lowerQualitySuggested, this, &LiveCtrlPanel::didSuggestLowerQuality);

    // Level meters beside the microphone and the output volume buttons.
    LMRAudioLevels *levels = LMROBSService::instance()->audioLevels();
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
    if (LMRAppContext *app = LMRServices::context()) {
        QSettings *settings = app->appSettings();
        m_micHints->setHintEnabled(LMRMicrophoneHints::MutedWhileTalking,
                                   settings->value(QStringLiteral("Output/MutedMicHint"), true).toBool());
        m_micHints->setHintEnabled(LMRMicrophoneHints::SilentMicrophone,
                                   settings->value(QStringLiteral("Output/SilentMicHint"), true).toBool());
    }
    LMRAudioLevels *levels = LMROBSService::instance()->audioLevels();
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

void LiveCtrlPanel::didSuggestLowerQuality()
{
    QEToast *toast = QEToast::showToast(tr("The stream keeps losing frames. Lower the quality in Settings, "
                                           "or let Auto Configuration choose it."),
                                        window(), 500);
    toast->setObjectName(QStringLiteral("toastLowerQuality"));
}

LiveCtrlPanel::~LiveCtrlPanel()
{
    delete m_overlayPanel.data();
    delete m_soundSlider.data();
    delete m_microSlider.data();
    delete ui;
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
        closeOverlayPanel();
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
    if (LMRAppContext *app = LMRServices::context()) {
        connect(app, &LMRAppContext::appSettingChanged, this, &LiveCtrlPanel::didAppSettingChanged,
                queuedUnique);
    }
    LMROBSService *service = LMROBSService::instance();
    connect(service, &LMROBSService::obsCreatedSource, this, &LiveCtrlPanel::didOBSCreatedSource,
            queuedUnique);
    connect(service, &LMROBSService::obsDeletedSource, this, &LiveCtrlPanel::didOBSDeletedSource,
            queuedUnique);
}

void LiveCtrlPanel::disconnectLiveMode()
{
    if (LMRAppContext *app = LMRServices::context()) {
        disconnect(app, &LMRAppContext::appSettingChanged, this, &LiveCtrlPanel::didAppSettingChanged);
    }
    LMROBSService *service = LMROBSService::instance();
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

void LiveCtrlPanel::updatePosition()
{
    const QRect preview(ui->framePreview->mapToGlobal(QPoint(0, 0)), ui->framePreview->size());
    m_tips->setGeometry(preview);
    placeOverlayPanel();
}

bool LiveCtrlPanel::sceneIsEmpty() const
{
    QStringList names;
    LMROBSService::instance()->enumSources(names);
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

void LiveCtrlPanel::didAppSettingChanged()
{
    if (m_display) {
        const QSize output = LMRServices::context()->outputResolution();
        m_display->setResolution(nullptr, output.width(), output.height());
    }
    updatePosition();
}

void LiveCtrlPanel::didOBSCreatedSource(QString sourceName)
{
    Q_UNUSED(sourceName)
    refreshOverlayPanel();
    refreshTips();
}

void LiveCtrlPanel::didOBSDeletedSource(QString sourceName)
{
    Q_UNUSED(sourceName)
    refreshOverlayPanel();
    refreshTips();
}

bool LiveCtrlPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_display) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton && m_display->rect().contains(mouse->pos())) {
                showSourceMenu(mouse->globalPos());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                QTimer::singleShot(EditDelayMs, this, &LiveCtrlPanel::didSourceEdited);
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Return) {
                didSourceRemoved();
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

QMenu *LiveCtrlPanel::createSourceMenu(QWidget *parent)
{
    auto *menu = new QEPopupMenu(parent);
    auto add = [this](QMenu *to, const QString &text, const QVariant &data, void (LiveCtrlPanel::*slot)()) {
        QAction *action = to->addAction(text);
        action->setData(data);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(menu, tr("1:1 Display"), false, &LiveCtrlPanel::didSourceDisplayChanged);
    add(menu, tr("Fullscreen Display"), true, &LiveCtrlPanel::didSourceDisplayChanged);
    menu->addSeparator();
    QMenu *order = new QEPopupMenu(menu);
    order->setTitle(tr("Order"));
    add(order, tr("Move Up"), LMR_MOVE_UP, &LiveCtrlPanel::didSourceOrderChanged);
    add(order, tr("Move Down"), LMR_MOVE_DOWN, &LiveCtrlPanel::didSourceOrderChanged);
    add(order, tr("Move Top"), LMR_MOVE_TOP, &LiveCtrlPanel::didSourceOrderChanged);
    add(order, tr("Move Bottom"), LMR_MOVE_BOTTOM, &LiveCtrlPanel::didSourceOrderChanged);
    menu->addMenu(order);
    QMenu *rotate = new QEPopupMenu(menu);
    rotate->setTitle(tr("Rotate"));
    add(rotate, tr("Rotate 90"), false, &LiveCtrlPanel::didSourceRotationChanged);
    add(rotate, tr("Rotate -90"), true, &LiveCtrlPanel::didSourceRotationChanged);
    menu->addMenu(rotate);
    menu->addSeparator();
    LMROBSService *service = LMROBSService::instance();
    add(menu, tr("Edit"), QVariant(), &LiveCtrlPanel::didSourceEdited)
        ->setEnabled(hasSelector(service->currentSourceType(), service->currentSourceName()));
    add(menu, tr("Remove"), QVariant(), &LiveCtrlPanel::didSourceRemoved);
    menu->addSeparator();
    const int bound = service->currentBoundType();
    QAction *keep =
        add(menu, tr("Keep Aspect"), LMR_BOUND_KEEP_ASPECT, &LiveCtrlPanel::didSourceBoundsChanged);
    QAction *free = add(menu, tr("Free Transform"), LMR_BOUND_FREE, &LiveCtrlPanel::didSourceBoundsChanged);
    keep->setCheckable(true);
    free->setCheckable(true);
    keep->setChecked(bound == LMR_BOUND_KEEP_ASPECT);
    free->setChecked(bound == LMR_BOUND_FREE);
    return menu;
}

void LiveCtrlPanel::showSourceMenu(const QPoint &globalPos)
{
    // The menu acts on the current source; without one there is nothing to offer.
    if (LMROBSService::instance()->currentSourceName().isEmpty()) {
        return;
    }
    QMenu *menu = createSourceMenu(this);
    menu->exec(globalPos);
    delete menu;
}

bool LiveCtrlPanel::hasSelector(int type, const QString &name)
{
    if (name.isEmpty()) {
        return false;
    }
    switch (type) {
    case LMR_SOURCE_MEDIA:
    case LMR_SOURCE_CAMERA:
    case LMR_SOURCE_TEXT:
    case LMR_SOURCE_IMAGE:
    case LMR_SOURCE_MONITOR:
    case LMR_SOURCE_WINDOW:
    case LMR_SOURCE_GAME:
    case LMR_SOURCE_MOBILE:
        return true;
    default:
        return false;
    }
}

namespace {

// A monitor source with a crop is a screen region.
bool isScreenRegion(const QString &name)
{
    LMRCropFilterSettings crop{};
    if (!LMROBSService::instance()->getFilterSettingByName(LMR_FILTER_CROP, QStringLiteral("crop"), &crop,
                                                           name)) {
        return false;
    }
    return crop.top != 0 || crop.left != 0 || crop.bottom != 0 || crop.right != 0;
}

} // namespace

void LiveCtrlPanel::didSourceEdited()
{
    LMROBSService *service = LMROBSService::instance();
    const int type = service->currentSourceType();
    const QString name = service->currentSourceName();
    if (hasSelector(type, name)) {
        switch (type) {
        case LMR_SOURCE_MEDIA:
            if (service->isCurrentLocalFile()) {
                FileSelectorDialog::run(this, name);
            } else {
                NetStreamSelectorDialog::run(this, name);
            }
            break;
        case LMR_SOURCE_CAMERA:
            CameraSelectorDialog::run(this, name);
            break;
        case LMR_SOURCE_TEXT:
            TextSelectorDialog::run(this, name);
            break;
        case LMR_SOURCE_IMAGE:
            ImageSelectorDialog::run(this, name);
            break;
        case LMR_SOURCE_MONITOR:
            if (isScreenRegion(name)) {
                FreeClipSelectorDialog::run(this, name);
            } else {
                MonitorSelectorDialog::run(this, name);
            }
            break;
        case LMR_SOURCE_WINDOW:
            WindowSelectorDialog::run(this, name);
            break;
        case LMR_SOURCE_GAME:
            GameWindowSelectorDialog::run(this, name);
            break;
        case LMR_SOURCE_MOBILE:
            MobileSelectorDialog::run(this, name);
            break;
        default:
            break;
        }
        // Saving renames the source, which announces nothing.
        refreshOverlayPanel();
    }
    refreshTips();
}

QMenu *LiveCtrlPanel::createClipMenu(QWidget *parent)
{
    auto *menu = new QEPopupMenu(parent);
    menu->addItems({tr("Full screen"), tr("Clip screen"), tr("Select window"), tr("Select game")});
    const QList<void (LiveCtrlPanel::*)()> handlers = {&LiveCtrlPanel::addFullScreen,
                                                       &LiveCtrlPanel::addScreenRegion,
                                                       &LiveCtrlPanel::addWindow, &LiveCtrlPanel::addGame};
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        const int item = action->data().toInt();
        if (!action->isSeparator() && item >= 0 && item < handlers.size()) {
            connect(action, &QAction::triggered, this, handlers.at(item));
        }
    }
    return menu;
}

QMenu *LiveCtrlPanel::createSourceKindMenu(QWidget *parent)
{
    auto *menu = new QEPopupMenu(parent);
    menu->addItems({tr("Mobile Source"), tr("Network Source"), tr("File Source")});
    const QList<void (LiveCtrlPanel::*)()> handlers = {&LiveCtrlPanel::addMobile,
                                                       &LiveCtrlPanel::addNetStream, &LiveCtrlPanel::addFile};
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        const int item = action->data().toInt();
        if (!action->isSeparator() && item >= 0 && item < handlers.size()) {
            connect(action, &QAction::triggered, this, handlers.at(item));
        }
    }
    return menu;
}

void LiveCtrlPanel::didClickedCamera()
{
    m_tips->hide();
    CameraSelectorDialog::run(this, QString());
    refreshTips();
}

void LiveCtrlPanel::didClickedSource()
{
    QMenu *menu = createSourceKindMenu(this);
    menu->exec(ui->pushButtonSource->mapToGlobal(QPoint(0, ui->pushButtonSource->height())));
    delete menu;
}

void LiveCtrlPanel::didClickedClip()
{
    QMenu *menu = createClipMenu(this);
    menu->exec(ui->pushButtonClip->mapToGlobal(QPoint(0, ui->pushButtonClip->height())));
    delete menu;
}

void LiveCtrlPanel::addFullScreen()
{
    LMROBSService *service = LMROBSService::instance();
    // A whole screen and a screen region would capture the same pixels twice.
    if (service->sourceExists(FreeClipSelectorDialog::fixedSourceName())) {
        LMRAlertDialog::alert(this, tr("Tips"), tr("Please remove free clip source first."));
        return;
    }
    const QString fixed = MonitorSelectorDialog::fixedSourceName();
    m_tips->hide();
    MonitorSelectorDialog::run(this, service->sourceExists(fixed) ? fixed : QString());
    refreshTips();
}

template <class Panel> bool LiveCtrlPanel::closeOverlayPanelOf()
{
    if (!qobject_cast<Panel *>(m_overlayPanel.data())) {
        return false;
    }
    closeOverlayPanel();
    return true;
}

void LiveCtrlPanel::closeOverlayPanel()
{
    if (QWidget *panel = m_overlayPanel.data()) {
        m_overlayPanel = nullptr;
        // The panels' requests arrive queued: none of its code is running here.
        delete panel;
    }
}

void LiveCtrlPanel::openOverlayPanel(QWidget *panel)
{
    closeOverlayPanel();
    m_overlayPanel = panel;
    placeOverlayPanel();
    if (isVisible()) {
        panel->show();
        panel->raise();
    }
}

void LiveCtrlPanel::placeOverlayPanel()
{
    if (!m_overlayPanel) {
        return;
    }
    const QRect preview(ui->framePreview->mapToGlobal(QPoint(0, 0)), ui->framePreview->size());
    // The theme panel shows its tiles three in a row.
    const int wanted =
        qobject_cast<ThemeControlPanel *>(m_overlayPanel.data()) ? ThemePanelWidth : OverlayPanelWidth;
    const int width = qMin(wanted, preview.width());
    m_overlayPanel->setGeometry(preview.right() - width + 1, preview.top(), width, preview.height());
}

void LiveCtrlPanel::refreshOverlayPanel()
{
    if (auto *images = qobject_cast<ImageControlPanel *>(m_overlayPanel.data())) {
        images->updateList();
    } else if (auto *texts = qobject_cast<TextControlPanel *>(m_overlayPanel.data())) {
        texts->updateList();
    } else if (auto *assets = qobject_cast<AssetsControlPanel *>(m_overlayPanel.data())) {
        assets->updateList();
    }
}

void LiveCtrlPanel::addScreenRegion()
{
    LMROBSService *service = LMROBSService::instance();
    if (service->sourceExists(MonitorSelectorDialog::fixedSourceName())) {
        LMRAlertDialog::alert(this, tr("Tips"), tr("Please remove monitor source first."));
        return;
    }
    const QString fixed = FreeClipSelectorDialog::fixedSourceName();
    m_tips->hide();
    FreeClipSelectorDialog::run(this, service->sourceExists(fixed) ? fixed : QString());
    refreshTips();
}

void LiveCtrlPanel::addWindow()
{
    m_tips->hide();
    WindowSelectorDialog::run(this, QString());
    refreshTips();
}

void LiveCtrlPanel::addGame()
{
    m_tips->hide();
    GameWindowSelectorDialog::run(this, QString());
    refreshTips();
}

void LiveCtrlPanel::addMobile()
{
    // One phone at a time: the engine has one mirroring receiver.
    if (LMROBSService::instance()->sourceExists(MobileSelectorDialog::fixedSourceName())) {
        LMRAlertDialog::alert(this, tr("Tips"), tr("Please remove mobile source first."));
        return;
    }
    m_tips->hide();
    MobileSelectorDialog::run(this, QString());
    refreshTips();
}

void LiveCtrlPanel::addNetStream()
{
    m_tips->hide();
    NetStreamSelectorDialog::run(this, QString());
    refreshTips();
}

void LiveCtrlPanel::addFile()
{
    m_tips->hide();
    FileSelectorDialog::run(this, QString());
    refreshTips();
}

void LiveCtrlPanel::didClickedPicture()
{
    if (closeOverlayPanelOf<ImageControlPanel>()) {
        return;
    }
    auto *panel = new ImageControlPanel(this);
    connect(panel, &ImageControlPanel::clickedImageOnPanel, this, &LiveCtrlPanel::didClickedImageOnICPanel,
            Qt::QueuedConnection);
    connect(panel, &ImageControlPanel::clickedHideOnPanel, this, &LiveCtrlPanel::didClickedHideOnICPanel,
            Qt::QueuedConnection);
    openOverlayPanel(panel);
}

void LiveCtrlPanel::didClickedText()
{
    if (closeOverlayPanelOf<TextControlPanel>()) {
        return;
    }
    auto *panel = new TextControlPanel(this);
    connect(panel, &TextControlPanel::clickedTextOnTCPanel, this, &LiveCtrlPanel::didClickedTextOnTCPanel,
            Qt::QueuedConnection);
    connect(panel, &TextControlPanel::clickedHideOnTCPanel, this, &LiveCtrlPanel::didClickedHideOnTCPanel,
            Qt::QueuedConnection);
    openOverlayPanel(panel);
}

void LiveCtrlPanel::didClickedAsset()
{
    if (closeOverlayPanelOf<AssetsControlPanel>()) {
        return;
    }
    auto *panel = new AssetsControlPanel(this);
    connect(panel, &AssetsControlPanel::clickedHideOnACPanel, this, &LiveCtrlPanel::didClickedHideOnACPanel,
            Qt::QueuedConnection);
    openOverlayPanel(panel);
}

void LiveCtrlPanel::didClickedImageOnICPanel(ImageControlPanel *panel, QString imageName)
{
    Q_UNUSED(panel)
    m_tips->hide();
    ImageSelectorDialog::run(this, imageName);
    refreshOverlayPanel();
    refreshTips();
}

void LiveCtrlPanel::didClickedHideOnICPanel(ImageControlPanel *panel)
{
    Q_UNUSED(panel)
    closeOverlayPanelOf<ImageControlPanel>();
}

void LiveCtrlPanel::didClickedTextOnTCPanel(TextControlPanel *panel, QString textName)
{
    Q_UNUSED(panel)
    m_tips->hide();
    TextSelectorDialog::run(this, textName);
    refreshOverlayPanel();
    refreshTips();
}

void LiveCtrlPanel::didClickedHideOnTCPanel(TextControlPanel *panel)
{
    Q_UNUSED(panel)
    closeOverlayPanelOf<TextControlPanel>();
}

void LiveCtrlPanel::didClickedHideOnACPanel(AssetsControlPanel *panel)
{
    Q_UNUSED(panel)
    closeOverlayPanelOf<AssetsControlPanel>();
}

void LiveCtrlPanel::didClickedTheme()
{
    if (closeOverlayPanelOf<ThemeControlPanel>()) {
        return;
    }
    auto *panel = new ThemeControlPanel(this);
    connect(panel, &ThemeControlPanel::clickedHideOnPanel, this, &LiveCtrlPanel::didClickedHideOnTHMCPanel,
            Qt::QueuedConnection);
    openOverlayPanel(panel);
}

void LiveCtrlPanel::didClickedHideOnTHMCPanel(ThemeControlPanel *panel)
{
    Q_UNUSED(panel)
    closeOverlayPanelOf<ThemeControlPanel>();
}

void LiveCtrlPanel::didSourceRemoved()
{
    LMROBSService *service = LMROBSService::instance();
    if (service->currentSourceName().isEmpty()) {
        return;
    }
    service->removeCurrentSource();
}

void LiveCtrlPanel::didSourceOrderChanged()
{
    const int direction = actionData(sender());
    if (direction >= LMR_MOVE_UP && direction <= LMR_MOVE_BOTTOM) {
        LMROBSService::instance()->moveCurrentSource(direction);
    }
}

void LiveCtrlPanel::didSourceRotationChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action) {
        return;
    }
    if (action->data().toBool()) {
        LMROBSService::instance()->rotate90CCW();
    } else {
        LMROBSService::instance()->rotate90CW();
    }
}

void LiveCtrlPanel::didSourceDisplayChanged()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action) {
        return;
    }
    if (action->data().toBool()) {
        LMROBSService::instance()->stretchToScreen();
    } else {
        LMROBSService::instance()->resumeDisplay();
    }
}

void LiveCtrlPanel::didSourceBoundsChanged()
{
    const int bound = actionData(sender());
    if (bound == LMR_BOUND_FREE || bound == LMR_BOUND_KEEP_ASPECT) {
        LMROBSService::instance()->setBoundType(bound);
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
    m_soundSlider = popupSlider(ui->buttonSound, LMRServices::context()->outputVolume());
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
    LMROBSService::instance()->getCurAuxVolLevel(&level, &muted);
    m_microSlider = popupSlider(ui->buttonMicro, level);
    connect(m_microSlider.data(), &LMRVerticalSlider::valueChanged, this,
            &LiveCtrlPanel::didChangedAuxVolume);
}

void LiveCtrlPanel::didChangedOutputVolume(int value)
{
    LMROBSService::instance()->setOutputVolLevel(value);
    LMROBSService::instance()->setOutputMute(value == 0);
    LMRServices::context()->outputVolume(value);
    setMutedLook(ui->buttonSound, value == 0);
}

void LiveCtrlPanel::didChangedAuxVolume(int value)
{
    LMROBSService::instance()->setAuxVolLevel(value);
    LMROBSService::instance()->setAuxMute(value == 0);
    setMutedLook(ui->buttonMicro, value == 0);
}

void LiveCtrlPanel::didClickedLive()
{
    emit clickedStartStop();
}

void LiveCtrlPanel::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_overlayPanel) {
        placeOverlayPanel();
        m_overlayPanel->show();
    }
    refreshTips();
}

void LiveCtrlPanel::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_tips->hide();
    if (m_overlayPanel) {
        m_overlayPanel->hide();
    }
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
