#include "directorsourceopener.h"

#include "directorslot.h"
#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "qedialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QInputDialog>
#include <QUrl>

namespace {

DirectorSourceOpener::Opener &customOpener()
{
    static DirectorSourceOpener::Opener opener;
    return opener;
}

int openFile(QWidget *parent, LMRDirectorSlot *slot)
{
    QString path;
    if (QEDialogs::openFile(QCoreApplication::translate("DirectorVideoSourceFrame", "Select media file"), {QStringLiteral("video/mp4"),
                                                               QStringLiteral("video/x-flv"),
                                                               QStringLiteral("video/x-matroska"),
                                                               QStringLiteral("video/quicktime"),
                                                               QStringLiteral("application/octet-stream")},
                            path) != QDialog::Accepted ||
        path.isEmpty()) {
        return QDialog::Rejected;
    }
    if (slot->addMedia(path, true) < 0) {
        LMRAlertDialog::alert(parent, QCoreApplication::translate("DirectorVideoSourceFrame", "Tips"), QCoreApplication::translate("DirectorVideoSourceFrame", "The media file cannot be played."));
        return QDialog::Rejected;
    }
    return QDialog::Accepted;
}

int openNetwork(QWidget *parent, LMRDirectorSlot *slot)
{
    bool ok = false;
    const QString address = QInputDialog::getText(parent, QCoreApplication::translate("DirectorVideoSourceFrame", "Network Source"),
                                                  QCoreApplication::translate("DirectorVideoSourceFrame", "Stream address (rtmp, http or https):"),
                                                  QLineEdit::Normal, QString(), &ok)
                                .trimmed();
    if (!ok || address.isEmpty()) {
        return QDialog::Rejected;
    }
    const QString scheme = QUrl(address).scheme().toLower();
    if (scheme != QLatin1String("rtmp") && scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        LMRAlertDialog::alert(parent, QCoreApplication::translate("DirectorVideoSourceFrame", "Tips"), QCoreApplication::translate("DirectorVideoSourceFrame", "Please enter a valid stream address."));
        return QDialog::Rejected;
    }
    return slot->addMedia(address, false) >= 0 ? QDialog::Accepted : QDialog::Rejected;
}

int openCamera(QWidget *parent, LMRDirectorSlot *slot)
{
    LMROBSService *service = LMROBSService::instance();
    LMRCameraList list{};
    const QString listName = QStringLiteral("CameraSelector");
    const int count = service->createCameraSource(listName, &list, 0, -1);
    int result = QDialog::Rejected;
    if (count > 0 && list.count > 0 && list.items[0].resolutionCount > 0) {
        const LMRCameraItem &item = list.items[0];
        const LMRCameraResolution &mode = item.resolutions[0];
        const QByteArray resolution = QStringLiteral("%1x%2").arg(mode.width).arg(mode.height).toLatin1();
        LMRCameraSettings camera{};
        camera.deviceId = item.id;
        camera.deviceName = item.name;
        camera.resolutionType = 1;
        camera.format = mode.format;
        camera.resolution = resolution.constData();
        camera.frameInterval = mode.frameInterval;
        camera.visible = 1;
        camera.boundType = LMR_BOUND_KEEP_ASPECT;
        result = slot->addCamera(camera) >= 0 ? QDialog::Accepted : QDialog::Rejected;
    }
    LMROBSSourceControl::freeSourceList(LMR_SOURCE_CAMERA, &list);
    // The list source was only needed for the device list.
    if (service->sourceExists(listName)) {
        service->selectSource(listName);
        service->removeCurrentSource();
    }
    if (result != QDialog::Accepted) {
        LMRAlertDialog::alert(parent, QCoreApplication::translate("DirectorVideoSourceFrame", "Tips"), QCoreApplication::translate("DirectorVideoSourceFrame", "No camera found."));
    }
    return result;
}

} // namespace

namespace DirectorSourceOpener {

void setOpener(Opener opener)
{
    customOpener() = std::move(opener);
}

int open(QWidget *parent, Kind kind, LMRDirectorSlot *slot)
{
    if (!slot) {
        return QDialog::Rejected;
    }
    if (customOpener()) {
        return customOpener()(parent, kind, slot);
    }
    switch (kind) {
    case Kind::Camera:
        return openCamera(parent, slot);
    case Kind::File:
        return openFile(parent, slot);
    case Kind::Network:
        return openNetwork(parent, slot);
    }
    return QDialog::Rejected;
}

} // namespace DirectorSourceOpener
