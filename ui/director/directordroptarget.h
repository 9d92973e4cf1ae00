#pragma once

#include "lmrdisplay.h"

#include <QPointer>
#include <QWidget>
#include <functional>
class QEvent;
class QMimeData;

// Accepts a slot's video dropped on a scene frame or on its display: only the director payload,
// only from a drag that started inside the origin widget (the director panel). The drop point is
// handed over in the display's pixels.
class DirectorDropTarget
{
public:
    using DropHandler = std::function<int(int sourceIndex, int x, int y)>;

    DirectorDropTarget(QWidget *frame, DropHandler handler);

    void setOrigin(QWidget *origin) { m_origin = origin; }
    void setDisplay(LMRDisplay *display);

    // Handles drag-enter, drag-move and drop events that reached receiver (the frame or the
    // display); true when handled.
    bool handle(QWidget *receiver, QEvent *event);

    // The drop itself: payload, where the drag started, position in receiver's pixels. True when
    // the slot's video went to the scene.
    bool drop(QWidget *receiver, const QMimeData *data, QObject *dragSource, const QPoint &pos);

private:
    bool accepts(const QMimeData *data, QObject *dragSource) const;

    QWidget *m_frame;
    QPointer<QWidget> m_origin;
    QPointer<LMRDisplay> m_display;
    DropHandler m_handler;
};
