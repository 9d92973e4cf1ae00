#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <obs.hpp>
#include <string>
#include <thread>
#include <vector>

struct LMROutputStats;

namespace lmr {

struct DestinationTarget
{
    std::string server, key;
    bool enabled = true;
};

// Extra RTMP destinations beside the stream target: one output each on the stream's encoders, with
// its own connection, reconnection and figures. Nothing here reaches the stream: a destination that
// fails is retried on this class's own thread for as long as it runs and never sends an event.
class Destinations
{
public:
    Destinations() = default;
    ~Destinations();
    Destinations(const Destinations &) = delete;
    Destinations &operator=(const Destinations &) = delete;

    void setTargets(const std::vector<DestinationTarget> &targets);
    // Starts every enabled destination on the encoders.
    void start(obs_encoder_t *video, obs_encoder_t *audio);
    // Stops them all; returns once none holds the encoders any more (or after a few seconds).
    void stop();
    bool running() const { return m_running; }
    // index as given to setTargets; false outside 0..LMR_MAX_DESTINATIONS-1.
    bool stats(int index, LMROutputStats *out);

private:
    using Clock = std::chrono::steady_clock;
    struct Link
    {
        Destinations *owner = nullptr;
        DestinationTarget target;
        OBSService service;
        OBSOutput output;
        int state = 0; // LMR_OUTPUT_*
        bool runFolded = true;
        bool attemptPending = false;
        int attempt = 0, attemptDelayMs = 0;
        Clock::time_point due, connectedAt;
        long long bytesBase = 0, framesBase = 0, droppedBase = 0;
        std::deque<std::pair<Clock::time_point, long long>> recent;
    };
    static void onStart(void *data, calldata_t *cd);
    static void onStop(void *data, calldata_t *cd);
    void foldRun(Link &l);
    void scheduleLocked(Link &l);
    void loop();

    std::vector<DestinationTarget> m_targets;
    std::vector<std::unique_ptr<Link>> m_links; // one per enabled target, in the targets' order
    std::vector<int> m_linkOfTarget;            // target index -> link index, -1 when disabled
    std::mutex m_control; // one start or stop at a time (the stream's thread and the adapt thread)
    std::atomic<bool> m_running{false};
    std::mutex m_mutex; // guards the links' state and the flags below
    bool m_quit = false;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace lmr
