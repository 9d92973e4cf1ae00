/*
 * Lets the user drag a region of the primary screen over a dimmed still picture of it, then keeps
 * that region as the crop margin of a monitor source. open() reads an existing monitor source and
 * its crop filter into m_params and grabs the desktop. The mouse handlers feed m_band, which
 * showBand and paintEvent draw. Nothing is sent to the engine while dragging: a double-click calls
 * confirmRegion, which stores the margin and accepts. done() then creates or updates the monitor
 * source and applies the crop, or puts back the "last" margin on any other close.
 */
#include "freeclipselectordialog.h"

#include "lmrobsservice.h"
#include "qedialogs.h"
#include "selectorrecords.h"
#include "ui_freeclipselectordialog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QToolTip>

namespace {

const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyMonitorId = QStringLiteral("monitorId");
const QString KeyMonitorName = QStringLiteral("monitorName");
const QString KeyLastMonitorId = QStringLiteral("lastMonitorId");
const QString KeyLastMonitorName = QStringLiteral("lastMonitorName");
const QString KeyCropMargin = QStringLiteral("cropMargin");
const QString KeyLastCropMargin = QStringLiteral("lastCropMargin");

// This is the width in pixels of the yellow frame. A band W by H keeps an untouched inside of W-4
// by H-4.
const int BandBorder = 2;

QRect primaryGeometry()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the dialog still covers a 1920x1080 rectangle at the origin.
    return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

} // namespace

QString FreeClipSelectorDialog::fixedSourceName()
{
    // This is the name given to a monitor source that this dialog creates.
    return QStringLiteral("[自由录屏]");
}

QString FreeClipSelectorDialog::previewSourceName()
{
    // primaryMonitor creates a temporary source under this name to list the monitors, then removes
    // it again.
    return QStringLiteral("FreeClipMonitorSelector");
}

int FreeClipSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName)
{
    FreeClipSelectorDialog dialog(services, parent);
    // open() runs before exec(), so the desktop is grabbed and the geometry set while the dialog
    // is still hidden.
    dialog.open(sourceName);
    return dialog.exec();
}

FreeClipSelectorDialog::FreeClipSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::FreeClipSelectorDialog), m_screen(primaryGeometry()), m_band(m_screen),
      m_engine(services.engine)
{
    ui->setupUi(this);
    // The dialog is frameless and stays on top, so it covers the whole screen like an overlay.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/freeclipselectordialog.qss")));
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    ui->labelTips->adjustSize();
    ui->labelTips->move(20, 20);
    // Mouse events on the tip label are passed on to the dialog; see eventFilter.
    ui->labelTips->installEventFilter(this);

    // A plain widget rather than QRubberBand: the style's own band would replace the frame-only
    // mask and cover the region with its fill.
    m_rubberBand = new QWidget(this);
    m_rubberBand->setObjectName(QStringLiteral("rubberBand"));
    m_rubberBand->setAttribute(Qt::WA_StyledBackground);
    m_rubberBand->setStyleSheet(QStringLiteral("background:rgb(255,255,0);"));
    // The band ignores the mouse, so presses over it still reach the dialog's handlers and can
    // start a new band.
    m_rubberBand->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_rubberBand->hide();
    // The dialog counts as adding a source until open() finds an existing monitor source.
    m_params.insert(KeyEditMode, false);
}

FreeClipSelectorDialog::~FreeClipSelectorDialog()
{
    delete ui;
}

void FreeClipSelectorDialog::open(const QString &sourceName)
{
    LMROBSService *service = engine();
    if (!sourceName.isEmpty()) {
        int type = -1;
        void *record = nullptr;
        if (service->getSourceSettingByName(sourceName, &type, &record)) {
            if (type == LMR_SOURCE_MONITOR && record) {
                const auto *monitor = static_cast<const LMRMonitorSettings *>(record);
                m_params.insert(KeyLastSourceName, sourceName);
                m_params.insert(KeySourceName, sourceName);
                m_params.insert(KeyLastMonitorId, int(monitor->monitor));
                m_params.insert(KeyLastMonitorName, QString::fromUtf8(monitor->name ? monitor->name : ""));
                m_params.insert(KeyMonitorId, m_params.value(KeyLastMonitorId));
                m_params.insert(KeyMonitorName, m_params.value(KeyLastMonitorName));
                m_params.insert(KeyEditMode, true);
            }
            // The record is freed whatever its type. A name that belongs to another kind of source
            // leaves the dialog in add mode.
            service->deleteSourceSetting(type, record);
        }
        // Only an edited monitor source has its crop read and is selected in the engine.
        if (m_params.value(KeyEditMode).toBool()) {
            LMRCropFilterSettings crop{};
            // If the source has no crop filter, no margin keys are set and no band is shown at the
            // start.
            if (service->getFilterSettingByName(LMR_FILTER_CROP, QStringLiteral("crop"), &crop, sourceName)) {
                const QString margin = LMRCropMargin::fromCrop(crop);
                m_params.insert(KeyLastCropMargin, margin);
                m_params.insert(KeyCropMargin, margin);
                // The band starts where the region is.
                m_band.setBand(LMRCropMargin::region(crop, m_screen));
            }
            service->selectSource(sourceName);
        }
    }
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        // The grab happens before the overlay is shown, so the still picture never contains the
        // dialog. Window 0 grabs the whole screen.
        m_desktop = screen->grabWindow(0);
    }
    setGeometry(m_screen);
    showBand();
}

QPoint FreeClipSelectorDialog::toScreen(const QPoint &local) const
{
    // The band works in screen coordinates. For a screen at (1920,0), a click at local (100,50)
    // becomes (2020,50).
    return local + m_screen.topLeft();
}

void FreeClipSelectorDialog::showBand()
{
    if (!m_band.hasBand()) {
        m_rubberBand->hide();
        return;
    }
    const QRect local = m_band.band().translated(-m_screen.topLeft());
    m_rubberBand->setGeometry(local);
    // Only the band's frame is painted yellow: the region itself stays visible.
    const QRect inside(BandBorder, BandBorder, local.width() - 2 * BandBorder,
                       local.height() - 2 * BandBorder);
    // For a 100x60 band, the mask is 100x60 minus the 96x56 rectangle at (2,2), which leaves a
    // 2-pixel ring.
    m_rubberBand->setMask(QRegion(0, 0, local.width(), local.height()).subtracted(QRegion(inside)));
    m_rubberBand->show();
    // This repaints the dialog so the undimmed area follows the band.
    update();
}

void FreeClipSelectorDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_band.press(toScreen(event->pos()));
    showBand();
}

void FreeClipSelectorDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_band.drag(toScreen(event->pos()));
        showBand();
        const QRect band = m_band.band();
        // The tip shows the band's top-left corner relative to the screen, then its size, for
        // example "120,80" above "640,360".
        QToolTip::showText(
            event->globalPos(),
            QStringLiteral("%1,%2").arg(band.left() - m_screen.left()).arg(band.top() - m_screen.top()) +
                QLatin1Char('\n') + QStringLiteral("%1,%2").arg(band.width()).arg(band.height()),
            this);
    }
    QDialog::mouseMoveEvent(event);
}

void FreeClipSelectorDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag ends on the release of any button.
    m_band.release();
    QDialog::mouseReleaseEvent(event);
}

void FreeClipSelectorDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click with no band does nothing; Escape still closes the dialog through
    // done(Rejected).
    if (event->button() == Qt::LeftButton && m_band.hasBand()) {
        confirmRegion(m_band.band());
    }
}

bool FreeClipSelectorDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The tip never takes a click meant for the band below it.
    if (watched == ui->labelTips && event->type() >= QEvent::MouseButtonPress &&
        event->type() <= QEvent::MouseMove) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is mapped into dialog coordinates, so toScreen gives the same point as a
        // click next to the tip.
        QMouseEvent mapped(mouse->type(), ui->labelTips->mapTo(this, mouse->pos()), mouse->globalPos(),
                           mouse->button(), mouse->buttons(), mouse->modifiers());
        QCoreApplication::sendEvent(this, &mapped);
        // Returning true keeps the label from handling the event itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FreeClipSelectorDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_desktop.isNull()) {
        painter.drawPixmap(rect(), m_desktop);
    }
    // Alpha 60 of 255 lightly darkens the whole still picture.
    painter.fillRect(rect(), QColor(0, 0, 0, 60));
    if (m_band.hasBand() && !m_desktop.isNull()) {
        // The chosen region shows undimmed.
        const QRect local = m_band.band().translated(-m_screen.topLeft());
        // Pixmap pixels are scaled by the ratio. At ratio 2, a local 100x50 rectangle at (10,10)
        // reads a 200x100 area at (20,20).
        const qreal ratio = m_desktop.devicePixelRatio();
        const QRect source(QPointF(local.topLeft() * ratio).toPoint(), QSizeF(local.size() * ratio).toSize());
        painter.drawPixmap(local, m_desktop, source);
    }
}

bool FreeClipSelectorDialog::confirmRegion(const QRect &region)
{
    // normalized() accepts a band dragged up or left. A band fully off the screen intersects to
    // empty, and the dialog stays open.
    const QRect inside = region.normalized().intersected(m_screen);
    if (inside.isEmpty()) {
        return false;
    }
    // The margin only stays in m_params here; the engine receives it in done().
    m_params.insert(KeyCropMargin, LMRCropMargin::fromRegion(inside, m_screen));
    accept();
    return true;
}

bool FreeClipSelectorDialog::primaryMonitor(int *number, QString *name)
{
    LMROBSService *service = engine();
    LMRMonitorList list{};
    const int count = service->createMonitorSource(previewSourceName(), &list, 1, -1);
    bool found = false;
    if (count > 0) {
        // If the primary screen is not in the list, indexOf gives -1 and qMax turns it into 0. A
        // screen index past the engine's list also falls back to row 0. For example, primary index
        // 2 with two listed monitors uses row 0.
        const int primary = qMax(0, QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
        const int row = primary < list.count ? primary : 0;
        *number = list.items[row].monitor;
        *name = QString::fromUtf8(list.items[row].name ? list.items[row].name : "");
        found = true;
    }
    // The list is freed and the preview source removed whether or not a monitor was found.
    LMROBSService::freeSourceList(LMR_SOURCE_MONITOR, &list);
    if (service->sourceExists(previewSourceName())) {
        service->selectSource(previewSourceName());
        service->removeCurrentSource();
    }
    return found;
}

void FreeClipSelectorDialog::applyMargin(const QString &margin)
{
    LMRCropFilterSettings crop{};
    // If the margin does not parse, for example because it was never set, nothing is sent.
    if (LMRCropMargin::parse(margin, &crop)) {
        engine()->updateFilterSetting(LMR_FILTER_CROP, QStringLiteral("crop"), &crop);
    }
}

void FreeClipSelectorDialog::didFreeClipSelectionChanged()
{
    LMROBSService *service = engine();
    int monitor = 0;
    QString monitorName;
    // If no monitor is found, nothing reaches the engine, but done() still closes as accepted.
    if (!primaryMonitor(&monitor, &monitorName)) {
        return;
    }
    m_params.insert(KeyMonitorId, monitor);
    m_params.insert(KeyMonitorName, monitorName);
    const bool editing = m_params.value(KeyEditMode).toBool();
    LMRMonitorRecord record(monitor, monitorName, !editing, true);
    if (editing) {
        service->selectSource(m_params.value(KeySourceName).toString());
        service->updateSourceSetting(LMR_SOURCE_MONITOR, record.record());
    } else {
        if (service->createSource(LMR_SOURCE_MONITOR, fixedSourceName(), record.record(), 1, -1) < 0) {
            // A refused create leaves sourceName unset, so no crop is applied and done() selects
            // nothing.
            return;
        }
        m_params.insert(KeySourceName, fixedSourceName());
        // The mode switches to edit, so a later call updates this source instead of creating a
        // second one.
        m_params.insert(KeyEditMode, true);
    }
    applyMargin(m_params.value(KeyCropMargin).toString());
}

void FreeClipSelectorDialog::done(int result)
{
    // The first call does the engine work; any later call only closes the dialog.
    if (m_closed) {
        QDialog::done(result);
        return;
    }
    m_closed = true;
    QToolTip::hideText();
    LMROBSService *service = engine();
    const QString lastName = m_params.value(KeyLastSourceName).toString();
    if (result == QDialog::Accepted) {
        // This is the first point where a new region reaches the engine.
        didFreeClipSelectionChanged();
        const QString name = m_params.value(KeySourceName).toString();
        if (!lastName.isEmpty() && lastName != name) {
            service->renameSource(lastName, name);
        }
        if (!name.isEmpty()) {
            service->selectSource(name);
        }
    } else if (!lastName.isEmpty()) {
        // Nothing reached the engine before the confirmation: the source keeps its region.
        service->selectSource(lastName);
        applyMargin(m_params.value(KeyLastCropMargin).toString());
    }
    QDialog::done(result);
}
