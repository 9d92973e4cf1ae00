#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Paging of the topic picker: ranked topics page after page, or the one page of a search.
// At most one request is outstanding.
class TopicPager
{
public:
    static constexpr int ItemsPerPage = 50;
    // Scrolling closer than this to the end of the list asks for the next page.
    static constexpr int ScrollMargin = 10;

    struct Request
    {
        bool search = false;
        QString key; // search text
        int page = 0;
        int limit = 0;
    };

    // What a reply adds to the list.
    struct Page
    {
        bool accepted = false; // false: a refusal; the list is left as it is
        QStringList topics;
    };

    // The next request to make, marking the pager as loading; false while loading or at the end.
    bool next(Request *request);
    // Starts over: page 0, not at the end; a non-empty text searches, an empty one ranks.
    void restart(const QString &searchText);

    Page takeRankPage(int result, const QJsonObject &reply);
    Page takeSearchPage(int result, const QJsonObject &reply);

    static bool nearEnd(int scrollMaximum, int value) { return scrollMaximum - value < ScrollMargin; }

    int pageIndex() const { return m_state.value(QLatin1String("pageIndex")).toInt(); }
    bool isEnd() const { return m_state.value(QLatin1String("isEnd")).toBool(); }
    bool isSearch() const { return m_state.value(QLatin1String("isSearch")).toBool(); }
    bool isLoading() const { return m_loading; }
    QString searchContent() const { return m_state.value(QLatin1String("searchContent")).toString(); }
    QJsonObject state() const { return m_state; }

private:
    QJsonObject m_state{{QStringLiteral("pageIndex"), 0},
                        {QStringLiteral("itemPerPage"), ItemsPerPage},
                        {QStringLiteral("isEnd"), false},
                        {QStringLiteral("isSearch"), false}};
    bool m_loading = false;
};
