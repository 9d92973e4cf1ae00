#pragma once

#include "lmrservices.h"

#include <QFrame>
#include <QJsonObject>
#include <QUrl>

namespace Ui {
class UserCardWidget;
}

// Drop-down card under the main window's avatar: the signed-in user's figures, a link to the
// running broadcast and the sign-out button.
class UserCardWidget : public QFrame
{
    Q_OBJECT

public:
    // Uses the user (who is shown) and the API (their figures).
    UserCardWidget(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~UserCardWidget() override;

    // Shows the signed-in user and asks the platform for the figures.
    void fill();
    // Whether a broadcast runs, and where viewers watch it (the Go button opens it).
    void setLivePage(bool living, const QUrl &page);

signals:
    void clickLogout();

public slots:
    void didClickedCloseButton();
    void didClickedGoButton();
    void didClickedLogoutButton();
    void finishedGetMemberInfo(int result, QJsonObject *resObject);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Ui::UserCardWidget *ui;
    LMRWindowServices m_services;
    bool m_living = false;
    QUrl m_livePage;
};
