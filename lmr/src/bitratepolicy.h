#pragma once

#include <deque>
#include <utility>

namespace lmr {

// Picks the video bitrate of a running stream from what its link does: down at once when the data
// waiting to be sent grows or frames are dropped, back up in steps once the link has held. A step
// beyond what the link carried when it last failed is a probe and waits longer, so that a link that cannot
// carry more is not pushed into dropping frames again and again. Pure logic: the caller reads the output and
// sets the encoder.
class BitratePolicy
{
public:
    // What the output reports at one moment.
    struct Reading
    {
        long long atMs = 0;        // a steady clock
        int backlogMs = 0;         // data handed to the output but not yet on the wire, as play time
        long long dropped = 0;     // frames dropped by the network since the stream started
        long long bytesOnWire = 0; // bytes that left the machine since the stream started
    };

    // Backlog above which the link is congested, and under which it is clear.
    static constexpr int kCongestedMs = 300;
    static constexpr int kClearMs = 100;
    // Clear time before a step up while climbing, before the first step after a step down, and
    // before a probe of the level that failed last.
    static constexpr int kClimbHoldMs = 2500;
    static constexpr int kRecoverHoldMs = 8000;
    static constexpr int kProbeHoldMs = 15000;
    // Time a step down needs to show in the backlog before another may follow.
    static constexpr int kSettleMs = 2000;

    // A new stream at chosenKbps of video beside audioKbps of audio.
    void reset(int chosenKbps, int audioKbps);
    // Takes a reading; returns the bitrate to run at from now on.
    int update(const Reading &r);

    int current() const { return m_current; }
    int chosen() const { return m_chosen; }
    int floor() const { return m_floor; }
    bool adapting() const { return m_current < m_chosen; }
    bool atFloor() const { return m_current <= m_floor; }
    // The lowest bitrate it goes to for a chosen one.
    static int floorFor(int chosenKbps);

private:
    void stepDown(const Reading &r);
    int linkKbps(long long nowMs) const;

    int m_chosen = 0, m_audio = 0, m_floor = 0, m_current = 0;
    int m_knownLinkKbps = 0; // what the link carried when it last failed; 0 when unknown
    bool m_lastWasDown = false;
    bool m_started = false;
    long long m_lastChangeMs = 0, m_lastTroubleMs = 0, m_lastDropped = 0;
    int m_backlogAtChange = 0;
    std::deque<std::pair<long long, long long>> m_wire; // (ms, bytes) of the last seconds
};

} // namespace lmr
