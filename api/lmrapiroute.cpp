#include "lmrapiroute.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QObject>

namespace {

LMRApiRoute::UnresolvedHandler &unresolvedHandler()
{
    static LMRApiRoute::UnresolvedHandler handler;
    return handler;
}

void reportUnresolved(const QMetaObject *meta, const QString &slotName)
{
    const QString description = QStringLiteral("API reply slot \"%1\" does not exist on %2")
                                    .arg(slotName, QString::fromLatin1(meta ? meta->className() : "null"));
    qWarning("%s", qPrintable(description));
    if (unresolvedHandler())
        unresolvedHandler()(description);
}

} // namespace

namespace LMRApiRoute {

bool resolves(const QMetaObject *meta, const QString &slotName)
{
    if (!meta || slotName.isEmpty())
        return false;
    const QByteArray name = slotName.toLatin1();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Constructor && method.name() == name)
            return true;
    }
    return false;
}

bool check(const QObject *receiver, const LMRApiCallbacks &callbacks)
{
    if (!receiver)
        return true; // fire-and-forget requests name no receiver
    bool ok = true;
    for (const QString &slotName : callbacks) {
        if (!resolves(receiver->metaObject(), slotName)) {
            reportUnresolved(receiver->metaObject(), slotName);
            ok = false;
        }
    }
    return ok;
}

LMRApiCallbacks replies(const QObject *receiver, const char *finished, const char *error)
{
    LMRApiCallbacks map{{QStringLiteral("onApiFinishApi"), QString::fromLatin1(finished)}};
    if (error)
        map.insert(QStringLiteral("onApiError"), QString::fromLatin1(error));
    check(receiver, map);
    return map;
}

LMRApiCallbacks rawReplies(const QObject *receiver, const char *finished, const char *error,
                           const char *uploadProgress)
{
    LMRApiCallbacks map{{QStringLiteral("onApiFinish"), QString::fromLatin1(finished)}};
    if (error)
        map.insert(QStringLiteral("onApiError"), QString::fromLatin1(error));
    if (uploadProgress)
        map.insert(QStringLiteral("onApiUploadProgress"), QString::fromLatin1(uploadProgress));
    check(receiver, map);
    return map;
}

void setUnresolvedHandler(UnresolvedHandler handler)
{
    unresolvedHandler() = std::move(handler);
}

} // namespace LMRApiRoute
