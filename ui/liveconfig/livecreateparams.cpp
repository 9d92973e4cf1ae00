/*
 * Turns the dialog's input into the text map of the create request. Every request carries an empty
 * "address", the title and member id, the cover only when set and the output size only in
 * landscape; the kind then adds its category fields. valueText renders reply values, text or
 * integers, for these fields, and topicText frames a topic in '#'.
 */
#include "livecreateparams.h"

#include "lmrjsonnumber.h"

QString LiveCreateParams::valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    qint64 number = 0;
    // When LMRJsonNumber::toInt64 refuses the value the result is empty.
    return LMRJsonNumber::toInt64(value, &number) ? QString::number(number) : QString();
}

QString LiveCreateParams::topicText(const QString &topic)
{
    QString text = topic;
    if (!text.startsWith(QLatin1Char('#')))
        text.prepend(QLatin1Char('#'));
    // Examples: "music" and "#music" become "#music#", "#music#" stays as it is; "" and "#" both
    // become "##" because a lone '#' is too short to count as the closing one.
    if (text.length() < 2 || !text.endsWith(QLatin1Char('#')))
        text.append(QLatin1Char('#'));
    return text;
}

QMap<QString, QString> LiveCreateParams::build(const LiveCreateInput &input)
{
    QMap<QString, QString> params;
    params.insert(QStringLiteral("address"), QString());
    params.insert(QStringLiteral("title"), input.title);
    params.insert(QStringLiteral("memberid"), input.memberId);
    if (!input.coverUrl.isEmpty())
        params.insert(QStringLiteral("cover"), input.coverUrl);
    if (!input.portrait) {
        params.insert(QStringLiteral("width"), QString::number(input.outputSize.width()));
        params.insert(QStringLiteral("height"), QString::number(input.outputSize.height()));
    }

    switch (input.kind) {
    case LiveKind::Paid:
        params.insert(QStringLiteral("live_category"), QStringLiteral("2"));
        params.insert(QStringLiteral("price"), input.coins);
        break;
    case LiveKind::Class:
        params.insert(QStringLiteral("live_category"), QStringLiteral("3"));
        params.insert(QStringLiteral("course_id"),
                      valueText(input.course.value(QStringLiteral("course_id"))));
        params.insert(QStringLiteral("period_id"),
                      valueText(input.course.value(QStringLiteral("period_id"))));
        params.insert(QStringLiteral("price"), valueText(input.course.value(QStringLiteral("price"))));
        break;
    // Game requests carry cate_id 100 and the game's id as sub_cate_id, but no live_category or
    // price.
    case LiveKind::Game:
        params.insert(QStringLiteral("cate_id"), QStringLiteral("100"));
        params.insert(QStringLiteral("sub_cate_id"), valueText(input.game.value(QStringLiteral("id"))));
        break;
    case LiveKind::Normal:
    case LiveKind::Private:
        params.insert(QStringLiteral("live_category"), QStringLiteral("1"));
        params.insert(QStringLiteral("price"), QStringLiteral("0"));
        break;
    }
    return params;
}
