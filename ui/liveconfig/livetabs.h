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
    // The tab the dialog opens on: Class for an account that may give class broadcasts (it opens on
    // its course list), Normal otherwise.
    static LiveKind initialKind(const QJsonObject &permissions);
    static bool permits(const QJsonObject &permissions, const char *key);
};
