#pragma once

#include "livekind.h"

#include <QJsonObject>
#include <QList>

// Which kinds of broadcast an account may start, from the "data" of the live-permission reply.
class LiveTabs
{
public:
    // Tab order: Normal, Game, then Paid ("single_pay"), Class ("course_pay"), Private ("secret").
    static QList<LiveKind> visibleKinds(const QJsonObject &permissions);
    // The tab the dialog opens on: the first one every account can complete. A class broadcast needs
    // a course picked first, so it is never where the dialog opens.
    static LiveKind initialKind(const QJsonObject &permissions);
    static bool permits(const QJsonObject &permissions, const char *key);
};
