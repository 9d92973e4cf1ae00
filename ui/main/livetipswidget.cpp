/*
 * Builds a frameless tool window that neither takes focus nor catches the mouse and shows a
 * centred icon above a word-wrapped tip, styled from a resource sheet. The icon is rescaled from
 * its source image at construction and on every resize.
 */
#include "livetipswidget.h"

#include "lmrservices.h"
#include "qedialogs.h"
#include "qedropshadow.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

LiveTipsWidget::LiveTipsWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("LiveTipsWidget"));
    // It only explains; clicks and focus belong to the preview underneath.
    qeTranslucentWindow(this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(400, 300);

    m_labelIcon = new QLabel(this);
    m_labelIcon->setObjectName(QStringLiteral("labelIcon"));
    // A fixed size keeps the icon's target size constant however the layout stretches.
    m_labelIcon->setFixedSize(96, 96);
    m_labelIcon->setAlignment(Qt::AlignCenter);
    m_labelTips = new QLabel(this);
    m_labelTips->setObjectName(QStringLiteral("labelTips"));
    m_labelTips->setWordWrap(true);
    m_labelTips->setAlignment(Qt::AlignCenter);
    m_labelTips->setText(
        QString::fromUtf8("直播区：红框区域为直播区域，开始直播后，在直播区域内的换面将呈现在您的直播间中"));

    auto *layout = new QVBoxLayout(this);
    // Stretches above and below keep the icon and the text vertically centred.
    layout->addStretch(1);
    layout->addWidget(m_labelIcon, 0, Qt::AlignHCenter);
    layout->addWidget(m_labelTips);
    layout->addStretch(1);

    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/livetipswidget.qss")));
    updateIcon();
}

QString LiveTipsWidget::text() const
{
    return m_labelTips->text();
}

void LiveTipsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateIcon();
}

void LiveTipsWidget::updateIcon()
{
    // Drawn large and only ever scaled down, to the label's size in device pixels, so it stays sharp.
    const QPixmap icon(QStringLiteral(":/assets/tips_live.png"));
    // Without the resource the label keeps whatever pixmap it had.
    if (icon.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    // Example: the 96×96 label at ratio 2 asks for 192×192 device pixels with the aspect kept.
    // Setting the ratio on the result makes it lay out at 96 logical pixels.
    QPixmap shown = icon.scaled(m_labelIcon->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    m_labelIcon->setPixmap(shown);
}
