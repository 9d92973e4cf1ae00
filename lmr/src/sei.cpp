/*
 * Builds H.264 SEI user-data NAL units, places them in access units and schedules which messages
 * each frame carries. seiNal wraps each message with its payload type, its size and kSeiUuid, ends
 * the payload with trailing bits and escapes it. seiInsertPoint finds the first coded slice of an
 * Annex-B access unit, and seiSplice copies the unit with the NAL placed there behind a four-byte
 * start code. SeiSchedule keeps pushed messages under a mutex and mirrors their count in an
 * atomic, so idle() needs no lock.
 */
#include "sei.h"

#include <algorithm>
#include <chrono>
#include <lmr/lmr.h>

namespace lmr {

const uint8_t kSeiUuid[16] = {0x9b, 0x65, 0x41, 0x05, 0xe4, 0x50, 0x4f, 0x04,
                              0x86, 0x2a, 0xc7, 0x90, 0xff, 0x5d, 0x6c, 0xdb};

namespace {

const uint8_t kNalTypeSei = 6;
const uint8_t kPayloadUserDataUnregistered = 5;

// Values of 255 or more take one 0xFF byte per full 255. For example, 300 becomes 0xFF then 45,
// and exactly 255 becomes 0xFF then 0x00.
void appendSeiValue(SeiBytes *rbsp, size_t value)
{
    // payloadType / payloadSize: 0xFF for each full 255, then the remainder.
    for (; value >= 255; value -= 255)
        rbsp->push_back(0xff);
    rbsp->push_back(uint8_t(value));
}

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SeiBytes seiEscape(const uint8_t *rbsp, size_t size)
{
    SeiBytes out;
    // Only a size guess: the vector still grows if more escape bytes are needed.
    out.reserve(size + size / 64 + 4);
    int zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = rbsp[i];
        // After two zero bytes, any byte from 0 to 3 gets a 0x03 in front and the zero count
        // restarts. For example, 00 00 01 becomes 00 00 03 01.
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

SeiBytes seiNal(const std::vector<SeiBytes> &messages)
{
    if (messages.empty())
        return SeiBytes();
    SeiBytes rbsp;
    for (const SeiBytes &m : messages) {
        appendSeiValue(&rbsp, kPayloadUserDataUnregistered);
        // The size counts the 16 UUID bytes as well as the message.
        appendSeiValue(&rbsp, sizeof kSeiUuid + m.size());
        rbsp.insert(rbsp.end(), kSeiUuid, kSeiUuid + sizeof kSeiUuid);
        rbsp.insert(rbsp.end(), m.begin(), m.end());
    }
    rbsp.push_back(0x80); // rbsp_trailing_bits
    // Header byte 6 means nal_ref_idc 0 and NAL type SEI.
    SeiBytes nal{kNalTypeSei};
    const SeiBytes escaped = seiEscape(rbsp.data(), rbsp.size());
    nal.insert(nal.end(), escaped.begin(), escaped.end());
    return nal;
}

std::ptrdiff_t seiInsertPoint(const uint8_t *au, size_t size)
{
    if (!au || size < 4)
        return -1;
    // The unit must open with a three- or four-byte start code, otherwise it is taken for
    // length-prefixed data.
    const bool annexB =
        (au[0] == 0 && au[1] == 0 && au[2] == 1) || (au[0] == 0 && au[1] == 0 && au[2] == 0 && au[3] == 1);
    if (!annexB)
        return -1;
    for (size_t i = 0; i + 3 < size; ++i) {
        if (au[i] != 0 || au[i + 1] != 0 || au[i + 2] != 1)
            continue;
        const uint8_t type = au[i + 3] & 0x1f;
        if (type >= 1 && type <= 5) // coded slice
            return std::ptrdiff_t(i > 0 && au[i - 1] == 0 ? i - 1 : i);
        // Skips the rest of the matched start code; the loop's ++i then lands on the byte after
        // the header.
        i += 2;
    }
    return -1;
}

void seiSplice(const uint8_t *au, size_t size, std::ptrdiff_t pos, const SeiBytes &nal, SeiBytes *out)
{
    static const uint8_t startCode[4] = {0, 0, 0, 1};
    out->clear();
    out->reserve(size + nal.size() + sizeof startCode);
    // The output is the bytes before pos, a four-byte start code, the NAL, then the rest from pos
    // on.
    out->insert(out->end(), au, au + pos);
    out->insert(out->end(), startCode, startCode + sizeof startCode);
    out->insert(out->end(), nal.begin(), nal.end());
    out->insert(out->end(), au + pos, au + size);
}

SeiSchedule::SeiSchedule(Clock clock) : m_clock(clock ? std::move(clock) : Clock(steadyMs))
{
}

int SeiSchedule::push(const char *data, int length, int expirySeconds)
{
    if (!data || length <= 0 || length > kSeiMaxDataBytes)
        return LMR_ERROR_INVALID_ARGUMENT;
    Message m;
    m.data.assign(reinterpret_cast<const uint8_t *>(data), reinterpret_cast<const uint8_t *>(data) + length);
    // An expiry of zero or less makes a one-frame message. Otherwise the deadline is now plus the
    // expiry, e.g. now 1000 ms with 5 s gives 6000.
    m.once = expirySeconds <= 0;
    const int64_t now = m_clock();
    m.deadline = m.once ? now : now + int64_t(expirySeconds) * 1000;

    std::lock_guard<std::mutex> lock(m_mutex);
    auto same = std::find_if(m_messages.begin(), m_messages.end(),
                             [&](const Message &old) { return old.data == m.data; });
    // The same bytes pushed again are removed and appended anew, unsent and with a fresh deadline.
    // This doesn't count against kMaxActive, and the message moves to the end of the order.
    if (same != m_messages.end()) {
        m_messages.erase(same);
    } else if (m_messages.size() >= kMaxActive) {
        return LMR_ERROR_FAILED;
    }
    m_messages.push_back(std::move(m));
    m_active.store(m_messages.size(), std::memory_order_release);
    return LMR_OK;
}

std::vector<SeiBytes> SeiSchedule::take(bool keyframe)
{
    std::vector<SeiBytes> due;
    // Returns before reading the clock or taking the lock when nothing is queued.
    if (idle())
        return due;
    const int64_t now = m_clock();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_messages.begin(); it != m_messages.end();) {
        Message &m = *it;
        // Only messages already carried are dropped for expiry, so an unsent message goes out once
        // even past its deadline.
        if (m.sent && (m.once || now >= m.deadline)) {
            it = m_messages.erase(it);
            continue;
        }
        // A message is due if it was never sent, on a keyframe, or once kRepeatMs have passed.
        // With lastSent 2000, it is due at 3000 but not at 2999.
        if (!m.sent || keyframe || now - m.lastSent >= kRepeatMs) {
            due.push_back(m.data);
            m.sent = true;
            m.lastSent = now;
        }
        // One-frame messages leave the list right after being picked up.
        if (m.once)
            it = m_messages.erase(it);
        else
            ++it;
    }
    m_active.store(m_messages.size(), std::memory_order_release);
    return due;
}

void SeiSchedule::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
    m_active.store(0, std::memory_order_release);
}

} // namespace lmr
