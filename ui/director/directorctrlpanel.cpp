/*
 * Builds the director-mode control panel: a preview frame and a live frame around the two engine
 * displays, plus one video source frame per slot, and turns mouse input on them into engine calls.
 * The panel filters events of the preview display and of every slot frame and its render widget. A
 * right-button release inside the preview opens a menu built from LMRDirectorSourceMenu entries,
 * whose actions act on the engine's current source. A left press followed by a move past the drag
 * distance starts a drag carrying the slot's LMRDirectorPayload. Slot and template state goes to
 * the application settings through LMRDirectorSettings.
 */
#include "directorctrlpanel.h"

#include "directorliveframe.h"
#include "directornames.h"
#include "directorpayload.h"
#include "directorpreviewframe.h"
#include "directorsettings.h"
#include "directorslot.h"
#include "directorsourcemenu.h"
#include "directorvideosourceframe.h"
#include "freeclipselectordialog.h"
#include "imageselectordialog.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"
#include "mobileselectordialog.h"
#include "monitorselectordialog.h"
#include "qedialogs.h"
#include "qepopupmenu.h"
#include "textselectordialog.h"
#include "ui_directorctrlpanel.h"
#include "windowselectordialog.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

namespace {

// Size in pixels of the label image shown under the cursor while a slot is dragged.
const int DragImageWidth = 170;
const int DragImageHeight = 40;

// Gives an invalid QVariant when the sender is not a QAction, which the menu handlers treat as
// nothing to do.
QVariant actionData(QObject *sender)
{
    auto *action = qobject_cast<QAction *>(sender);
    return action ? action->data() : QVariant();
}

// A screen source made by the region selector carries a non-empty crop.
bool isScreenRegion(LMROBSService *engine, const QString &name)
{
    LMRCropFilterSettings crop{};
    if (!engine->getFilterSettingByName(LMR_FILTER_CROP, QStringLiteral("crop"), &crop, name)) {
        return false;
    }
    // All four edges at zero means the whole monitor is captured; a failed lookup also counts as
    // no region.
    return crop.top != 0 || crop.left != 0 || crop.bottom != 0 || crop.right != 0;
}

} // namespace

DirectorCtrlPanel::DirectorCtrlPanel(const LMRWindowServices &services, QWidget *parent)
    : QFrame(parent), ui(new Ui::DirectorCtrlPanel), m_services(services)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The UI must exist before the children below, since their holders and layouts come from it.
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/directorctrlpanel.qss")));

    m_preview = new DirectorPreviewFrame(services, ui->framePreview);
    ui->layoutFramePreview->addWidget(m_preview);
    m_preview->setDragOrigin(this);
    m_live = new DirectorLiveFrame(services, ui->frameLive);
    ui->layoutFrameLive->addWidget(m_live);
    m_live->setDragOrigin(this);
    connect(m_live, &DirectorLiveFrame::clickedStartStop, this, &DirectorCtrlPanel::clickedStartStop);

    // Indexed by slot up to SlotCount, so that count must not exceed these five holders.
    QFrame *holders[] = {ui->frameSource1, ui->frameSource2, ui->frameSource3, ui->frameSource4,
                         ui->frameSource5};
    for (int slot = 0; slot < LMRDirectorNames::SlotCount; ++slot) {
        auto *frame = new DirectorVideoSourceFrame(services, holders[slot]);
        holders[slot]->layout()->addWidget(frame);
        frame->setObjectName(QStringLiteral("videoSource%1").arg(slot + 1));
        // Filters go on both the frame and its render widget, because a press over the video is
        // delivered to the render widget first.
        frame->installEventFilter(this);
        frame->renderWidget()->installEventFilter(this);
        connect(frame, &DirectorVideoSourceFrame::didChangedVideoSource, this,
                &DirectorCtrlPanel::didVideoSourceChanged);
        m_sources.append(frame);
    }

    connect(ui->buttonSync, &QPushButton::clicked, this, &DirectorCtrlPanel::didClickedSync);
    if (LMRAppContext *app = services.context) {
        // Queued, so the resize runs from the event loop after the emitting code has returned.
        connect(app, &LMRAppContext::appSettingChanged, this, &DirectorCtrlPanel::didAppSettingChanged,
                Qt::QueuedConnection);
    }
}

DirectorCtrlPanel::~DirectorCtrlPanel()
{
    if (m_previewDisplay) {
        m_previewDisplay->removeEventFilter(this);
    }
    delete ui;
}

DirectorVideoSourceFrame *DirectorCtrlPanel::sourceFrame(int slot) const
{
    return slot >= 0 && slot < m_sources.size() ? m_sources.at(slot) : nullptr;
}

QSettings *DirectorCtrlPanel::appSettings() const
{
    return m_services.context ? m_services.context->appSettings() : nullptr;
}

// Moves the event filter from the old preview display to the new one. The program display gets
// none, so the source menu opens only over the preview; a null preview leaves no filter installed.
void DirectorCtrlPanel::setDisplays(LMRDisplay *preview, LMRDisplay *program)
{
    if (m_previewDisplay) {
        m_previewDisplay->removeEventFilter(this);
    }
    m_previewDisplay = preview;
    m_programDisplay = program;
    m_preview->setDisplay(preview);
    m_live->setDisplay(program);
    if (preview) {
        preview->installEventFilter(this);
    }
}

void DirectorCtrlPanel::setActive(int active)
{
    // Only the value 1 does anything; other states leave the panel as it is.
    if (active != 1) {
        return;
    }
    LMROBSService *service = m_services.engine;
    if (LMRDirectorSettings::liveTpltMode(appSettings()) == 0) {
        // The first time in director mode the program starts at half volume.
        service->setOutputVolLevel(50);
    }
    m_preview->loadState();
    m_live->loadState();
    // A frame still on its own slot only refreshes; a frame on another slot is moved back, e.g.
    // frame 2 showing slot 4 gets setSlot(2).
    for (int slot = 0; slot < m_sources.size(); ++slot) {
        if (m_sources.at(slot)->slotIndex() != slot) {
            m_sources.at(slot)->setSlot(slot);
        } else {
            m_sources.at(slot)->refresh();
        }
    }
    // Sync comes last, after the frames have their slots, so they refresh against the synced
    // program.
    didClickedSync();
}

void DirectorCtrlPanel::setLiving(bool living)
{
    m_live->setLive(living);
}

void DirectorCtrlPanel::setStartEnabled(bool enabled)
{
    m_live->setStartEnabled(enabled);
}

void DirectorCtrlPanel::didAppSettingChanged()
{
    LMRAppContext *app = m_services.context;
    if (!app) {
        return;
    }
    const QSize output = app->outputResolution();
    // Both displays follow the output resolution; a display not yet set is skipped.
    for (LMRDisplay *display : {m_previewDisplay.data(), m_programDisplay.data()}) {
        if (display) {
            display->setResolution(nullptr, output.width(), output.height());
        }
    }
}

void DirectorCtrlPanel::didVideoSourceChanged()
{
    LMROBSService *service = m_services.engine;
    QSettings *settings = appSettings();
    // Starts from the stored bits, so bits beyond the panel's slots keep their values; each slot's
    // bit then follows whether its named engine source exists.
    int bits = LMRDirectorSettings::sourceX(settings);
    for (int slot = 0; slot < m_sources.size(); ++slot) {
        bits = LMRDirectorNames::withSlotBit(bits, slot,
                                             service->sourceExists(LMRDirectorNames::videoSourceName(slot)));
    }
    LMRDirectorSettings::setSourceX(settings, bits);
}

void DirectorCtrlPanel::didClickedSync()
{
    // The program is synced first, then the frames refresh, then the preview's checked template is
    // stored as the live template mode that setActive reads.
    m_services.engine->syncProgram();
    for (DirectorVideoSourceFrame *frame : qAsConst(m_sources)) {
        frame->refresh();
    }
    LMRDirectorSettings::setLiveTpltMode(appSettings(), m_preview->checkedTemplate());
}

int DirectorCtrlPanel::slotAt(const QPoint &globalPos) const
{
    for (int slot = 0; slot < m_sources.size(); ++slot) {
        const DirectorVideoSourceFrame *frame = m_sources.at(slot);
        // Compared in global coordinates, since the position comes from the cursor; hidden frames
        // are skipped, the first hit wins, and -1 means none.
        const QRect screenRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
        if (frame->isVisible() && screenRect.contains(globalPos)) {
            return slot;
        }
    }
    return -1;
}

QMimeData *DirectorCtrlPanel::createPayload(int slot) const
{
    auto *data = new QMimeData;
    data->setData(LMRDirectorPayload::mimeType(),
                  LMRDirectorPayload::encode(slot, LMRDirectorNames::videoSourceName(slot)));
    return data;
}

QPixmap DirectorCtrlPanel::dragPixmap(int slot)
{
    QPixmap pixmap(DragImageWidth, DragImageHeight);
    pixmap.fill(QColor(QStringLiteral("#AAAAAAAA")));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, tr("Window %1").arg(slot + 1));
    return pixmap;
}

bool DirectorCtrlPanel::startDragAt(const QPoint &globalPos)
{
    // No drag while a popup, such as the source menu, is open.
    if (QApplication::activePopupWidget()) {
        return false;
    }
    const int slot = slotAt(globalPos);
    if (slot < 0) {
        return false;
    }
    auto *drag = new QDrag(m_sources.at(slot));
    drag->setMimeData(createPayload(slot));
    const QPixmap pixmap = dragPixmap(slot);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(pixmap.width() / 2, pixmap.height() / 2));
    // exec blocks in its own event loop until the drop ends; true is returned even if the drop was
    // cancelled.
    drag->exec(Qt::CopyAction);
    return true;
}

void DirectorCtrlPanel::didDragAction()
{
    // Uses the cursor position now, not the press position, so after moving past the drag distance
    // the slot is looked up where the cursor has gone, and the drag may not start.
    startDragAt(QCursor::pos());
}

QMenu *DirectorCtrlPanel::createSourceMenu(QWidget *parent)
{
    LMROBSService *service = m_services.engine;
    if (!LMRDirectorSourceMenu::offersMenu(service->currentSourceType(), service->currentSourceName())) {
        return nullptr;
    }
    auto *menu = new QEPopupMenu(parent);
    // Submenus are created once per untranslated name and then reused, while their titles are
    // translated.
    QMap<QString, QMenu *> submenus;
    const QVector<LMRDirectorSourceMenu::Entry> entries =
        LMRDirectorSourceMenu::entries(service->currentBoundType());
    for (const LMRDirectorSourceMenu::Entry &entry : entries) {
        QMenu *target = menu;
        if (entry.submenu) {
            const QString key = QString::fromLatin1(entry.submenu);
            target = submenus.value(key);
            if (!target) {
                target = new QEPopupMenu(menu);
                target->setTitle(tr(entry.submenu));
                menu->addMenu(target);
                submenus.insert(key, target);
            }
        }
        QAction *action = target->addAction(tr(entry.text));
        // The entry's data rides on the action and is read back by the handler through sender().
        action->setData(entry.data);
        void (DirectorCtrlPanel::*slot)() = nullptr;
        switch (entry.handler) {
        case LMRDirectorSourceMenu::Handler::Edit:
            slot = &DirectorCtrlPanel::didSourceEdited;
            break;
        case LMRDirectorSourceMenu::Handler::Remove:
            slot = &DirectorCtrlPanel::didSourceRemoved;
            break;
        case LMRDirectorSourceMenu::Handler::Order:
            slot = &DirectorCtrlPanel::didSourceOrderChanged;
            break;
        case LMRDirectorSourceMenu::Handler::Rotation:
            slot = &DirectorCtrlPanel::didSourceRotationChanged;
            break;
        case LMRDirectorSourceMenu::Handler::Display:
            slot = &DirectorCtrlPanel::didSourceDisplayChanged;
            break;
        case LMRDirectorSourceMenu::Handler::Bounds:
            slot = &DirectorCtrlPanel::didSourceBoundsChanged;
            break;
        }
        connect(action, &QAction::triggered, this, slot);
    }
    return menu;
}

void DirectorCtrlPanel::showSourceMenu(const QPoint &globalPos)
{
    // The menu is parented to the panel but deleted right after exec returns, so menus do not pile
    // up; null means the current source offers no menu.
    QMenu *menu = createSourceMenu(this);
    if (!menu) {
        return;
    }
    menu->exec(globalPos);
    delete menu;
}

void DirectorCtrlPanel::didSourceEdited()
{
    LMROBSService *service = m_services.engine;
    const QString name = service->currentSourceName();
    const int type = service->currentSourceType();
    // region is true only for monitor sources with a crop, and editorFor picks the dialog from the
    // type, name and region.
    const bool region = type == LMR_SOURCE_MONITOR && isScreenRegion(m_services.engine, name);
    switch (LMRDirectorSourceMenu::editorFor(type, name, region)) {
    case LMRDirectorSourceMenu::Editor::Text:
        TextSelectorDialog::run(m_services, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::Image:
        ImageSelectorDialog::run(m_services, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::Monitor:
        MonitorSelectorDialog::run(m_services, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::ScreenRegion:
        FreeClipSelectorDialog::run(m_services, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::Window:
        // Windows and games share one dialog, told apart by the source type passed in.
        WindowSelectorDialog::run(m_services, LMR_SOURCE_WINDOW, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::Game:
        WindowSelectorDialog::run(m_services, LMR_SOURCE_GAME, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::Mobile:
        MobileSelectorDialog::run(m_services, window(), name);
        break;
    case LMRDirectorSourceMenu::Editor::None:
        break;
    }
}

void DirectorCtrlPanel::didSourceRemoved()
{
    m_services.engine->removeCurrentSource();
}

void DirectorCtrlPanel::didSourceOrderChanged()
{
    const QVariant data = actionData(sender());
    if (data.isValid()) {
        m_services.engine->moveCurrentSource(data.toInt());
    }
}

void DirectorCtrlPanel::didSourceRotationChanged()
{
    const QVariant data = actionData(sender());
    if (!data.isValid()) {
        return;
    }
    // true: counter-clockwise.
    if (data.toBool()) {
        m_services.engine->rotate90CCW();
    } else {
        m_services.engine->rotate90CW();
    }
}

void DirectorCtrlPanel::didSourceDisplayChanged()
{
    const QVariant data = actionData(sender());
    if (!data.isValid()) {
        return;
    }
    // true stretches the source to the screen; false restores its normal display.
    if (data.toBool()) {
        m_services.engine->stretchToScreen();
    } else {
        m_services.engine->resumeDisplay();
    }
}

void DirectorCtrlPanel::didSourceBoundsChanged()
{
    // An action without data gives 0; only the free and keep-aspect bound types are applied, and
    // anything else is ignored.
    const int bound = actionData(sender()).toInt();
    if (bound == LMR_BOUND_FREE || bound == LMR_BOUND_KEEP_ASPECT) {
        m_services.engine->setBoundType(bound);
    }
}

bool DirectorCtrlPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only right-button releases inside the preview open the menu and are consumed; other preview
    // events pass on and never reach the drag code below.
    if (watched == m_previewDisplay && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton && m_previewDisplay->rect().contains(mouse->pos())) {
            showSourceMenu(mouse->globalPos());
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }
    // A slot's video is dragged from its frame.
    switch (event->type()) {
    // The press is not consumed, so the frame still sees it; m_pressed is shared by all slot
    // frames and their render widgets.
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressed = true;
            m_pressPos = mouse->globalPos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Manhattan distance from the press: a press at (100,100) and a move to (106,105) give 11,
        // which is enough when startDragDistance is 10.
        if (m_pressed && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->globalPos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag, because exec does not return until the drop ends.
            m_pressed = false;
            didDragAction();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
