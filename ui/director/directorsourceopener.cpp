/*
 * Routes a slot's add request either to a test opener installed with setOpener or to the camera,
 * file or network selector dialog. The dialog receives the slot index and the slot's fixed source
 * name, so it creates the source under that name. Whatever path is taken, the caller only sees
 * Accepted or Rejected.
 */
#include "directorsourceopener.h"

#include "cameraselectordialog.h"
#include "directorslot.h"
#include "fileselectordialog.h"
#include "lmrobsservice.h"
#include "netstreamselectordialog.h"

#include <QDialog>

namespace {

DirectorSourceOpener::Opener &customOpener()
{
    // Function-local static: empty until setOpener fills it, and it lives for the rest of the
    // process.
    static DirectorSourceOpener::Opener opener;
    return opener;
}

} // namespace

namespace DirectorSourceOpener {

void setOpener(Opener opener)
{
    customOpener() = std::move(opener);
}

int open(const LMRWindowServices &services, QWidget *parent, Kind kind, LMRDirectorSlot *slot)
{
    // A null slot, or one that has not had setSlot yet and so still reports -1, is rejected before
    // any opener runs.
    if (!slot || slot->slot() < 0) {
        return QDialog::Rejected;
    }
    // An installed opener replaces everything below it, including the existing-source check.
    if (customOpener()) {
        return customOpener()(parent, kind, slot);
    }
    const QString fixedName = slot->videoSourceName();
    // Only an empty slot is filled: a video already under the slot's name stays, and the frame's
    // refresh afterwards shows it.
    if (services.engine->sourceExists(fixedName)) {
        return QDialog::Rejected;
    }
    int result = QDialog::Rejected;
    switch (kind) {
    case Kind::Camera:
        result = CameraSelectorDialog::run(services, parent, QString(), slot->slot(), fixedName);
        break;
    case Kind::File:
        result = FileSelectorDialog::run(services, parent, QString(), slot->slot(), fixedName);
        break;
    case Kind::Network:
        result = NetStreamSelectorDialog::run(services, parent, QString(), slot->slot(), fixedName);
        break;
    }
    // Any result other than Accepted, including custom dialog codes, comes back as Rejected.
    return result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}

} // namespace DirectorSourceOpener
