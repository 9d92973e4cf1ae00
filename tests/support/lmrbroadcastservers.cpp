#include "lmrbroadcastservers.h"

#include <QFile>
#include <QtTest>

LMRBroadcastServers::LMRBroadcastServers() = default;

LMRBroadcastServers::~LMRBroadcastServers()
{
    stop();
}

bool LMRBroadcastServers::start(LMRPlatformSimulator::Options options)
{
    // If the temporary folder could not be made, this fails before the RTMP server is started.
    if (!m_files.isValid() || !m_rtmp.start())
        return false;
    options.rtmpBase = rtmpBase();
    m_sim = std::make_unique<LMRPlatformSimulator>(options);
    return m_sim->start() && writeViewerStub(viewerProgram());
}

void LMRBroadcastServers::stop()
{
    if (m_sim)
        m_sim->stop();
    m_rtmp.stop();
}

QString LMRBroadcastServers::rtmpBase() const
{
    return QString::fromLatin1(m_rtmp.url());
}

QString LMRBroadcastServers::viewerProgram() const
{
    return m_files.filePath(QStringLiteral("viewer.sh"));
}

QStringList LMRBroadcastServers::viewerArguments() const
{
    QFile args(viewerProgram() + QStringLiteral(".args"));
    if (!args.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool LMRBroadcastServers::writeViewerStub(const QString &path)
{
    QFile viewer(path);
    if (!viewer.open(QIODevice::WriteOnly))
        return false;
    viewer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
    viewer.close();
    return viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
}

QString lmrStreamKeyOf(const QString &pushUrl)
{
    // With no slash, lastIndexOf gives -1, so the whole address is returned.
    return pushUrl.mid(pushUrl.lastIndexOf(QLatin1Char('/')) + 1);
}

bool lmrSawEngineEvent(const QSignalSpy &events, int type, int code)
{
    for (const QList<QVariant> &e : events) {
        if (e.at(0).toInt() == type && e.at(1).toInt() == code)
            return true;
    }
    return false;
}
