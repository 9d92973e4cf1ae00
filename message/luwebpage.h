#pragma once

#include <QWebEnginePage>

// Page of the message viewer: no scroll bars, and links clicked in the page never load in it:
// "lumoratool" links go to the main program as commands, others to the user's browser.
class LuWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    static const QString CommandScheme; // "lumoratool"

    explicit LuWebPage(QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};
