/*
 * Lets the user choose one window or game window to capture and pushes each choice into the engine
 * at once. run() builds the dialog, open() reads the edited source's settings into m_params, and
 * refresh() recreates the preview source; that call also fills m_list, which feeds the list
 * widget. Picking a row stores its id and name, and apply() either updates the source being edited
 * or creates a new one and switches to edit mode. In m_params the "last" keys keep what was there
 * at open and the plain keys hold the current choice. finishSelection() runs at most once, from
 * done() or the destructor.
 */
#include "windowselectordialog.h"

#include "lmrobsservice.h"
#include "selectorcapture.h"
#include "selectorrecords.h"
#include "ui_windowselectordialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

// SourceName is the name the source should end up with. LastSourceName is the source edited at
// open, empty when adding. FirstSourceName is the name under which this dialog created its source.
// EditMode turns true once there is a source to update instead of create.
const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyFirstSourceName = QStringLiteral("firstSourceName");
const QString KeyAntiCheat = QStringLiteral("antiCheatHook");
const QString KeyLastAntiCheat = QStringLiteral("lastAntiCheatHook");

using LMRSelectorCapture::text;

} // namespace

QString WindowSelectorDialog::previewSourceName(int sourceType)
{
    // Any type other than LMR_SOURCE_GAME gets the window name, as the constructor clamps m_type
    // the same way.
    return sourceType == LMR_SOURCE_GAME ? QStringLiteral("GameCapSelector")
                                         : QStringLiteral("WinCapSelector");
}

int WindowSelectorDialog::run(const LMRWindowServices &services, int sourceType, QWidget *parent,
                              const QString &sourceName)
{
    WindowSelectorDialog dialog(services, sourceType, parent);
    dialog.open(sourceName);
    return dialog.exec();
}

WindowSelectorDialog::WindowSelectorDialog(const LMRWindowServices &services, int sourceType, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::WindowSelectorDialog),
      m_type(sourceType == LMR_SOURCE_GAME ? LMR_SOURCE_GAME : LMR_SOURCE_WINDOW)
{
    ui->setupUi(this);
    setWindowTitle(isGame() ? tr("Select Game Window") : tr("Select Window"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("windowselectordialog.qss"), ui->frameTitleBar);
    ui->checkBoxAntiCheat->setVisible(isGame());
    // Window capture lists what the window manager reports: without one the list stays empty.
    ui->labelEmpty->setText(isGame()
                                ? tr("No game found. Capturing a game needs a running window manager.")
                                : tr("No window found. Capturing a window needs a running window manager."));
    ui->labelEmpty->hide();
    // Defaults for adding: without edit mode apply() creates a source, and the anti-cheat key
    // starts false so the checkbox in open() reads a defined value.
    m_params.insert(KeyEditMode, false);
    if (isGame())
        m_params.insert(KeyAntiCheat, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedCancel);
    connect(ui->buttonRefresh, &QPushButton::clicked, this, &WindowSelectorDialog::didClickedRefresh);
    connect(ui->checkBoxAntiCheat, &QCheckBox::toggled, this, &WindowSelectorDialog::didCheckedAntiCheatHook);
    connect(ui->listWidgetWindow, &QListWidget::currentRowChanged, this,
            &WindowSelectorDialog::didWinCapSelectionChanged);
}

WindowSelectorDialog::~WindowSelectorDialog()
{
    // Destroyed without an answer (the program quit while it was open): as Cancel, so that neither
    // the list's preview source nor a half-made source stays in the scene and its file.
    if (m_opened && !m_closed)
        finishSelection(QDialog::Rejected);
    releaseList();
    delete ui;
}

QString WindowSelectorDialog::key(const char *field, bool last) const
{
    // Example: a game capture with "Id" gives "gameId", and with last set gives "last" + "G" +
    // "ameId" = "lastGameId"; a window capture with "Name" gives "winName" or "lastWinName".
    const QString kind = isGame() ? QStringLiteral("game") : QStringLiteral("win");
    const QString name = kind + QLatin1String(field);
    if (!last)
        return name;
    return QStringLiteral("last") + name.left(1).toUpper() + name.mid(1);
}

void WindowSelectorDialog::withRecord(const QString &id, const QString &name, bool antiCheat, bool newSource,
                                      const std::function<void(const void *record)> &use) const
{
    if (isGame()) {
        LMRGameRecord game(id, name, antiCheat, newSource);
        use(game.record());
    } else {
        LMRWindowRecord window(id, name, newSource);
        use(window.record());
    }
}

void WindowSelectorDialog::releaseList()
{
    LMROBSService::freeSourceList(m_type, &m_list);
    // Zeroing count keeps refresh() and didWinCapSelectionChanged() from reading items after the
    // free.
    m_list.count = 0;
}

void WindowSelectorDialog::open(const QString &sourceName)
{
    m_opened = true;
    // If the callback runs, the current keys start equal to the last keys, so the list can
    // preselect the edited window and Cancel has settings to restore. Otherwise edit mode stays
    // false and the first pick creates a source.
    LMRSelectorCapture::readEdited(engine(), sourceName, m_type, [this, &sourceName](const void *record) {
        // Both settings records start with the window's id and name.
        QString id;
        QString name;
        if (isGame()) {
            const auto *game = static_cast<const LMRGameSettings *>(record);
            id = text(game->id);
            name = text(game->name);
            m_params.insert(KeyLastAntiCheat, game->antiCheatHook != 0);
            m_params.insert(KeyAntiCheat, game->antiCheatHook != 0);
        } else {
            const auto *window = static_cast<const LMRWindowSettings *>(record);
            id = text(window->id);
            name = text(window->name);
        }
        m_params.insert(KeyLastSourceName, sourceName);
        m_params.insert(KeySourceName, sourceName);
        m_params.insert(key("Id", true), id);
        m_params.insert(key("Name", true), name);
        m_params.insert(key("Id"), id);
        m_params.insert(key("Name"), name);
        m_params.insert(KeyEditMode, true);
    });
    {
        // Blocked so that setting the box does not run didCheckedAntiCheatHook(), which would push
        // the unchanged settings back to the engine.
        const QSignalBlocker blocker(ui->checkBoxAntiCheat);
        ui->checkBoxAntiCheat->setChecked(m_params.value(KeyAntiCheat).toBool());
    }
    refresh(true);
}

void WindowSelectorDialog::didClickedRefresh()
{
    refresh(false);
}

void WindowSelectorDialog::refresh(bool opening)
{
    // Recreating the preview source refills m_list; a negative result is taken as an empty list.
    // Rows are then capped at LMR_MAX_LIST_ITEMS.
    releaseList();
    const QString preview = previewSourceName(m_type);
    const int listed = isGame() ? engine()->createGameCapSource(preview, &m_list, 1, -1)
                                : engine()->createWinCapSource(preview, &m_list, 1, -1);
    if (listed < 0) {
        m_list.count = 0;
    }
    QStringList names;
    for (int i = 0; i < m_list.count && i < LMR_MAX_LIST_ITEMS; ++i)
        names.append(text(m_list.items[i].name));
    const QString wantedId = m_params.value(key("Id")).toString();
    const QString wantedName = m_params.value(key("Name")).toString();
    // A row is preselected only when both its id and its name match the current choice.
    LMRSelectorCapture::fillList(
        ui->listWidgetWindow, names,
        [&](int row) { return text(m_list.items[row].id) == wantedId && names.at(row) == wantedName; },
        opening);
    ui->labelEmpty->setVisible(names.isEmpty());
}

void WindowSelectorDialog::didWinCapSelectionChanged()
{
    const int row = ui->listWidgetWindow->currentRow();
    // -1 arrives when the widget is cleared, and a row past m_list.count has no item to read.
    if (row < 0 || row >= m_list.count) {
        return;
    }
    m_params.insert(key("Id"), text(m_list.items[row].id));
    m_params.insert(key("Name"), text(m_list.items[row].name));
    apply();
}

void WindowSelectorDialog::didCheckedAntiCheatHook()
{
    m_params.insert(KeyAntiCheat, ui->checkBoxAntiCheat->isChecked());
    // The hook matters only once a game is chosen.
    if (!m_params.value(key("Name")).toString().isEmpty()) {
        apply();
    }
}

// Editing points the engine at the source by its name from open() or, when adding, by the name
// this dialog created it under; only its settings change, and the new name is merely recorded.
// Example: the first pick creates "X" and sets edit mode, and the second selects "X" and updates
// it.
void WindowSelectorDialog::apply()
{
    LMROBSService *service = engine();
    const bool editing = m_params.value(KeyEditMode).toBool();
    const QString windowName = m_params.value(key("Name")).toString();
    withRecord(m_params.value(key("Id")).toString(), windowName, m_params.value(KeyAntiCheat).toBool(),
               !editing, [&](const void *record) {
                   const QString name = LMROBSService::makeSourceName(m_type, record, windowName);
                   if (editing) {
                       const QString current = m_params.value(KeyLastSourceName).toString();
                       service->selectSource(current.isEmpty() ? m_params.value(KeyFirstSourceName).toString()
                                                               : current);
                       service->updateSourceSetting(m_type, record);
                       m_params.insert(KeySourceName, name);
                       return;
                   }
                   // A failed create changes nothing, so the name stays empty, OK does nothing and
                   // the next pick tries again.
                   if (service->createSource(m_type, name, record, 1, -1) >= 0) {
                       m_params.insert(KeySourceName, name);
                       m_params.insert(KeyFirstSourceName, name);
                       m_params.insert(KeyEditMode, true);
                   }
               });
}

void WindowSelectorDialog::didClickedOK()
{
    // The name is empty only while adding with nothing created; when editing, open() has set it
    // already.
    if (m_params.value(KeySourceName).toString().isEmpty()) {
        return;
    }
    accept();
}

void WindowSelectorDialog::didClickedCancel()
{
    reject();
}

void WindowSelectorDialog::done(int result)
{
    if (!m_closed)
        finishSelection(result);
    QDialog::done(result);
}

void WindowSelectorDialog::finishSelection(int result)
{
    m_closed = true;
    releaseList();
    QString current = m_params.value(KeyLastSourceName).toString();
    // No last name means adding, so the source to finish is the one this dialog created, if any.
    const bool adding = current.isEmpty();
    if (adding)
        current = m_params.value(KeyFirstSourceName).toString();
    // The callback writes the id, name and anti-cheat flag read at open back to the engine; when
    // adding, the last name is empty and it does nothing.
    LMRSelectorCapture::finish(
        engine(), result, previewSourceName(m_type), m_params.value(KeySourceName).toString(), current,
        adding, [this] {
            const QString lastWindow = m_params.value(key("Name", true)).toString();
            if (lastWindow.isEmpty())
                return;
            withRecord(m_params.value(key("Id", true)).toString(), lastWindow,
                       m_params.value(KeyLastAntiCheat).toBool(), false,
                       [this](const void *record) { engine()->updateSourceSetting(m_type, record); });
        });
}
