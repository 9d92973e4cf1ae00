/*
 * Moves themes between description files and the engine's sources. importTheme reads a description
 * into an LMRThemeDocument, and importDocument creates a media, camera, image or text source for
 * each entry through the service, adds its opacity or scroll filter and scales its frame from the
 * theme's resolution onto the engine canvas. exportTheme goes the other way: it reads each
 * source's settings back, copies image files into the target folder, writes theme.lthm and packs
 * the folder into a zip named after it. Both directions use the same filter names, so filters
 * written on import are found again on export.
 */
#include "lmrobsthemecontrol.h"

#include "lmrobsservice.h"
#include "lmrthemedocument.h"
#include "lmrthemepackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace {

// Source name used to list camera devices; createCamera removes that source again when it did not
// exist before.
const QString CameraListName = QStringLiteral("CameraSelector");

} // namespace

// Fixed filter name shared by import, which writes the filter, and export, which looks it up.
QString LMROBSThemeControl::scrollFilterName()
{
    return QStringLiteral("scroll");
}

QString LMROBSThemeControl::opacityFilterName()
{
    return QStringLiteral("opaque");
}

LMROBSThemeControl::LMROBSThemeControl(LMROBSService *service) : m_service(service)
{
}

// Negative waits become 0, which skips the pause.
void LMROBSThemeControl::setCreationWaits(int mediaMs, int cameraMs)
{
    m_mediaWaitMs = qMax(0, mediaMs);
    m_cameraWaitMs = qMax(0, cameraMs);
}

void LMROBSThemeControl::waitMs(int ms)
{
    // The engine opens files and devices on its own threads; the theme's next steps need them.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

// Only a regular file is read; when reading fails, readFile's reason is passed out, and error may
// be null. Image paths in the theme are resolved against the theme file's own folder.
bool LMROBSThemeControl::importTheme(const QString &path, QString *error)
{
    LMRThemeDocument document;
    QString reason;
    if (!QFileInfo(path).isFile()) {
        reason = LMRThemeDocument::tr("The theme file cannot be read.");
    } else if (LMRThemeDocument::readFile(path, &document, &reason)) {
        importDocument(document, QFileInfo(path).absolutePath());
        return true;
    }
    if (error)
        *error = reason;
    return false;
}

void LMROBSThemeControl::createCamera(const QString &name)
{
    // Remembered so that a list source that already existed is not removed below.
    const bool hadListSource = m_service->sourceExists(CameraListName);
    LMRCameraList list{};
    const int count = m_service->createCamSourceEx(CameraListName, &list, 0, -1);
    // The device list comes with a preview source; the theme does not keep it.
    if (!hadListSource && m_service->sourceExists(CameraListName)) {
        m_service->selectSource(CameraListName);
        m_service->removeCurrentSource();
    }
    // Only the first device is used, and only when it has a non-empty id; with no devices no
    // camera source is created.
    if (count > 0 && list.count > 0 && list.items[0].id && *list.items[0].id) {
        const LMRCameraItem &device = list.items[0];
        LMRCameraSettings record{};
        record.deviceId = device.id;
        record.deviceName = device.name;
        QByteArray resolution;
        if (device.resolutionCount > 0) {
            const LMRCameraResolution &first = device.resolutions[0];
            // The first listed resolution is passed as "WxH", e.g. 1280 and 720 give "1280x720".
            resolution = QByteArray::number(first.width) + 'x' + QByteArray::number(first.height);
            record.resolutionType = 1;
            record.format = first.format;
            record.frameInterval = first.frameInterval;
        }
        // The record only points into device and resolution, which stay alive until createSource
        // has returned.
        record.resolution = resolution.constData();
        record.visible = 1;
        m_service->createSource(LMR_SOURCE_CAMERA, name, &record, 1, -1);
        waitMs(m_cameraWaitMs);
    }
    // The list is freed only when the call did not return a negative count.
    if (count >= 0)
        LMROBSSourceControl::freeSourceList(LMR_SOURCE_CAMERA, &list);
}

// Returns an empty string for every rejected path; the caller then skips the image.
QString LMROBSThemeControl::themeImagePath(const QString &themeFolder, const QString &file)
{
    // A theme's pictures are saved inside its folder ("/logo.png"); a downloaded description must not
    // put any other picture of this computer into the broadcast ("/../../home/x.png", links out).
    const QString folder = QFileInfo(themeFolder).canonicalFilePath();
    // Canonical paths resolve links and are empty for a missing folder, so a theme folder that
    // does not exist rejects every picture.
    if (folder.isEmpty())
        return QString();
    const QString lexical = QDir::cleanPath(folder + QLatin1Char('/') + file);
    // The trailing slash matters: for folder "/a/t", "/a/t2/x.png" starts with "/a/t" but not with
    // "/a/t/". An empty file name cleans to the folder itself and is rejected too.
    if (!lexical.startsWith(folder + QLatin1Char('/')))
        return QString();
    // An existing file is judged where it really is (a link may point out); a missing one stays
    // inside by its name and simply shows nothing.
    const QString real = QFileInfo(lexical).canonicalFilePath();
    if (!real.isEmpty() && !real.startsWith(folder + QLatin1Char('/')))
        return QString();
    // When the file exists its resolved path is returned, so the engine opens the same file that
    // was checked.
    return real.isEmpty() ? lexical : real;
}

void LMROBSThemeControl::importDocument(const LMRThemeDocument &document, const QString &baseDirectory)
{
    int canvasW = 0, canvasH = 0, outputW = 0, outputH = 0;
    // Queried once for the whole document; a zero canvas turns off the frame scaling below.
    LMROBSSourceControl::displayVideoInfo(&canvasW, &canvasH, &outputW, &outputH);
    for (const LMRThemeSource &source : document.sources) {
        const QJsonObject &setting = source.setting;
        if (source.id == LMRThemeDocument::mediaId()) {
            // The bytes must live until createSource returns, since the record only holds their
            // pointer.
            const QByteArray input = setting.value(QLatin1String("input_file")).toString().toUtf8();
            LMRMediaSettings record{};
            record.input = input.constData();
            record.isLocalFile = setting.value(QLatin1String("is_local_file")).toBool(false) ? 1 : 0;
            // Theme media always play once and restart on activation, whatever the description
            // holds.
            record.looping = 0;
            record.restartOnActivate = 1;
            record.visible = 1;
            m_service->createSource(LMR_SOURCE_MEDIA, source.name, &record, 1, -1);
            waitMs(m_mediaWaitMs);
        } else if (source.id == LMRThemeDocument::cameraId()) {
            createCamera(source.name);
        } else if (source.id == LMRThemeDocument::imageId()) {
            const QString file = setting.value(QLatin1String("input_file")).toString();
            const QString path = themeImagePath(baseDirectory, file);
            // A rejected image is skipped entirely: no source, no filter, no frame.
            if (path.isEmpty()) {
                qWarning("Theme image %s lies outside its theme folder; skipped", qPrintable(file));
                continue;
            }
            const QByteArray input = path.toUtf8();
            LMRImageSettings record{};
            record.file = input.constData();
            record.visible = 1;
            m_service->createSource(LMR_SOURCE_IMAGE, source.name, &record, 1, -1);
            // Only opacity filters are applied, a missing value meaning 100; each is written under
            // the same filter name on this source.
            for (const QJsonValue &value : source.filter) {
                const QJsonObject filter = value.toObject();
                if (filter.value(QLatin1String("type")).toString() != QLatin1String("opacity"))
                    continue;
                LMRColorFilterSettings opacity{};
                opacity.color = 0xFFFFFF;
                opacity.opacity = filter.value(QLatin1String("value")).toInt(100);
                m_service->updateFilterSetting(LMR_FILTER_COLOR, opacityFilterName(), &opacity, source.name);
            }
        } else if (source.id == LMRThemeDocument::textId()) {
            LMRThemeDocument::TextRecord text;
            LMRThemeDocument::textRecordFromSetting(setting, &text);
            m_service->createSource(LMR_SOURCE_TEXT, source.name, &text.record, 1, -1);
            for (const QJsonValue &value : source.filter) {
                const QJsonObject filter = value.toObject();
                if (filter.value(QLatin1String("type")).toString() != QLatin1String("scroll"))
                    continue;
                LMRScrollFilterSettings scroll{};
                // Missing speeds are 0.
                scroll.horizontalSpeed = filter.value(QLatin1String("horizontal")).toInt(0);
                scroll.verticalSpeed = filter.value(QLatin1String("vertical")).toInt(0);
                m_service->updateFilterSetting(LMR_FILTER_SCROLL, scrollFilterName(), &scroll, source.name);
            }
        } else {
            continue; // a kind themes do not carry
        }
        // Without a usable resolution (or a running engine) frames cannot be scaled: the sources
        // keep the engine's placement.
        if (document.width > 0 && document.height > 0 && canvasW > 0 && canvasH > 0) {
            // Maps the theme's frame from the document's resolution onto the canvas size.
            const QRect canvas = LMROBSSourceControl::scaleRect(source.frame, document.width, document.height,
                                                                canvasW, canvasH);
            m_service->setSourceRect(source.name, canvas);
        }
    }
}

bool LMROBSThemeControl::exportTheme(const QString &directory)
{
    QString target = directory;
    // An empty directory means the user's documents folder.
    if (target.isEmpty())
        target = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    target = QDir::fromNativeSeparators(target);
    // Trailing slashes are dropped so the folder name can be taken, but a lone "/" is kept;
    // "C:/themes/mine//" becomes "C:/themes/mine", giving theme name "mine" and package
    // "C:/themes/mine/mine.zip".
    while (target.size() > 1 && target.endsWith(QLatin1Char('/')))
        target.chop(1);
    if (target.isEmpty())
        return false;
    if (!QDir(target).exists())
        QDir().mkpath(target);
    const QString themeName = QFileInfo(target).fileName();
    const QString packagePath = target + QLatin1Char('/') + themeName + QStringLiteral(".zip");

    int canvasW = 0, canvasH = 0, outputW = 0, outputH = 0;
    LMROBSSourceControl::displayVideoInfo(&canvasW, &canvasH, &outputW, &outputH);
    // Frames are scaled to the engine's output size, so that is the resolution they are in.
    QString resolution = m_service->outputResolution();
    // The service's own string is the fallback; an engine reporting an output size replaces it
    // with "W*H", e.g. "1920*1080".
    if (outputW > 0 && outputH > 0)
        resolution = QStringLiteral("%1*%2").arg(outputW).arg(outputH);

    // Every export gets a new uuid.
    QJsonObject root{{"uuid", QUuid::createUuid().toString(QUuid::Id128)},
                     {"name", themeName},
                     {"resolution", resolution}};
    QStringList names;
    m_service->enumSources(names);
    QJsonArray sources;
    // Sources are written in the reverse of the order enumSources gives them.
    for (int i = names.size() - 1; i >= 0; --i) {
        const QString &name = names.at(i);
        int type = -1;
        void *record = nullptr;
        // Sources whose settings cannot be read are left out.
        if (!m_service->getSourceSettingByName(name, &type, &record) || !record)
            continue;
        QJsonObject entry;
        switch (type) {
        case LMR_SOURCE_MEDIA: {
            const auto *media = static_cast<const LMRMediaSettings *>(record);
            entry = QJsonObject{
                {"id", LMRThemeDocument::mediaId()},
                {"setting", QJsonObject{{"input_file", QString::fromUtf8(media->input ? media->input : "")},
                                        {"is_local_file", media->isLocalFile != 0}}}};
            break;
        }
        case LMR_SOURCE_CAMERA:
            // No device is saved for a camera; import takes the first device it finds.
            entry = QJsonObject{{"id", LMRThemeDocument::cameraId()}, {"setting", QJsonObject()}};
            break;
        case LMR_SOURCE_TEXT: {
            const auto *text = static_cast<const LMRTextSettings *>(record);
            LMRScrollFilterSettings scroll{};
            // A text without a scroll filter exports a horizontal speed of 0; only the horizontal
            // speed is written.
            if (!m_service->getFilterSettingByName(LMR_FILTER_SCROLL, scrollFilterName(), &scroll, name))
                scroll.horizontalSpeed = 0;
            entry = QJsonObject{
                {"id", LMRThemeDocument::textId()},
                {"setting", LMRThemeDocument::settingFromTextRecord(*text)},
                {"filter",
                 QJsonArray{QJsonObject{{"type", "scroll"}, {"horizontal", int(scroll.horizontalSpeed)}}}}};
            break;
        }
        case LMR_SOURCE_IMAGE: {
            const auto *image = static_cast<const LMRImageSettings *>(record);
            const QString file =
                QDir::fromNativeSeparators(QString::fromUtf8(image->file ? image->file : ""));
            const int slash = file.lastIndexOf(QLatin1Char('/'));
            // The name keeps a leading slash either way ("/x/logo.png" and "logo.png" both give
            // "/logo.png"), which is the form themeImagePath accepts on import and lets target +
            // fileName form the copy's path.
            const QString fileName = slash >= 0 ? file.mid(slash) : QLatin1Char('/') + file;
            // An image already in the folder (or one of that name) is kept as it is.
            QFile::copy(file, target + fileName);
            LMRColorFilterSettings opacity{};
            int value = 100;
            // Without a readable opacity filter the image exports at 100.
            if (m_service->getFilterSettingByName(LMR_FILTER_COLOR, opacityFilterName(), &opacity, name))
                value = opacity.opacity;
            entry = QJsonObject{{"id", LMRThemeDocument::imageId()},
                                {"setting", QJsonObject{{"input_file", fileName}}},
                                {"filter", QJsonArray{QJsonObject{{"type", "opacity"}, {"value", value}}}}};
            break;
        }
        default:
            break;
        }
        // Each record goes back to the service once read, including kinds that produced no entry.
        m_service->deleteSourceSetting(type, record);
        if (entry.isEmpty())
            continue;
        entry.insert(QStringLiteral("name"), name);
        // Frames are stored in output coordinates, matching the resolution written above.
        entry.insert(QStringLiteral("frame"),
                     LMRThemeDocument::frameObject(m_service->canvasToOutput(m_service->sourceRect(name))));
        sources.append(entry);
    }
    root.insert(QStringLiteral("sources"), sources);

    // QSaveFile replaces the description only on a successful commit, so a failed write leaves any
    // earlier file as it was.
    QSaveFile description(target + QStringLiteral("/theme.lthm"));
    if (description.open(QIODevice::WriteOnly)) {
        description.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
        description.commit();
    }
    // The package is built after the description and the copied images are in the folder.
    LMRThemePackage::pack(target, packagePath);
    // false comes only from an empty target folder.
    return true;
}
