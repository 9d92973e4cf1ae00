/*
 * Keeps the list of themes shown in one tab of the theme panel and loads the platform's theme list
 * a page at a time. showTab clears the list and either fills it from the local cache or resets the
 * paging request; requestNextPage and finishedGetThemeList then advance m_request page by page
 * until an empty page marks the end. Download signals from the theme service are matched back to a
 * row by theme id, and a finished download replaces that row with the theme's local item.
 */
#include "lmrthemebrowser.h"

#include "lmrapiroute.h"
#include "lmrapiservice.h"
#include "lmrthemeservice.h"

#include <QNetworkReply>
#include <QUrl>

LMRThemeBrowser::LMRThemeBrowser(LMRThemeService *service, LMRApiService *api, QObject *parent)
    : QObject(parent), m_service(service), m_api(api)
{
    // pageIndex counts pages already received, so the first request asks for page 1.
    m_request = QJsonObject{{"pageIndex", 0}, {"isEnd", false}, {"screen", 0}};
    connect(service, &LMRThemeService::themeDownloadProgress, this,
            &LMRThemeBrowser::didThemeDownloadProgress);
    connect(service, &LMRThemeService::themeDownloadFinished, this,
            &LMRThemeBrowser::didThemeDownloadFinished);
}

bool LMRThemeBrowser::isRemote(const QJsonObject &theme)
{
    const QString cover = theme.value(QLatin1String("cover")).toString();
    return cover.startsWith(QLatin1String("http://")) || cover.startsWith(QLatin1String("https://"));
}

void LMRThemeBrowser::showTab(int tab)
{
    m_themes = QJsonArray();
    emit themesCleared();
    if (tab == LocalTab) {
        append(m_service->localThemeList(false));
        return;
    }
    // The vertical tab asks with screen 1 and the horizontal tab with screen 0; paging starts over
    // from page 1.
    m_request = QJsonObject{{"pageIndex", 0}, {"isEnd", false}, {"screen", tab == VerticalTab ? 1 : 0}};
    requestNextPage();
}

void LMRThemeBrowser::requestNextPage()
{
    if (m_loading || m_request.value(QLatin1String("isEnd")).toBool())
        return;
    const int page = m_request.value(QLatin1String("pageIndex")).toInt() + 1;
    const int screen = m_request.value(QLatin1String("screen")).toInt();
    // Loading is set before asking so a second scroll cannot start a parallel request; without an
    // api or a reply it is cleared at once so paging is not blocked.
    setLoading(true);
    QNetworkReply *reply =
        m_api
            ? m_api->getTemplateList(page, screen, this,
                                     LMRApiRoute::replies(this, "finishedGetThemeList", "errorGetThemeList"))
            : nullptr;
    if (!reply)
        setLoading(false);
}

void LMRThemeBrowser::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged(loading);
}

void LMRThemeBrowser::finishedGetThemeList(int result, QJsonObject *resObject)
{
    setLoading(false);
    // Any result other than 1 leaves isEnd and pageIndex as they were, so the same page can be
    // requested again.
    if (result != 1 || !resObject)
        return;
    QJsonArray list =
        resObject->value(QLatin1String("data")).toObject().value(QLatin1String("list")).toArray();
    // An empty page ends paging; pageIndex only advances on a page with items, e.g. after page 2
    // arrives it is 2 and the next request asks for 3.
    m_request.insert(QStringLiteral("isEnd"), list.isEmpty());
    if (list.isEmpty())
        return;
    m_request.insert(QStringLiteral("pageIndex"), m_request.value(QLatin1String("pageIndex")).toInt() + 1);
    m_service->mergeLocalThemes(list);
    append(list);
}

void LMRThemeBrowser::errorGetThemeList()
{
    // A request that failed on the way: the tabs come back and scrolling may try again.
    setLoading(false);
}

void LMRThemeBrowser::append(const QJsonArray &list)
{
    // Entries that are not objects are dropped; themesAppended fires only when rows were added,
    // with the first new row and their count.
    const int first = m_themes.size();
    for (const QJsonValue &theme : list) {
        if (theme.isObject())
            m_themes.append(theme);
    }
    if (m_themes.size() > first)
        emit themesAppended(first, m_themes.size() - first);
}

int LMRThemeBrowser::rowOfTheme(int uid) const
{
    for (int row = 0; row < m_themes.size(); ++row) {
        if (LMRThemeService::themeId(m_themes.at(row).toObject().value(QLatin1String("id"))) == uid)
            return row;
    }
    return -1;
}

bool LMRThemeBrowser::download(int row)
{
    if (row < 0 || row >= m_themes.size())
        return false;
    const QJsonObject theme = m_themes.at(row).toObject();
    const int uid = LMRThemeService::themeId(theme.value(QLatin1String("id")));
    const QUrl url(theme.value(QLatin1String("file_url")).toString());
    return m_service->downloadTheme(uid, url) != nullptr;
}

QString LMRThemeBrowser::descriptionPath(int row) const
{
    if (row < 0 || row >= m_themes.size())
        return QString();
    return m_themes.at(row).toObject().value(QLatin1String("file_url")).toString();
}

void LMRThemeBrowser::didThemeDownloadProgress(int uid, qint64 bytesReceived, qint64 bytesTotal)
{
    const int row = rowOfTheme(uid);
    if (row < 0)
        return;
    // Example: 512 of 2048 bytes gives 25; an unknown or zero total gives 0.
    const int percent = bytesTotal > 0 ? int(double(bytesReceived) / double(bytesTotal) * 100.0) : 0;
    emit downloadProgressChanged(row, qBound(0, percent, 100));
}

void LMRThemeBrowser::didThemeDownloadFinished(int uid, bool isSucceed)
{
    const int row = rowOfTheme(uid);
    if (row < 0)
        return;
    if (isSucceed) {
        m_service->localThemeList(true);
        // A download counts as failed when the refreshed cache has no item for the theme;
        // otherwise the row is swapped for the local item.
        const QJsonObject local = m_service->localTheme(uid);
        if (local.isEmpty())
            isSucceed = false;
        else
            m_themes[row] = local;
    }
    emit downloadFinished(row, isSucceed);
}
