#pragma once

class QWidget;
class QGraphicsDropShadowEffect;

// Black soft shadow around a translucent frameless window; the 5 px contents margins leave room
// for the shadow to be drawn inside the window.
QGraphicsDropShadowEffect *qeApplyDropShadow(QWidget *widget);
