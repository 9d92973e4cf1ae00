// The outputs' figures: state, bytes and rate, frames sent, dropped, lagged and skipped.
#include "outputs.h"

#include <lmr/lmr.h>

namespace lmr {

// Snapshots libobs' global counters, so rendered, lagged and skipped frames count from this start
// only.
void Outputs::beginTally(Tally &t)
{
    t = Tally();
    t.renderedStart = obs_get_total_frames();
    t.laggedStart = obs_get_lagged_frames();
    if (video_t *v = obs_get_video())
        t.skippedStart = video_output_get_skipped_frames(v);
}

// runFolded makes this add a run's counters once; onStreamStart clears it for the next run.
void Outputs::foldRun(Tally &t, obs_output_t *out)
{
    if (t.runFolded || !out)
        return;
    t.bytesBase += static_cast<long long>(obs_output_get_total_bytes(out));
    t.framesBase += obs_output_get_total_frames(out);
    t.droppedBase += obs_output_get_frames_dropped(out);
    t.runFolded = true;
}

// A stopped output reports only its state. The output's live counters are added only while LIVE
// and not yet folded.
void Outputs::fillStats(Tally &t, obs_output_t *out, LMROutputStats *s)
{
    *s = LMROutputStats();
    s->state = t.state;
    if (t.state == LMR_OUTPUT_STOPPED)
        return;
    const Clock::time_point now = Clock::now();
    long long bytes = t.bytesBase;
    s->framesSent = t.framesBase;
    s->framesDropped = t.droppedBase;
    if (t.state == LMR_OUTPUT_LIVE && !t.runFolded && out) {
        bytes += static_cast<long long>(obs_output_get_total_bytes(out));
        s->framesSent += obs_output_get_total_frames(out);
        s->framesDropped += obs_output_get_frames_dropped(out);
        s->connectedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.connectedAt).count();
    }
    s->bytesSent = bytes;
    s->framesRendered = static_cast<long long>(obs_get_total_frames() - t.renderedStart);
    s->framesLagged = static_cast<long long>(obs_get_lagged_frames() - t.laggedStart);
    if (video_t *v = obs_get_video())
        s->framesSkipped = static_cast<long long>(video_output_get_skipped_frames(v) - t.skippedStart);

    // The rate over the last three seconds or so of calls.
    t.recent.emplace_back(now, bytes);
    // Drops the oldest entry while the next one is itself 3 s old. This keeps at least two entries
    // and a span of at least 3 s. For example, 375000 bytes over 3000 ms give 375000 × 8 / 3000 =
    // 1000 kbit/s. If the count falls below the oldest entry, the rate stays 0.
    while (t.recent.size() > 2 && now - t.recent[1].first >= std::chrono::seconds(3))
        t.recent.pop_front();
    const auto &first = t.recent.front();
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - first.first).count();
    if (ms > 0 && bytes >= first.second)
        s->bitrateKbps = static_cast<int32_t>((bytes - first.second) * 8 / ms);

    if (t.state == LMR_OUTPUT_RECONNECTING) {
        s->reconnectAttempt = m_attempt;
        s->reconnectDelayMs = m_attemptDelayMs;
    }
}

// Callbacks on libobs threads update the tallies, so they are read under the lock.
bool Outputs::stats(int which, LMROutputStats *out)
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    if (which == LMR_EVENT_TYPE_STREAM)
        fillStats(m_streamTally, m_stream, out);
    else if (which == LMR_EVENT_TYPE_RECORD)
        fillStats(m_recordTally, m_record, out);
    else
        return false;
    return true;
}

} // namespace lmr
