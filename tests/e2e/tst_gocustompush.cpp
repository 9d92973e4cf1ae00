// A custom push, end to end, with the program started with "-advconfig 1": sign-in, the main window
// with the real engine, Start, the custom push form with typed encoder settings, the stream at a
// local RTMP server in that size and frame rate, Stop; the platform is only asked for a scheduled
// broadcast and the account's permission on the way.
#include "airadvanceconfigdialog.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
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

namespace {

const QString StreamKey = QStringLiteral("custom-show");
const QString VersionPath = QStringLiteral("/openapi/pc_live_tool/check_version");
const QString MemberInfoPath = QStringLiteral("/openapi/member/get_member_info");
const QString LiveConfigPath = QStringLiteral("/openapi/live_v2/get_live_config");
const QString AvatarPath = QStringLiteral("/static/avatar/10001.png");
const QString PrevuePath = QStringLiteral("/openapi/live_v2/lastest_prevue");
const QString PermissionPath = QStringLiteral("/openapi/live_v2/member_live_permission");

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
    LMRE2EFixture m_fixture;

private slots:
    void initTestCase()
    {
        QVERIFY(LumoraAssistantApp::instance()->isAdvancedConfig());
        QVERIFY2(m_fixture.start(), "the RTMP server or the platform simulator did not start");
    }

    void cleanupTestCase() { m_fixture.cleanup(); }

    void customPushWithTypedEncoderSettings()
    {
        LMRExpectedAlerts alerts;
        LMRPlatformSimulator *sim = m_fixture.sim();
        MainDialog *dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(dialog);

        // The start-up's requests have been answered: the version check, the live configuration, the
        // user's picture and the user card's look-up of the user.
        const auto requestedPaths = [sim](int from) {
            const QList<LMRSimRequest> requests = sim->requests();
            QStringList paths;
            for (int i = from; i < requests.size(); ++i)
                paths << requests.at(i).path;
            return paths;
        };
        QVERIFY2(lmrWaitFor(
                     [&requestedPaths] {
                         const QStringList paths = requestedPaths(0);
                         return paths.contains(VersionPath) && paths.contains(LiveConfigPath) &&
                                paths.contains(AvatarPath) && paths.contains(MemberInfoPath);
                     },
                     60000),
                 qPrintable(requestedPaths(0).join(QLatin1Char(' '))));
        const QStringList startUp = requestedPaths(0);
        const int before = sim->requests().size();

        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        const QString server = m_fixture.rtmpBase();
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
        QPushButton *start = m_fixture.startButton();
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

        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
            60000));
        const QString url = server + QLatin1Char('/') + StreamKey;
        const Probe live = probe(url);
        QVERIFY2(live.ok, qPrintable(live.error));
        QCOMPARE(live.videoCodec, QStringLiteral("h264"));
        QCOMPARE(QSize(live.width, live.height), QSize(640, 360));
        // Long enough for the frame rate to show in what the server keeps: two seconds of frames.
        const qint64 sent = liveFramesSent(LMR_EVENT_TYPE_STREAM);
        QVERIFY(sent >= 0);
        QVERIFY(waitForFramesSent(LMR_EVENT_TYPE_STREAM, sent + 30));

        // Stop: confirmed; nothing to tell the platform.
        alerts.expectStopQuestion();
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }, 30000));
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
            30000));
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));

        QVERIFY(lmrWaitFor([this] { return QFile(m_fixture.receivedOf(StreamKey)).size() > 0; }, 30000));
        const QString recording = m_fixture.receivedOf(StreamKey);
        const Probe recorded = probe(recording);
        QVERIFY2(recorded.ok, qPrintable(recorded.error));
        QCOMPARE(QSize(recorded.width, recorded.height), QSize(640, 360));
        QCOMPARE(qRound(frameRateOf(recording)), 15);

        // From Start to Stop the platform is asked only whether a scheduled broadcast is due and
        // whether the account may broadcast; nothing is created, polled or finished there. A late
        // repeat of a start-up request is not one of its own.
        QStringList own;
        for (const QString &path : requestedPaths(before)) {
            if (!startUp.contains(path))
                own << path;
        }
        QCOMPARE(own, (QStringList{PrevuePath, PermissionPath}));
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestGoCustomPush>(argc, argv,
                                                {QStringLiteral("-advconfig"), QStringLiteral("1")});
}

#include "tst_gocustompush.moc"
