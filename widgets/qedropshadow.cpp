#include "qedropshadow.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

QGraphicsDropShadowEffect *qeApplyDropShadow(QWidget *widget)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(5);
    shadow->setOffset(0, 0);
    widget->setContentsMargins(5, 5, 5, 5);
    widget->setGraphicsEffect(shadow);
    return shadow;
}
