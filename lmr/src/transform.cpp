/*
 * Gives a source its first box on the canvas from its natural size, and rescales a free box when
 * that size changes. Both functions write the rotated, axis-aligned box and the natural size it
 * now stands for.
 */
#include "transform.h"

#include <algorithm>
#include <lmr/lmr.h>

namespace lmr {

Transform defaultPlacement(int type, uint32_t natW, uint32_t natH, int canvasW, int canvasH, int boundType)
{
    Transform t;
    t.boundType = boundType;
    if (!natW || !natH) {
        // Unknown yet: the whole canvas, refined once the content reports its size.
        t.w = canvasW;
        t.h = canvasH;
        return t;
    }
    t.sized = true;
    t.natW = natW;
    t.natH = natH;
    // For a 640 x 480 video on 1920 x 1080, fit = min(3, 2.25), giving 1440 x 1080 at x = 240.
    // Text and images only ever shrink, since s = min(1, fit).
    double fit = std::min(static_cast<double>(canvasW) / natW, static_cast<double>(canvasH) / natH);
    if (type == LMR_SOURCE_TEXT || type == LMR_SOURCE_IMAGE) {
        double s = std::min(1.0, fit);
        t.w = natW * s;
        t.h = natH * s;
        return t;
    }
    t.w = natW * fit;
    t.h = natH * fit;
    t.x = (canvasW - t.w) / 2;
    t.y = (canvasH - t.h) / 2;
    return t;
}

void followNaturalSize(Transform &t, uint32_t natW, uint32_t natH)
{
    if (!natW || !natH)
        return;
    // A box at half its 1280 x 720 content becomes 960 x 540 for 1920 x 1080 content; its top-left
    // corner stays where it was.
    if (t.sized && t.natW && t.natH && t.boundType != LMR_BOUND_KEEP_ASPECT) {
        double sx = t.localW() / t.natW, sy = t.localH() / t.natH;
        double lw = natW * sx, lh = natH * sy;
        double cx = t.x, cy = t.y;
        t.w = t.rotatedSideways() ? lh : lw;
        t.h = t.rotatedSideways() ? lw : lh;
        t.x = cx;
        t.y = cy;
    }
    t.natW = natW;
    t.natH = natH;
    t.sized = true;
}

} // namespace lmr
