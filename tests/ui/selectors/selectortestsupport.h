#pragma once

// Shared by the selector tests: the engine double started through the engine service, picture
// fixtures, and reading back what the engine holds.
#include "lmr_fake_control.h"
#include "lmrenginehelpers.h"
#include "lmrobsservice.h"
#include "lmrwindowtestcontext.h"
#include "selectorchoosers.h"

#include <QDialog>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace selectortest {

inline bool startEngine()
{
    lmrfake::reset();
    LMROBSService::destroyInstance();
    return LMROBSService::instance()->initEngine(0, 1920, 1080, 0x1234, 640, 360, 0, QSize(), 1, {}, 0, 0,
                                                 1.0f) == 0;
}

inline void stopEngine()
{
    LMRSelectorChoosers::setFileChooser({});
    LMRSelectorChoosers::setColorChooser({});
    LMROBSService::instance()->uninitEngine();
    LMROBSService::destroyInstance();
}

inline QString makePicture(const QTemporaryDir &dir, const QString &fileName, QRgb colour)
{
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(fileName);
    return image.save(path) ? path : QString();
}

// The file chooser answers with path (an empty path: the user cancelled).
inline void answerFileChoice(const QString &path)
{
    LMRSelectorChoosers::setFileChooser([path](const QString &, const QStringList &, QString &chosen) {
        if (path.isEmpty()) {
            return int(QDialog::Rejected);
        }
        chosen = path;
        return int(QDialog::Accepted);
    });
}

inline QString imageFile(const QString &name)
{
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    if (!service->getSourceSettingByName(name, &type, &record)) {
        return QStringLiteral("<missing>");
    }
    QString file;
    if (type == LMR_SOURCE_IMAGE) {
        file = QString::fromUtf8(static_cast<LMRImageSettings *>(record)->file);
    }
    service->deleteSourceSetting(type, record);
    return file;
}

// Opacity of the "opaque" colour filter of a source; -1 without one.
inline int opacityOf(const QString &name)
{
    LMRColorFilterSettings filter{};
    if (!LMROBSService::instance()->getFilterSettingByName(LMR_FILTER_COLOR, QStringLiteral("opaque"),
                                                           &filter, name)) {
        return -1;
    }
    return filter.opacity;
}

using lmrtest::sceneNames;

// "[Kind](yyyy-MM-dd HH:mm:ss)-item" of a generated source name.
inline bool isGeneratedName(const QString &name, const QString &kind, const QString &item)
{
    const QRegularExpression pattern(
        QStringLiteral("^\\[%1\\]\\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)-%2$")
            .arg(QRegularExpression::escape(kind), QRegularExpression::escape(item)));
    return pattern.match(name).hasMatch();
}

} // namespace selectortest
