/*
 * Helpers the capture selectors call around the engine service: readEdited reads the settings of
 * the source being edited, fillList rebuilds a list widget and picks a row, and finish tidies the
 * engine's sources when the dialog closes.
 */
#include "selectorcapture.h"

#include "lmrobsservice.h"

#include <QDialog>
#include <QListWidget>
#include <QSignalBlocker>

QString LMRSelectorCapture::text(const char *engineText)
{
    return QString::fromUtf8(engineText ? engineText : "");
}

bool LMRSelectorCapture::readEdited(LMROBSService *service, const QString &sourceName, int type,
                                    const std::function<void(const void *record)> &read)
{
    // An empty name means adding, so the engine is not asked.
    if (sourceName.isEmpty())
        return false;
    bool edited = false;
    int foundType = -1;
    void *record = nullptr;
    if (service->getSourceSettingByName(sourceName, &foundType, &record)) {
        if (foundType == type && record) {
            read(record);
            edited = true;
        }
        // The record is given back whatever its type, so `read` must not keep it.
        service->deleteSourceSetting(foundType, record);
    }
    if (edited)
        service->selectSource(sourceName);
    return edited;
}

void LMRSelectorCapture::fillList(QListWidget *list, const QStringList &names,
                                  const std::function<bool(int row)> &isWanted, bool opening)
{
    // The first row isWanted accepts wins; it is selected while signals are blocked, so it sends
    // no selection signal.
    int matched = -1;
    {
        const QSignalBlocker blocker(list);
        list->clear();
        for (int i = 0; i < names.size(); ++i) {
            list->addItem(names.at(i));
            if (matched < 0 && isWanted(i))
                matched = i;
        }
        if (matched >= 0)
            list->setCurrentRow(matched);
    }
    // This runs outside the blocker, so this fallback selection does signal.
    if (matched < 0 && opening && list->count() > 0)
        list->setCurrentRow(0);
}

void LMRSelectorCapture::finish(LMROBSService *service, int result, const QString &previewSource,
                                const QString &name, const QString &current, bool adding,
                                const std::function<void()> &restoreLast)
{
    // The list's preview source goes first, so what stays selected is the edited source.
    if (service->sourceExists(previewSource)) {
        service->selectSource(previewSource);
        service->removeCurrentSource();
    }
    if (result == QDialog::Accepted) {
        if (!current.isEmpty() && current != name)
            service->renameSource(current, name);
        service->selectSource(name);
    } else if (!adding) {
        service->selectSource(current);
        restoreLast();
    } else if (!current.isEmpty()) {
        service->selectSource(current);
        service->removeCurrentSource();
    }
}
