/*
 * Geometry for dragging a selection frame on the canvas. It finds which of the eight handles lies
 * under a point and maps a handle to the edges it moves. It also produces moved or resized boxes,
 * with optional snapping to the canvas edges. resizeBox works on the left, top, right and bottom
 * edges, then rebuilds x, y, w and h with the side opposite the handle anchored.
 */
#include "editing.h"

#include <algorithm>
#include <cmath>

namespace lmr {
namespace editing {

bool isCorner(int handle)
{
    return handle == TopLeft || handle == TopRight || handle == BottomRight || handle == BottomLeft;
}

int handleAt(const Box &b, double px, double py, double tol)
{
    const double xs[3] = {b.x, b.x + b.w / 2, b.x + b.w};
    const double ys[3] = {b.y, b.y + b.h / 2, b.y + b.h};
    // Row-major positions to handles; the centre is not a handle.
    const int ids[3][3] = {
        {TopLeft, Top, TopRight}, {Left, NoHandle, Right}, {BottomLeft, Bottom, BottomRight}};
    int best = NoHandle;
    double bestDist = tol;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (ids[r][c] == NoHandle)
                continue;
            // The point is near a handle when it lies in a square of half-side tolerance around
            // it; because of <=, a tie goes to the later handle in row-major order.
            double d = std::max(std::fabs(px - xs[c]), std::fabs(py - ys[r]));
            if (d <= bestDist) {
                bestDist = d;
                best = ids[r][c];
            }
        }
    return best;
}

Edges edgesOf(int handle)
{
    Edges e;
    e.left = handle == TopLeft || handle == Left || handle == BottomLeft;
    e.right = handle == TopRight || handle == Right || handle == BottomRight;
    e.top = handle == TopLeft || handle == Top || handle == TopRight;
    e.bottom = handle == BottomLeft || handle == Bottom || handle == BottomRight;
    return e;
}

// Snaps at most once per flag: once done is set, later targets that share the flag are left alone.
static double snapped(double v, double target, double distance, bool *done)
{
    if (!*done && std::fabs(v - target) <= distance) {
        *done = true;
        return target;
    }
    return v;
}

Box moveBox(const Box &start, double dx, double dy, bool snap, double dist, double cw, double ch)
{
    Box b = start;
    b.x += dx;
    b.y += dy;
    if (snap) {
        bool sx = false, sy = false;
        b.x = snapped(b.x, 0, dist, &sx);
        // The right edge is tried only if the left did not snap, since sx is shared. Example:
        // canvas 1920, w 100, x 1815, dist 10: the right edge 1915 snaps to 1920, and x becomes
        // 1820.
        b.x = snapped(b.x + b.w, cw, dist, &sx) - b.w;
        b.y = snapped(b.y, 0, dist, &sy);
        b.y = snapped(b.y + b.h, ch, dist, &sy) - b.h;
    }
    return b;
}

Box resizeBox(const Box &s, int handle, double dx, double dy, bool freeAspect, bool snap, double dist,
              double cw, double ch, double minSize)
{
    Edges e = edgesOf(handle);
    double l = s.x, t = s.y, r = s.x + s.w, b = s.y + s.h;
    if (e.left)
        l += dx;
    if (e.right)
        r += dx;
    if (e.top)
        t += dy;
    if (e.bottom)
        b += dy;
    if (snap) {
        bool done = false;
        if (e.left)
            l = snapped(l, 0, dist, &done);
        done = false;
        if (e.right)
            r = snapped(r, cw, dist, &done);
        done = false;
        if (e.top)
            t = snapped(t, 0, dist, &done);
        done = false;
        if (e.bottom)
            b = snapped(b, ch, dist, &done);
    }
    double w = std::max(minSize, r - l), h = std::max(minSize, b - t);
    if (isCorner(handle) && !freeAspect && s.w > 0 && s.h > 0) {
        // The larger relative change wins; the other side follows the start aspect ratio.
        double sx = w / s.w, sy = h / s.h;
        // Example: a 100x50 start dragged to 150x60 gives factors 1.5 and 1.2; k is 1.5, so the
        // box becomes 150x75.
        double k = std::max(sx, sy);
        w = std::max(minSize, s.w * k);
        h = std::max(minSize, s.h * k);
    }
    Box out;
    out.w = w;
    out.h = h;
    // The anchored side stays put: dragging a left handle keeps the right edge at s.x + s.w.
    out.x = e.left ? s.x + s.w - w : s.x;
    out.y = e.top ? s.y + s.h - h : s.y;
    return out;
}

} // namespace editing
} // namespace lmr
