#pragma once

#include "livekind.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSize>
#include <QString>

// Everything the create operation needs from the dialog and the settings.
struct LiveCreateInput
{
    LiveKind kind = LiveKind::Normal;
    QString title;
    QString memberId;
    QString coverUrl;
    bool portrait = false;
    QSize outputSize;   // sent only in landscape
    QString coins;      // paid live, sent as typed
    QJsonObject course; // class live: "course_id", "period_id", "price"
    QJsonObject game;   // game live: "id"
};

class LiveCreateParams
{
public:
    static QMap<QString, QString> build(const LiveCreateInput &input);

    // A reply value as text: text as it is, a number as its integer in decimal, anything else empty.
    static QString valueText(const QJsonValue &value);

    // A picked topic as it goes into the title: wrapped in '#' without doubling existing ones.
    static QString topicText(const QString &topic);
};
