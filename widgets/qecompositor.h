#pragma once

// Whether a compositing manager draws translucent windows on this display. Without one (plain X11
// window managers, many remote desktops and virtual displays) their transparent pixels show black.
bool qeCompositingActive();
