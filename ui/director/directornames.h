#pragma once

#include <QString>
#include <QStringList>

// Names of the director's five slots (index 0..4, shown as 1..5) and the "SourceX" bits that
// record which slots hold a video.
namespace LMRDirectorNames {

const int SlotCount = 5;

// "LMR_PROGRAM_VIDEO_<n>" / "default_image_X<n>" with n = slot + 1.
QString videoSourceName(int slot);
QString placeholderName(int slot);
bool isPlaceholderName(const QString &name);
// The slot of a video source name, or -1.
int slotOfVideoSource(const QString &name);

// The five names the engine starts with: a slot whose bit is set starts with its video.
QStringList slotNames(int sourceX);
// sourceX with bit `slot` set or cleared.
int withSlotBit(int sourceX, int slot, bool hasVideo);

} // namespace LMRDirectorNames
