#pragma once

namespace lmr {

// FFmpeg's decoders (clips, media files) start one frame thread per core plus one. On two cores the
// render thread and x264 already fill both, so those threads only take turns with them, and each
// holds frames of its own (about 8 MB for a 720p clip). Up to this many cores a decoder gets one.
constexpr unsigned kDecoderThreadCores = 2;

// The CPU count FFmpeg's decoders are told, from the count it sees (0 leaves FFmpeg its own).
int decoderCpuCount(int cores);

// Applies decoderCpuCount() to the FFmpeg libobs brought into the process, before any decoder opens.
// Process-wide and idempotent; does nothing when FFmpeg is not there.
void fitDecoders();

} // namespace lmr
