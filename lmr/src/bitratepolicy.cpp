#include "bitratepolicy.h"

#include <algorithm>

namespace lmr {

int BitratePolicy::floorFor(int chosenKbps)
{
    return std::min(chosenKbps, std::max(100, chosenKbps / 5));
}

void BitratePolicy::reset(int chosenKbps, int audioKbps)
{
    *this = BitratePolicy();
    m_chosen = std::max(1, chosenKbps);
    m_audio = std::max(0, audioKbps);
    m_floor = floorFor(m_chosen);
    m_current = m_chosen;
}

int BitratePolicy::linkKbps(long long nowMs) const
{
    if (m_wire.size() < 2)
        return 0;
    const auto &first = m_wire.front();
    const long long ms = nowMs - first.first;
    if (ms <= 0)
        return 0;
    return static_cast<int>((m_wire.back().second - first.second) * 8 / ms);
}

void BitratePolicy::stepDown(const Reading &r)
{
    // What the link carried lately, with room for the backlog to drain; never less than a quarter
    // off, so that a link that measures fast while it fills still gets relief.
    int next = m_current * 3 / 4;
    const int link = linkKbps(r.atMs);
    if (link > 0) {
        next = std::min(next, link * 85 / 100 - m_audio);
        m_knownLinkKbps = link;
    }
    m_current = std::max(next, m_floor);
    m_lastWasDown = true;
    m_lastChangeMs = r.atMs;
    m_backlogAtChange = r.backlogMs;
}

int BitratePolicy::update(const Reading &r)
{
    if (!m_started) {
        m_started = true;
        m_lastDropped = r.dropped;
        m_lastChangeMs = r.atMs;
        m_lastTroubleMs = r.atMs - kProbeHoldMs;
    }
    m_wire.emplace_back(r.atMs, r.bytesOnWire);
    while (m_wire.size() > 2 && r.atMs - m_wire[1].first >= 2000)
        m_wire.pop_front();
    if (r.bytesOnWire < m_wire.front().second) // a new connection counts from zero
        m_wire.assign(1, {r.atMs, r.bytesOnWire});

    const bool dropsGrew = r.dropped > m_lastDropped;
    m_lastDropped = r.dropped;
    const bool congested = r.backlogMs >= kCongestedMs;
    if (dropsGrew || congested) {
        m_lastTroubleMs = r.atMs;
        const bool settled = r.atMs - m_lastChangeMs >= kSettleMs;
        // After a step down the backlog needs time to drain; only a backlog still growing (or new
        // drops) asks for more.
        if (m_current > m_floor &&
            (!m_lastWasDown || (settled && (dropsGrew || r.backlogMs >= m_backlogAtChange))))
            stepDown(r);
        return m_current;
    }
    if (m_current >= m_chosen || r.backlogMs > kClearMs)
        return m_current;
    const long long clearFor = r.atMs - std::max(m_lastTroubleMs, m_lastChangeMs);
    // Steps of a tenth of the chosen bitrate, smaller near the floor so that a probe stays close.
    const int step = std::max(1, std::min(m_chosen / 10, m_current / 4));
    const int next = std::min(m_chosen, m_current + step);
    // Above what the link carried when it last failed, held clear: the link carries more now.
    if (m_knownLinkKbps > 0 && m_current + m_audio > m_knownLinkKbps * 95 / 100 && !m_lastWasDown &&
        clearFor >= kClimbHoldMs)
        m_knownLinkKbps = 0;
    int hold = m_lastWasDown ? kRecoverHoldMs : kClimbHoldMs;
    // A step beyond what the link carried is a probe.
    if (m_knownLinkKbps > 0 && next + m_audio > m_knownLinkKbps * 95 / 100)
        hold = std::max(hold, int(kProbeHoldMs));
    if (clearFor < hold)
        return m_current;
    m_current = next;
    m_lastWasDown = false;
    m_lastChangeMs = r.atMs;
    m_backlogAtChange = r.backlogMs;
    return m_current;
}

} // namespace lmr
