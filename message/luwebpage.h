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

    // Where a clicked link goes instead of the view.
    static void handOff(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // Links that ask for a new window ("_blank") are handed off like any other click.
    QWebEnginePage *createWindow(WebWindowType type) override;
};
