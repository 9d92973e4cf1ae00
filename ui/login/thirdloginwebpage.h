#pragma once

#include <QWebEnginePage>

// Watches every navigation of the external sign-in page and stops the one that carries the result.
class ThirdLoginWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit ThirdLoginWebPage(QObject *parent = nullptr);

    QString code() const { return m_code; }
    QString errorCode() const { return m_errorCode; }

Q_SIGNALS:
    // The page reached the address with the result; its navigation was refused.
    void finishedRedirect();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_code;
    QString m_errorCode;
};
