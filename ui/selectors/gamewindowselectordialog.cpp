/*
 * Lets the user pick a game window for a game-capture source. open copies the edited source's
 * settings into m_params, keeping the opened values under the Last keys for Cancel. refresh then
 * has the engine build the preview source "GameCapSelector" and fill m_list, which feeds the list
 * widget. Choosing a row or toggling the hook calls apply. The first successful apply creates the
 * source and switches to edit mode, so later calls update that source instead. done runs its work
 * once behind m_closed: it frees m_list and hands the names, plus a callback that writes back the
 * opened settings, to LMRSelectorCapture::finish.
 */
#include "gamewindowselectordialog.h"

#include "lmrobsservice.h"
#include "selectorcapture.h"
#include "selectorrecords.h"
#include "ui_gamewindowselectordialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSignalBlocker>

namespace {

// Keys of m_params. Each plain key holds the current choice; its Last twin holds the value the
// edited source had when the dialog opened, so the two can be compared and put back.
const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyGameId = QStringLiteral("gameId");
const QString KeyGameName = QStringLiteral("gameName");
const QString KeyLastGameId = QStringLiteral("lastGameId");
const QString KeyLastGameName = QStringLiteral("lastGameName");
const QString KeyAntiCheat = QStringLiteral("antiCheatHook");
const QString KeyLastAntiCheat = QStringLiteral("lastAntiCheatHook");

using LMRSelectorCapture::text;

} // namespace

QString GameWindowSelectorDialog::previewSourceName()
{
    return QStringLiteral("GameCapSelector");
}

// open must run before exec so the list is filled and the edited window is known before the dialog
// is shown.
int GameWindowSelectorDialog::run(QWidget *parent, const QString &sourceName)
{
    GameWindowSelectorDialog dialog(parent);
    dialog.open(sourceName);
    return dialog.exec();
}

GameWindowSelectorDialog::GameWindowSelectorDialog(QWidget *parent)
    : LMRSelectorFrame(parent), ui(new Ui::GameWindowSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Select Game Window"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("gamewindowselectordialog.qss"), ui->frameTitleBar);
    // Add mode with the hook off, until open finds an existing game source to edit.
    m_params.insert(KeyEditMode, false);
    m_params.insert(KeyAntiCheat, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &GameWindowSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &GameWindowSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &GameWindowSelectorDialog::didClickedCancel);
    connect(ui->buttonRefresh, &QPushButton::clicked, this, &GameWindowSelectorDialog::didClickedRefresh);
    connect(ui->checkBoxAntiCheat, &QCheckBox::toggled, this,
            &GameWindowSelectorDialog::didCheckedAntiCheatHook);
    connect(ui->listWidgetGame, &QListWidget::currentRowChanged, this,
            &GameWindowSelectorDialog::didGameCapSelectionChanged);
}

GameWindowSelectorDialog::~GameWindowSelectorDialog()
{
    // m_list holds memory handed out by the engine, so it is released here as well as on every
    // refresh and in done.
    releaseList();
    delete ui;
}

void GameWindowSelectorDialog::releaseList()
{
    // Zeroing count keeps every loop and row check that reads m_list from touching items after
    // they are freed.
    LMROBSService::freeSourceList(LMR_SOURCE_GAME, &m_list);
    m_list.count = 0;
}

void GameWindowSelectorDialog::open(const QString &sourceName)
{
    // When the callback runs, it fills each Last key and its current twin with the same value, so
    // an untouched choice still matches the opened source; it also turns edit mode on.
    LMRSelectorCapture::readEdited(sourceName, LMR_SOURCE_GAME, [this, &sourceName](const void *record) {
        const auto *window = static_cast<const LMRGameSettings *>(record);
        m_params.insert(KeyLastAntiCheat, window->antiCheatHook != 0);
        m_params.insert(KeyAntiCheat, window->antiCheatHook != 0);
        m_params.insert(KeyLastSourceName, sourceName);
        m_params.insert(KeySourceName, sourceName);
        m_params.insert(KeyLastGameId, text(window->id));
        m_params.insert(KeyLastGameName, text(window->name));
        m_params.insert(KeyGameId, text(window->id));
        m_params.insert(KeyGameName, text(window->name));
        m_params.insert(KeyEditMode, true);
    });
    {
        // Without the blocker, setChecked would fire didCheckedAntiCheatHook and call apply from
        // inside open.
        const QSignalBlocker blocker(ui->checkBoxAntiCheat);
        ui->checkBoxAntiCheat->setChecked(m_params.value(KeyAntiCheat).toBool());
    }
    refresh(true);
}

void GameWindowSelectorDialog::didClickedRefresh()
{
    refresh(false);
}

void GameWindowSelectorDialog::refresh(bool opening)
{
    releaseList();
    // Builds the preview source and fills m_list in one call; a negative result is treated as an
    // empty list rather than a failure.
    if (LMROBSService::instance()->createGameCapSource(previewSourceName(), &m_list, 1, -1) < 0) {
        m_list.count = 0;
    }
    QStringList names;
    // Rows stop at LMR_MAX_LIST_ITEMS even if the engine reports a larger count.
    for (int i = 0; i < m_list.count && i < LMR_MAX_LIST_ITEMS; ++i)
        names.append(text(m_list.items[i].name));
    // A row counts as the wanted one only when both id and name match. Two windows with the same
    // title but different ids are therefore told apart.
    const QString wantedId = m_params.value(KeyGameId).toString();
    const QString wantedName = m_params.value(KeyGameName).toString();
    LMRSelectorCapture::fillList(
        ui->listWidgetGame, names,
        [&](int row) { return text(m_list.items[row].id) == wantedId && names.at(row) == wantedName; },
        opening);
}

void GameWindowSelectorDialog::didGameCapSelectionChanged()
{
    const int row = ui->listWidgetGame->currentRow();
    // currentRow is -1 once the widget is cleared, and the widget can briefly hold more rows than
    // m_list while it is refilled.
    if (row < 0 || row >= m_list.count) {
        return;
    }
    m_params.insert(KeyGameId, text(m_list.items[row].id));
    m_params.insert(KeyGameName, text(m_list.items[row].name));
    apply();
}

void GameWindowSelectorDialog::didCheckedAntiCheatHook()
{
    m_params.insert(KeyAntiCheat, ui->checkBoxAntiCheat->isChecked());
    // The hook matters only once a game is chosen.
    if (!m_params.value(KeyGameName).toString().isEmpty()) {
        apply();
    }
}

void GameWindowSelectorDialog::apply()
{
    LMROBSService *service = LMROBSService::instance();
    const bool editing = m_params.value(KeyEditMode).toBool();
    const QString gameName = m_params.value(KeyGameName).toString();
    // The last argument is true only while adding, that is, before any source exists.
    LMRGameRecord window(m_params.value(KeyGameId).toString(), gameName,
                         m_params.value(KeyAntiCheat).toBool(), !editing);
    const QString name = LMROBSService::makeSourceName(LMR_SOURCE_GAME, window.record(), gameName);
    if (editing) {
        // updateSourceSetting takes no name, so the source has to be selected first. That source
        // is the opened one, or the one this dialog created when it started in add mode.
        const QString current = m_params.value(KeyLastSourceName).toString();
        service->selectSource(current.isEmpty() ? m_params.value(QStringLiteral("firstSourceName")).toString()
                                                : current);
        service->updateSourceSetting(LMR_SOURCE_GAME, window.record());
        // Only the stored name changes here; the engine keeps the old name, which done passes to
        // finish as the current name.
        m_params.insert(KeySourceName, name);
        return;
    }
    // On failure the dialog stays in add mode, so the next choice tries to create the source
    // again.
    if (service->createSource(LMR_SOURCE_GAME, name, window.record(), 1, -1) >= 0) {
        m_params.insert(KeySourceName, name);
        m_params.insert(QStringLiteral("firstSourceName"), name);
        m_params.insert(KeyEditMode, true);
    }
}

void GameWindowSelectorDialog::didClickedOK()
{
    // OK does nothing until a source exists, so the dialog cannot be accepted with nothing chosen.
    if (m_params.value(KeySourceName).toString().isEmpty()) {
        return;
    }
    accept();
}

void GameWindowSelectorDialog::didClickedCancel()
{
    reject();
}

void GameWindowSelectorDialog::done(int result)
{
    // The m_closed flag makes the cleanup below run once; any later call only closes the dialog.
    if (m_closed) {
        QDialog::done(result);
        return;
    }
    m_closed = true;
    releaseList();
    // Example: a new source created as "A" leaves lastSourceName empty, so current becomes "A" and
    // adding is true.
    QString current = m_params.value(KeyLastSourceName).toString();
    const bool adding = current.isEmpty();
    if (adding)
        current = m_params.value(QStringLiteral("firstSourceName")).toString();
    LMRSelectorCapture::finish(
        result, previewSourceName(), m_params.value(KeySourceName).toString(), current, adding, [this] {
            // Nothing to restore when the dialog started without a game.
            const QString lastGame = m_params.value(KeyLastGameName).toString();
            if (lastGame.isEmpty())
                return;
            // The record is rebuilt from the Last keys with the adding flag false, because the
            // source already exists.
            LMRGameRecord window(m_params.value(KeyLastGameId).toString(), lastGame,
                                 m_params.value(KeyLastAntiCheat).toBool(), false);
            LMROBSService::instance()->updateSourceSetting(LMR_SOURCE_GAME, window.record());
        });
    QDialog::done(result);
}
