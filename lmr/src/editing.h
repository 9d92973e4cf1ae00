#pragma once

namespace lmr {
namespace editing {

struct Box
{
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Handles of a selection frame, clockwise from the top-left corner.
enum Handle { NoHandle = 0, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

bool isCorner(int handle);

// The handle of box under the point, within tolerance (canvas pixels) of its centre; NoHandle if none.
int handleAt(const Box &box, double px, double py, double tolerance);

// The edges a handle moves.
struct Edges
{
    bool left = false, top = false, right = false, bottom = false;
};
Edges edgesOf(int handle);

// Box moved by (dx, dy); with snap, edges within snapDistance of the canvas edges stick to them.
Box moveBox(const Box &start, double dx, double dy, bool snap, double snapDistance, double canvasW,
            double canvasH);

// Box with the handle dragged by (dx, dy), the opposite side anchored. Corners keep the box's
// aspect ratio unless freeAspect; edges stretch one side. Never smaller than minSize.
Box resizeBox(const Box &start, int handle, double dx, double dy, bool freeAspect, bool snap,
              double snapDistance, double canvasW, double canvasH, double minSize);

} // namespace editing
} // namespace lmr
