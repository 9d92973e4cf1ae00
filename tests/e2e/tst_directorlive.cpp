// Director mode end to end on the real engine: a clip added to slot 2, dropped on the preview, synced
// and streamed to a local RTMP server, where the received stream shows it; switching modes keeps the
// engine (and, when the stop is declined, the broadcast) running; a restart opens director mode with
// the slot restored.
#include "directorctrlpanel.h"
#include "directorliveframe.h"
#include "directorpreviewframe.h"
#include "directorvideosourceframe.h"
#include "fileselectordialog.h"
#include "liveresultdialog.h"
#include "lmrapiservice.h"
#include "lmre2efixture.h"
#include "lmrenginehelpers.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "selectorchoosers.h"
#include "windowdriver.h"

#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

namespace {

using lmrtest::colourName;

// Colour at the centre of the frame at the given time of a recording.
QString centreColour(const QString &file, double at)
{
    int w = 0, h = 0;
    const QByteArray rgb = grabFrame(file, at, &w, &h);
    return rgb.isEmpty() ? QStringLiteral("no frame") : colourName(pixelAt(rgb, w, w / 2, h / 2));
}

QSettings *appSettings()
{
    return LumoraAssistantApp::instance()->appSettings();
}

QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class TestDirectorLive : public QObject
{
    Q_OBJECT

private:
    LMRE2EFixture m_fixture;
    QString m_clip;

    std::unique_ptr<MainDialog> openMainWindow()
    {
        std::unique_ptr<MainDialog> dialog(new MainDialog(lmrAppServices()));
        dialog->setMessageViewerProgram(m_fixture.viewerProgram());
        dialog->show();
        return dialog;
    }

    QAbstractButton *modeButton(MainDialog *dialog, const char *name)
    {
        return dialog->findChild<QAbstractButton *>(QLatin1String(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), "the RTMP server or the platform simulator did not start");

        m_clip = m_fixture.filePath(QStringLiteral("red.mp4"));
        QVERIFY(makeColourClip(m_clip, QStringLiteral("red"), 3));
        m_fixture.rememberUser();
        appSettings()->setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Director"));
    }

    void cleanupTestCase()
    {
        LMRSelectorChoosers::setFileChooser({});
        m_fixture.cleanup();
    }

    void directorBroadcastModesAndRestart()
    {
        LMRExpectedAlerts alerts(LMRAlertAnswerer::Reject);
        LMROBSService *service = LMROBSService::instance();
        std::unique_ptr<MainDialog> dialog = openMainWindow();

        // The stored edit mode opens director mode; the engine starts on both displays.
        QVERIFY(lmrWaitFor([service] { return service->isInitialized(); }, 60000));
        QVERIFY(modeButton(dialog.get(), "buttonDirector")->isChecked());
        DirectorCtrlPanel *panel = dialog->directorCtrlPanel();
        QVERIFY(panel);
        QVERIFY(dialog->programDisplay() && dialog->programDisplay()->isCreated());
        QVERIFY(!dialog->liveCtrlPanel());

        // Slot 2 gets the clip through its add menu: the file selector, saved under the slot's name.
        LMRSelectorChoosers::setFileChooser([this](const QString &, const QStringList &, QString &path) {
            path = m_clip;
            return int(QDialog::Accepted);
        });
        bool saved = false;
        QTimer saver;
        saver.setInterval(20);
        connect(&saver, &QTimer::timeout, [&saved, &saver] {
            if (auto *selector = qobject_cast<FileSelectorDialog *>(QApplication::activeModalWidget())) {
                saver.stop();
                saved = true;
                selector->didClickedOK();
            }
        });
        saver.start();
        DirectorVideoSourceFrame *second = panel->sourceFrame(1);
        {
            std::unique_ptr<QMenu> add(second->createAddMenu(panel));
            QAction *file = actionNamed(add.get(), QStringLiteral("本地视频"));
            QVERIFY(file);
            file->trigger();
        }
        QVERIFY(saved);
        QVERIFY(service->sourceExists(QStringLiteral("LMR_PROGRAM_VIDEO_2")));
        QCOMPARE(appSettings()->value(QStringLiteral("LMRGeneral/SourceX")).toInt(), 0x2);
        QVERIFY(second->renderWidget()->isVisible());

        // Dropped on the preview (the full-frame template), then Sync puts it on air.
        LMRDisplay *preview = dialog->previewDisplay();
        std::unique_ptr<QMimeData> payload(panel->createPayload(1));
        QVERIFY(panel->previewFrame()->dropTarget()->drop(preview, payload.get(), second,
                                                          preview->rect().center()));
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("buttonSync")), Qt::LeftButton);
        QCOMPARE(appSettings()->value(QStringLiteral("LMRGeneral/LiveTpltMode")).toInt(),
                 panel->previewFrame()->checkedTemplate());

        // Broadcast one the platform holds as running.
        QSignalSpy events(service, &LMROBSService::obsEventNotify);
        const QString scid = m_fixture.sim()->addLivingBroadcast(LMRE2EFixture::Member);
        const QString pushUrl = m_fixture.sim()->broadcast(scid).value(QStringLiteral("rtmpurl")).toString();
        QVERIFY(pushUrl.startsWith(m_fixture.rtmpBase() + QLatin1Char('/')));
        dialog->liveSession()->setLiveConfigDialog([scid, pushUrl](const QJsonObject &) {
            const QJsonObject created{{QStringLiteral("scid"), scid}, {QStringLiteral("rtmpurl"), pushUrl}};
            return LiveSession::DialogOutcome{LMRBroadcast::fromReply(created), false};
        });
        // The start asks the platform first, as a signed-in user with a token the platform issued.
        LMRApiService::instance()->setAccessToken(m_fixture.sim()->accessToken(LMRE2EFixture::Member));
        dialog->liveSession()->start();
        QVERIFY(lmrWaitFor([&dialog] { return dialog->isLiving(); }, 60000));
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
            60000));
        auto *liveButton = panel->liveFrame()->findChild<QPushButton *>(QStringLiteral("buttonLive"));
        QCOMPARE(liveButton->text(), QStringLiteral("停止直播"));
        // Two seconds of the clip on air before the question.
        const qint64 sent = liveFramesSent(LMR_EVENT_TYPE_STREAM);
        QVERIFY(sent >= 0);
        QVERIFY(waitForFramesSent(LMR_EVENT_TYPE_STREAM, sent + 2 * 30));

        // Live mode asked for while living: the stop is declined, mode and broadcast stay.
        // (The question is modal: it has been answered when the click returns.)
        alerts.expect("MainDialog", "Tips",
                      "Stop living before switching mode.<br/>Living now, do you want to stop it?",
                      LMRAlertAnswerer::Reject);
        QTest::mouseClick(modeButton(dialog.get(), "buttonLive"), Qt::LeftButton);
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));
        QCOMPARE(alerts.seen().first().title, QStringLiteral("提示"));
        QVERIFY(modeButton(dialog.get(), "buttonDirector")->isChecked());
        QCOMPARE(dialog->directorCtrlPanel(), panel);
        QVERIFY(dialog->isLiving());
        QVERIFY(service->isInitialized());
        // The stream is not stopped after the declined question: its bytes keep going out.
        LMROutputStats before{};
        QCOMPARE(LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &before), LMR_OK);
        QVERIFY(lmrWaitFor(
            [&before] {
                LMROutputStats now{};
                return LMRGetOutputStats(LMR_EVENT_TYPE_STREAM, &now) == LMR_OK &&
                       now.state == LMR_OUTPUT_LIVE && now.framesSent > before.framesSent + 30;
            },
            30000));
        QVERIFY(!lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED));

        // Stop: the platform finishes it and its result shows; the server's recording shows the clip
        // from slot 2 all along.
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });
        dialog->finishLive();
        QVERIFY(lmrWaitFor([&result] { return result.handled() == 1; }, 30000));
        QCOMPARE(m_fixture.sim()->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);
        QVERIFY(lmrWaitFor(
            [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
            30000));
        QVERIFY(lmrWaitFor([dialog = dialog.get()] { return !dialog->isLiving(); }, 30000));
        const QString recording = m_fixture.receivedOf(lmrStreamKeyOf(pushUrl));
        QVERIFY(lmrWaitFor([&recording] { return probe(recording).duration > 3.0; }, 30000));
        const Probe received = probe(recording);
        QVERIFY2(received.ok, qPrintable(received.error));
        QCOMPARE(received.videoCodec, QStringLiteral("h264"));
        QCOMPARE(centreColour(recording, 1.0), QStringLiteral("red"));
        QCOMPARE(centreColour(recording, received.duration - 1.0), QStringLiteral("red"));

        // Live mode: the engine keeps running on the same preview; the program display goes.
        LMRDisplay *previewBefore = dialog->previewDisplay();
        QTest::mouseClick(modeButton(dialog.get(), "buttonLive"), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&dialog] {
            return dialog->liveCtrlPanel() &&
                   appSettings()->value(QStringLiteral("LMRGeneral/EditMode")) == "Live";
        }));
        QVERIFY(!dialog->directorCtrlPanel());
        QVERIFY(!dialog->programDisplay());
        QVERIFY(service->isInitialized());
        QCOMPARE(dialog->previewDisplay(), previewBefore);

        // Back to director mode: the slot still holds its clip.
        QTest::mouseClick(modeButton(dialog.get(), "buttonDirector"), Qt::LeftButton);
        QVERIFY(lmrWaitFor(
            [] { return appSettings()->value(QStringLiteral("LMRGeneral/EditMode")) == "Director"; }, 30000));
        QVERIFY(dialog->directorCtrlPanel());
        QVERIFY(dialog->directorCtrlPanel()->sourceFrame(1)->renderWidget()->isVisible());

        // Restart: the window saves the scene as it closes; the next one opens in director mode.
        dialog->close();
        dialog.reset();
        service->uninitEngine();
        QVERIFY(!service->isInitialized());
        dialog = openMainWindow();
        QVERIFY(lmrWaitFor([service] { return service->isInitialized(); }, 60000));
        QVERIFY(lmrWaitFor([&dialog] { return dialog->directorCtrlPanel() != nullptr; }));
        QVERIFY(modeButton(dialog.get(), "buttonDirector")->isChecked());
        QVERIFY(service->sourceExists(QStringLiteral("LMR_PROGRAM_VIDEO_2")));
        QVERIFY(lmrWaitFor(
            [&dialog] { return dialog->directorCtrlPanel()->sourceFrame(1)->renderWidget()->isVisible(); }));
        QVERIFY(!dialog->directorCtrlPanel()->sourceFrame(0)->renderWidget()->isVisible());
        QVERIFY2(alerts.allShown(), qPrintable(alerts.missing()));
        dialog.reset();
    }
};

int main(int argc, char **argv)
{
    return LMRE2EFixture::run<TestDirectorLive>(argc, argv);
}

#include "tst_directorlive.moc"
