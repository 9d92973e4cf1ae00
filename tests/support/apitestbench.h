#pragma once

#include "httpcapture.h"

#include <QNetworkAccessManager>
#include <QSharedPointer>
#include <QString>

// Points the API client at a fresh capture server with its own network manager (a test's init());
// stop() (its cleanup()) deletes the server, the client and the manager, so each test starts clean.
class ApiTestBench
{
public:
    // The listening server; null when it could not listen.
    HttpCapture *start(const QString &token);
    void stop();

private:
    QSharedPointer<QNetworkAccessManager> m_manager;
    HttpCapture *m_server = nullptr;
};
