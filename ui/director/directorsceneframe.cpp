/*
 * Shares display hosting and drop handling between the preview and live frames. Subclasses call
 * setUpScene after setupUi, and setDisplay then moves an engine display into that layout. Drag
 * events reach the single drop target both through the frame's event() and through an event filter
 * on the display.
 */
#include "directorsceneframe.h"

#include "qedialogs.h"

#include <QLayout>

DirectorSceneFrame::DirectorSceneFrame(const LMRWindowServices &services,
                                       DirectorDropTarget::DropHandler drop, QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint), m_services(services), m_drop(this, std::move(drop))
{
}

DirectorSceneFrame::~DirectorSceneFrame()
{
    // The QPointer is null if the display was already destroyed, so only a live display has its
    // filter removed.
    if (m_display) {
        m_display->removeEventFilter(this);
    }
}

void DirectorSceneFrame::setUpScene(const QString &sheetName, QLayout *videoLayout)
{
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/") + sheetName));
    m_videoLayout = videoLayout;
}

void DirectorSceneFrame::setDisplay(LMRDisplay *display)
{
    // Returning early avoids removing and re-adding the current display.
    if (m_display == display) {
        return;
    }
    if (m_display) {
        m_display->removeEventFilter(this);
        // The old display leaves the layout but is neither deleted nor hidden here.
        m_videoLayout->removeWidget(m_display);
    }
    m_display = display;
    m_drop.setDisplay(display);
    if (display) {
        // Needs setUpScene to have run first; m_videoLayout is null until then.
        m_videoLayout->addWidget(display);
        display->installEventFilter(this);
        display->show();
    }
}

bool DirectorSceneFrame::event(QEvent *event)
{
    if (m_drop.handle(this, event)) {
        return true;
    }
    return QFrame::event(event);
}

bool DirectorSceneFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only events of the current display go to the drop target, which maps their positions from
    // the display's pixels.
    if (watched == m_display && m_drop.handle(m_display, event)) {
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
