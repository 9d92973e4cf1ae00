#pragma once

#include "qenchandler.h"

#include <QWidget>

class LuWebView;

namespace Ui {
class LuMessage;
}

// The viewer's frameless window: a title bar and the web page.
class LuMessage : public QWidget, public QENCHandler
{
    Q_OBJECT

public:
    explicit LuMessage(QWidget *parent = nullptr);
    ~LuMessage() override;

    // Console mode retitles the window and lets it grow to the whole screen.
    void openPage(const QUrl &address, bool console);
    LuWebView *webView() const;
    QString title() const;

public slots:
    void didClickedButtonClose();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::LuMessage *ui;
};
