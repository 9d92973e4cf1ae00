/*
 * Frameless dialog with the figures of a finished broadcast. fill takes the avatar, nickname and
 * ID from the user context, and the counts and duration from the reply's data object. Dragging
 * goes through QENCHandler, with the title bar as the drag area. The close and cancel buttons both
 * reject.
 */
#include "liveresultdialog.h"

#include "lmrservices.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "qedropshadow.h"
#include "ui_liveresultdialog.h"

#include <QJsonValue>
#include <QMouseEvent>
#include <QRegion>

namespace {

QString figureText(const QJsonValue &value)
{
    // Going through QVariant turns numbers and strings alike into text; a number 12 shows as "12".
    // A missing key gives an empty label.
    return value.toVariant().toString();
}

} // namespace

LiveResultDialog::LiveResultDialog(LMRUserContext *user, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::LiveResultDialog), m_user(user)
{
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/liveresultdialog.qss")));
    qeApplyDropShadow(this);
    // The handler moves this dialog when the title bar is dragged.
    setTarget(this);
    setDragArea(ui->frameTitleBar);
    connect(ui->buttonClose, &QPushButton::clicked, this, &LiveResultDialog::didClickedCloseButton);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &LiveResultDialog::didClickedCancelButton);
}

LiveResultDialog::~LiveResultDialog()
{
    delete ui;
}

QString LiveResultDialog::formatDuration(qint64 seconds)
{
    if (seconds < 0) {
        seconds = 0;
    }
    // 90 seconds gives "00:01:30"; negative values show as "00:00:00".
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void LiveResultDialog::fill(const QJsonObject &data)
{
    // Without a signed-in user, the avatar, nickname and ID labels are left untouched.
    if (LMRUser *user = m_user->user()) {
        ui->labelAvatar->setImageAddress(user->avatar());
        ui->labelNick->setText(user->nickname());
        ui->labelUid->setText(tr("Lumora ID: %1").arg(user->memberId()));
    }
    ui->labelReceivedCoins->setText(figureText(data.value(QStringLiteral("goldcoins"))));
    ui->labelFansCount->setText(figureText(data.value(QStringLiteral("incr_fans"))));
    ui->labelCommentsCount->setText(figureText(data.value(QStringLiteral("comments"))));
    ui->labelMostCount->setText(figureText(data.value(QStringLiteral("max_online"))));
    ui->labelViewsCount->setText(figureText(data.value(QStringLiteral("hits"))));
    const QJsonValue duration = data.value(QStringLiteral("duration"));
    // A missing or null duration leaves the label empty rather than showing "00:00:00". A string
    // such as "90" is converted through QVariant to 90 seconds.
    ui->labelDuration->setText(duration.isUndefined() || duration.isNull()
                                   ? QString()
                                   : formatDuration(duration.toVariant().toLongLong()));
}

void LiveResultDialog::didClickedCloseButton()
{
    reject();
}

void LiveResultDialog::didClickedCancelButton()
{
    reject();
}

void LiveResultDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QRect avatar = ui->labelAvatar->rect();
    // The mask is rebuilt on every resize, so the avatar stays clipped to an ellipse of its
    // current size.
    ui->labelAvatar->setMask(QRegion(avatar, QRegion::Ellipse));
}

void LiveResultDialog::mousePressEvent(QMouseEvent *event)
{
    // Each mouse handler feeds the drag handler before QDialog's own handling.
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void LiveResultDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void LiveResultDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
