#include "luwebpage.h"

#include "lmrcommandchannel.h"

#include <QDesktopServices>
#include <QTimer>
#include <QWebEngineSettings>

const QString LuWebPage::CommandScheme = QStringLiteral("lumoratool");

namespace {
// Stands in for a new window: takes its first address, hands it off and goes away.
class HandOffPage : public QWebEnginePage
{
public:
    explicit HandOffPage(QObject *parent) : QWebEnginePage(parent) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && !m_done && url.isValid() && url.scheme() != QLatin1String("about")) {
            m_done = true;
            LuWebPage::handOff(url);
            deleteLater();
        }
        return false;
    }

private:
    bool m_done = false;
};
} // namespace

LuWebPage::LuWebPage(QObject *parent) : QWebEnginePage(parent)
{
    settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
}

void LuWebPage::handOff(const QUrl &url)
{
    if (url.scheme().compare(CommandScheme, Qt::CaseInsensitive) == 0)
        lmrSendCommand(url); // dropped silently when the main program is not there
    else
        QDesktopServices::openUrl(url);
}

bool LuWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type != NavigationTypeLinkClicked || !isMainFrame)
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    handOff(url);
    return false;
}

QWebEnginePage *LuWebPage::createWindow(WebWindowType)
{
    auto *page = new HandOffPage(this);
    // Nothing stays behind if the new window never navigates.
    QTimer::singleShot(30000, page, &QObject::deleteLater);
    return page;
}
