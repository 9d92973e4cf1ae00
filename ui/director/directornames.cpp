/*
 * Builds the engine-side names of slot videos and placeholder pictures, and turns the SourceX bit
 * mask into the list of names the engine starts with. Slots are zero-based in code and one-based
 * in names.
 */
#include "directornames.h"

namespace {
const char *const VideoPrefix = "LMR_PROGRAM_VIDEO_";
const char *const PlaceholderPrefix = "default_image_X";
} // namespace

namespace LMRDirectorNames {

QString videoSourceName(int slot)
{
    return QLatin1String(VideoPrefix) + QString::number(slot + 1);
}

QString placeholderName(int slot)
{
    return QLatin1String(PlaceholderPrefix) + QString::number(slot + 1);
}

bool isPlaceholderName(const QString &name)
{
    return name.startsWith(QLatin1String(PlaceholderPrefix));
}

int slotOfVideoSource(const QString &name)
{
    // Each generated name is compared exactly, so only the names of slots 0..4 match; a name
    // ending in 6, or with a trailing space, yields -1.
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (name == videoSourceName(slot)) {
            return slot;
        }
    }
    return -1;
}

QStringList slotNames(int sourceX)
{
    QStringList names;
    for (int slot = 0; slot < SlotCount; ++slot) {
        // Example: sourceX 5 (bits 0 and 2) gives video names for slots 1 and 3 and placeholder
        // names for slots 2, 4 and 5.
        names << ((sourceX & (1 << slot)) ? videoSourceName(slot) : placeholderName(slot));
    }
    return names;
}

int withSlotBit(int sourceX, int slot, bool hasVideo)
{
    // An out-of-range slot leaves the mask unchanged instead of setting bits beyond the five
    // slots.
    if (slot < 0 || slot >= SlotCount) {
        return sourceX;
    }
    return hasVideo ? (sourceX | (1 << slot)) : (sourceX & ~(1 << slot));
}

} // namespace LMRDirectorNames
