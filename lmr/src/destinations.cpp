// Extra destinations: their outputs, their reconnection on one thread, and their figures.
#include "destinations.h"

#include "outputs.h"
#include "ownsources.h"

#include <lmr/lmr.h>
#include <unistd.h>

namespace lmr {

Destinations::~Destinations()
{
    stop();
}

void Destinations::setTargets(const std::vector<DestinationTarget> &targets)
{
    std::lock_guard<std::mutex> control(m_control);
    m_targets = targets;
}

void Destinations::start(obs_encoder_t *video, obs_encoder_t *audio)
{
    // A second start first tears down the previous links, their outputs and the thread.
    stop();
    std::lock_guard<std::mutex> control(m_control);
    m_links.clear();
    // Disabled targets, and targets whose output could not be made, keep -1, so stats reports
    // zeroed figures for them.
    m_linkOfTarget.assign(m_targets.size(), -1);
    for (size_t i = 0; i < m_targets.size(); ++i) {
        if (!m_targets[i].enabled)
            continue;
        std::unique_ptr<Link> l(new Link);
        l->owner = this;
        l->target = m_targets[i];
        OBSDataAutoRelease s = obs_data_create();
        obs_data_set_string(s, "server", l->target.server.c_str());
        obs_data_set_string(s, "key", l->target.key.c_str());
        // Outputs are named by target index from 1, so with targets 0 and 2 enabled the names are
        // lmr_destination_1 and lmr_destination_3.
        const std::string name = "lmr_destination_" + std::to_string(i + 1);
        OBSServiceAutoRelease svc =
            obs_service_create(kStreamServiceId, (name + "_target").c_str(), s, nullptr);
        OBSOutputAutoRelease out = obs_output_create("rtmp_output", name.c_str(), nullptr, nullptr);
        if (!svc || !out) {
            blog(LOG_WARNING, "destination %zu could not be set up", i + 1);
            continue;
        }
        l->service = svc.Get();
        l->output = out.Get();
        signal_handler_t *sh = obs_output_get_signal_handler(l->output);
        // The Link's address is passed as signal data. The unique_ptr keeps that address stable
        // while m_links grows.
        signal_handler_connect(sh, "start", onStart, l.get());
        signal_handler_connect(sh, "stop", onStop, l.get());
        obs_output_set_video_encoder(l->output, video);
        obs_output_set_audio_encoder(l->output, audio, 0);
        obs_output_set_service(l->output, l->service);
        // Turns off libobs' own reconnection; onStop and the thread do all retries.
        obs_output_set_reconnect_settings(l->output, 0, 0);
        m_linkOfTarget[i] = static_cast<int>(m_links.size());
        m_links.push_back(std::move(l));
    }
    if (m_links.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = false;
        // Every destination connects from the thread, so that a slow one holds nothing up here.
        for (auto &l : m_links) {
            l->state = LMR_OUTPUT_CONNECTING;
            l->attemptPending = true;
            // Due now, so the thread's first pass starts each output in turn.
            l->due = Clock::now();
        }
    }
    m_running = true;
    m_thread = std::thread(&Destinations::loop, this);
}

void Destinations::stop()
{
    std::lock_guard<std::mutex> control(m_control);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the join so that loop exits, and so that stop signals arriving from now on
        // mark links stopped instead of scheduling retries.
        m_quit = true;
        m_wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    for (auto &l : m_links)
        if (l->output)
            obs_output_stop(l->output);
    // Waits at most 200 × 20 ms, about 4 s, for every output to let go; any still active is then
    // forced to stop.
    for (int i = 0; i < 200; ++i) {
        bool busy = false;
        for (auto &l : m_links)
            busy = busy || (l->output && obs_output_active(l->output));
        if (!busy)
            break;
        usleep(20 * 1000);
    }
    for (auto &l : m_links) {
        if (!l->output)
            continue;
        if (obs_output_active(l->output))
            obs_output_force_stop(l->output);
        signal_handler_t *sh = obs_output_get_signal_handler(l->output);
        // Disconnected so that no signal reaches a Link after the next start replaces m_links.
        signal_handler_disconnect(sh, "start", onStart, l.get());
        signal_handler_disconnect(sh, "stop", onStop, l.get());
        std::lock_guard<std::mutex> lock(m_mutex);
        foldRun(*l);
        l->state = LMR_OUTPUT_STOPPED;
    }
    m_running = false;
}

void Destinations::foldRun(Link &l)
{
    // runFolded keeps one run's counters from being added to the bases twice, for example once by
    // onStop and again by stop. onStart clears it when a new run begins.
    if (l.runFolded || !l.output)
        return;
    l.bytesBase += static_cast<long long>(obs_output_get_total_bytes(l.output));
    l.framesBase += obs_output_get_total_frames(l.output);
    l.droppedBase += obs_output_get_frames_dropped(l.output);
    l.runFolded = true;
}

void Destinations::scheduleLocked(Link &l)
{
    ++l.attempt;
    // The delay comes from the attempt count. onStart resets that count to 0 on each successful
    // connection.
    l.attemptDelayMs = Outputs::reconnectDelayMs(l.attempt);
    l.due = Clock::now() + std::chrono::milliseconds(l.attemptDelayMs);
    l.attemptPending = true;
    m_wake.notify_all();
}

void Destinations::onStart(void *data, calldata_t *)
{
    Link *l = static_cast<Link *>(data);
    std::lock_guard<std::mutex> lock(l->owner->m_mutex);
    l->state = LMR_OUTPUT_LIVE;
    l->runFolded = false;
    l->connectedAt = Clock::now();
    l->attempt = 0;
    l->attemptDelayMs = 0;
    blog(LOG_INFO, "destination %s connected", obs_output_get_name(l->output));
}

void Destinations::onStop(void *data, calldata_t *cd)
{
    Link *l = static_cast<Link *>(data);
    // The code is only logged; every stop outside shutdown is retried.
    const int code = static_cast<int>(calldata_int(cd, "code"));
    Destinations *self = l->owner;
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->foldRun(*l);
    if (self->m_quit) {
        l->state = LMR_OUTPUT_STOPPED;
        return;
    }
    // Whatever ended it, the destination is tried again while the stream runs.
    blog(LOG_INFO, "destination %s stopped with code %d; retrying", obs_output_get_name(l->output), code);
    l->state = LMR_OUTPUT_RECONNECTING;
    self->scheduleLocked(*l);
}

void Destinations::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        Clock::time_point next = Clock::time_point::max();
        Link *dueLink = nullptr;
        for (auto &l : m_links) {
            if (!l->attemptPending)
                continue;
            // The first due link is served at once. The rest are picked up on later passes, and
            // next holds the earliest future due time.
            if (l->due <= Clock::now()) {
                dueLink = l.get();
                break;
            }
            next = std::min(next, l->due);
        }
        if (!dueLink) {
            if (next == Clock::time_point::max())
                m_wake.wait(lock);
            else
                m_wake.wait_until(lock, next);
            continue;
        }
        dueLink->attemptPending = false;
        obs_output_t *out = dueLink->output;
        // Unlocked while waiting and starting, so that the signal handlers and stats, which take
        // m_mutex, are not held up. The wait is at most 300 × 10 ms, about 3 s.
        lock.unlock();
        // libobs lets go of a stopped output a moment after its stop signal.
        for (int i = 0; i < 300 && obs_output_active(out); ++i)
            usleep(10 * 1000);
        const bool started = obs_output_start(out);
        lock.lock();
        // A start that fails without a stop signal is rescheduled here. During shutdown it is left
        // alone.
        if (!started && !m_quit) {
            dueLink->state = LMR_OUTPUT_RECONNECTING;
            scheduleLocked(*dueLink);
        }
    }
}

bool Destinations::stats(int index, LMROutputStats *out)
{
    if (index < 0 || index >= LMR_MAX_DESTINATIONS || !out)
        return false;
    *out = LMROutputStats();
    std::lock_guard<std::mutex> lock(m_mutex);
    // A valid index with nothing running or no link still succeeds, with all figures zero.
    if (!m_running || index >= static_cast<int>(m_linkOfTarget.size()) || m_linkOfTarget[index] < 0)
        return true;
    Link &l = *m_links[m_linkOfTarget[index]];
    out->state = l.state;
    if (l.state == LMR_OUTPUT_STOPPED)
        return true;
    const Clock::time_point now = Clock::now();
    long long bytes = l.bytesBase;
    out->framesSent = l.framesBase;
    out->framesDropped = l.droppedBase;
    // Live counters are added only while a run is live and not yet folded into the bases.
    // Otherwise the bases already hold them.
    if (l.state == LMR_OUTPUT_LIVE && !l.runFolded) {
        bytes += static_cast<long long>(obs_output_get_total_bytes(l.output));
        out->framesSent += obs_output_get_total_frames(l.output);
        out->framesDropped += obs_output_get_frames_dropped(l.output);
        out->connectedMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - l.connectedAt).count();
    }
    out->bytesSent = bytes;
    // Keeps a window of samples. The front is dropped while the second sample is at least 3 s old,
    // and at least two samples always remain.
    l.recent.emplace_back(now, bytes);
    while (l.recent.size() > 2 && now - l.recent[1].first >= std::chrono::seconds(3))
        l.recent.pop_front();
    const auto &first = l.recent.front();
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - first.first).count();
    // Example: the oldest sample is 3000 ms old at 1,000,000 bytes, and 1,375,000 bytes are sent
    // now; 375,000 × 8 / 3000 gives 1000 kbps. A count below the oldest sample leaves the bitrate
    // at 0.
    if (ms > 0 && bytes >= first.second)
        out->bitrateKbps = static_cast<int32_t>((bytes - first.second) * 8 / ms);
    // Reconnection figures are reported only while the link is not live.
    if (l.state != LMR_OUTPUT_LIVE) {
        out->reconnectAttempt = l.attempt;
        out->reconnectDelayMs = l.attemptDelayMs;
    }
    return true;
}

} // namespace lmr
