#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class LMRApiService;
class LMRThemeService;

// The work behind the theme panel: the themes of the shown tab, paged loading of the platform's
// theme list, downloads of packages and which theme a download belongs to.
class LMRThemeBrowser : public QObject
{
    Q_OBJECT

public:
    // Tab ids, as the panel's button group numbers them.
    enum Tab { LocalTab = 0, HorizontalTab = 1, VerticalTab = 2 };

    // The platform's theme list comes from api; without one only the local tab has themes.
    LMRThemeBrowser(LMRThemeService *service, LMRApiService *api, QObject *parent = nullptr);

    const QJsonArray &themes() const { return m_themes; }
    QJsonObject theme(int row) const { return m_themes.at(row).toObject(); }
    // "pageIndex", "isEnd", "screen".
    QJsonObject requestParameters() const { return m_request; }
    bool isLoading() const { return m_loading; }

    // Empties the list; the local tab fills it from the cache at once, the platform tabs request
    // their first page.
    void showTab(int tab);
    // Nothing while a page is loading or after the last page.
    void requestNextPage();
    // First row whose theme has that id, or -1.
    int rowOfTheme(int uid) const;
    // Starts the download of the theme in row; false when it cannot start.
    bool download(int row);
    // The description file of the (local) theme in row.
    QString descriptionPath(int row) const;
    // Remote themes have a web address as cover.
    static bool isRemote(const QJsonObject &theme);

signals:
    void themesCleared();
    void themesAppended(int firstRow, int count);
    void loadingChanged(bool loading);
    void downloadProgressChanged(int row, int percent);
    // On success themes()[row] is the theme's local item.
    void downloadFinished(int row, bool isSucceed);

public slots:
    void finishedGetThemeList(int result, QJsonObject *resObject);
    void errorGetThemeList();
    void didThemeDownloadProgress(int uid, qint64 bytesReceived, qint64 bytesTotal);
    void didThemeDownloadFinished(int uid, bool isSucceed);

private:
    void setLoading(bool loading);
    void append(const QJsonArray &list);

    LMRThemeService *m_service;
    QPointer<LMRApiService> m_api;
    QJsonArray m_themes;
    QJsonObject m_request;
    bool m_loading = false;
};
