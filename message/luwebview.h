#pragma once

#include <QWebEngineView>

class LuWebPage;

// Web view of the message viewer; owns its LuWebPage.
class LuWebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit LuWebView(QWidget *parent = nullptr);

    LuWebPage *luPage() const { return m_page; }

private:
    LuWebPage *m_page;
};
