/*
 * A popup notice that deletes itself. showToast sizes it to its text, centres it over the parent
 * or the primary screen and shows it. The geometry animation runs forward on showing and backward
 * on hiding. The forward end starts the ShownMs single-shot timer that hides the toast, and the
 * backward end marks it done, emits hidden and deletes it later. m_hiding and m_done stop a second
 * hide, or a show after hiding, from starting anything.
 */
#include "qetoast.h"

#include "qedropshadow.h"
#include "ui_qetoast.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

QEToast::QEToast(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), ui(new Ui::QEToast),
      m_animation(new QPropertyAnimation(this, "geometry", this))
{
    qeTranslucentWindow(this);
    ui->setupUi(this);
    m_shownTimer.setSingleShot(true);
    m_shownTimer.setInterval(ShownMs);
    connect(&m_shownTimer, &QTimer::timeout, this, &QEToast::delayHide);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_animation->direction() == QAbstractAnimation::Forward)
            showAniomationFinished();
        else
            hideAniomationFinished();
    });
}

QEToast::~QEToast()
{
    delete ui;
}

QEToast *QEToast::showToast(const QString &text, QWidget *parent, int duration)
{
    auto *toast = new QEToast(parent);
    toast->setText(text);
    toast->setDuration(duration);

    const QRect area = parent
                           ? parent->frameGeometry()
                           : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                               : QRect(0, 0, 800, 600));
    QRect geometry(QPoint(0, 0), toast->baseSize());
    geometry.moveCenter(area.center());
    toast->setGeometry(geometry);
    toast->m_animation->setStartValue(geometry);
    // Start and end are the same rectangle, so the animation moves nothing and only sets the time
    // that showing and hiding take.
    toast->m_animation->setEndValue(geometry);
    toast->show();
    return toast;
}

void QEToast::setText(const QString &text)
{
    // The size a centred label needs for the text, plus the frame's side margins.
    QLabel probe;
    probe.setAlignment(Qt::AlignCenter);
    probe.setFont(ui->labelToast->font());
    probe.setText(text);
    const QSize hint = probe.sizeHint();
    ui->labelToast->setText(text);
    // At least 200x56, otherwise the label's hint plus 60 px across and 30 px down. For example, a
    // 150x20 hint gives 210x56.
    const QSize size(qMax(200, hint.width() + 60), qMax(56, hint.height() + 30));
    setBaseSize(size);
    resize(size);
}

QString QEToast::text() const
{
    return ui->labelToast->text();
}

void QEToast::setDuration(int duration)
{
    // Negative durations become 0.
    m_animation->setDuration(qMax(0, duration));
}

void QEToast::setVisible(bool visible)
{
    if (m_done) {
        if (!visible)
            QWidget::setVisible(false);
        return;
    }
    if (m_animation->state() == QAbstractAnimation::Running) {
        // While the animation runs, visibility changes go straight to QWidget without starting
        // another animation.
        QWidget::setVisible(visible);
        return;
    }
    if (visible) {
        if (m_hiding)
            return;
        m_shown = true;
        QWidget::setVisible(true);
        m_animation->setDirection(QAbstractAnimation::Forward);
        m_animation->start();
    } else {
        if (m_hiding)
            return;
        if (!isVisible()) {
            // Already hidden (for example closed while appearing): finish without an animation.
            if (m_shown)
                hideAniomationFinished();
            return;
        }
        m_hiding = true;
        m_animation->setDirection(QAbstractAnimation::Backward);
        m_animation->start();
    }
}

void QEToast::delayHide()
{
    if (!m_hiding && !m_done)
        setVisible(false);
}

void QEToast::showAniomationFinished()
{
    m_shownTimer.start();
}

void QEToast::hideAniomationFinished()
{
    if (m_done)
        return;
    m_done = true;
    QWidget::setVisible(false);
    emit hidden();
    deleteLater();
}
