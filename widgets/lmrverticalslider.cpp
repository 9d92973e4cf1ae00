/*
 * Wraps a vertical QSlider with a 0–100 range in a frameless, translucent-capable frame and
 * forwards its valueChanged signal. popupAbove turns the frame into a fixed-height Qt::Popup and
 * places it with popupGeometry.
 */
#include "lmrverticalslider.h"

#include "qedropshadow.h"

#include <QSlider>
#include <QVBoxLayout>

LMRVerticalSlider::LMRVerticalSlider(QWidget *parent)
    : QFrame(parent), m_slider(new QSlider(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("LMRVerticalSlider"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    setFixedWidth(12);
    setMinimumHeight(75);
    setMaximumHeight(PopupHeight);
    setBaseSize(12, 75);
    // Volume range from the start, so a value set before the pop-up is not clipped to 99.
    m_slider->setRange(0, 100);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this, &LMRVerticalSlider::valueChanged);
}

int LMRVerticalSlider::value() const
{
    return m_slider->value();
}

void LMRVerticalSlider::setValue(int value)
{
    m_slider->setValue(value);
}

QRect LMRVerticalSlider::popupGeometry(const QRect &buttonGlobalRect, const QSize &sliderSize)
{
    QRect r(QPoint(0, 0), sliderSize);
    // Doubling avoids losing a half pixel. For example, a button at left 100 with width 31 gives
    // 231; a 12-px slider then gets left (231-12)/2 = 109.
    const int centreX2 = buttonGlobalRect.left() * 2 + buttonGlobalRect.width(); // twice the centre
    r.moveLeft((centreX2 - sliderSize.width()) / 2);
    // QRect's bottom is top+height-1, hence the -1. With a button top of 500 the bottom is 493,
    // leaving rows 494–499 clear.
    r.moveBottom(buttonGlobalRect.top() - GapAboveButton - 1);
    return r;
}

void LMRVerticalSlider::popupAbove(QWidget *button)
{
    // Changing window flags hides the widget, which is why show() closes the method.
    setWindowFlags(windowFlags() | Qt::Popup | Qt::NoDropShadowWindowHint);
    setFixedHeight(PopupHeight);
    m_slider->setRange(0, 100);
    if (button) {
        const QRect buttonRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        // size() is read after setFixedHeight, so the height used is PopupHeight (145).
        setGeometry(popupGeometry(buttonRect, size()));
    }
    show();
}
