#pragma once

#include <QString>

// Operating-system specifics of the application shell.

// The per-user folder under which the data folder lives (forward slashes).
QString lmrUserDataLocation();

// Whether the graphics runtime the engine needs can be loaded. Always true where the engine does not
// need a separately installed runtime.
bool lmrGraphicsRuntimeAvailable();

// Where the user can download the graphics runtime (empty where none is needed).
QString lmrGraphicsRuntimeUrl();

// Process-wide memory policy, set first thing in main: large buffers (video frames, textures) go
// straight back to the system when freed instead of staying in the heap.
void lmrTuneMemory();
