/*
 * Decides whether a drag over a scene frame or its display carries a slot's video from the
 * director panel. On a drop it decodes the slot and passes it, with the drop point, to the handler
 * the scene supplied. handle() is the one entry point: the frame's event() calls it, and so does
 * the event filter on its display. accepts() gates every enter, move and drop, so a refused drag
 * never reaches drop(). setOrigin must have been called before any drag is accepted.
 */
#include "directordroptarget.h"

#include "directorpayload.h"
#include "lmrdisplay.h"

#include <QDropEvent>
#include <QMimeData>

DirectorDropTarget::DirectorDropTarget(QWidget *frame, DropHandler handler)
    : m_frame(frame), m_handler(std::move(handler))
{
    // Without this the frame receives no drag events, even though handle() is called for it.
    m_frame->setAcceptDrops(true);
}

void DirectorDropTarget::setDisplay(LMRDisplay *display)
{
    m_display = display;
    if (display) {
        // A native display receives the drag events itself when the pointer is over it.
        display->setAcceptDrops(true);
    }
}

bool DirectorDropTarget::accepts(const QMimeData *data, QObject *dragSource) const
{
    if (!data || !data->hasFormat(LMRDirectorPayload::mimeType())) {
        return false;
    }
    auto *source = qobject_cast<QWidget *>(dragSource);
    // A drag from another window or application has no widget source, so it fails here; a null
    // origin refuses every drag.
    return source && m_origin && (source == m_origin || m_origin->isAncestorOf(source));
}

bool DirectorDropTarget::drop(QWidget *receiver, const QMimeData *data, QObject *dragSource,
                              const QPoint &pos)
{
    int slot = -1;
    if (!accepts(data, dragSource) ||
        !LMRDirectorPayload::decode(data->data(LMRDirectorPayload::mimeType()), &slot, nullptr)) {
        return false;
    }
    // The position is in the receiver's pixels: through the screen into the display's.
    const QPoint global = receiver->mapToGlobal(pos);
    // Example: a drop at (10,20) in a frame whose screen origin is (100,100), over a display whose
    // screen origin is (105,110), reaches the handler as (5,10). Without a display the receiver's
    // own position is passed on.
    const QPoint local = m_display ? m_display->mapFromGlobal(global) : pos;
    if (m_handler) {
        // The handler's return value is discarded; returning true only means the payload was
        // accepted.
        m_handler(slot, local.x(), local.y());
    }
    return true;
}

bool DirectorDropTarget::handle(QWidget *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (accepts(drag->mimeData(), drag->source())) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        // Returning true for an ignored enter or move stops the widget's default handling, so the
        // drag is shown as refused.
        return true;
    }
    case QEvent::Drop: {
        auto *dropEvent = static_cast<QDropEvent *>(event);
        if (drop(receiver, dropEvent->mimeData(), dropEvent->source(), dropEvent->pos())) {
            dropEvent->acceptProposedAction();
        } else {
            dropEvent->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}
