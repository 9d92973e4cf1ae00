// Adaptive bitrate: the video encoder's bitrate follows the stream's link while it runs.
//
// libobs' RTMP output can lower the bitrate itself ("dyn_bitrate"), but it does so inside the
// output, on an encoder the recording and the extra destinations share, without telling anyone the
// rate it chose, and climbs back at a pace fixed in the plugin. We keep it off and decide here:
// BitratePolicy reads the data still waiting to be sent (the socket's unsent bytes plus libobs'
// own queue, which it reports as congestion) and the frames the output dropped, and x264 takes the
// new bitrate on the fly through obs_encoder_update.
#include "outputs.h"

#include <linux/sockios.h>
#include <lmr/lmr.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lmr {
namespace {

constexpr int kReadEveryMs = 250;
// libobs' RTMP output drops frames once this much play time waits in its queue (its default);
// its congestion figure is the queue measured against it.
constexpr int kObsDropThresholdMs = 700;

int peerPort(int fd)
{
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM)
        return 0;
    sockaddr_storage peer = {};
    socklen_t peerLen = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
        return 0;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in *>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&peer)->sin6_port);
    return 0;
}

} // namespace

void Outputs::setAdaptive(bool on)
{
    m_adaptive = on;
    std::lock_guard<std::mutex> lock(m_adaptMutex);
    if (!m_adaptThread.joinable()) {
        m_adaptQuit = false;
        m_adaptThread = std::thread(&Outputs::adaptLoop, this);
    }
    m_adaptWake.notify_all();
}

void Outputs::stopAdaptThread()
{
    {
        std::lock_guard<std::mutex> lock(m_adaptMutex);
        m_adaptQuit = true;
        m_adaptWake.notify_all();
    }
    if (m_adaptThread.joinable())
        m_adaptThread.join();
    m_adaptRunning = false;
}

void Outputs::bitrateStats(LMRBitrateStats *out)
{
    *out = LMRBitrateStats();
    out->enabled = m_adaptive ? 1 : 0;
    if (!streaming())
        return;
    std::lock_guard<std::mutex> lock(m_adaptMutex);
    out->chosenKbps = m_chosenKbps;
    out->currentKbps = m_adaptRunning ? m_encoderKbps : m_chosenKbps.load();
    if (m_adaptRunning) {
        out->adapting = m_policy.adapting() ? 1 : 0;
        out->atFloor = m_policy.atFloor() ? 1 : 0;
    }
}

void Outputs::setEncoderBitrate(int kbps)
{
    if (kbps == m_encoderKbps || !m_video)
        return;
    blog(LOG_INFO, "video bitrate %d -> %d kbit/s", m_encoderKbps, kbps);
    OBSDataAutoRelease v = obs_data_create();
    obs_data_set_int(v, "bitrate", kbps);
    obs_data_set_int(v, "buffer_size", kbps);
    obs_encoder_update(m_video, v);
    m_encoderKbps = kbps;
}

long long Outputs::streamSocketBacklog()
{
    const int port = m_streamPort;
    if (port <= 0)
        return -1;
    if (m_streamSocket < 0 || peerPort(m_streamSocket) != port) {
        m_streamSocket = -1;
        const long maxFd = std::min(sysconf(_SC_OPEN_MAX), 4096L);
        for (int fd = 0; fd < maxFd && m_streamSocket < 0; ++fd)
            if (peerPort(fd) == port)
                m_streamSocket = fd;
        if (m_streamSocket < 0)
            return -1;
    }
    int unsent = 0;
    if (ioctl(m_streamSocket, SIOCOUTQ, &unsent) != 0)
        return -1;
    return unsent;
}

void Outputs::adaptLoop()
{
    unsigned run = 0;
    std::unique_lock<std::mutex> lock(m_adaptMutex);
    while (!m_adaptQuit) {
        m_adaptWake.wait_for(lock, std::chrono::milliseconds(kReadEveryMs));
        if (m_adaptQuit)
            break;
        if (!m_streamBusy && m_destinations.running()) {
            // The stream ended on its own (given up, refused): its destinations end with it.
            lock.unlock();
            m_destinations.stop();
            lock.lock();
        }
        const bool on = m_adaptive && m_streamBusy;
        if (!on || run != m_streamRun) {
            // Off, stopped or a new stream: back to the chosen bitrate for whoever still encodes.
            if (m_adaptRunning) {
                setEncoderBitrate(m_chosenKbps);
                m_adaptRunning = false;
            }
            if (!on)
                continue;
        }
        if (!m_adaptRunning) {
            run = m_streamRun;
            m_policy.reset(m_chosenKbps, m_audioKbps);
            m_encoderKbps = m_chosenKbps;
            m_adaptRunning = true;
            m_streamSocket = -1;
        }
        BitratePolicy::Reading r;
        bool live;
        {
            std::lock_guard<std::mutex> stats(m_statsMutex);
            live = m_streamTally.state == LMR_OUTPUT_LIVE && !m_streamTally.runFolded;
            r.dropped = m_streamTally.droppedBase + (live ? obs_output_get_frames_dropped(m_stream) : 0);
            if (live)
                r.bytesOnWire = static_cast<long long>(obs_output_get_total_bytes(m_stream));
        }
        if (!live)
            continue;
        r.atMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
        const long long unsent = std::max(0LL, streamSocketBacklog());
        r.bytesOnWire = std::max(0LL, r.bytesOnWire - unsent);
        const int producedKbps = std::max(1, m_encoderKbps + m_audioKbps);
        r.backlogMs = static_cast<int>(unsent * 8 / producedKbps) +
                      static_cast<int>(obs_output_get_congestion(m_stream) * kObsDropThresholdMs);
        setEncoderBitrate(m_policy.update(r));
    }
}

} // namespace lmr
