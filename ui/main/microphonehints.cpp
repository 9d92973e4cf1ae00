/*
 * Turns a stream of timed level readings into two kinds of hint. addReading tracks either a muted
 * stretch or an unmuted silent stretch, each holding a start time or -1 for none, and raises a
 * hint through mayRaise and raise once its stretch lasts long enough. restart drops both stretches
 * and the reading window but keeps each hint's last raise time, so the once-a-minute limit still
 * holds after going live again or after a gap in the readings.
 */
#include "microphonehints.h"

LMRMicrophoneHints::LMRMicrophoneHints(QObject *parent) : QObject(parent)
{
}

void LMRMicrophoneHints::setHintEnabled(Hint hint, bool enabled)
{
    m_enabled[hint] = enabled;
}

bool LMRMicrophoneHints::hintEnabled(Hint hint) const
{
    return m_enabled[hint];
}

void LMRMicrophoneHints::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    restart();
}

void LMRMicrophoneHints::restart()
{
    m_lastReadingMs = -1;
    m_mutedReadings.clear();
    m_mutedSinceMs = -1;
    m_silentSinceMs = -1;
}

bool LMRMicrophoneHints::mayRaise(Hint hint, qint64 atMs) const
{
    // A hint never raised (-1) may come at once; one last raised at 10000 ms may come again from
    // 70000 ms.
    return m_enabled[hint] && (m_lastRaisedMs[hint] < 0 || atMs - m_lastRaisedMs[hint] >= kRepeatMs);
}

void LMRMicrophoneHints::raise(Hint hint, qint64 atMs)
{
    m_lastRaisedMs[hint] = atMs;
    emit hintChanged(hint);
}

void LMRMicrophoneHints::addReading(qint64 atMs, float inputPeak, bool muted)
{
    if (!m_live)
        return;
    // A pause in the readings (the engine restarted, the program hung) is no evidence either way.
    if (m_lastReadingMs >= 0 && (atMs < m_lastReadingMs || atMs - m_lastReadingMs > kMaxReadingGapMs))
        restart();
    m_lastReadingMs = atMs;

    if (muted) {
        m_silentSinceMs = -1;
        if (m_mutedSinceMs < 0)
            m_mutedSinceMs = atMs;
        m_mutedReadings.append({atMs, inputPeak >= kSpeechDb});
        // Only readings at most kTalkingMs old stay; the reading just appended is 0 ms old, so the
        // loop never empties the vector and first() stays valid.
        while (atMs - m_mutedReadings.first().atMs > kTalkingMs)
            m_mutedReadings.removeFirst();
        // Speech has pauses: enough of the last seconds count, not every reading.
        const bool longEnough = atMs - m_mutedSinceMs >= kTalkingMs;
        int speech = 0;
        for (const Reading &r : m_mutedReadings)
            speech += r.speech ? 1 : 0;
        // Example: 60 readings in the last 3 s, 30 of them speech, meet the 0.5 share because 30
        // >= 0.5 * 60.
        if (longEnough && speech >= kTalkingShare * m_mutedReadings.size() &&
            mayRaise(MutedWhileTalking, atMs)) {
            raise(MutedWhileTalking, atMs);
            m_mutedReadings.clear();
            m_mutedSinceMs = -1;
        }
        return;
    }

    m_mutedReadings.clear();
    m_mutedSinceMs = -1;
    if (inputPeak >= kSilenceDb) {
        m_silentSinceMs = -1;
        return;
    }
    if (m_silentSinceMs < 0)
        m_silentSinceMs = atMs;
    if (atMs - m_silentSinceMs >= kSilentMs && mayRaise(SilentMicrophone, atMs)) {
        raise(SilentMicrophone, atMs);
        // Restarting the silence at the hint makes the next one wait another full kSilentMs, on
        // top of the kRepeatMs limit.
        m_silentSinceMs = atMs;
    }
}
