#pragma once

#include <cstdint>

namespace lmr {

// Placement of a source in a scene, in canvas pixels. The box is axis-aligned and already
// rotated; rotation happens about the box centre.
struct Transform
{
    double x = 0, y = 0, w = 0, h = 0;
    int rotation = 0; // 0, 90, 180 or 270, clockwise
    bool flipH = false, flipV = false;
    int boundType = 1;           // 1 free, 2 keep aspect
    bool sized = false;          // the box fits the content (natural size known or set explicitly)
    bool userSet = false;        // placed by a caller: no automatic fit once the size is known
    uint32_t natW = 0, natH = 0; // natural size the box was made for
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0; // source pixels

    bool rotatedSideways() const { return rotation == 90 || rotation == 270; }
    // Box size before rotation.
    double localW() const { return rotatedSideways() ? h : w; }
    double localH() const { return rotatedSideways() ? w : h; }
};

// Default placement of a source of the type with natural size natW x natH on the canvas:
// overlays (text, image) at natural size in the top-left corner, video fitted and centred.
Transform defaultPlacement(int type, uint32_t natW, uint32_t natH, int canvasW, int canvasH, int boundType);

// Keeps a free-transform box at the same scale when the content's natural size changes.
void followNaturalSize(Transform &t, uint32_t natW, uint32_t natH);

} // namespace lmr
