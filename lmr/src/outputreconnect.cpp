// Reconnection of a dropped stream: attempts with growing waits, on the output's own thread.
#include "outputs.h"
#include "seiencoder.h"

#include <algorithm>
#include <lmr/lmr.h>
#include <unistd.h>

namespace lmr {

int Outputs::reconnectDelayMs(int attempt)
{
    // Waits grow linearly and are capped. Attempts 0 and 1 wait one step, attempt n waits n steps,
    // until the maximum delay is reached.
    return std::min(std::max(attempt, 1) * kReconnectStepMs, kReconnectMaxDelayMs);
}

// The caller holds m_statsMutex. Once the window since m_outageStart has passed, it gives up and
// returns false. Otherwise it sets the next due time and wakes the loop.
bool Outputs::scheduleReconnectLocked()
{
    const Clock::time_point now = Clock::now();
    if (now - m_outageStart >= std::chrono::milliseconds(kReconnectWindowMs))
        return false;
    ++m_attempt;
    m_attemptDelayMs = reconnectDelayMs(m_attempt);
    m_attemptDue = now + std::chrono::milliseconds(m_attemptDelayMs);
    m_attemptPending = true;
    m_reconnectWake.notify_all();
    return true;
}

// Runs holding m_statsMutex, which it releases only while waiting and around libobs calls. After
// every wake it rechecks, since the plan may have changed meanwhile.
void Outputs::reconnectLoop()
{
    std::unique_lock<std::mutex> lock(m_statsMutex);
    while (!m_reconnectQuit) {
        if (!m_attemptPending) {
            m_reconnectWake.wait(lock);
            continue;
        }
        if (Clock::now() < m_attemptDue) {
            m_reconnectWake.wait_until(lock, m_attemptDue);
            continue;
        }
        m_attemptPending = false;
        m_attemptInFlight = true;
        lock.unlock();
        // libobs lets go of a stopped output a moment after its stop signal.
        for (int i = 0; i < 300 && obs_output_active(m_stream); ++i)
            usleep(10 * 1000);
        bool started = false;
        bool cancelled;
        {
            std::lock_guard<std::mutex> check(m_statsMutex);
            // Checked again because a stop or quit may have come in while the lock was released.
            cancelled = m_reconnectQuit || m_userStop || m_streamTally.state != LMR_OUTPUT_RECONNECTING;
        }
        if (!cancelled)
            started = obs_output_start(m_stream);
        blog(LOG_INFO, "stream reconnect attempt %d: %s", m_attempt,
             cancelled ? "cancelled"
             : started ? "connecting"
                       : "refused");
        lock.lock();
        m_attemptInFlight = false;
        if (cancelled)
            continue;
        // From here on the output's own signals report progress. A user stop that arrived
        // meanwhile is passed on to the output.
        if (started) {
            // Stopped while this attempt was being made.
            if (m_userStop) {
                lock.unlock();
                obs_output_stop(m_stream);
                lock.lock();
            }
            continue;
        }
        // The attempt was refused and the window is over. The stream ends, and the event is sent
        // outside the lock.
        if (!scheduleReconnectLocked()) {
            m_streamTally.state = LMR_OUTPUT_STOPPED;
            m_streamBusy = false;
            lock.unlock();
            clearSei();
            notify(LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED);
            lock.lock();
        }
    }
}

void Outputs::stopReconnectThread()
{
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_reconnectQuit = true;
        m_attemptPending = false;
        m_reconnectWake.notify_all();
    }
    if (m_reconnectThread.joinable())
        m_reconnectThread.join();
    // Cleared after the join so that a later thread can start.
    m_reconnectQuit = false;
}

} // namespace lmr
