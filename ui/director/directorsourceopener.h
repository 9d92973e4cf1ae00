#pragma once

#include <QString>
#include <functional>

class LMRDirectorSlot;
class QWidget;
struct LMRWindowServices;

// Opens the selector that puts a video into a director slot: the camera, media file or network
// stream selector in fixed mode, so the source is named after the slot, created at the slot's
// position and, when cancelled, removed through the slot.
namespace DirectorSourceOpener {

enum class Kind { Camera, File, Network };

// Returns the dialog result (QDialog::Accepted when the slot got its video).
using Opener = std::function<int(QWidget *parent, Kind kind, LMRDirectorSlot *slot)>;

// Tests replace the selectors here; empty: the selectors.
void setOpener(Opener opener);
int open(const LMRWindowServices &services, QWidget *parent, Kind kind, LMRDirectorSlot *slot);

} // namespace DirectorSourceOpener
