// A custom push, end to end, with the program started with "-advconfig 1": sign-in, the main window
// with the real engine, Start, the custom push form with typed encoder settings, the stream at a
// local RTMP server in that size and frame rate, Stop; the platform is asked nothing on the way.
#include "airadvanceconfigdialog.h"
#include "livectrlpanel.h"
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

#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <memory>

namespace {

const QString StreamKey = QStringLiteral("custom-show");

bool streamEvent(const QSignalSpy &events, int code)
{
    for (const QList<QVariant> &e : events) {
        if (e.at(0).toInt() == LMR_EVENT_TYPE_STREAM && e.at(1).toInt() == code)
            return true;
    }
    return false;
}

// The video stream's frame rate as ffprobe reports it ("num/den"), 0 when unknown.
double frameRateOf(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=avg_frame_rate,r_frame_rate", "-of", "json", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return 0;
    const QJsonObject stream = QJsonDocument::fromJson(p.readAllStandardOutput())
                                   .object()
                                   .value("streams")
                                   .toArray()
                                   .first()
                                   .toObject();
    for (const char *key : {"avg_frame_rate", "r_frame_rate"}) {
        const QStringList parts = stream.value(QLatin1String(key)).toString().split(QLatin1Char('/'));
        if (parts.size() == 2 && parts.at(1).toDouble() > 0 && parts.at(0).toDouble() > 0)
            return parts.at(0).toDouble() / parts.at(1).toDouble();
    }
    return 0;
}

} // namespace

class TestGoCustomPush : public QObject
{
    Q_OBJECT

private:
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;

private slots:
    void initTestCase()
    {
        QVERIFY(LumoraAssistantApp::instance()->isAdvancedConfig());
        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QString::fromLatin1(m_rtmp.url());
        m_sim.reset(new LMRPlatformSimulator(options));
        QVERIFY(m_sim->start());
        // What "-apihost" does: every platform address goes to the simulator.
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

    void customPushWithTypedEncoderSettings()
    {
        LMRAlertAnswerer answerer;
        LMRWindowDriver<LoginDialog> login([](LoginDialog *) {});
        LumoraAssistantApp::instance()->startUpChain();
        QVERIFY(lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 90000));
        auto *dialog = qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
        QVERIFY(dialog);
        QVERIFY(lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000));

        // Whatever the start-up asked (version, user, configuration, user card) has been answered.
        int before = m_sim->requests().size();
        for (int tries = 0; tries < 30; ++tries) {
            lmrSpin(1000);
            const int now = m_sim->requests().size();
            if (now == before)
                break;
            before = now;
        }

        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        const QString server = QString::fromLatin1(m_rtmp.url());
        LMRWindowDriver<AirAdvanceConfigDialog> custom([&server](AirAdvanceConfigDialog *d) {
            auto *address = d->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEditRTMP"));
            address->setFocus();
            QTest::keyClicks(address, server);
            auto *key = d->findChild<QLineEdit *>(QStringLiteral("lineEditStreamKey"));
            QTest::keyClicks(key, StreamKey);
            auto retype = [d](const char *name, const QString &text) {
                auto *edit = d->findChild<QLineEdit *>(QLatin1String(name));
                edit->selectAll();
                QTest::keyClicks(edit, text);
            };
            retype("lineEditVB", QStringLiteral("1200"));
            retype("lineEditFPS", QStringLiteral("15"));
            retype("lineEditGOP", QStringLiteral("30"));
            d->findChild<QSpinBox *>(QStringLiteral("spinBoxSizeWidth"))->setValue(640);
            d->findChild<QSpinBox *>(QStringLiteral("spinBoxSizeHeight"))->setValue(360);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        auto *start = dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QCOMPARE(custom.handled(), 1);
        const LMRBroadcast &push = dialog->liveSession()->broadcast();
        QVERIFY(push.isCustomPush());
        QCOMPARE(push.customServer, server);
        QCOMPARE(push.customKey, StreamKey);
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        QCOMPARE(settings->value(QStringLiteral("OutputAdv/Adv_OutputSize")).toString(),
                 QStringLiteral("640*360"));
        QCOMPARE(settings->value(QStringLiteral("OutputAdv/Adv_VFPS")).toString(), QStringLiteral("15"));
        QVERIFY(!dialog->statusTimer()->isActive());

        QVERIFY(lmrWaitFor([&events] { return streamEvent(events, LMR_EVENT_STARTED); }, 60000));
        const QString url = server + QLatin1Char('/') + StreamKey;
        const Probe live = probe(url);
        QVERIFY2(live.ok, qPrintable(live.error));
        QCOMPARE(live.videoCodec, QStringLiteral("h264"));
        QCOMPARE(QSize(live.width, live.height), QSize(640, 360));
        lmrSpin(2000);

        // Stop: confirmed; nothing to tell the platform.
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }, 30000));
        QVERIFY(lmrWaitFor([&events] { return streamEvent(events, LMR_EVENT_STOPPED); }, 30000));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().message,
                 QCoreApplication::translate("MainDialog", "Living now, do you want to stop it?"));

        QVERIFY(lmrWaitFor([this] { return QFile(m_rtmp.recordingOf(StreamKey)).size() > 0; }, 30000));
        const QString recording = m_rtmp.recordingOf(StreamKey);
        const Probe recorded = probe(recording);
        QVERIFY2(recorded.ok, qPrintable(recorded.error));
        QCOMPARE(QSize(recorded.width, recorded.height), QSize(640, 360));
        QCOMPARE(qRound(frameRateOf(recording)), 15);

        // No platform request from Start to Stop: no scheduled broadcast, permission, creation,
        // status or finish.
        const QList<LMRSimRequest> requests = m_sim->requests();
        QStringList after;
        for (int i = before; i < requests.size(); ++i)
            after << requests.at(i).path;
        QVERIFY2(after.isEmpty(), qPrintable(after.join(QLatin1Char(' '))));
    }
};

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(lmrresources);
    LMRAppTestOptions options;
    options.arguments = QStringList{QStringLiteral("-advconfig"), QStringLiteral("1")};
    // The program's start-up without the network watch: the chain runs from the test.
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.initialiseStyleAndLanguage();
        app.openSettings();
    };
    return lmrRunAppTest<TestGoCustomPush>(argc, argv, options);
}

#include "tst_gocustompush.moc"
