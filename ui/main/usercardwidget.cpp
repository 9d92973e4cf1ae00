/*
 * Draws the drop-down card. fill shows the name and ID and asks the API for member info. The reply
 * reaches finishedGetMemberInfo, which sets the avatar and four figures. Go opens the live page
 * only while a broadcast runs. Logout only emits a signal for the card's owner to act on.
 */
#include "usercardwidget.h"

#include "lmralertdialog.h"
#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "ui_usercardwidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonValue>
#include <QPainterPath>
#include <QRegion>
#include <QUrl>

namespace {

void setFigure(QLabel *label, const QJsonValue &value)
{
    // A figure the platform did not send keeps what the card showed before.
    if (value.isNull() || value.isUndefined()) {
        return;
    }
    // toVariant().toString() shows numbers and strings alike: a figure of 12 becomes "12".
    label->setText(value.toVariant().toString());
}

} // namespace

UserCardWidget::UserCardWidget(const LMRWindowServices &services, QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint), ui(new Ui::UserCardWidget), m_services(services)
{
    // The translucent background and the rounded mask set in resizeEvent give the card its round
    // corners.
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    // The card picture is drawn for this size: its orange band holds the title bar and the user.
    setFixedSize(280, 210);
    ui->widgetTitleBar->setFixedHeight(24);
    ui->widgetUserInfo->setFixedHeight(62);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/usercardwidget.qss")));
    connect(ui->buttonClose, &QPushButton::clicked, this, &UserCardWidget::didClickedCloseButton);
    connect(ui->buttonGo, &QPushButton::clicked, this, &UserCardWidget::didClickedGoButton);
    connect(ui->buttonLogout, &QPushButton::clicked, this, &UserCardWidget::didClickedLogoutButton);
}

UserCardWidget::~UserCardWidget()
{
    delete ui;
}

void UserCardWidget::fill()
{
    LMRUser *user = m_services.user->user();
    if (!user) {
        return;
    }
    ui->labelNick->setText(user->nickname());
    ui->labelUid->setText(tr("ID %1").arg(user->memberId()));
    // The reply slot is named here as text, so renaming finishedGetMemberInfo means changing this
    // text too.
    m_services.api->getMemberInfo(user->memberId(), this,
                                  LMRApiRoute::replies(this, "finishedGetMemberInfo"));
}

void UserCardWidget::finishedGetMemberInfo(int result, QJsonObject *resObject)
{
    // Only result 1 is used; any other result, or no object, leaves the card as it was.
    if (result != 1 || !resObject) {
        return;
    }
    const QJsonObject data = resObject->value(QStringLiteral("data")).toObject();
    const QJsonValue avatar = data.value(QStringLiteral("avatar"));
    // An avatar that is not a string keeps the picture shown before.
    if (avatar.isString()) {
        ui->labelAvatar->setImageAddress(avatar.toString());
    }
    setFigure(ui->labelSendCount, data.value(QStringLiteral("sent_goldcoin")));
    setFigure(ui->labelRecvCount, data.value(QStringLiteral("receive_goldcoin")));
    setFigure(ui->labelFollowingCount, data.value(QStringLiteral("focustotal")));
    setFigure(ui->labelFollowerCount, data.value(QStringLiteral("fanstotal")));
}

void UserCardWidget::didClickedCloseButton()
{
    close();
}

void UserCardWidget::setLivePage(bool living, const QUrl &page)
{
    m_living = living;
    m_livePage = page;
}

void UserCardWidget::didClickedGoButton()
{
    if (!m_living) {
        LMRAlertDialog::alert(QApplication::activeWindow(), tr("Tips"),
                              tr("It's not start or already finished."));
        return;
    }
    // An invalid or empty page address does nothing, and no message is shown.
    if (m_livePage.isValid() && !m_livePage.isEmpty()) {
        QDesktopServices::openUrl(m_livePage);
    }
}

void UserCardWidget::didClickedLogoutButton()
{
    emit clickLogout();
}

void UserCardWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    // The frame is clipped to a rectangle with 6-pixel rounded corners, and the avatar to the
    // ellipse inside its own rectangle.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    ui->labelAvatar->setMask(QRegion(ui->labelAvatar->rect(), QRegion::Ellipse));
}
