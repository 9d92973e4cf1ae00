/*
 * Keeps the title bar's avatar and name in step with the signed-in user. It creates the card on
 * the first showCard, parented to the window, and keeps the live state from setLivePage so a card
 * created later still gets it. A single-shot timer hides the card.
 */
#include "usercardhost.h"

#include "lmruser.h"
#include "lmrusercontext.h"
#include "qelabel.h"
#include "usercardwidget.h"

UserCardHost::UserCardHost(const LMRWindowServices &services, QELabel *avatar, QELabel *nick, QWidget *window)
    : QObject(window), m_services(services), m_avatar(avatar), m_nick(nick), m_window(window)
{
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &UserCardHost::hideCard);
}

UserCardHost::~UserCardHost()
{
    // The card's parent is the window, not this object, so it is deleted here; the QPointer is
    // null if the window already deleted it.
    delete m_card.data();
}

void UserCardHost::showUser()
{
    LMRUser *user = m_services.user->user();
    if (!user) {
        m_nick->clear();
        m_avatar->setImageAddress(QString());
        m_nick->hide();
        m_avatar->hide();
        return;
    }
    m_nick->setText(user->nickname());
    m_avatar->setImageAddress(user->avatar());
    m_nick->show();
    m_avatar->show();
}

void UserCardHost::showCard(int hideAfterMs)
{
    showUser();
    if (!m_services.user->user()) {
        return;
    }
    if (!m_card) {
        m_card = new UserCardWidget(m_services, m_window);
        connect(m_card.data(), &UserCardWidget::clickLogout, this, &UserCardHost::logoutRequested);
    }
    m_card->fill();
    m_card->setLivePage(m_living, m_livePage);
    // Under the name, its right edge near the name's.
    const QPoint corner = m_nick->mapToGlobal(QPoint(m_nick->width(), m_avatar->height()));
    // The card's left edge goes 270 pixels left of the name's right edge, and 2 pixels below the
    // avatar's height.
    m_card->move(corner.x() - 270, corner.y() + 2);
    m_card->show();
    m_card->raise();
    if (hideAfterMs > 0) {
        m_hideTimer.start(hideAfterMs);
    } else {
        // Zero or less stops a pending timer, so an earlier timed opening cannot close this one.
        m_hideTimer.stop();
    }
}

void UserCardHost::hideCard()
{
    if (m_card) {
        m_card->hide();
    }
}

void UserCardHost::setLivePage(bool living, const QUrl &page)
{
    m_living = living;
    m_livePage = page;
    if (m_card) {
        m_card->setLivePage(living, page);
    }
}
