#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class LMROBSService;

class QListWidget;

// What the capture selectors (monitor, window, game window) share: reading the source being
// edited, filling the list of what the engine can capture, and leaving (the list's preview source
// goes, the chosen source is kept, or on Cancel the edited source is restored and an added one
// removed).
namespace LMRSelectorCapture {

// Engine texts may be null.
QString text(const char *engineText);

// When `sourceName` names a source of `type`, `read` gets its settings record (valid only during
// the call) and the source is selected; true then.
bool readEdited(LMROBSService *service, const QString &sourceName, int type,
                const std::function<void(const void *record)> &read);

// Fills `list` with `names` (without selection signals) and selects the row `isWanted` accepts.
// When none does and the dialog is opening, the first row is chosen (with its signal), so that the
// preview shows something at once.
void fillList(QListWidget *list, const QStringList &names, const std::function<bool(int row)> &isWanted,
              bool opening);

// Closes the selection: removes `previewSource`, then on Accepted keeps `current` under `name`;
// otherwise an edited source (`adding` false) is selected and `restoreLast` puts its settings back,
// and an added one is removed.
void finish(LMROBSService *service, int result, const QString &previewSource, const QString &name,
            const QString &current, bool adding, const std::function<void()> &restoreLast);

} // namespace LMRSelectorCapture
