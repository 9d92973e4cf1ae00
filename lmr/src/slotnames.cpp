/*
 * Maps director slots to their source names and back: a name is a prefix plus the 1-based slot
 * number, and slotOf tries the video prefix before the picture prefix.
 */
#include "slotnames.h"

#include <cstring>
#include <lmr/lmr.h>

namespace lmr {
namespace {

const char *const kVideoPrefix = "LMR_PROGRAM_VIDEO_";
const char *const kPicturePrefix = "default_image_X";

// Exactly one character may follow the prefix: "LMR_PROGRAM_VIDEO_3" has size 19 = 18 + 1, and '3'
// gives slot 2; "LMR_PROGRAM_VIDEO_12" and "LMR_PROGRAM_VIDEO_0" are refused.
bool parseSlot(const std::string &name, const char *prefix, int *slot)
{
    size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0 || name.size() != n + 1)
        return false;
    char c = name[n];
    if (c < '1' || c > '0' + LMR_SLOT_COUNT)
        return false;
    *slot = c - '1';
    return true;
}

} // namespace

std::string slotVideoName(int slot)
{
    return kVideoPrefix + std::to_string(slot + 1);
}

std::string slotPictureName(int slot)
{
    return kPicturePrefix + std::to_string(slot + 1);
}

bool slotOf(const std::string &name, int *slot, bool *video)
{
    int s = -1;
    bool v = parseSlot(name, kVideoPrefix, &s);
    if (!v && !parseSlot(name, kPicturePrefix, &s))
        return false;
    if (slot)
        *slot = s;
    if (video)
        *video = v;
    return true;
}

} // namespace lmr
