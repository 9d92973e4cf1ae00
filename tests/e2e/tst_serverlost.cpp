// The RTMP server goes away in the middle of a broadcast and never comes back: the main window on the
// real engine, the simulated platform and a local RTMP server that the test stops for good. After
// about a minute of reconnection attempts the engine gives up; the user is told, the broadcast is
// finished on the platform, and the local recording (which went on through the outage) is closed
// and playable.
#include "airconfigdialog.h"
#include "livectrlpanel.h"
#include "liveresultdialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lmrobsservice.h"
#include "lmrplatformsimulator.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "logindialog.h"
#include "maindialog.h"
#include "uiregistration.h"
#include "windowdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <memory>

namespace {

const QString Member = QStringLiteral("10001");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");

bool sawEvent(const QSignalSpy &events, int type, int code)
{
    for (const QList<QVariant> &e : events) {
        if (e.at(0).toInt() == type && e.at(1).toInt() == code)
            return true;
    }
    return false;
}

QString storedMarkerScid()
{
    QSettings *settings = LumoraAssistantApp::instance()->appSettings();
    const QString stored = settings->value(QStringLiteral("LMRGeneral/LiveSession")).toString();
    return QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("scid")).toString();
}

} // namespace

class TestServerLost : public QObject
{
    Q_OBJECT

private:
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    QTemporaryDir m_files;
    MainDialog *m_dialog = nullptr;

    QString videoFolder() const { return m_files.filePath(QStringLiteral("videos")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QString::fromLatin1(m_rtmp.url());
        m_sim.reset(new LMRPlatformSimulator(options));
        QVERIFY(m_sim->start());
        LMRApiService::instance()->setBaseHost(m_sim->baseUrl());
        LMRApiService::instance()->setWebHost(m_sim->baseUrl());
        lmrRegisterWindows(*LumoraAssistantApp::instance());

        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\nexit 0\n");
        viewer.close();
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);

        // Signed in before (the start-up finds the stored session), recording into a folder of the test.
        LMRUserContext::instance()->setUserInfo(
            QJsonObject{{QStringLiteral("login_member_id"), Member.toInt()},
                        {QStringLiteral("login_nickname"), QStringLiteral("Demo")},
                        {QStringLiteral("login_avatar"), QString()},
                        {QStringLiteral("accesstoken"), m_sim->accessToken(Member)}});
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        settings->setValue(QStringLiteral("Output/Record"), true);
        settings->setValue(QStringLiteral("Output/SavePath"), videoFolder());
        settings->sync();

        LMRWindowDriver<LoginDialog> login([](LoginDialog *d) { d->reject(); });
        LumoraAssistantApp::instance()->startUpChain();
        QVERIFY(lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 60000));
        QCOMPARE(login.handled(), 0);
        m_dialog = qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
        QVERIFY(m_dialog);
        m_dialog->setMessageViewerProgram(viewer.fileName());
        QVERIFY(lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000));
    }

    void cleanupTestCase()
    {
        if (QWidget *window = LumoraAssistantApp::instance()->mainWindow()) {
            delete window;
        }
        LMROBSService::instance()->uninitEngine();
        if (m_sim)
            m_sim->stop();
        m_rtmp.stop();
    }

    void serverNeverComesBack()
    {
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRAlertAnswerer answerer;
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });

        // Start → live configuration → streaming and recording.
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
            auto *title = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
            title->setFocus();
            QTest::keyClicks(title, QStringLiteral("Lost server show"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        auto *start = m_dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([this] { return m_dialog->isLiving(); }, 60000));
        const QString scid = m_dialog->liveSession()->broadcast().scid;
        QVERIFY(!scid.isEmpty());
        QVERIFY(
            lmrWaitFor([&] { return sawEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); }, 60000));
        QVERIFY(
            lmrWaitFor([&] { return sawEvent(events, LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED); }, 60000));
        QElapsedTimer recorded;
        recorded.start();
        lmrSpin(3000);

        // The server goes away for good.
        m_rtmp.stop();
        QElapsedTimer outage;
        outage.start();

        // The engine retries for about a minute, then reports the connection lost.
        QVERIFY(lmrWaitFor([&] { return sawEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_DISCONNECTED); },
                           120000));
        QVERIFY2(outage.elapsed() > 50000,
                 qPrintable(QStringLiteral("gave up after %1 ms").arg(outage.elapsed())));
        for (const QList<QVariant> &e : events)
            QVERIFY2(e.at(0).toInt() != LMR_EVENT_TYPE_STREAM || e.at(1).toInt() >= 0 ||
                         e.at(1).toInt() == LMR_EVENT_DISCONNECTED,
                     qPrintable(QStringLiteral("stream failure %1 before giving up").arg(e.at(1).toInt())));

        // The user is told.
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }, 10000));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QCoreApplication::translate("MainDialog", "Error"));
        QCOMPARE(answerer.seen().first().message,
                 QCoreApplication::translate("MainDialog", "Disconnected from server."));

        // The broadcast is finished on the platform and locally.
        QVERIFY(lmrWaitFor([this] { return !m_dialog->isLiving(); }, 30000));
        QCOMPARE(m_sim->requests(FinishPath).size(), 1);
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("memberid")), Member);
        QCOMPARE(m_sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);
        QVERIFY(lmrWaitFor([&result] { return result.handled() == 1; }, 30000));
        QVERIFY(storedMarkerScid().isEmpty());
        QVERIFY(!m_dialog->statusTimer()->isActive());
        QCOMPARE(start->text(), QCoreApplication::translate("LiveCtrlPanel", "Start"));

        // The recording ran through the outage until the finish and was closed properly.
        QVERIFY(
            lmrWaitFor([&] { return sawEvent(events, LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED); }, 30000));
        const double seconds = recorded.elapsed() / 1000.0;
        const QStringList files = QDir(videoFolder()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        const Probe local = probe(QDir(videoFolder()).filePath(files.first()));
        QVERIFY2(local.ok, qPrintable(local.error));
        QCOMPARE(local.videoCodec, QStringLiteral("h264"));
        QCOMPARE(local.audioCodec, QStringLiteral("aac"));
        QVERIFY2(local.duration > seconds - 4.0 && local.duration < seconds + 2.0,
                 qPrintable(QStringLiteral("%1 s recorded of about %2 s").arg(local.duration).arg(seconds)));
    }
};

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(lmrresources);
    LMRAppTestOptions options;
    // The program's start-up without the network watch: the chain runs from the test.
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.initialiseStyleAndLanguage();
        app.openSettings();
    };
    return lmrRunAppTest<TestServerLost>(argc, argv, options);
}

#include "tst_serverlost.moc"
