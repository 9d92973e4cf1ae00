#pragma once

#include <obs.hpp>
#include <string>

namespace lmr {

// A source's settings in the engine's own, persistable form: an obs_data object whose keys are the
// field names of the type's settings record (visibility and bound type live in the scene item).
//
// Each function knows the record layout of every source type and how the type maps onto libobs.
namespace kinds {

bool isKnownType(int type);

// Reads a caller's record. Returns nullptr when the record is unusable for the type.
OBSData configFromRecord(int type, const void *record);
// Merges an update record into a copy of the current config (NULL texts keep the old value).
OBSData mergeRecord(int type, obs_data_t *current, const void *record);

// A malloc'ed record of the type, filled from the config; free with freeRecord().
void *makeRecord(int type, obs_data_t *config, bool visible, int boundType);
void freeRecord(int type, void *record);

// The bound type / visible flag carried by a caller's record (0 / true when the type has none).
int recordBoundType(int type, const void *record);
bool recordVisible(int type, const void *record);

// libobs source id and settings for the config.
const char *obsSourceId(int type);

// Whether the type's picture is drawn into the scene without the sRGB round trip: video, camera and
// capture pictures are large and nearly always opaque, and on a machine without a GPU the round trip
// doubles what their draw costs (a translucent edge, as in a GIF, blends on the stored values, as
// players do). Pictures and text keep it, for their soft edges.
bool drawnDirect(int type);
OBSData obsSettings(int type, obs_data_t *config);

// The text sources' companion filter (background, fixed box, alignment) settings.
OBSData textBoxSettings(obs_data_t *config);

// Where a mobile device pushes its screen for the mobile source.
std::string mobileListenUrl();
int mobileListenPort();

} // namespace kinds
} // namespace lmr
