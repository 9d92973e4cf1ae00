/*
 * Runs a frameless, draggable picker of games. exec calls load, which fills the list from the
 * process-wide GameCache and then, when a user is signed in, asks the API for the game categories.
 * finishedGetGameList replaces the cache and refills the list, keeping an earlier pick by its
 * "id". OK reads the picked game from the cache at the selected row, so list rows and cache order
 * must stay in step.
 */
#include "gameselectordialog.h"

#include "gamecache.h"
#include "gameitemview.h"
#include "lmralertdialog.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "ui_gameselectordialog.h"

#include <QListWidget>

GameSelectorDialog::GameSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::GameSelectorDialog), m_services(services)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/gameselectordialog.qss")));
    ui->setupUi(this);
    setTarget(this);
    setDragArea(ui->frameTitleBar);
    ui->listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(didClickedOK()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->listWidget, SIGNAL(itemSelectionChanged()), this, SLOT(didItemSelectionChanged()));
}

GameSelectorDialog::~GameSelectorDialog()
{
    delete ui;
}

void GameSelectorDialog::clearCache()
{
    GameCache::clear();
}

int GameSelectorDialog::exec()
{
    // load runs before QDialog::exec, so the list already holds the cached games when the dialog
    // is shown.
    load();
    return QDialog::exec();
}

void GameSelectorDialog::load()
{
    fillList();
    // Without a signed-in user only the cached games are shown and no refresh is requested.
    if (LMRUser *user = m_services.user->user())
        m_services.api->getGameCategoryInfo(user->memberId(), this,
                                            LMRApiRoute::replies(this, "finishedGetGameList"));
}

int GameSelectorDialog::gameCount() const
{
    return ui->listWidget->count();
}

void GameSelectorDialog::fillList()
{
    ui->listWidget->clear();
    const QList<QJsonObject> games = GameCache::games();
    for (const QJsonObject &game : games) {
        // Row i of the list is game i of the cache; didClickedOK and finishedGetGameList rely on
        // this index match.
        auto *view = new GameItemView(game);
        auto *item = new QListWidgetItem(ui->listWidget);
        // The height matches GameItemView's fixed row height.
        item->setSizeHint(QSize(0, GameItemView::RowHeight));
        ui->listWidget->setItemWidget(item, view);
    }
    // No row is current after a refill, so OK needs a fresh pick.
    ui->listWidget->setCurrentRow(-1);
}

void GameSelectorDialog::finishedGetGameList(int result, QJsonObject *resObject)
{
    if (result != 1 || !resObject)
        return;
    // A game picked before the refresh arrived stays picked.
    const int row = ui->listWidget->currentRow();
    const QList<QJsonObject> before = GameCache::games();
    const QJsonValue pickedId =
        row >= 0 && row < before.size() ? before.at(row).value(QStringLiteral("id")) : QJsonValue();
    // A reply the cache does not take leaves both the cache and the list as they were.
    if (!GameCache::replace(resObject->value(QStringLiteral("data"))))
        return;
    fillList();
    const QList<QJsonObject> games = GameCache::games();
    // The loop runs to the end, so with duplicate ids the last matching row ends current; an
    // undefined pickedId, meaning no earlier pick, skips the search.
    for (int i = 0; i < games.size() && !pickedId.isUndefined(); ++i) {
        if (games.at(i).value(QStringLiteral("id")) == pickedId)
            ui->listWidget->setCurrentRow(i);
    }
}

void GameSelectorDialog::didItemSelectionChanged()
{
    // The row stays marked by the list's own selection style.
}

void GameSelectorDialog::didClickedOK()
{
    const int row = ui->listWidget->currentRow();
    const QList<QJsonObject> games = GameCache::games();
    // The index check guards the cache lookup, and isSelected rejects a current row that is no
    // longer selected.
    if (row >= 0 && row < games.size() && ui->listWidget->currentItem()->isSelected()) {
        m_game = games.at(row);
        accept();
        return;
    }
    LMRAlertDialog::alert(this, tr("Tips"), tr("Please select game."));
}

void GameSelectorDialog::didClickedCancel()
{
    reject();
}

void GameSelectorDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void GameSelectorDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void GameSelectorDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
