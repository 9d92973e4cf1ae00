#pragma once

// What a whole broadcast talks to, on 127.0.0.1: a local RTMP server (a child of the test) and the
// simulated platform handing out push addresses on it; and a stand-in for the message viewer that
// notes how it was started. Tests that drive the real executable use this alone; tests that run the
// program's windows in-process use LMRE2EFixture on top of it.
#include "lmrplatformsimulator.h"
#include "lmrtestsupport.h"

#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class LMRBroadcastServers
{
public:
    LMRBroadcastServers();
    ~LMRBroadcastServers();

    // Starts the RTMP server, then the simulator with `options` pointed at it; false when one of them
    // does not start.
    bool start(LMRPlatformSimulator::Options options = {});
    void stop();

    LMRPlatformSimulator *sim() const { return m_sim.get(); }
    RtmpServer &rtmp() { return m_rtmp; }
    // "rtmp://127.0.0.1:<port>/live"
    QString rtmpBase() const;
    // What the server received under `key` (its recording of the push).
    QString receivedOf(const QString &key) const { return m_rtmp.recordingOf(key); }

    // A folder of the test, removed with it.
    QString filePath(const QString &name) const { return m_files.filePath(name); }

    // The stand-in for the message viewer (made by start()) and the arguments of its last start.
    QString viewerProgram() const;
    QStringList viewerArguments() const;
    // Writes such a stand-in at `path`; it notes its arguments in `path` + ".args".
    static bool writeViewerStub(const QString &path);

private:
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    QTemporaryDir m_files;
};

// The stream key at the end of a push address.
QString lmrStreamKeyOf(const QString &pushUrl);

// Whether the engine reported (type, code) among the events `events` caught (obsEventNotify).
bool lmrSawEngineEvent(const QSignalSpy &events, int type, int code);
