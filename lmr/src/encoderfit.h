#pragma once

#include <cstdint>
#include <lmr/lmr.h>
#include <string>

namespace lmr {

// How hard x264 may work on this machine, chosen at each encoder start. Only the preset and the
// frame threads change: the output size, rate and bitrate the user chose stay as they are.
struct EncoderFit
{
    int preset = LMR_ENCODER_PRESET_VERYFAST;
    int threads = 0; // x264 frame threads; 0 leaves the count to x264
};

// The render thread's share of the frame interval from which x264 steps down one preset: the
// measure is taken before the outputs run, and their colour conversion and read-back add about
// two thirds to it on a GPU-less machine.
constexpr double kTightRenderShare = 0.5;
// From this many cores up, x264 and the render threads do not compete and x264 decides alone.
constexpr unsigned kPlentyOfCores = 8;

// cores: hardware threads (0 unknown); renderNs: libobs' average time to render a frame;
// frameNs: the frame interval. Never below superfast: ultrafast drops CABAC and the deblocking
// filter, and its blocks show at streaming bitrates.
EncoderFit fitEncoder(unsigned cores, uint64_t renderNs, uint64_t frameNs);

// The x264 options of the fit ("" when x264 decides). A fitted encoder also runs its look-ahead in
// the encoding thread: x264's own look-ahead thread buffers threads + B-frames more frames (about
// 9 MB at 720p) and only competes for the same cores; the picture does not change.
std::string x264Options(const EncoderFit &fit);

// The x264 preset name for LMR_ENCODER_PRESET_* ("veryfast" for anything else).
const char *presetName(int preset);

} // namespace lmr
