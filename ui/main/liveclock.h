#pragma once

#include <QObject>
#include <functional>

class QLabel;
class QTimer;

// How long the broadcast has been running, shown as hh:mm:ss in a label. The clock reads a monotonic
// time in milliseconds (tests put in their own); the 1-second timer that refreshes the label exists
// only while the panel shows live mode.
class LiveClock : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    LiveClock(QLabel *label, QObject *parent);

    void setClock(Clock clock) { m_now = std::move(clock); }
    qint64 now() const { return m_now(); }
    QTimer *timer() const { return m_timer; }
    // Creates the timer (running if living) or deletes it.
    void setTicking(bool ticking);
    // Starts counting from zero, or stops and shows zero.
    void setLiving(bool living);
    QString text() const;

    static QString formatElapsed(qint64 seconds);

private:
    void tick();

    QLabel *m_label;
    QTimer *m_timer = nullptr;
    Clock m_now;
    qint64 m_startMs = -1; // -1 while not living
};
