#pragma once

#include "lmrservices.h"
#include "qenchandler.h"

#include <QDialog>
#include <QJsonObject>

namespace Ui {
class GameSelectorDialog;
}

// Picks the game of a game broadcast. Shows the games known from an earlier picker at once (the
// process-wide game cache) and refreshes them from the platform.
class GameSelectorDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    // Uses the API (game categories) and the user.
    explicit GameSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~GameSelectorDialog() override;

    // Empties the process-wide cache (the user signed out).
    static void clearCache();

    int exec() override;
    // What exec does before running: the cached games, then the refresh request.
    void load();
    QJsonObject game() const { return m_game; }
    int gameCount() const;

public slots:
    void didClickedOK();
    void didClickedCancel();
    void didItemSelectionChanged();
    void finishedGetGameList(int result, QJsonObject *resObject);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void fillList();

    Ui::GameSelectorDialog *ui;
    LMRWindowServices m_services;
    QJsonObject m_game;
};
