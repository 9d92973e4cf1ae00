#pragma once

#include "lmrstreamhealth.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Reads the engine's output figures once a second while the stream runs and hands them to a
// LMRStreamHealth. Started and stopped by the stream's engine events.
class LMRHealthSampler : public QObject
{
    Q_OBJECT

public:
    explicit LMRHealthSampler(QObject *parent = nullptr);

    LMRStreamHealth *health() { return &m_health; }
    bool sampling() const { return m_timer.isActive(); }
    void setIntervalMs(int ms) { m_timer.setInterval(ms); }

public slots:
    // An engine event (LMR_EVENT_TYPE_*, LMR_EVENT_*).
    void didEngineEvent(int type, int code);
    // Takes one reading now.
    void sample();

private:
    double cpuPercentSinceLast();

    LMRStreamHealth m_health;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastCpuUs = -1;
    qint64 m_lastCpuAtMs = 0;
};
