/*
 * Points the API client singleton at a fresh loopback capture server and network manager, and
 * tears all three down again. start() calls stop() first, so starting twice leaves nothing behind
 * from the first start.
 */
#include "apitestbench.h"

#include "lmrapiservice.h"

HttpCapture *ApiTestBench::start(const QString &token)
{
    stop();
    m_manager.reset(new QNetworkAccessManager);
    m_server = new HttpCapture;
    if (!m_server->listen()) {
        stop();
        return nullptr;
    }
    LMRApiService *api = LMRApiService::instance();
    api->setNetworkManager(m_manager);
    api->setBaseHost(m_server->baseUrl());
    api->setAccessToken(token);
    return m_server;
}

void ApiTestBench::stop()
{
    delete m_server;
    m_server = nullptr;
    delete LMRApiService::instance();
    m_manager.reset();
}
