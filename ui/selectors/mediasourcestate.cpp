/*
 * Helpers working on a QJsonObject state owned by the file and stream selectors. The expected
 * order is openExisting, then any number of apply calls, then finish on Save or cancel on Cancel.
 * localFile picks the input key pair, "filePath"/"lastFilePath" for files and
 * "streamUrl"/"lastStreamUrl" for streams, so the same state keeps only one kind. The engine calls
 * act on its selected source, so each helper selects the source it means first.
 */
#include "mediasourcestate.h"

#include "lmrobsservice.h"
#include "selectorrecords.h"

namespace LMRMediaState {

const QString KeyEditMode = QStringLiteral("editMode");
const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyFirstSourceName = QStringLiteral("firstSourceName");
const QString KeyFixedSourceName = QStringLiteral("fixedSourceName");

QString inputKey(bool localFile)
{
    return localFile ? QStringLiteral("filePath") : QStringLiteral("streamUrl");
}

QString lastInputKey(bool localFile)
{
    return localFile ? QStringLiteral("lastFilePath") : QStringLiteral("lastStreamUrl");
}

bool openExisting(LMROBSService *service, QJsonObject &state, const QString &sourceName, bool localFile)
{
    // Set first, so an empty name or a failed lookup leaves the state in add mode.
    state.insert(KeyEditMode, false);
    if (sourceName.isEmpty()) {
        return false;
    }
    int type = -1;
    void *record = nullptr;
    bool found = false;
    if (service->getSourceSettingByName(sourceName, &type, &record)) {
        if (type == LMR_SOURCE_MEDIA && record) {
            const auto *media = static_cast<const LMRMediaSettings *>(record);
            // A null input becomes an empty string. Any record the lookup returns is freed below,
            // whatever its type.
            const QString input = QString::fromUtf8(media->input ? media->input : "");
            state.insert(KeyLastSourceName, sourceName);
            state.insert(KeySourceName, sourceName);
            state.insert(lastInputKey(localFile), input);
            state.insert(inputKey(localFile), input);
            found = true;
        }
        service->deleteSourceSetting(type, record);
    }
    state.insert(KeyEditMode, found);
    if (found) {
        service->selectSource(sourceName);
    }
    return found;
}

Apply apply(LMROBSService *service, QJsonObject &state, const QString &input, bool localFile,
            const QString &itemName, int slot)
{
    // Example: with no input stored yet, an empty input equals the empty stored value and returns
    // Unchanged without touching the engine.
    if (input == state.value(inputKey(localFile)).toString()) {
        return Unchanged;
    }
    const bool editing = state.value(KeyEditMode).toBool();
    LMRMediaRecord media(input, localFile, !editing);
    const QString fixed = state.value(KeyFixedSourceName).toString();
    // A fixed name always wins over the generated one.
    const QString name =
        fixed.isEmpty() ? LMROBSService::makeSourceName(LMR_SOURCE_MEDIA, media.record(), itemName) : fixed;
    if (editing) {
        // The source being worked on may not be current any more (a click in the preview).
        QString current = state.value(KeyLastSourceName).toString();
        // In add mode no Last name exists, so the source this state created is used instead.
        if (current.isEmpty()) {
            current = state.value(KeyFirstSourceName).toString();
        }
        service->selectSource(current);
        // On failure the state is left as it was, so the previous input still counts as current.
        if (service->updateSourceSetting(LMR_SOURCE_MEDIA, media.record()) < 0) {
            return Failed;
        }
    } else {
        // Created once; edit mode then routes later inputs to an update.
        if (service->createSource(LMR_SOURCE_MEDIA, name, media.record(), 1, slot) < 0) {
            return Failed;
        }
        state.insert(KeyFirstSourceName, name);
        state.insert(KeyEditMode, true);
    }
    // The stored name may now differ from the engine's; finish renames the source.
    state.insert(KeySourceName, name);
    state.insert(inputKey(localFile), input);
    return Applied;
}

void finish(LMROBSService *service, const QJsonObject &state)
{
    const QString name = state.value(KeySourceName).toString();
    // The engine still knows the source under the name it had when opened or created.
    QString current = state.value(KeyLastSourceName).toString();
    if (current.isEmpty()) {
        current = state.value(KeyFirstSourceName).toString();
    }
    // With a fixed name, or an unchanged generated one, the names are equal and no rename happens.
    if (!current.isEmpty() && current != name) {
        service->renameSource(current, name);
    }
    service->selectSource(name);
}

void cancel(LMROBSService *service, const QJsonObject &state, bool localFile, int slot)
{
    const QString lastName = state.value(KeyLastSourceName).toString();
    const QString lastInput = state.value(lastInputKey(localFile)).toString();
    if (!lastName.isEmpty()) {
        // The opened input is written back only if it is known and was changed.
        if (!lastInput.isEmpty() && lastInput != state.value(inputKey(localFile)).toString()) {
            service->selectSource(lastName);
            LMRMediaRecord media(lastInput, localFile, false);
            service->updateSourceSetting(LMR_SOURCE_MEDIA, media.record());
        }
        service->selectSource(lastName);
        return;
    }
    const QString created = state.value(KeyFirstSourceName).toString();
    // Nothing was created and nothing was opened, so there is nothing to undo.
    if (created.isEmpty()) {
        return;
    }
    // When the caller gave a slot, the source is removed through that slot; otherwise it is
    // selected and removed as the current one.
    if (slot >= 0) {
        service->removeSourceX(slot);
    } else {
        service->selectSource(created);
        service->removeCurrentSource();
    }
}

} // namespace LMRMediaState
