#pragma once

#include <string>

namespace lmr {

// The names of the director slots' sources: "LMR_PROGRAM_VIDEO_n" for a slot's video and
// "default_image_Xn" for its picture, n = 1..LMR_SLOT_COUNT.
std::string slotVideoName(int slot);
std::string slotPictureName(int slot);
// A slot's source: its slot (0-based) and whether it is the video; false for any other name.
bool slotOf(const std::string &name, int *slot, bool *video);

} // namespace lmr
