#pragma once

// A small H.264 reader for the SEI tests, written from the bitstream rules and independent of the
// code under test: splits Annex-B and FLV video, strips emulation prevention, reads SEI messages.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace seitest {

using Bytes = std::vector<uint8_t>;

struct SeiMessage
{
    int type = -1;
    Bytes payload;
};

// NAL unit bytes with the emulation-prevention bytes (00 00 03 -> 00 00) removed.
inline Bytes unescape(const uint8_t *data, size_t size)
{
    Bytes out;
    out.reserve(size);
    int zeros = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        out.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

inline Bytes unescape(const Bytes &nal)
{
    return unescape(nal.data(), nal.size());
}

// The messages of an SEI NAL unit (header byte included). False when it is malformed: wrong
// header, a size running past the end, missing or bad trailing bits.
inline bool parseSei(const Bytes &nal, std::vector<SeiMessage> *messages)
{
    messages->clear();
    if (nal.empty() || (nal[0] & 0x1f) != 6 || (nal[0] & 0x80))
        return false;
    const Bytes rbsp = unescape(nal.data() + 1, nal.size() - 1);
    size_t i = 0;
    auto readValue = [&](int *value) {
        *value = 0;
        while (i < rbsp.size() && rbsp[i] == 0xff) {
            *value += 255;
            ++i;
        }
        if (i >= rbsp.size())
            return false;
        *value += rbsp[i++];
        return true;
    };
    // more_rbsp_data(): anything before the final 0x80 stop byte
    while (i < rbsp.size() && !(i + 1 == rbsp.size() && rbsp[i] == 0x80)) {
        SeiMessage m;
        int size = 0;
        if (!readValue(&m.type) || !readValue(&size) || i + size_t(size) > rbsp.size())
            return false;
        m.payload.assign(rbsp.begin() + i, rbsp.begin() + i + size);
        i += size_t(size);
        messages->push_back(std::move(m));
    }
    return i + 1 == rbsp.size() && rbsp[i] == 0x80;
}

// The user-data-unregistered payloads carrying uuid, without the uuid.
inline std::vector<std::string> userData(const std::vector<SeiMessage> &messages, const uint8_t uuid[16])
{
    std::vector<std::string> out;
    for (const SeiMessage &m : messages) {
        if (m.type != 5 || m.payload.size() < 16 || !std::equal(uuid, uuid + 16, m.payload.begin()))
            continue;
        out.emplace_back(m.payload.begin() + 16, m.payload.end());
    }
    return out;
}

struct AnnexBNal
{
    size_t startCodeAt = 0;
    int startCodeLength = 0;
    Bytes nal;
};

// Splits an Annex-B byte stream; empty when it does not start with a start code.
inline std::vector<AnnexBNal> splitAnnexB(const Bytes &stream)
{
    std::vector<size_t> starts; // positions of 00 00 01
    for (size_t i = 0; i + 2 < stream.size();) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i);
            i += 3;
        } else {
            ++i;
        }
    }
    std::vector<AnnexBNal> nals;
    if (starts.empty() || starts[0] > 1 || (starts[0] == 1 && stream[0] != 0))
        return nals;
    for (size_t k = 0; k < starts.size(); ++k) {
        AnnexBNal n;
        const bool zeroByte = starts[k] > 0 && stream[starts[k] - 1] == 0;
        n.startCodeAt = starts[k] - (zeroByte ? 1 : 0);
        n.startCodeLength = zeroByte ? 4 : 3;
        const size_t begin = starts[k] + 3;
        size_t end = k + 1 < starts.size() ? starts[k + 1] : stream.size();
        while (end > begin && stream[end - 1] == 0)
            --end;
        n.nal.assign(stream.begin() + begin, stream.begin() + end);
        nals.push_back(std::move(n));
    }
    return nals;
}

struct FlvVideoFrame
{
    uint32_t timestampMs = 0;
    bool keyframe = false;
    std::vector<Bytes> nals;
};

// The H.264 frames of an FLV file (AVC NALU packets; length-prefixed NAL units of the size the
// sequence header gives). False when the file is not FLV or a tag is cut short.
inline bool readFlvVideo(const Bytes &flv, std::vector<FlvVideoFrame> *frames)
{
    frames->clear();
    if (flv.size() < 13 || flv[0] != 'F' || flv[1] != 'L' || flv[2] != 'V')
        return false;
    auto be = [&](size_t p, int n) {
        uint32_t v = 0;
        for (int k = 0; k < n; ++k)
            v = (v << 8) | flv[p + k];
        return v;
    };
    size_t p = be(5, 4) + 4;
    int lengthSize = 4;
    while (p + 11 <= flv.size()) {
        const int type = flv[p] & 0x1f;
        const size_t size = be(p + 1, 3);
        const uint32_t ts = be(p + 4, 3) | (uint32_t(flv[p + 7]) << 24);
        const size_t body = p + 11;
        if (body + size > flv.size())
            return !frames->empty(); // the recorder may have been stopped mid-tag
        if (type == 9 && size >= 5 && (flv[body] & 0x0f) == 7) {
            const int packetType = flv[body + 1];
            if (packetType == 0 && size >= 10) {
                lengthSize = (flv[body + 5 + 4] & 3) + 1;
            } else if (packetType == 1) {
                FlvVideoFrame f;
                f.timestampMs = ts;
                f.keyframe = (flv[body] >> 4) == 1;
                size_t q = body + 5;
                while (q + size_t(lengthSize) <= body + size) {
                    const size_t n = be(q, lengthSize);
                    q += size_t(lengthSize);
                    if (q + n > body + size)
                        return false;
                    f.nals.emplace_back(flv.begin() + q, flv.begin() + q + n);
                    q += n;
                }
                frames->push_back(std::move(f));
            }
        }
        p = body + size + 4;
    }
    return true;
}

} // namespace seitest
