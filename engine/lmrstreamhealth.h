#pragma once

#include <QObject>
#include <QVector>
#include <lmr/lmr.h>

// One reading of the engine's output figures.
struct LMRHealthSample
{
    qint64 atMs = 0; // monotonic time of the reading
    LMROutputStats stream = {};
    LMROutputStats record = {};
    LMRBitrateStats bitrate = {};
    // The extra destinations by their index; a stopped one is not streamed to.
    LMROutputStats destinations[LMR_MAX_DESTINATIONS] = {};
    double cpuPercent = 0; // the program's share of the machine's CPU since the last reading
};

// Judges a broadcast's health from readings of the engine's figures: the share of frames lost to
// the network (dropped) and to rendering (lagged) over a sliding window, "reconnecting" while the
// engine retries, and a suggestion to lower the quality once the health stayed bad for a while
// with nothing left to adapt (adaptive bitrate off, or already at its floor).
// Plain logic: whoever reads the engine feeds it samples.
class LMRStreamHealth : public QObject
{
    Q_OBJECT

public:
    enum Mark { Off, Good, Warning, Bad, Reconnecting };
    Q_ENUM(Mark)

    static constexpr double kWarningShare = 0.01;
    static constexpr double kBadShare = 0.05;

    explicit LMRStreamHealth(QObject *parent = nullptr);

    // The window over which frames are counted (60 s) and how long the health must stay bad
    // before a lower quality is suggested (30 s).
    void setWindowMs(qint64 ms) { m_windowMs = ms; }
    void setBadHoldMs(qint64 ms) { m_badHoldMs = ms; }

    void addSample(const LMRHealthSample &sample);
    // Forgets every reading (a new broadcast).
    void reset();

    Mark mark() const { return m_mark; }
    // Dropped plus lagged frames over the frames due, within the window (0..1).
    double lostShare() const { return m_share; }
    const LMRHealthSample &latest() const { return m_latest; }
    bool hasSample() const { return !m_samples.isEmpty(); }

    // The mark for a share of lost frames.
    static Mark markForShare(double share);
    // The engine can still lower the bitrate for this reading.
    static bool adaptingCanHelp(const LMRHealthSample &sample);

signals:
    void markChanged(int mark);
    void sampleAdded();
    // Emitted once each time the health has stayed bad for the hold time while adapting the
    // bitrate could not help.
    void lowerQualitySuggested();

private:
    QVector<LMRHealthSample> m_samples; // oldest first, within the window (plus one before it)
    LMRHealthSample m_latest;
    Mark m_mark = Off;
    double m_share = 0;
    qint64 m_windowMs = 60000;
    qint64 m_badHoldMs = 30000;
    qint64 m_badSinceMs = -1;
    bool m_suggested = false;
};
