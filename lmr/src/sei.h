#pragma once

// User data carried in the outgoing H.264 video: SEI NAL units of type "user data unregistered"
// (payload type 5) tagged with our UUID, and the schedule that decides which frames carry them.
// Nothing here depends on libobs, so it is tested on its own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace lmr {

using SeiBytes = std::vector<uint8_t>;

// Tags our messages among other user data in the stream (9b654105-e450-4f04-862a-c790ff5d6cdb).
extern const uint8_t kSeiUuid[16];

// Largest message accepted: every carrying frame grows by this much.
constexpr int kSeiMaxDataBytes = 16384;

// Inserts emulation-prevention bytes (0x03) so that the payload can never imitate a start code.
SeiBytes seiEscape(const uint8_t *rbsp, size_t size);

// A complete SEI NAL unit (header byte first, no start code) with one user-data-unregistered
// message per entry of messages. Empty when there is nothing to carry.
SeiBytes seiNal(const std::vector<SeiBytes> &messages);

// Where a NAL unit may go into an Annex-B access unit: the start of the start code of its first
// slice, so the SEI follows any SPS/PPS/SEI already there. -1 when au is not Annex-B or holds no slice.
std::ptrdiff_t seiInsertPoint(const uint8_t *au, size_t size);

// au with nal (given a 4-byte start code) placed at pos, a value from seiInsertPoint.
void seiSplice(const uint8_t *au, size_t size, std::ptrdiff_t pos, const SeiBytes &nal, SeiBytes *out);

// The messages waiting to go into the video. push() comes from the caller's thread, take() from the
// encoder's; both are safe to call concurrently.
//
// A message goes into the first frame taken after push(), then into every keyframe and at least
// once every kRepeatMs, until expirySeconds after push(). expirySeconds <= 0: the next frame only.
// A message is carried at least once even if its time ran out before a frame came.
class SeiSchedule
{
public:
    using Clock = std::function<int64_t()>; // milliseconds, monotonic

    static constexpr int64_t kRepeatMs = 1000;
    static constexpr size_t kMaxActive = 16;

    // No clock: the steady clock.
    explicit SeiSchedule(Clock clock = Clock());

    // LMR_OK; LMR_ERROR_INVALID_ARGUMENT for NULL data or a length outside 1..kSeiMaxDataBytes;
    // LMR_ERROR_FAILED when kMaxActive messages are already active. The same bytes again replace
    // the earlier message (its expiry restarts and it goes into the next frame).
    int push(const char *data, int length, int expirySeconds);

    // The messages the frame being encoded now must carry, in the order they were pushed. Drops
    // what has expired.
    std::vector<SeiBytes> take(bool keyframe);

    void clear();

    // Cheap check for the encoder's hot path.
    bool idle() const { return m_active.load(std::memory_order_acquire) == 0; }

private:
    struct Message
    {
        SeiBytes data;
        int64_t deadline = 0;
        int64_t lastSent = 0;
        bool sent = false;
        bool once = false;
    };

    Clock m_clock;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    std::atomic<size_t> m_active{0};
};

} // namespace lmr
