#pragma once

// The engine's boundary: every number and text that comes in through the C interface or from
// the scene file is checked here before it reaches libobs. The interface refuses what does not
// fit (LMR_ERROR_INVALID_ARGUMENT) where the call can fail; a restore clamps instead and says so.
// The limits are documented in lmr.h.

#include "transform.h"

#include <cstddef>
#include <obs.hpp>
#include <string>
#include <vector>

namespace lmr {
namespace bounds {

const int kMinFontSize = 1;
const int kMaxFontSize = 256;
const int kDefaultFontSize = 36;
const int kMaxOutlineSize = 50;
const int kMaxTextBoxSize = 4096;
const size_t kMaxTextBytes = 4096;
const size_t kMaxNameBytes = 1024;
const size_t kMaxPathBytes = 4096;
const int kMaxScrollSpeed = 1000;
const int kMaxCanvasSide = 16384;
// Boxes stay within this many canvas widths (heights) of the canvas.
const double kTransformSpan = 4.0;
// The engine composes and encodes at the output size: no side over 4096 and no more pixels than
// 1920 x 1080 (larger frames stall the software encoder for long seconds at every stop).
const int kMaxOutputSide = 4096;
const long long kMaxOutputPixels = 1920LL * 1080LL;
const int kMinFps = 1, kMaxFps = 120;
const int kMaxVideoBitrate = 100000; // kbit/s
const int kMaxAudioBitrate = 1024;
const int kMaxKeyframeSeconds = 60;

bool validUtf8(const char *text);

// What checking a record found: empty when everything fits.
struct Findings
{
    std::vector<std::string> notes;
    bool ok() const { return notes.empty(); }
    void add(const std::string &note) { notes.push_back(note); }
    std::string text() const;
};

// A source's config (the record's fields). With fix, values are clamped (texts cut, bad
// UTF-8 replaced) and the findings say what changed; without, the config is left alone.
Findings checkSourceConfig(int type, obs_data_t *config, bool fix);
// A filter's record (the LMR_FILTER_* record's fields).
Findings checkFilterRecord(int kind, obs_data_t *record, bool fix);
// The source types and filter kinds of lmr.h.
bool knownSourceType(int type);
bool knownFilterKind(int kind);
// A name given to the engine (source or filter).
bool validName(const char *name);

// Transform of a box in canvas pixels: finite, inside the span, at least 1 x 1, crop margins
// within the natural size and never crossing. Returns true when something had to change.
bool clampTransform(Transform &t, int canvasW, int canvasH);
bool transformInRange(double x, double y, double w, double h, int canvasW, int canvasH);

// The largest texture (and viewport) side the graphics context takes; read once per start.
void readGraphicsLimits();
int maxTextureSide();
// A display's pixel size, 1 .. maxTextureSide().
int clampDisplaySide(double pixels);

} // namespace bounds
} // namespace lmr
