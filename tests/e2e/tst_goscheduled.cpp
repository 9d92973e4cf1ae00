// A scheduled broadcast, end to end: the platform holds a broadcast scheduled to start within 15
// minutes; Start opens the scheduled live dialog filled from it, Save starts it on the platform and
// the stream arrives at the local RTMP server under its push address.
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
#include "preairconfigdialog.h"
#include "uiregistration.h"
#include "windowdriver.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <memory>

namespace {
const QString PrevueStartPath = QStringLiteral("/openapi/live_v2/prevue_live_start");
const QString PermissionPath = QStringLiteral("/openapi/live_v2/member_live_permission");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
} // namespace

class TestGoScheduled : public QObject
{
    Q_OBJECT

private:
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;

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

    void scheduledBroadcastGoesLive()
    {
        LMRAlertAnswerer answerer;
        LMRWindowDriver<LoginDialog> login([](LoginDialog *) {});
        LumoraAssistantApp::instance()->startUpChain();
        QVERIFY(lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 90000));
        auto *dialog = qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
        QVERIFY(dialog);
        dialog->setMessageViewerProgram(QStringLiteral("/bin/true"));
        QVERIFY(lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000));

        const QString member = LMRUserContext::instance()->user()->memberId();
        const QString scid = m_sim->addScheduledBroadcast(member, QDateTime::currentSecsSinceEpoch() + 600,
                                                          QStringLiteral("Planned concert"));

        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        QString shownTitle;
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) { d->reject(); });
        LMRWindowDriver<PreAirConfigDialog> scheduled([&shownTitle](PreAirConfigDialog *d) {
            shownTitle = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"))->toPlainText();
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        auto *start = dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QCOMPARE(scheduled.handled(), 1);
        QCOMPARE(config.handled(), 0);
        QVERIFY(m_sim->requests(PermissionPath).isEmpty());
        QCOMPARE(shownTitle, QStringLiteral("Planned concert"));

        // The platform started the scheduled broadcast; it is the running one, with its title.
        QCOMPARE(m_sim->lastRequest(PrevueStartPath).signedParams.value(QStringLiteral("scid")), scid);
        const QJsonObject broadcast = m_sim->broadcast(scid);
        QCOMPARE(broadcast.value(QStringLiteral("status")).toInt(), 10);
        QCOMPARE(broadcast.value(QStringLiteral("title")).toString(), QStringLiteral("Planned concert"));
        const LMRBroadcast &live = dialog->liveSession()->broadcast();
        QCOMPARE(live.scid, scid);
        QVERIFY(dialog->statusTimer()->isActive());

        const QString pushUrl = live.pushUrl;
        QVERIFY(pushUrl.startsWith(QString::fromLatin1(m_rtmp.url()) + QLatin1Char('/')));
        QVERIFY(lmrWaitFor(
            [&events] {
                for (const QList<QVariant> &e : events) {
                    if (e.at(0).toInt() == LMR_EVENT_TYPE_STREAM && e.at(1).toInt() == LMR_EVENT_STARTED)
                        return true;
                }
                return false;
            },
            60000));
        const Probe stream = probe(pushUrl);
        QVERIFY2(stream.ok, qPrintable(stream.error));
        QCOMPARE(stream.videoCodec, QStringLiteral("h264"));

        // Stop finishes it on the platform like any broadcast, and its result is shown.
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([this] { return !m_sim->requests(FinishPath).isEmpty(); }, 30000));
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }, 30000));
        QVERIFY(lmrWaitFor([&result] { return result.handled() == 1; }, 30000));
        QCOMPARE(m_sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);
    }
};

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(lmrresources);
    LMRAppTestOptions options;
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.initialiseStyleAndLanguage();
        app.openSettings();
    };
    return lmrRunAppTest<TestGoScheduled>(argc, argv, options);
}

#include "tst_goscheduled.moc"
