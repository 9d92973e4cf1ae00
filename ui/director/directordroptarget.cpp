#include "directordroptarget.h"

#include "directorpayload.h"
#include "lmrdisplay.h"

#include <QDropEvent>
#include <QMimeData>

DirectorDropTarget::DirectorDropTarget(QWidget *frame, DropHandler handler)
    : m_frame(frame), m_handler(std::move(handler))
{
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

bool DirectorDropTarget::accepts(const QEvent *event) const
{
    const auto *drop = static_cast<const QDropEvent *>(event);
    if (!drop->mimeData() || !drop->mimeData()->hasFormat(LMRDirectorPayload::mimeType())) {
        return false;
    }
    auto *source = qobject_cast<QWidget *>(drop->source());
    return source && m_origin && (source == m_origin || m_origin->isAncestorOf(source));
}

bool DirectorDropTarget::handle(QWidget *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (accepts(event)) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        int slot = -1;
        if (!accepts(event) ||
            !LMRDirectorPayload::decode(drop->mimeData()->data(LMRDirectorPayload::mimeType()), &slot, nullptr)) {
            drop->ignore();
            return true;
        }
        // The event's position is in the receiver's pixels: through the screen into the display's.
        const QPoint global = receiver->mapToGlobal(drop->pos());
        const QPoint local = m_display ? m_display->mapFromGlobal(global) : drop->pos();
        if (m_handler) {
            m_handler(slot, local.x(), local.y());
        }
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}
