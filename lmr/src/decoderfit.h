#pragma once

namespace lmr {

// FFmpeg's decoders (clips, media files) start one frame thread per core plus one. On two cores the
// render thread and x264 already fill both, so those threads only take turns with them, and each
// holds frames of its own (about 8 MB for a 720p clip). Up to this many cores a decoder gets one.
constexpr int kDecoderThreadCores = 2;

// Tells the FFmpeg libobs brought into the process to count one CPU on such a machine, before any
// decoder opens. Process-wide; does nothing when FFmpeg is not there or the machine has more cores.
void fitDecoders();

} // namespace lmr
