#include "luwebpage.h"

#include "lmrcommandchannel.h"

#include <QDesktopServices>
#include <QWebEngineSettings>

const QString LuWebPage::CommandScheme = QStringLiteral("lumoratool");

LuWebPage::LuWebPage(QObject *parent) : QWebEnginePage(parent)
{
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
}

bool LuWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type != NavigationTypeLinkClicked || !isMainFrame)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    if (url.scheme().compare(CommandScheme, Qt::CaseInsensitive) == 0)
        lmrSendCommand(url); // dropped silently when the main program is not there
    else
        QDesktopServices::openUrl(url);
    return false;
}
