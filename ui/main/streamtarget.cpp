/*
 * Builds the server and key the engine pushes to, from a platform push address or from a typed
 * server and key. It records whether every character fit Latin-1, because toLatin1 alters the
 * others and isValid must refuse them.
 */
#include "streamtarget.h"

#include "lmrbroadcast.h"

namespace {

bool isLatin1(const QString &text)
{
    for (const QChar c : text) {
        // Latin-1 stops at 0xff: "é" (0xe9) passes, while "€" (0x20ac) fails.
        if (c.unicode() > 0xff) {
            return false;
        }
    }
    return true;
}

} // namespace

LMRStreamTarget LMRStreamTarget::fromPushUrl(const QString &pushUrl)
{
    LMRStreamTarget target;
    target.m_representable = isLatin1(pushUrl);
    const QByteArray url = pushUrl.toLatin1();
    const int slash = url.lastIndexOf('/');
    if (slash < 0) {
        target.server = url;
    } else {
        target.server = url.left(slash);
        target.key = url.mid(slash + 1);
    }
    return target;
}

LMRStreamTarget LMRStreamTarget::fromCustom(const QString &server, const QString &key)
{
    LMRStreamTarget target;
    target.m_representable = isLatin1(server) && isLatin1(key);
    target.server = server.toLatin1();
    target.key = key.toLatin1();
    return target;
}

LMRStreamTarget LMRStreamTarget::forBroadcast(const LMRBroadcast &broadcast)
{
    return broadcast.isCustomPush() ? fromCustom(broadcast.customServer, broadcast.customKey)
                                    : fromPushUrl(broadcast.pushUrl);
}

bool LMRStreamTarget::isValid() const
{
    return m_representable && !server.isEmpty() && server.size() <= MaxServerBytes &&
           key.size() <= MaxKeyBytes && !server.contains('\0') && !key.contains('\0');
}
