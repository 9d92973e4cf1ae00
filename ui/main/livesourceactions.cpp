/*
 * Builds the context menus for engine sources and the actions that add, edit and remove them. Menu
 * entries either call the engine service directly or open a selector dialog. Every selector goes
 * through `runSelector`, which emits `selectorOpening` before the modal dialog and
 * `selectorClosed` after it returns. Monitor and free-clip sources exclude each other, and the
 * mobile source is refused when the engine already has one.
 */
#include "livesourceactions.h"

#include "cameraselectordialog.h"
#include "fileselectordialog.h"
#include "freeclipselectordialog.h"
#include "imageselectordialog.h"
#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "mobileselectordialog.h"
#include "monitorselectordialog.h"
#include "netstreamselectordialog.h"
#include "qepopupmenu.h"
#include "textselectordialog.h"
#include "windowselectordialog.h"

#include <QAction>

namespace {

// Whether a selector exists that can edit a source of this type.
bool hasSelector(int type, const QString &name)
{
    // An empty name means there is no current source, so no selector applies.
    if (name.isEmpty()) {
        return false;
    }
    // These types are the same cases that `editCurrentSource` dispatches on; a new type has to be
    // added to both.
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

} // namespace

LiveSourceActions::LiveSourceActions(const LMRWindowServices &services, QWidget *dialogParent)
    : QObject(dialogParent), m_services(services), m_dialogParent(dialogParent)
{
}

// Both signals are emitted around a blocking run, so `selectorClosed` arrives only after the
// dialog has returned.
template <class Run> void LiveSourceActions::runSelector(Run run)
{
    emit selectorOpening();
    run(m_dialogParent.data());
    emit selectorClosed();
}

QMenu *LiveSourceActions::createSourceMenu(QWidget *parent)
{
    auto *menu = new QEPopupMenu(parent);
    // Each handler is connected with `this` as its context, so the connections end when this
    // object is destroyed. The action is returned so callers can enable it or check it.
    auto add = [this](QMenu *to, const QString &text, const QVariant &data, std::function<void()> handler) {
        QAction *action = to->addAction(text);
        action->setData(data);
        connect(action, &QAction::triggered, this, std::move(handler));
        return action;
    };
    // The lambdas hold this raw service pointer, so the engine service must outlive the menu.
    LMROBSService *service = engine();
    add(menu, tr("1:1 Display"), false, [service] { service->resumeDisplay(); });
    add(menu, tr("Fullscreen Display"), true, [service] { service->stretchToScreen(); });
    menu->addSeparator();
    QMenu *order = new QEPopupMenu(menu);
    order->setTitle(tr("Order"));
    const QList<QPair<QString, int>> moves = {{tr("Move Up"), LMR_MOVE_UP},
                                              {tr("Move Down"), LMR_MOVE_DOWN},
                                              {tr("Move Top"), LMR_MOVE_TOP},
                                              {tr("Move Bottom"), LMR_MOVE_BOTTOM}};
    for (const auto &move : moves) {
        const int direction = move.second;
        // Each iteration's direction is copied into its own lambda, so every entry moves in its
        // own direction.
        add(order, move.first, direction, [service, direction] { service->moveCurrentSource(direction); });
    }
    menu->addMenu(order);
    QMenu *rotate = new QEPopupMenu(menu);
    rotate->setTitle(tr("Rotate"));
    add(rotate, tr("Rotate 90"), false, [service] { service->rotate90CW(); });
    add(rotate, tr("Rotate -90"), true, [service] { service->rotate90CCW(); });
    menu->addMenu(rotate);
    menu->addSeparator();
    add(menu, tr("Edit"), QVariant(), [this] {
        editCurrentSource();
    })->setEnabled(hasSelector(service->currentSourceType(), service->currentSourceName()));
    add(menu, tr("Remove"), QVariant(), [this] { removeCurrentSource(); });
    menu->addSeparator();
    const int bound = service->currentBoundType();
    // The check marks come from the engine's bound type when the menu is built, and
    // `showSourceMenu` builds a new menu for each showing.
    QAction *keep = add(menu, tr("Keep Aspect"), LMR_BOUND_KEEP_ASPECT,
                        [service] { service->setBoundType(LMR_BOUND_KEEP_ASPECT); });
    QAction *free =
        add(menu, tr("Free Transform"), LMR_BOUND_FREE, [service] { service->setBoundType(LMR_BOUND_FREE); });
    keep->setCheckable(true);
    free->setCheckable(true);
    keep->setChecked(bound == LMR_BOUND_KEEP_ASPECT);
    free->setChecked(bound == LMR_BOUND_FREE);
    return menu;
}

void LiveSourceActions::showSourceMenu(const QPoint &globalPos)
{
    // The menu acts on the current source; without one there is nothing to offer.
    if (engine()->currentSourceName().isEmpty()) {
        return;
    }
    QMenu *menu = createSourceMenu(m_dialogParent.data());
    menu->exec(globalPos);
    // The menu is rebuilt on every showing. Any triggered action has already run when `exec`
    // returns, so deleting the menu here is safe for that action.
    delete menu;
}

QMenu *LiveSourceActions::createItemMenu(QWidget *parent, const QStringList &items,
                                         const QList<void (LiveSourceActions::*)()> &handlers)
{
    auto *menu = new QEPopupMenu(parent);
    menu->addItems(items);
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // Each action's data is read as an index into `handlers`. An action with data 2 connects
        // to `handlers[2]`, while separators and indices outside 0 to size-1 stay unconnected.
        const int item = action->data().toInt();
        if (!action->isSeparator() && item >= 0 && item < handlers.size()) {
            connect(action, &QAction::triggered, this, handlers.at(item));
        }
    }
    return menu;
}

QMenu *LiveSourceActions::createClipMenu(QWidget *parent)
{
    return createItemMenu(parent,
                          {tr("Full screen"), tr("Clip screen"), tr("Select window"), tr("Select game")},
                          {&LiveSourceActions::addFullScreen, &LiveSourceActions::addScreenRegion,
                           &LiveSourceActions::addWindow, &LiveSourceActions::addGame});
}

QMenu *LiveSourceActions::createSourceKindMenu(QWidget *parent)
{
    return createItemMenu(
        parent, {tr("Mobile Source"), tr("Network Source"), tr("File Source")},
        {&LiveSourceActions::addMobile, &LiveSourceActions::addNetStream, &LiveSourceActions::addFile});
}

bool LiveSourceActions::refuseBeside(const QString &existing, const QString &message)
{
    // Returns true after alerting when the conflicting source exists, which tells the caller to
    // stop.
    if (!engine()->sourceExists(existing)) {
        return false;
    }
    LMRAlertDialog::alert(m_dialogParent.data(), tr("Tips"), message);
    return true;
}

bool LiveSourceActions::isScreenRegion(const QString &name) const
{
    // A monitor source with a crop is a screen region.
    LMRCropFilterSettings crop{};
    // Without a crop filter the source is a whole monitor.
    if (!engine()->getFilterSettingByName(LMR_FILTER_CROP, QStringLiteral("crop"), &crop, name)) {
        return false;
    }
    // Any nonzero edge makes it a region; for example left 100 with the rest 0 counts as a region,
    // while all zeros counts as a full monitor.
    return crop.top != 0 || crop.left != 0 || crop.bottom != 0 || crop.right != 0;
}

void LiveSourceActions::addCamera()
{
    runSelector([this](QWidget *parent) { CameraSelectorDialog::run(m_services, parent, QString()); });
}

void LiveSourceActions::addFullScreen()
{
    // A full-screen monitor source cannot sit beside a free-clip source.
    if (refuseBeside(FreeClipSelectorDialog::fixedSourceName(),
                     tr("Please remove free clip source first."))) {
        return;
    }
    const QString fixed = MonitorSelectorDialog::fixedSourceName();
    // An existing fixed monitor source is handed to the dialog so it gets edited rather than added
    // a second time; an empty name means a new source.
    const QString existing = engine()->sourceExists(fixed) ? fixed : QString();
    runSelector(
        [this, existing](QWidget *parent) { MonitorSelectorDialog::run(m_services, parent, existing); });
}

void LiveSourceActions::addScreenRegion()
{
    if (refuseBeside(MonitorSelectorDialog::fixedSourceName(), tr("Please remove monitor source first."))) {
        return;
    }
    const QString fixed = FreeClipSelectorDialog::fixedSourceName();
    const QString existing = engine()->sourceExists(fixed) ? fixed : QString();
    runSelector(
        [this, existing](QWidget *parent) { FreeClipSelectorDialog::run(m_services, parent, existing); });
}

void LiveSourceActions::addWindow()
{
    runSelector([this](QWidget *parent) {
        // Window and game sources share one dialog and are told apart by the type passed in.
        WindowSelectorDialog::run(m_services, LMR_SOURCE_WINDOW, parent, QString());
    });
}

void LiveSourceActions::addGame()
{
    runSelector([this](QWidget *parent) {
        WindowSelectorDialog::run(m_services, LMR_SOURCE_GAME, parent, QString());
    });
}

void LiveSourceActions::addMobile()
{
    // The engine has one mirroring receiver.
    if (refuseBeside(MobileSelectorDialog::fixedSourceName(), tr("Please remove mobile source first."))) {
        return;
    }
    runSelector([this](QWidget *parent) { MobileSelectorDialog::run(m_services, parent, QString()); });
}

void LiveSourceActions::addNetStream()
{
    runSelector([this](QWidget *parent) { NetStreamSelectorDialog::run(m_services, parent, QString()); });
}

void LiveSourceActions::addFile()
{
    runSelector([this](QWidget *parent) { FileSelectorDialog::run(m_services, parent, QString()); });
}

void LiveSourceActions::editImage(const QString &name)
{
    runSelector([this, name](QWidget *parent) { ImageSelectorDialog::run(m_services, parent, name); });
}

void LiveSourceActions::editText(const QString &name)
{
    runSelector([this, name](QWidget *parent) { TextSelectorDialog::run(m_services, parent, name); });
}

void LiveSourceActions::editCurrentSource()
{
    const int type = engine()->currentSourceType();
    const QString name = engine()->currentSourceName();
    if (!hasSelector(type, name)) {
        // This close is emitted without an opening, so listeners must accept a close that has no
        // matching open.
        emit selectorClosed();
        return;
    }
    // Read before the dialog opens. Media chooses the file or network dialog by this flag, and a
    // cropped monitor chooses the free-clip dialog.
    const bool localFile = engine()->isCurrentLocalFile();
    const bool region = type == LMR_SOURCE_MONITOR && isScreenRegion(name);
    // Saving renames the source, which the engine announces nowhere: the panel refreshes afterwards.
    runSelector([this, type, name, localFile, region](QWidget *parent) {
        switch (type) {
        case LMR_SOURCE_MEDIA:
            if (localFile) {
                FileSelectorDialog::run(m_services, parent, name);
            } else {
                NetStreamSelectorDialog::run(m_services, parent, name);
            }
            break;
        case LMR_SOURCE_CAMERA:
            CameraSelectorDialog::run(m_services, parent, name);
            break;
        case LMR_SOURCE_TEXT:
            TextSelectorDialog::run(m_services, parent, name);
            break;
        case LMR_SOURCE_IMAGE:
            ImageSelectorDialog::run(m_services, parent, name);
            break;
        case LMR_SOURCE_MONITOR:
            if (region) {
                FreeClipSelectorDialog::run(m_services, parent, name);
            } else {
                MonitorSelectorDialog::run(m_services, parent, name);
            }
            break;
        case LMR_SOURCE_WINDOW:
        case LMR_SOURCE_GAME:
            WindowSelectorDialog::run(m_services, type, parent, name);
            break;
        case LMR_SOURCE_MOBILE:
            MobileSelectorDialog::run(m_services, parent, name);
            break;
        default:
            break;
        }
    });
}

void LiveSourceActions::removeCurrentSource()
{
    // Does nothing when there is no current source.
    if (engine()->currentSourceName().isEmpty()) {
        return;
    }
    engine()->removeCurrentSource();
}
