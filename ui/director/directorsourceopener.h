#pragma once

#include <QString>
#include <functional>

class LMRDirectorSlot;
class QWidget;

// Opens the editor that puts a video into a director slot under the slot's fixed name. The camera,
// media file and network stream selectors plug in here; until they exist a plain stand-in is used
// (a file dialog, an address prompt, the first camera).
namespace DirectorSourceOpener {

enum class Kind { Camera, File, Network };

// Returns the dialog result (QDialog::Accepted when the slot got its video).
using Opener = std::function<int(QWidget *parent, Kind kind, LMRDirectorSlot *slot)>;

void setOpener(Opener opener); // empty: the built-in stand-ins
int open(QWidget *parent, Kind kind, LMRDirectorSlot *slot);

} // namespace DirectorSourceOpener
