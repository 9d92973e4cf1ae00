#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// What the scheduled live dialog shows of a scheduled broadcast (the "live_info" of the latest
// prevue) and what it sends to start it.
class PrevueInfo
{
public:
    explicit PrevueInfo(const QJsonObject &liveInfo) : m_info(liveInfo) {}

    QString scid() const;
    QString title() const;
    QString coverAddress() const; // "covers"."s"
    int subscribeCount() const;   // 0 when absent
    QString subscribeText() const { return QStringLiteral("%1人已订阅").arg(subscribeCount()); }
    // Local start time as "yyyy-MM-dd hh:mm"; empty without a start time.
    QString startText() const;
    // Names of the first two categories.
    QStringList tags() const;

    // Starting it always sends the output size, whatever the orientation.
    static QMap<QString, QString> startParams(const QString &scid, const QString &memberId,
                                              const QSize &outputSize);

private:
    QJsonObject m_info;
};
