// A custom push from a fresh profile, end to end, with "-advconfig 1": Start, only the server
// address and a stream key typed, Save. The form opens with the values the engine uses (the
// keyframe field included, though the engine's interval is the automatic one), so it saves as it
// opened and the stream reaches the local RTMP server with a keyframe every two seconds.
#include "airadvanceconfigdialog.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "maindialog.h"
#include "windowdriver.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

namespace {

const QString StreamKey = QStringLiteral("fresh-defaults");

// Times (seconds) of the video keyframes of a media file, in order.
QList<double> keyframeTimes(const QString &path)
{
    int exitCode = -1;
    const QString out = runTool(QStringLiteral("ffprobe"),
                                {"-v", "error", "-select_streams", "v:0", "-skip_frame", "nokey",
                                 "-show_entries", "frame=pts_time", "-of", "csv=p=0", path},
                                60000, &exitCode);
    QList<double> times;
    if (exitCode != 0)
        return times;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double t = line.trimmed().toDouble(&ok);
        if (ok)
            times << t;
    }
    return times;
}

} // namespace

class TestCustomDefaults : public QObject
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

    void savesAsItOpens()
    {
        LMRExpectedAlerts alerts;
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        settings->beginGroup(QStringLiteral("OutputAdv"));
        QVERIFY2(settings->childKeys().isEmpty(), "the profile is not fresh");
        settings->endGroup();
        // A live configuration of quality profiles names no keyframe distance.
        m_fixture.sim()->setLiveConfigLayout(LMRPlatformSimulator::LiveConfigLayout::Profile);
        MainDialog *dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(dialog);
        // Nothing chose an interval: the engine's is the automatic one.
        QCOMPARE(LMROBSService::instance()->outputProfile().keyframeInterval, 0);

        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        const QString server = m_fixture.rtmpBase();
        QString shownKeyframes, shownFps, tips;
        LMRWindowDriver<AirAdvanceConfigDialog> custom([&](AirAdvanceConfigDialog *d) {
            shownKeyframes = d->findChild<QLineEdit *>(QStringLiteral("lineEditGOP"))->text();
            shownFps = d->findChild<QLineEdit *>(QStringLiteral("lineEditFPS"))->text();
            auto *address = d->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEditRTMP"));
            address->setFocus();
            QTest::keyClicks(address, server);
            QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("lineEditStreamKey")), StreamKey);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            tips = d->tipsText();
            // A refused form must fail the test, not hang it.
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        QTest::mouseClick(m_fixture.startButton(), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&custom] { return custom.handled() == 1; }, 60000));
        QVERIFY2(tips.isEmpty(), qPrintable(tips));
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        const int fps = shownFps.toInt();
        QVERIFY2(fps > 0, qPrintable(shownFps));
        QCOMPARE(shownKeyframes, QString::number(LMR_AUTO_KEYFRAME_SECONDS * fps));
        QCOMPARE(settings->value(QStringLiteral("OutputAdv/Adv_VGOP")).toString(), shownKeyframes);

        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
            60000));
        const Probe live = probe(server + QLatin1Char('/') + StreamKey);
        QVERIFY2(live.ok, qPrintable(live.error));
        QCOMPARE(live.videoCodec, QStringLiteral("h264"));
        // Three keyframe intervals' worth of frames.
        const qint64 sent = liveFramesSent(LMR_EVENT_TYPE_STREAM);
        QVERIFY(sent >= 0);
        QVERIFY(waitForFramesSent(LMR_EVENT_TYPE_STREAM, sent + 7 * fps));

        alerts.expectStopQuestion();
        QTest::mouseClick(m_fixture.startButton(), Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }, 30000));
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
            30000));
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));

        QVERIFY(lmrWaitFor([this] { return QFile(m_fixture.receivedOf(StreamKey)).size() > 0; }, 30000));
        const QString recording = m_fixture.receivedOf(StreamKey);
        const Probe recorded = probe(recording);
        QVERIFY2(recorded.ok, qPrintable(recorded.error));
        // The keyframes the server kept lie the saved distance apart: two seconds.
        const QList<double> keyframes = keyframeTimes(recording);
        QVERIFY2(keyframes.size() >= 3, qPrintable(QString::number(keyframes.size())));
        for (int i = 1; i < keyframes.size(); ++i)
            QVERIFY2(qAbs(keyframes.at(i) - keyframes.at(i - 1) - LMR_AUTO_KEYFRAME_SECONDS) < 0.1,
                     qPrintable(QStringLiteral("keyframes at %1 and %2 s")
                                    .arg(keyframes.at(i - 1))
                                    .arg(keyframes.at(i))));
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestCustomDefaults>(argc, argv,
                                                  {QStringLiteral("-advconfig"), QStringLiteral("1")});
}

#include "tst_customdefaults.moc"
