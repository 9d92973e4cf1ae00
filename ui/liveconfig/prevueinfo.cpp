/*
 * Reads the fields of a scheduled broadcast's JSON for display and builds its start request.
 * Numeric and textual values go through valueText, so either form is accepted.
 */
#include "prevueinfo.h"

#include "livecreateparams.h"

#include <QJsonArray>

QString PrevueInfo::scid() const
{
    return LiveCreateParams::valueText(m_info.value(QLatin1String("scid")));
}

QString PrevueInfo::title() const
{
    return m_info.value(QLatin1String("title")).toString();
}

QString PrevueInfo::coverAddress() const
{
    return m_info.value(QLatin1String("covers")).toObject().value(QLatin1String("s")).toString();
}

int PrevueInfo::subscribeCount() const
{
    // An absent or unreadable count renders as empty text, which toInt reads as 0.
    return LiveCreateParams::valueText(m_info.value(QLatin1String("subscribe_num"))).toInt();
}

QString PrevueInfo::startText() const
{
    const QString seconds = LiveCreateParams::valueText(m_info.value(QLatin1String("live_start_time")));
    bool ok = false;
    // The value is seconds since the epoch, shown in local time; text that does not parse gives an
    // empty result.
    const qint64 start = seconds.toLongLong(&ok);
    if (!ok)
        return QString();
    return QDateTime::fromSecsSinceEpoch(start).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QStringList PrevueInfo::tags() const
{
    QStringList names;
    const QJsonArray categories = m_info.value(QLatin1String("category_list")).toArray();
    for (int i = 0; i < categories.size() && i < 2; ++i)
        names.append(categories.at(i).toObject().value(QLatin1String("name")).toString());
    return names;
}

QMap<QString, QString> PrevueInfo::startParams(const QString &scid, const QString &memberId,
                                               const QSize &outputSize)
{
    return {{QStringLiteral("scid"), scid},
            {QStringLiteral("memberid"), memberId},
            {QStringLiteral("width"), QString::number(outputSize.width())},
            {QStringLiteral("height"), QString::number(outputSize.height())}};
}
