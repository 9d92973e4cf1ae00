#pragma once

// Shared by the panel tests: the engine double started through the engine service and a scene
// built from named sources.
#include "lmr_fake_control.h"
#include "lmrobsservice.h"

#include <QStringList>

namespace paneltest {

inline bool startEngine()
{
    lmrfake::reset();
    LMROBSService::destroyInstance();
    return LMROBSService::instance()->initEngine(0, 1920, 1080, 0x1234, 640, 360, 0, QSize(), 1, {}, 0, 0,
                                                 1.0f) == 0;
}

inline void stopEngine()
{
    LMROBSService::instance()->uninitEngine();
    LMROBSService::destroyInstance();
}

// Adds a source of the type on top of the scene (types 2 and 3; anything else a camera).
inline bool addSource(const QString &name, int type, bool visible = true)
{
    LMROBSService *service = LMROBSService::instance();
    if (type == LMR_SOURCE_IMAGE) {
        LMRImageSettings image{};
        image.file = "/nonexistent/picture.png";
        image.visible = visible;
        return service->createSource(type, name, &image, 1, -1) >= 0;
    }
    if (type == LMR_SOURCE_TEXT) {
        LMRTextSettings text{};
        text.text = "words";
        text.visible = visible;
        return service->createSource(type, name, &text, 1, -1) >= 0;
    }
    LMRCameraSettings camera{};
    camera.deviceId = "cam0";
    camera.deviceName = "Camera";
    camera.visible = visible;
    return service->createSource(LMR_SOURCE_CAMERA, name, &camera, 1, -1) >= 0;
}

// The scene's names, top-most first (as the panels list them).
inline QStringList topFirst()
{
    QStringList names;
    for (const std::string &name : lmrfake::sourceNames()) {
        names.prepend(QString::fromStdString(name));
    }
    return names;
}

} // namespace paneltest
