#pragma once

// The simulated platform on 127.0.0.1 with the API client pointed at it, a local TCP port standing
// in for the RTMP server (the engine double only checks that it accepts connections), and a user
// signed in with the simulator's token. Tests that include this link lmrplatformsim and lmrapi.
#include "lmrapiservice.h"
#include "lmrplatformsimulator.h"
#include "lmrusercontext.h"

#include <QJsonObject>
#include <QTcpServer>
#include <memory>

class LMRSimFixture
{
public:
    inline static const QString Member = QStringLiteral("10001");

    // Starts both servers; false when one cannot listen.
    bool start()
    {
        if (!m_rtmp.listen(QHostAddress::LocalHost))
            return false;
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QStringLiteral("rtmp://127.0.0.1:%1/live").arg(m_rtmp.serverPort());
        m_simulator = std::make_unique<LMRPlatformSimulator>(options);
        if (!m_simulator->start())
            return false;
        LMRApiService::instance()->setBaseHost(m_simulator->baseUrl());
        LMRApiService::instance()->setWebHost(m_simulator->baseUrl());
        return true;
    }

    LMRPlatformSimulator *simulator() const { return m_simulator.get(); }
    LMRPlatformSimulator *operator->() const { return m_simulator.get(); }

    // Signs `member` in as the sign-in dialog would.
    void signIn(const QString &member = Member)
    {
        const QString token = m_simulator->accessToken(member);
        LMRUserContext::instance()->setUserInfo(
            QJsonObject{{QStringLiteral("login_member_id"), member.toInt()},
                        {QStringLiteral("login_nickname"), QStringLiteral("Demo")},
                        {QStringLiteral("login_avatar"), QString()},
                        {QStringLiteral("accesstoken"), token}});
        LMRApiService::instance()->setAccessToken(token);
    }

private:
    QTcpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_simulator;
};
