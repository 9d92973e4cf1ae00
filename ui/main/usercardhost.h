#pragma once

#include "lmrservices.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QELabel;
class QWidget;
class UserCardWidget;

// The signed-in user in the main window's title bar (avatar and name) and the card that drops down
// under them; a card shown after sign-in hides itself after a while.
class UserCardHost : public QObject
{
    Q_OBJECT

public:
    UserCardHost(const LMRWindowServices &services, QELabel *avatar, QELabel *nick, QWidget *window);
    ~UserCardHost() override;

    UserCardWidget *card() const { return m_card; }
    // Shows the signed-in user's name and avatar, or hides them when nobody is signed in.
    void showUser();
    // Opens the card for the signed-in user; `hideAfterMs` > 0 closes it after that time.
    void showCard(int hideAfterMs);
    void hideCard();
    // Whether a broadcast runs and where viewers watch it, for the card's Go button.
    void setLivePage(bool living, const QUrl &page);

signals:
    void logoutRequested();

private:
    LMRWindowServices m_services;
    QELabel *m_avatar;
    QELabel *m_nick;
    QWidget *m_window;
    QPointer<UserCardWidget> m_card;
    QTimer m_hideTimer;
    bool m_living = false;
    QUrl m_livePage;
};
