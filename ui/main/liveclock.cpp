/*
 * Shows the elapsed broadcast time in a label. setLiving stamps the start from the injected clock.
 * The one-second timer exists only while ticking and recomputes the elapsed seconds from that
 * stamp each time it fires.
 */
#include "liveclock.h"

#include "qemonotonic.h"

#include <QLabel>
#include <QTimer>

LiveClock::LiveClock(QLabel *label, QObject *parent) : QObject(parent), m_label(label), m_now(qeMonotonicMs)
{
}

void LiveClock::setTicking(bool ticking)
{
    if (!ticking) {
        delete m_timer;
        m_timer = nullptr;
        return;
    }
    // A second setTicking(true) keeps the existing timer.
    if (m_timer) {
        return;
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &LiveClock::tick);
    // When not living, the timer is created stopped; setLiving starts it later.
    if (m_startMs >= 0) {
        m_timer->start();
    }
}

void LiveClock::setLiving(bool living)
{
    m_startMs = living ? m_now() : -1;
    m_label->setText(formatElapsed(0));
    if (m_timer) {
        if (living) {
            m_timer->start();
        } else {
            m_timer->stop();
        }
    }
}

QString LiveClock::text() const
{
    return m_label->text();
}

QString LiveClock::formatElapsed(qint64 seconds)
{
    if (seconds < 0) {
        seconds = 0;
    }
    // 3725 seconds gives 1 hour, 125 % 3600 / 60 = 2 minutes and 5 seconds, so "01:02:05". Hours
    // do not wrap at 24.
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

void LiveClock::tick()
{
    if (m_startMs >= 0) {
        m_label->setText(formatElapsed((m_now() - m_startMs) / 1000));
    }
}
