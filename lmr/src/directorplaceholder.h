#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lmr {

// The picture an empty director slot shows: a dark panel with the slot's number (1-based on screen).
struct PlaceholderPicture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // top-down rows, 3 bytes per pixel
};

PlaceholderPicture makeSlotPlaceholder(int slot);

// Writes slot's picture into folder (created if needed) as an uncompressed BMP, which libobs' image
// source reads without any codec, and returns its path. An existing file with the expected size is
// reused. Empty on failure.
std::string writeSlotPlaceholder(int slot, const std::string &folder);

} // namespace lmr
