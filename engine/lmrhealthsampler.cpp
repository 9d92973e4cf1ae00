/*
 * Feeds an LMRStreamHealth with one sample per timer tick while a stream runs. A stream start
 * event clears the history, resets the CPU baseline, starts the timer and samples at once. Any
 * other stream event stops the timer and clears the history.
 */
#include "lmrhealthsampler.h"

#include <QThread>
#include <sys/resource.h>

LMRHealthSampler::LMRHealthSampler(QObject *parent) : QObject(parent), m_health(this)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &LMRHealthSampler::sample);
    m_clock.start();
}

void LMRHealthSampler::didEngineEvent(int type, int code)
{
    if (type != LMR_EVENT_TYPE_STREAM)
        return;
    if (code == LMR_EVENT_STARTED) {
        m_health.reset();
        // The -1 marks no baseline, so the first CPU reading is 0 and only sets the baseline.
        m_lastCpuUs = -1;
        m_timer.start();
        sample();
    } else {
        // Stopped or lost: the mark goes away with the broadcast.
        m_timer.stop();
        m_health.reset();
    }
}

double LMRHealthSampler::cpuPercentSinceLast()
{
    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // User plus system CPU time of the whole process, in microseconds.
    const qint64 cpuUs = qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 +
                         usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    const qint64 nowMs = m_clock.elapsed();
    double percent = 0;
    // With no baseline, or no time elapsed, the result is 0, but the baseline is still recorded.
    if (m_lastCpuUs >= 0 && nowMs > m_lastCpuAtMs) {
        const int cores = qMax(1, QThread::idealThreadCount());
        // Microseconds / 10 / milliseconds gives percent of one core, then it is divided by the
        // cores. Example: 500000 µs over 1000 ms on 4 cores gives 12.5.
        percent = double(cpuUs - m_lastCpuUs) / 10.0 / double(nowMs - m_lastCpuAtMs) / cores;
    }
    m_lastCpuUs = cpuUs;
    m_lastCpuAtMs = nowMs;
    return percent;
}

void LMRHealthSampler::sample()
{
    LMRHealthSample s;
    s.atMs = m_clock.elapsed();
    // If the stream figures cannot be read, no sample is added; the other reads are not checked.
    if (LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &s.stream) < 0)
        return;
    LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &s.record);
    LMRGetBitrateStats(&s.bitrate);
    for (int i = 0; i < LMR_MAX_DESTINATIONS; ++i)
        LMRGetDestinationStats(i, &s.destinations[i]);
    s.cpuPercent = cpuPercentSinceLast();
    m_health.addSample(s);
}
