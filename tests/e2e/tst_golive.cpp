// A whole broadcast, end to end, as a user runs it: a fresh data folder, sign-in by QR code (confirmed
// by the simulated platform), the main window with the real engine on its preview, Start, the live
// configuration, the stream arriving at a local RTMP server, a status poll answered with a heartbeat,
// Stop, the finish request and the result.
#include "airconfigdialog.h"
#include "liveresultdialog.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "windowdriver.h"

#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
const QString QrPath = QStringLiteral("/openapi/qrcode/check_login");

QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

class TestGoLive : public QObject
{
    Q_OBJECT

private:
    LMRE2EFixture m_fixture;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), "the RTMP server or the platform simulator did not start");
    }

    void cleanupTestCase() { m_fixture.cleanup(); }

    void signInGoLiveAndStop()
    {
        LMRExpectedAlerts alerts;
        LMRPlatformSimulator *sim = m_fixture.sim();

        // A fresh data folder: nobody signed in, no interrupted broadcast.
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        QVERIFY(!settings->contains(QStringLiteral("LMRGeneral/UserSession")));
        QVERIFY(LMRE2EFixture::storedMarkerScid().isEmpty());

        // Sign-in: the QR code is polled until the platform reports it confirmed; the main window
        // starts the real engine once its preview exists.
        MainDialog *dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(dialog);
        QCOMPARE(m_fixture.loginShown(), 1);
        QVERIFY(sim->requests(QrPath).size() >= 2);
        QCOMPARE(sim->lastRequest(QrPath).result, 1);
        QVERIFY(LMRUserContext::instance()->user());
        QCOMPARE(LMRUserContext::instance()->user()->memberId(), LMRE2EFixture::Member);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->previewDisplay()->isCreated());

        // Start → permission → live configuration: title, Normal, Save.
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRWindowDriver<AirConfigDialog> config(
            LMRE2EFixture::liveConfiguration(QStringLiteral("End to end show")));
        QPushButton *start = m_fixture.startButton();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QCOMPARE(config.handled(), 1);

        // The broadcast was created and remembered.
        const LMRSimRequest create = sim->lastRequest(CreatePath);
        QCOMPARE(create.signedParams.value(QStringLiteral("title")), QStringLiteral("End to end show"));
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QStringLiteral("1"));
        const LMRBroadcast &live = dialog->liveSession()->broadcast();
        const QString scid = live.scid;
        QVERIFY(!scid.isEmpty());
        QCOMPARE(LMRE2EFixture::storedMarkerScid(), scid);
        const QString pushUrl = live.pushUrl;
        QVERIFY(pushUrl.startsWith(m_fixture.rtmpBase() + QLatin1Char('/')));
        const QString key = lmrStreamKeyOf(pushUrl);

        // The engine connects and the stream arrives with H.264 video and AAC audio.
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
            60000));
        const Probe live1 = probe(pushUrl);
        QVERIFY2(live1.ok, qPrintable(live1.error));
        QCOMPARE(live1.videoCodec, QStringLiteral("h264"));
        QCOMPARE(live1.audioCodec, QStringLiteral("aac"));
        QCOMPARE(start->text(), QStringLiteral("停止直播"));

        // The message viewer got the signed message page of this broadcast and where the window is.
        QStringList viewerArgs;
        QVERIFY(lmrWaitFor([this, &viewerArgs] {
            viewerArgs = m_fixture.viewerArguments();
            return viewerArgs.size() == 6;
        }));
        QCOMPARE(viewerArgs.at(0), QStringLiteral("--url"));
        QCOMPARE(QUrlQuery(QUrl(viewerArgs.at(1))).queryItemValue(QStringLiteral("scid")), scid);
        QCOMPARE(viewerArgs.at(2), QStringLiteral("--mainrect"));
        QCOMPARE(viewerArgs.at(4), QStringLiteral("--previewrect"));

        // A status poll is answered with a heartbeat carrying the status; polling goes on.
        QMetaObject::invokeMethod(dialog->statusTimer(), "timeout");
        QVERIFY(lmrWaitFor([sim, &scid] {
            return !sim->broadcast(scid).value(QStringLiteral("heartbeats")).toArray().isEmpty();
        }));
        const QJsonArray heartbeats = sim->broadcast(scid).value(QStringLiteral("heartbeats")).toArray();
        QCOMPARE(heartbeats.last().toObject().value(QStringLiteral("status")).toInt(), 10);
        QVERIFY(lmrWaitFor([dialog] { return dialog->statusTimer()->isActive(); }));
        QVERIFY(dialog->isLiving());

        // Stop: confirmed, the platform is told, the result shows the platform's figures.
        QStringList result;
        LMRWindowDriver<LiveResultDialog> resultDialog([&result](LiveResultDialog *d) {
            result << labelText(d, "labelReceivedCoins") << labelText(d, "labelDuration")
                   << labelText(d, "labelViewsCount");
            d->reject();
        });
        alerts.expectStopQuestion();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([&resultDialog] { return resultDialog.handled() == 1; }, 60000));
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));
        QVERIFY(alerts.seen().first().cancelVisible);
        QCOMPARE(sim->requests(FinishPath).size(), 1);
        QCOMPARE(sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        const QJsonObject figures = sim->broadcast(scid).value(QStringLiteral("result")).toObject();
        const qint64 duration = figures.value(QStringLiteral("duration")).toVariant().toLongLong();
        QCOMPARE(result, (QStringList{figures.value(QStringLiteral("goldcoins")).toVariant().toString(),
                                      LiveResultDialog::formatDuration(duration),
                                      figures.value(QStringLiteral("hits")).toVariant().toString()}));
        QCOMPARE(sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);

        // Back to idle: the marker is gone and the engine stopped pushing.
        QVERIFY(!dialog->isLiving());
        QVERIFY(LMRE2EFixture::storedMarkerScid().isEmpty());
        QCOMPARE(start->text(), QStringLiteral("开始直播"));
        QVERIFY(!dialog->statusTimer()->isActive());
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
            30000));

        // What the server kept of the broadcast is a complete H.264 + AAC stream.
        QVERIFY(lmrWaitFor([this, &key] { return QFile(m_fixture.receivedOf(key)).size() > 0; }, 30000));
        const Probe recorded = probe(m_fixture.receivedOf(key));
        QVERIFY2(recorded.ok, qPrintable(recorded.error));
        QCOMPARE(recorded.videoCodec, QStringLiteral("h264"));
        QCOMPARE(recorded.audioCodec, QStringLiteral("aac"));
        QVERIFY(recorded.duration > 1.0);
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestGoLive>(argc, argv);
}

#include "tst_golive.moc"
