#pragma once

#include <QJsonObject>
#include <QString>

class LMROBSService;

// The working state shared by the file and the network stream selectors, and what they do with
// it in the engine: open on an existing media source, put a file or address into the scene,
// keep it (Save) or undo it (Cancel). The path is kept under "filePath" (file) or "streamUrl"
// (stream), the values when opened under "lastFilePath" / "lastStreamUrl".
namespace LMRMediaState {

extern const QString KeyEditMode;
extern const QString KeySourceName;
extern const QString KeyLastSourceName;
// The name the dialog created its source under (renamed on Save when a later choice renamed it).
extern const QString KeyFirstSourceName;
extern const QString KeyFixedSourceName;

QString inputKey(bool localFile);
QString lastInputKey(bool localFile);

// Fills the "last" and current keys from the named media source and selects it; false (state
// unchanged but "editMode" false) when there is no such media source.
bool openExisting(LMROBSService *service, QJsonObject &state, const QString &sourceName, bool localFile);

enum Apply { Unchanged, Applied, Failed };
// Puts input into the scene: updates the source in edit mode, else creates it (at slot, or on
// top for slot -1) under the fixed name or a generated "Local"/"Network" name of itemName.
Apply apply(LMROBSService *service, QJsonObject &state, const QString &input, bool localFile,
            const QString &itemName, int slot);
// Save: the source gets its final name and is selected.
void finish(LMROBSService *service, const QJsonObject &state);
// Cancel: the input the source had is put back, a source the dialog created is removed (through
// the slot when slot >= 0).
void cancel(LMROBSService *service, const QJsonObject &state, bool localFile, int slot);

} // namespace LMRMediaState
