#pragma once

#include <obs.h>

struct LMRCameraList;

namespace lmr {
namespace camera {

// Lists the V4L2 capture devices with their sizes, pixel formats and frame intervals.
int enumerate(LMRCameraList *list);

// Camera config (record field names) to v4l2_input settings.
void fillObsSettings(obs_data_t *config, obs_data_t *settings);

} // namespace camera
} // namespace lmr
