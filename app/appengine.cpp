/*
 * Forwards the shell's audio and output requests to the engine service singleton and converts
 * between Qt value types and the engine's C-style records. setOutputProfile packs a profile into a
 * settings record whose text fields point into local byte arrays that live only for that call.
 * outputProfile unpacks the engine's stored copy and leaves empty texts null. audioDevices fills
 * the caller's state from a device list that is freed afterwards, and shutdown stops the engine
 * before destroying the service.
 */
#include "appengine.h"

#include "lmrobsservice.h"

namespace LMRAppEngine {

void switchAux(const QString &deviceId)
{
    LMROBSService::instance()->switchAux(deviceId);
}

void switchDesktopAudio(const QString &deviceId)
{
    LMROBSService::instance()->switchDesktopAudio(deviceId);
}

void setAuxNoiseSuppression(bool on)
{
    LMROBSService::instance()->setAuxNoiseSuppression(on);
}

void setOutputVolume(int level)
{
    LMROBSService::instance()->setOutputVolLevel(level);
}

void setOutputProfile(const LMROutputProfile &profile)
{
    // Null texts stay null pointers: the engine keeps its current value for them.
    const QByteArray resolution = profile.resolution.toLatin1();
    const QByteArray frameRate = profile.frameRate.toLatin1();
    const QByteArray recordPath = profile.recordPath.toUtf8();
    LMROutputSettings record{};
    record.resolution = profile.resolution.isNull() ? nullptr : resolution.constData();
    record.videoMode = profile.videoMode;
    record.videoBitrate = profile.videoBitrate;
    record.frameRate = profile.frameRate.isNull() ? nullptr : frameRate.constData();
    record.keyframeInterval = profile.keyframeInterval;
    record.audioBitrate = profile.audioBitrate;
    record.audioSampleRate = profile.audioSampleRate;
    record.audioChannels = profile.audioChannels;
    // Unlike resolution and frameRate, the record path is passed even when it is empty.
    record.recordPath = recordPath.constData();
    record.recordMode = profile.recordMode;
    LMROBSService::instance()->setNewSettings(LMR_SETTINGS_OUTPUT, &record);
}

LMROutputProfile outputProfile()
{
    const LMROutputProfileCopy &copy = LMROBSService::instance()->outputProfile();
    LMROutputProfile p;
    // An empty engine text stays a null QString, the form that setOutputProfile turns back into a
    // null pointer.
    if (!copy.resolution.isEmpty())
        p.resolution = QString::fromLatin1(copy.resolution);
    p.videoMode = copy.videoMode;
    p.videoBitrate = copy.videoBitrate;
    if (!copy.frameRate.isEmpty())
        p.frameRate = QString::fromLatin1(copy.frameRate);
    p.keyframeInterval = copy.keyframeInterval;
    p.audioBitrate = copy.audioBitrate;
    p.audioSampleRate = copy.audioSampleRate;
    p.audioChannels = copy.audioChannels;
    p.recordPath = QString::fromUtf8(copy.recordPath);
    p.recordMode = copy.recordMode;
    return p;
}

bool audioDevices(LMRAudioDeviceState *state)
{
    LMRAudioDeviceList list{};
    LMROBSService *service = LMROBSService::instance();
    // A negative result means failure. The current device ids are written straight into the
    // caller's state.
    const bool ok = service->getAuxDesktopInfo(&list, &state->currentInput, &state->currentOutput) >= 0;
    if (ok) {
        auto take = [](const LMRAudioDevice *devices, int count, QVector<LMRAudioDeviceItem> &into) {
            // qBound keeps the engine's count within 0..LMR_MAX_LIST_ITEMS, so a negative count
            // adds nothing. Items are appended to whatever the vectors already hold.
            for (int i = 0; i < qBound(0, count, LMR_MAX_LIST_ITEMS); ++i)
                into.append({QString::fromUtf8(devices[i].id), QString::fromUtf8(devices[i].name)});
        };
        take(list.aux, list.auxCount, state->inputs);
        take(list.desktop, list.desktopCount, state->outputs);
    }
    // The list is freed whether or not the query succeeded.
    LMROBSService::freeDeviceList(&list);
    return ok;
}

void shutdown()
{
    LMROBSService::instance()->uninitEngine();
    // The engine is uninitialised while its service still exists.
    LMROBSService::destroyInstance();
}

} // namespace LMRAppEngine
