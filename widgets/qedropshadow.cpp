/*
 * Helpers for translucency and shadows, both decided by qeCompositingActive. With a compositor a
 * window becomes translucent, or a widget gets a 5-px black shadow inside 5-px margins. Without
 * one, nothing is added and the layout margins are zeroed; when the layout does not exist yet, a
 * one-shot filter zeroes them at polish time.
 */
#include "qedropshadow.h"

#include "qecompositor.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLayout>
#include <QWidget>

namespace {
// The layout is usually set up after the window chose its background: its margins go at polish time.
class ShadowMarginRemover : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            auto *window = static_cast<QWidget *>(watched);
            if (window->layout())
                window->layout()->setContentsMargins(0, 0, 0, 0);
            // After the first Polish the filter removes and deletes itself, so it acts once per
            // window.
            window->removeEventFilter(this);
            deleteLater();
        }
        // Returning false lets the window still handle Polish itself.
        return false;
    }
};
} // namespace

QGraphicsDropShadowEffect *qeApplyDropShadow(QWidget *widget)
{
    if (!qeCompositingActive())
        return nullptr;
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(Qt::black);
    shadow->setBlurRadius(5);
    shadow->setOffset(0, 0);
    // The margins equal the blur radius, so the shadow is drawn within the widget's own rectangle.
    widget->setContentsMargins(5, 5, 5, 5);
    widget->setGraphicsEffect(shadow);
    return shadow;
}

void qeTranslucentWindow(QWidget *window)
{
    if (qeCompositingActive()) {
        window->setAttribute(Qt::WA_TranslucentBackground);
        return;
    }
    if (window->layout())
        window->layout()->setContentsMargins(0, 0, 0, 0);
    else
        window->installEventFilter(new ShadowMarginRemover(window));
}
