#pragma once

#include "externalsignin.h"
#include "qenchandler.h"

#include <QDialog>

class ThirdLoginWebPage;

namespace Ui {
class ThirdLoginDialog;
}

// The external account's sign-in page in an embedded browser. Accepted with the code the page
// handed back; rejected when the page reported an error or the user closed the window.
class ThirdLoginDialog : public QDialog, public QENCHandler
{
    Q_OBJECT

public:
    enum Mode {
        Weibo = ExternalSignInPage::Weibo,
    };

    // `webHost`: the address of the platform's web pages.
    explicit ThirdLoginDialog(const QString &webHost, QWidget *parent = nullptr);
    ~ThirdLoginDialog() override;

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // Opens the sign-in page of the selected account kind.
    void load();
    static QUrl pageUrl(const QString &webHost, int mode);

    QString code() const { return m_code; }
    QString errorCode() const { return m_errorCode; }
    ThirdLoginWebPage *page() const { return m_page; }

public Q_SLOTS:
    void didClickedCancel();
    void didPageLoadFinished(bool ok);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::ThirdLoginDialog *ui;
    QString m_webHost;
    QString m_errorCode;
    QString m_code;
    int m_mode = Weibo;
    ThirdLoginWebPage *m_page = nullptr;
};
