#pragma once

#include <cstdint>

namespace lmr {

// One 4:2:0 picture in three 8-bit planes; the chroma planes are (width + 1) / 2 by (height + 1) / 2.
struct I420Planes
{
    const uint8_t *y = nullptr;
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    uint32_t yStride = 0;
    uint32_t uStride = 0;
    uint32_t vStride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// One 4:2:2 picture packed as Y0 U Y1 V, the usual format of USB cameras; rows are
// (width + 1) / 2 * 4 bytes or more.
struct Yuy2Picture
{
    const uint8_t *data = nullptr;
    uint32_t stride = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The colour maths libobs applies to a decoded frame: the values, scaled to 0..1, are clamped to the
// range, then multiplied by the row-major 4×4 matrix (rgb = M · (y, u, v, 1)).
struct YuvToRgb
{
    float matrix[16] = {};
    float rangeMin[3] = {};
    float rangeMax[3] = {1.f, 1.f, 1.f};
};

// Converts to opaque RGBA the way libobs' own GPU pass does: chroma sited at the top left of its 2×2
// block, interpolated linearly in between, each channel rounded to the nearest 8-bit value.
void convertI420ToRgba(const I420Planes &in, const YuvToRgb &colour, uint8_t *out, uint32_t outStride);
// The same for packed 4:2:2: chroma sited at the left of its pair, interpolated across only.
void convertYuy2ToRgba(const Yuy2Picture &in, const YuvToRgb &colour, uint8_t *out, uint32_t outStride);

} // namespace lmr
