#include "yuvtorgba.h"

#include <algorithm>
#include <cstring>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are packed as little-endian words");

// The row loop is built twice on x86-64, plain and for AVX2, and the loader picks one per machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LMR_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LMR_ROW_CLONES
#endif

namespace lmr {
namespace {

// One output row: the chroma rows already blended vertically, so only the horizontal step is left.
// Written as flat loops over whole rows, in floats and packed 32-bit pixels, so the compiler can
// vectorise them.
LMR_ROW_CLONES void convertRow(const uint8_t *__restrict y, const float *__restrict u,
                               const float *__restrict v, uint32_t width, const YuvToRgb &c,
                               float *__restrict uWide, float *__restrict vWide, uint8_t *__restrict out)
{
    const uint32_t pairs = width / 2;
    for (uint32_t i = 0; i < pairs; ++i) {
        uWide[2 * i] = u[i];
        vWide[2 * i] = v[i];
    }
    const uint32_t chromaWidth = (width + 1) / 2;
    for (uint32_t i = 0; i + 1 < chromaWidth; ++i) {
        uWide[2 * i + 1] = (u[i] + u[i + 1]) * 0.5f;
        vWide[2 * i + 1] = (v[i] + v[i + 1]) * 0.5f;
    }
    // The last column repeats the last chroma sample.
    uWide[width - 1] = u[chromaWidth - 1];
    vWide[width - 1] = v[chromaWidth - 1];

    constexpr float kScale = 1.f / 255.f;
    const float m0 = c.matrix[0] * kScale, m1 = c.matrix[1] * kScale, m2 = c.matrix[2] * kScale;
    const float m4 = c.matrix[4] * kScale, m5 = c.matrix[5] * kScale, m6 = c.matrix[6] * kScale;
    const float m8 = c.matrix[8] * kScale, m9 = c.matrix[9] * kScale, m10 = c.matrix[10] * kScale;
    const float r0 = c.matrix[3] * 255.f + 0.5f, g0 = c.matrix[7] * 255.f + 0.5f,
                b0 = c.matrix[11] * 255.f + 0.5f;
    const float yLow = c.rangeMin[0] * 255.f, yHigh = c.rangeMax[0] * 255.f;
    const float uLow = c.rangeMin[1] * 255.f, uHigh = c.rangeMax[1] * 255.f;
    const float vLow = c.rangeMin[2] * 255.f, vHigh = c.rangeMax[2] * 255.f;
    for (uint32_t x = 0; x < width; ++x) {
        const float yv = std::min(std::max(float(y[x]), yLow), yHigh);
        const float uv = std::min(std::max(uWide[x], uLow), uHigh);
        const float vv = std::min(std::max(vWide[x], vLow), vHigh);
        // In 0..255 with the rounding offset folded in: truncation then rounds to nearest.
        const float r = (m0 * yv + m1 * uv + m2 * vv) * 255.f + r0;
        const float g = (m4 * yv + m5 * uv + m6 * vv) * 255.f + g0;
        const float b = (m8 * yv + m9 * uv + m10 * vv) * 255.f + b0;
        const uint32_t ri = uint32_t(std::min(std::max(r, 0.f), 255.f));
        const uint32_t gi = uint32_t(std::min(std::max(g, 0.f), 255.f));
        const uint32_t bi = uint32_t(std::min(std::max(b, 0.f), 255.f));
        const uint32_t pixel = ri | gi << 8 | bi << 16 | 0xFF000000u; // RGBA in memory order
        std::memcpy(out + 4 * size_t(x), &pixel, 4);
    }
}

// One row's chroma, at its own width and widened to the picture's, reused from row to row.
struct RowScratch
{
    explicit RowScratch(uint32_t width)
        : buffer(2 * ((width + 1) / 2) + 2 * size_t(width)), u(buffer.data()), v(u + (width + 1) / 2),
          uWide(v + (width + 1) / 2), vWide(uWide + width)
    {
    }
    std::vector<float> buffer;
    float *u, *v, *uWide, *vWide;
};

} // namespace

void convertI420ToRgba(const I420Planes &in, const YuvToRgb &colour, uint8_t *out, uint32_t outStride)
{
    if (!in.width || !in.height)
        return;
    const uint32_t chromaWidth = (in.width + 1) / 2;
    const uint32_t chromaHeight = (in.height + 1) / 2;
    RowScratch rows(in.width);
    float *u = rows.u, *v = rows.v;
    for (uint32_t row = 0; row < in.height; ++row) {
        const uint32_t top = row / 2;
        const uint32_t bottom = std::min(top + (row & 1u), chromaHeight - 1);
        const uint8_t *u0 = in.u + size_t(top) * in.uStride;
        const uint8_t *u1 = in.u + size_t(bottom) * in.uStride;
        const uint8_t *v0 = in.v + size_t(top) * in.vStride;
        const uint8_t *v1 = in.v + size_t(bottom) * in.vStride;
        for (uint32_t x = 0; x < chromaWidth; ++x) {
            u[x] = (float(u0[x]) + float(u1[x])) * 0.5f;
            v[x] = (float(v0[x]) + float(v1[x])) * 0.5f;
        }
        convertRow(in.y + size_t(row) * in.yStride, u, v, in.width, colour, rows.uWide, rows.vWide,
                   out + size_t(row) * outStride);
    }
}

void convertYuy2ToRgba(const Yuy2Picture &in, const YuvToRgb &colour, uint8_t *out, uint32_t outStride)
{
    if (!in.width || !in.height)
        return;
    const uint32_t chromaWidth = (in.width + 1) / 2;
    RowScratch rows(in.width);
    float *u = rows.u, *v = rows.v;
    std::vector<uint8_t> luma(in.width);
    for (uint32_t row = 0; row < in.height; ++row) {
        // Y0 U Y1 V per pair of pixels; each row has its own chroma, so only the horizontal step.
        const uint8_t *p = in.data + size_t(row) * in.stride;
        for (uint32_t x = 0; x < in.width; ++x)
            luma[x] = p[2 * x];
        for (uint32_t i = 0; i < chromaWidth; ++i) {
            u[i] = p[4 * i + 1];
            v[i] = p[4 * i + 3];
        }
        convertRow(luma.data(), u, v, in.width, colour, rows.uWide, rows.vWide,
                   out + size_t(row) * outStride);
    }
}

} // namespace lmr
