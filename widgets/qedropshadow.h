#pragma once

class QWidget;
class QGraphicsDropShadowEffect;

// Black soft shadow around a translucent frameless window; the 5 px contents margins leave room
// for the shadow to be drawn inside the window. Without a compositor there is no shadow and no
// margin (they would be drawn as a black band); then it returns null.
QGraphicsDropShadowEffect *qeApplyDropShadow(QWidget *widget);

// Makes a frameless window see-through outside its drawn frame where a compositor runs. Elsewhere the
// window stays opaque and its outer layout loses the margins kept for a shadow.
void qeTranslucentWindow(QWidget *window);
