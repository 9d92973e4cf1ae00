// Director mode end to end on the real engine: a clip added to slot 2, dropped on the preview, synced
// and streamed to a local RTMP server, where the received stream shows it; switching modes keeps the
// engine (and, when the stop is declined, the broadcast) running; a restart opens director mode with
// the slot restored.
#include "directorctrlpanel.h"
#include "directorliveframe.h"
#include "directorpreviewframe.h"
#include "directorvideosourceframe.h"
#include "fileselectordialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lmrobsservice.h"
#include "lmrplatformsimulator.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "selectorchoosers.h"

#include <QDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <memory>

namespace {

QString colourName(const QColor &c)
{
    if (!c.isValid()) {
        return QStringLiteral("invalid");
    }
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r > 150 && g < 90 && b < 90) {
        return QStringLiteral("red");
    }
    if (r < 40 && g < 40 && b < 40) {
        return QStringLiteral("black");
    }
    return QStringLiteral("other(%1,%2,%3)").arg(r).arg(g).arg(b);
}

// Colour at the centre of the frame at the given time of a recording.
QString centreColour(const QString &file, double at)
{
    int w = 0, h = 0;
    const QByteArray rgb = grabFrame(file, at, &w, &h);
    return rgb.isEmpty() ? QStringLiteral("no frame") : colourName(pixelAt(rgb, w, w / 2, h / 2));
}

bool sawEvent(const QSignalSpy &events, int type, int code)
{
    for (const QList<QVariant> &e : events) {
        if (e.at(0).toInt() == type && e.at(1).toInt() == code) {
            return true;
        }
    }
    return false;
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
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    QTemporaryDir m_files;
    QString m_clip;

    std::unique_ptr<MainDialog> openMainWindow()
    {
        std::unique_ptr<MainDialog> dialog(new MainDialog(lmrAppServices()));
        dialog->setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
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
        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QString::fromLatin1(m_rtmp.url());
        m_sim.reset(new LMRPlatformSimulator(options));
        QVERIFY(m_sim->start());
        LMRApiService::instance()->setBaseHost(m_sim->baseUrl());
        LMRApiService::instance()->setWebHost(m_sim->baseUrl());

        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\nexit 0\n");
        viewer.close();
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);

        m_clip = m_files.filePath(QStringLiteral("red.mp4"));
        QVERIFY(makeColourClip(m_clip, QStringLiteral("red"), 3));
        LMRUserContext::instance()->setUserInfo(
            QJsonObject{{QStringLiteral("login_member_id"), 10001},
                        {QStringLiteral("accesstoken"), QStringLiteral("t")}});
        appSettings()->setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Director"));
    }

    void cleanupTestCase()
    {
        LMRSelectorChoosers::setFileChooser({});
        LMROBSService::instance()->uninitEngine();
        if (m_sim) {
            m_sim->stop();
        }
        m_rtmp.stop();
    }

    void directorBroadcastModesAndRestart()
    {
        LMRAlertAnswerer answerer(LMRAlertAnswerer::Reject);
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

        // Broadcast.
        QSignalSpy events(service, &LMROBSService::obsEventNotify);
        const QString pushUrl = QString::fromLatin1(m_rtmp.url()) + QStringLiteral("/director");
        dialog->liveSession()->setLiveConfigDialog([pushUrl](const QJsonObject &) {
            const QJsonObject created{{QStringLiteral("scid"), QStringLiteral("DIRECTOR1")},
                                      {QStringLiteral("rtmpurl"), pushUrl}};
            return LiveSession::DialogOutcome{LMRBroadcast::fromReply(created), false};
        });
        // The start asks the platform first, as a signed-in user.
        LMRApiService::instance()->setAccessToken(m_sim->accessToken(QStringLiteral("10001")));
        dialog->liveSession()->start();
        QVERIFY(lmrWaitFor([&dialog] { return dialog->isLiving(); }, 60000));
        QVERIFY(lmrWaitFor([&events] { return sawEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
                           60000));
        auto *liveButton = panel->liveFrame()->findChild<QPushButton *>(QStringLiteral("buttonLive"));
        QCOMPARE(liveButton->text(), QStringLiteral("停止直播"));
        lmrSpin(2000);

        // Live mode asked for while living: the stop is declined, mode and broadcast stay.
        // (The question is modal: it has been answered when the click returns.)
        QTest::mouseClick(modeButton(dialog.get(), "buttonLive"), Qt::LeftButton);
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("提示"));
        QVERIFY(modeButton(dialog.get(), "buttonDirector")->isChecked());
        QCOMPARE(dialog->directorCtrlPanel(), panel);
        QVERIFY(dialog->isLiving());
        QVERIFY(service->isInitialized());
        lmrSpin(2000);
        QVERIFY(!sawEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED));

        // Stop; the server's recording shows the clip from slot 2 all along.
        dialog->finishLive();
        QVERIFY(lmrWaitFor([&events] { return sawEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
                           30000));
        QVERIFY(lmrWaitFor([dialog = dialog.get()] { return !dialog->isLiving(); }, 30000));
        const QString recording = m_rtmp.recordingOf(QStringLiteral("director"));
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
        for (const LMRAlertAnswerer::Seen &seen : answerer.seen()) {
            qInfo("alert: %s / %s", qPrintable(seen.title), qPrintable(seen.message));
        }
        dialog.reset();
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
    return lmrRunAppTest<TestDirectorLive>(argc, argv, options);
}

#include "tst_directorlive.moc"
