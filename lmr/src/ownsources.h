#pragma once

namespace lmr {

// libobs ids of the engine's own object types.
inline constexpr const char *kStreamServiceId = "lmr_rtmp_target";
inline constexpr const char *kBeautyWhiteFilterId = "lmr_beauty_white_filter";
inline constexpr const char *kTextBoxFilterId = "lmr_text_box_filter";
inline constexpr const char *kDirectDrawFilterId = "lmr_direct_draw_filter";
inline constexpr const char *kRgbFramesFilterId = "lmr_rgb_frames_filter";

// Registers the types above; called once after each libobs start-up.
void registerOwnTypes();

} // namespace lmr
