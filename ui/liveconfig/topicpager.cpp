#include "topicpager.h"

#include "livecreateparams.h"

#include <QJsonArray>

namespace {
int number(const QJsonValue &value)
{
    return LiveCreateParams::valueText(value).toInt();
}
} // namespace

bool TopicPager::next(Request *request)
{
    if (m_loading || isEnd())
        return false;
    m_loading = true;
    request->search = isSearch();
    request->key = searchContent();
    request->page = pageIndex() + 1;
    request->limit = m_state.value(QLatin1String("itemPerPage")).toInt();
    return true;
}

void TopicPager::restart(const QString &searchText)
{
    m_state.insert(QStringLiteral("pageIndex"), 0);
    m_state.insert(QStringLiteral("isEnd"), false);
    m_state.insert(QStringLiteral("isSearch"), !searchText.isEmpty());
    m_state.insert(QStringLiteral("searchContent"), searchText);
    // A reply to an earlier request may still come; the new list starts with the next one.
    m_loading = false;
}

TopicPager::Page TopicPager::takeRankPage(int result, const QJsonObject &reply)
{
    m_loading = false;
    Page page;
    if (result != 1)
        return page;
    const QJsonObject data = reply.value(QLatin1String("data")).toObject();
    const QJsonArray list = data.value(QLatin1String("list")).toArray();
    page.accepted = true;
    m_state.insert(QStringLiteral("pageIndex"), number(data.value(QLatin1String("page"))));
    const bool shortPage =
        number(data.value(QLatin1String("limit"))) > number(data.value(QLatin1String("count")));
    // A page without topics ends the list too, or a platform that omits the figures would be asked
    // for empty pages forever.
    m_state.insert(QStringLiteral("isEnd"), shortPage || list.isEmpty());
    for (const QJsonValue &item : list)
        page.topics.append(item.toObject().value(QLatin1String("topic_name")).toString());
    return page;
}

TopicPager::Page TopicPager::takeSearchPage(int result, const QJsonObject &reply)
{
    m_loading = false;
    Page page;
    if (result != 1)
        return page;
    page.accepted = true;
    // A search answers with one page.
    m_state.insert(QStringLiteral("pageIndex"), 1);
    m_state.insert(QStringLiteral("isEnd"), true);
    const QJsonArray list =
        reply.value(QLatin1String("data")).toObject().value(QLatin1String("list")).toArray();
    for (const QJsonValue &item : list)
        page.topics.append(item.toObject().value(QLatin1String("topic")).toString());
    return page;
}
