/*
 * Derives the tabs from permission flags; a flag counts only when valueText renders it as "1", as
 * for 1 or "1", while 0, "0" or an absent key do not.
 */
#include "livetabs.h"

#include "livecreateparams.h"

bool LiveTabs::permits(const QJsonObject &permissions, const char *key)
{
    return LiveCreateParams::valueText(permissions.value(QLatin1String(key))) == QLatin1String("1");
}

QList<LiveKind> LiveTabs::visibleKinds(const QJsonObject &permissions)
{
    // Normal and Game are always offered.
    QList<LiveKind> kinds{LiveKind::Normal, LiveKind::Game};
    if (permits(permissions, "single_pay"))
        kinds.append(LiveKind::Paid);
    if (permits(permissions, "course_pay"))
        kinds.append(LiveKind::Class);
    if (permits(permissions, "secret"))
        kinds.append(LiveKind::Private);
    return kinds;
}

LiveKind LiveTabs::initialKind(const QJsonObject &permissions)
{
    return permits(permissions, "course_pay") ? LiveKind::Class : LiveKind::Normal;
}
