#include "lmrstreamhealth.h"

#include <algorithm>

LMRStreamHealth::LMRStreamHealth(QObject *parent) : QObject(parent)
{
}

LMRStreamHealth::Mark LMRStreamHealth::markForShare(double share)
{
    if (share >= kBadShare)
        return Bad;
    if (share >= kWarningShare)
        return Warning;
    return Good;
}

bool LMRStreamHealth::adaptingCanHelp(const LMRHealthSample &sample)
{
    return sample.bitrate.enabled && !sample.bitrate.atFloor;
}

void LMRStreamHealth::reset()
{
    m_samples.clear();
    m_latest = LMRHealthSample();
    m_share = 0;
    m_badSinceMs = -1;
    m_suggested = false;
    if (m_mark != Off) {
        m_mark = Off;
        emit markChanged(m_mark);
    }
}

void LMRStreamHealth::addSample(const LMRHealthSample &sample)
{
    // A restarted output starts its counters again: what came before is of no use.
    if (!m_samples.isEmpty()) {
        const LMROutputStats &last = m_samples.last().stream;
        if (sample.stream.framesSent < last.framesSent ||
            sample.stream.framesRendered < last.framesRendered || sample.atMs < m_samples.last().atMs)
            m_samples.clear();
    }
    m_samples.append(sample);
    m_latest = sample;
    // Keep one reading at or before the window's start as the base of the differences.
    while (m_samples.size() > 2 && sample.atMs - m_samples.at(1).atMs >= m_windowMs)
        m_samples.removeFirst();

    const LMROutputStats &from = m_samples.first().stream;
    const LMROutputStats &to = sample.stream;
    const qint64 lost = (to.framesDropped - from.framesDropped) + (to.framesLagged - from.framesLagged);
    // Lagged frames are repeated, so the output still receives them; rendered ones exclude them.
    const qint64 due = std::max(to.framesSent - from.framesSent, (to.framesRendered - from.framesRendered) +
                                                                     (to.framesLagged - from.framesLagged));
    m_share = due > 0 ? std::min(1.0, std::max(0.0, double(lost) / double(due))) : 0.0;

    Mark mark;
    switch (to.state) {
    case LMR_OUTPUT_RECONNECTING:
        mark = Reconnecting;
        break;
    case LMR_OUTPUT_LIVE:
        mark = markForShare(m_share);
        break;
    default:
        mark = Off;
    }

    // Red while the bitrate can still come down is the engine at work, not yet a reason to stop.
    const bool bad = mark == Bad && !adaptingCanHelp(sample);
    if (!bad) {
        m_badSinceMs = -1;
        m_suggested = false;
    } else if (m_badSinceMs < 0) {
        m_badSinceMs = sample.atMs;
    }

    if (mark != m_mark) {
        m_mark = mark;
        emit markChanged(m_mark);
    }
    emit sampleAdded();
    if (bad && !m_suggested && sample.atMs - m_badSinceMs >= m_badHoldMs) {
        m_suggested = true;
        emit lowerQualitySuggested();
    }
}
