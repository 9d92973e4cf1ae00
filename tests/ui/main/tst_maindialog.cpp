// The main window's live session against the simulated platform and the in-memory engine:
// engine start-up, going live, status polling, engine failures, finishing, resuming and commands.
#include "airconfigdialog.h"
#include "livectrlpanel.h"
#include "liveresultdialog.h"
#include "livesessionmarker.h"
#include "lmr_fake_control.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrcommandchannel.h"
#include "lmrobsservice.h"
#include "lmrprivatehome.h"
#include "lmrsimfixture.h"
#include "lmrtestrouting.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "lmrwindowtestcontext.h"
#include "maindialog.h"
#include "viewerarguments.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlatformSurfaceEvent>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTextEdit>
#include <QUrlQuery>
#include <QWindow>
#include <memory>

namespace {

// The account the simulated platform signs in before each test, and the memberid expected on the
// message page.
const QString Member = LMRSimFixture::Member;
// Platform endpoints the simulated platform records requests under. Tests count or inspect
// requests by these paths, and force results on them.
const QString StatusPath = QStringLiteral("/openapi/live_v2/get_live_status");
const QString HeartPath = QStringLiteral("/openapi/live_v2/live_on_update_heart");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString PermissionPath = QStringLiteral("/openapi/live_v2/member_live_permission");

// Finds the Start/Stop button by object name. It dereferences liveCtrlPanel(), so it is only
// called while the window is in Live mode.
QPushButton *startButton(MainDialog *dialog)
{
    return dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
}

} // namespace

// Each test opens its own MainDialog against LMRSimFixture and the in-memory engine (lmrfake).
// init resets both and signs in, and cleanup deletes the window and clears the marker, so no
// broadcast outlives its test.
class TestMainDialog : public QObject
{
    Q_OBJECT

private:
    // Supplies the settings, the services for a window, the stored marker and the desktopAudio
    // figure checked in engineStartsOnThePreview.
    LMRWindowTestContext m_app;
    LMRSimFixture m_sim;
    // Holds the fake message viewer script and the argument file it writes.
    QTemporaryDir m_files;
    // Owns the window under test. reset() deletes it, which is how the tests and cleanup stop a
    // broadcast.
    std::unique_ptr<MainDialog> m_dialog;
    // Result dialogs are closed as a user would after reading them; their figures are kept.
    QStringList m_resultDurations;
    QStringList m_resultCoins;
    // Created once in initTestCase and kept for every test. It records the duration and coin
    // labels of any result dialog, then rejects that dialog.
    std::unique_ptr<LMRWindowDriver<LiveResultDialog>> m_resultCloser;

    QSettings *settings() const { return m_app.appSettings(); }
    QString storedMarker() const { return m_app.storedMarker(); }

    // The viewer script writes its arguments to "$0.args", which is this path.
    QString viewerArgsFile() const { return m_files.filePath(QStringLiteral("viewer.sh.args")); }

    void signIn() { m_sim.signIn(Member); }

    // A main window whose engine has started on its preview.
    MainDialog *openWindow()
    {
        // reset() deletes any window left from earlier in the same test before the new one is
        // built.
        m_dialog.reset(new MainDialog(m_app.services(LMRUserContext::instance())));
        // Set before show(), so any viewer launch runs the test script.
        m_dialog->setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
        m_dialog->show();
        // Returns nullptr if the engine never reports initialized within lmrWaitFor's limit; every
        // caller QVERIFYs the result.
        if (!lmrWaitFor([] { return lmrfake::initialized(); })) {
            return nullptr;
        }
        return m_dialog.get();
    }

    // Start → permission → live configuration (title, Normal) → Save, as the user does it.
    bool goLive(MainDialog *dialog)
    {
        // The driver acts on the AirConfigDialog when it opens: it waits for it to unlock, picks
        // Normal, sets a title and presses OK.
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) {
            // The Class tab comes first for this account, locked while its course list loads.
            lmrWaitFor([d] { return d->isEnabled(); });
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
            d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"))
                ->setPlainText(QStringLiteral("Evening show"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            // A dialog that never finishes must fail the test, not hang it.
            QTimer::singleShot(15000, d, [d] { d->reject(); });
        });
        // Start first asks the platform for permission, then opens the configuration dialog
        // handled above.
        QTest::mouseClick(startButton(dialog), Qt::LeftButton);
        const bool living = lmrWaitFor([dialog] { return dialog->isLiving() && lmrfake::streaming(); });
        // Success needs the window living, the engine streaming and the configuration dialog
        // handled exactly once; no dialog or a second one fails it.
        return living && config.handled() == 1;
    }

    // The scid of the current broadcast. It needs a window that has gone live.
    QString liveScid() const { return m_dialog->liveSession()->broadcast().scid; }

    // Emits the status timer's timeout signal through the meta-object system, so a poll runs at
    // once instead of after 30 s.
    void pollStatusNow(MainDialog *dialog)
    {
        // What the 30 s timer does when it fires.
        QMetaObject::invokeMethod(dialog->statusTimer(), "timeout");
    }

    // Stores a marker in the compact JSON form the window writes, with the scid as text.
    void storeMarker(const QString &scid)
    {
        settings()->setValue(
            QStringLiteral("LMRGeneral/LiveSession"),
            QString::fromUtf8(
                QJsonDocument(QJsonObject{{QStringLiteral("scid"), scid}}).toJson(QJsonDocument::Compact)));
        // Synced so that a window opened next reads the marker from the file.
        settings()->sync();
    }

private slots:
    // Replies that no route answers fail the test, and the simulated platform must start. The fake
    // viewer script and the shared result-dialog closer are set up once for all tests.
    void initTestCase()
    {
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        // The script prints each argument on its own line into "<script>.args", so viewer.sh
        // writes viewer.sh.args, the file viewerArgsFile names.
        viewer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        viewer.close();
        // The owner execute bit is added so the window can run the script.
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
        m_resultCloser.reset(new LMRWindowDriver<LiveResultDialog>([this](LiveResultDialog *d) {
            m_resultDurations << d->findChild<QLabel *>(QStringLiteral("labelDuration"))->text();
            m_resultCoins << d->findChild<QLabel *>(QStringLiteral("labelReceivedCoins"))->text();
            d->reject();
        }));
    }

    // Resets the platform and the engine, destroys the engine service so the next window starts it
    // afresh, clears the marker, removes the last viewer arguments and clears the recorded result
    // figures, then signs in.
    void init()
    {
        m_sim->reset();
        lmrfake::reset();
        LMROBSService::destroyInstance();
        LMRLiveSessionMarker::clear(*settings());
        QFile::remove(viewerArgsFile());
        m_resultDurations.clear();
        m_resultCoins.clear();
        signIn();
    }

    // Deleting the window first ends any broadcast it holds, before the marker is cleared.
    void cleanup()
    {
        // The broadcast goes with its window: the next test starts without one.
        m_dialog.reset();
        LMRLiveSessionMarker::clear(*settings());
        // Every test opens in Live mode unless it says otherwise.
        settings()->setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Live"));
    }

    // Each row pairs a stored SourceX value and edit mode with the slot names the engine must
    // receive at start-up.
    void engineStartsOnThePreview_data()
    {
        QTest::addColumn<int>("sourceX");
        QTest::addColumn<QString>("editMode");
        QTest::addColumn<QStringList>("slotNames");
        QTest::newRow("live, no slot holds video")
            << 0 << "Live"
            << QStringList{"default_image_X1", "default_image_X2", "default_image_X3", "default_image_X4",
                           "default_image_X5"};
        QTest::newRow("director, slots 1 and 3 hold video")
            << 5 << "Director"
            << QStringList{"LMR_PROGRAM_VIDEO_1", "default_image_X2", "LMR_PROGRAM_VIDEO_3",
                           "default_image_X4", "default_image_X5"};
    }

    void engineStartsOnThePreview()
    {
        QFETCH(int, sourceX);
        QFETCH(QString, editMode);
        QFETCH(QStringList, slotNames);
        // Written before the window opens, because the window reads them when it starts the
        // engine.
        settings()->setValue(QStringLiteral("LMRGeneral/SourceX"), sourceX);
        settings()->setValue(QStringLiteral("LMRGeneral/EditMode"), editMode);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        const bool director = editMode == QLatin1String("Director");
        // The stored mode is the one the window opens in.
        QVERIFY(lmrWaitFor([dialog, director] {
            return director ? dialog->directorCtrlPanel() != nullptr : dialog->liveCtrlPanel() != nullptr;
        }));
        // initRecord is what the fake engine was given at its start-up call.
        const lmrfake::InitRecord record = lmrfake::initRecord();
        QStringList names;
        for (const std::string &name : record.slotNames) {
            names << QString::fromStdString(name);
        }
        QCOMPARE(names, slotNames);
        // The engine is started in scene mode 1 for Director and 0 for Live.
        QCOMPARE(record.param.sceneMode, director ? 1 : 0);
        // The engine draws into the preview display's native window.
        QCOMPARE(record.param.previewWindow, static_cast<LMRWindowHandle>(dialog->previewDisplay()->winId()));
        if (director) {
            // Both displays; the canvas is the program's.
            QCOMPARE(record.param.programWindow,
                     static_cast<LMRWindowHandle>(dialog->programDisplay()->winId()));
            QCOMPARE(QSize(record.param.canvasWidth, record.param.canvasHeight),
                     dialog->programDisplay()->canvasSize());
            QVERIFY(!dialog->liveCtrlPanel());
        } else {
            // Live mode passes no program window (handle 0) and takes its canvas size from the
            // preview.
            QCOMPARE(record.param.programWindow, LMRWindowHandle(0));
            QCOMPARE(QSize(record.param.canvasWidth, record.param.canvasHeight),
                     dialog->previewDisplay()->canvasSize());
            QVERIFY(!dialog->directorCtrlPanel());
        }
        // The engine is started exactly once per window.
        QCOMPARE(lmrfake::initCount(), 1);
        settings()->sync();
        // The mode the window opened in is still the stored one.
        QCOMPARE(settings()->value(QStringLiteral("LMRGeneral/EditMode")).toString(), editMode);
        // Director mode mixes no desktop audio.
        QCOMPARE(m_app.desktopAudio, director ? 0 : 1);
        // Put back to SourceX 0 and Live. cleanup resets EditMode but not SourceX, so later tests
        // would otherwise inherit 5.
        settings()->setValue(QStringLiteral("LMRGeneral/SourceX"), 0);
        settings()->setValue(QStringLiteral("LMRGeneral/EditMode"), QStringLiteral("Live"));
    }

    // The previous start died while the engine restored its scene (its marker is still there):
    // the window offers an empty scene first; accepted, the old scene is kept beside it.
    void startAfterAnInterruptedRestoreOffersAnEmptyScene_data()
    {
        // Accept answers the empty-scene question with yes; Reject keeps trying the stored scene.
        QTest::addColumn<bool>("accept");
        QTest::newRow("empty scene") << true;
        QTest::newRow("try the scene again") << false;
    }

    void startAfterAnInterruptedRestoreOffersAnEmptyScene()
    {
        QFETCH(bool, accept);
        // The engine service's data folder is created if it does not exist yet, so the scene files
        // can be written.
        const QDir folder(LMROBSService::instance()->dataFolder());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        // The scene file together with its ".restoring" file is what marks a restore that never
        // finished.
        for (const QString &name :
             {QStringLiteral("lmr-scene.json"), QStringLiteral("lmr-scene.json.restoring")}) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"sources\": []}");
        }
        // The answerer replies to the next alert with Accept or Reject.
        LMRAlertAnswerer answerer(accept ? LMRAlertAnswerer::Accept : LMRAlertAnswerer::Reject);
        QVERIFY(openWindow());
        // Exactly one alert appears, and it is the empty-scene question.
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().is(
            QStringLiteral("Tips"),
            QStringLiteral("The last start stopped while the scene was being restored. Start with an "
                           "empty scene? The old scene is kept as a backup.")));
        // Accepted: the scene is moved to ".crashed" and none is left under the scene name.
        // Rejected: the scene stays and no ".crashed" file appears. The engine starts once either
        // way.
        QCOMPARE(QFile::exists(folder.filePath(QStringLiteral("lmr-scene.json.crashed"))), accept);
        QCOMPARE(QFile::exists(folder.filePath(QStringLiteral("lmr-scene.json"))), !accept);
        QCOMPARE(lmrfake::initCount(), 1);
        // All three files are removed so later tests open on a clean folder.
        for (const QString &name :
             {QStringLiteral("lmr-scene.json"), QStringLiteral("lmr-scene.json.restoring"),
              QStringLiteral("lmr-scene.json.crashed")})
            QFile::remove(folder.filePath(name));
    }

    // At exit the application deletes the main window before its final engine shutdown: the engine
    // must stop drawing into the preview before the preview's native window is destroyed.
    void deletingTheWindowStopsTheEngineBeforeThePreviewGoes()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        // At the first SurfaceAboutToBeDestroyed, the filter records whether the fake engine was
        // still initialized. It returns false so that the event is still delivered.
        struct SurfaceWatch : QObject
        {
            bool seen = false;
            bool engineRunning = false;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::PlatformSurface && !seen &&
                    static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                        QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
                    seen = true;
                    engineRunning = lmrfake::initialized();
                }
                return false;
            }
        } watch;
        // Platform surface events go to the preview's QWindow, so the filter is installed there
        // and not on the widget.
        dialog->previewDisplay()->windowHandle()->installEventFilter(&watch);
        dialog->close();
        // close() alone does not delete the window; reset() does, and that deletion must stop the
        // engine.
        m_dialog.reset();
        QVERIFY(watch.seen);
        QVERIFY(!watch.engineRunning);
        // Deleting the window shut the engine down exactly once.
        QCOMPARE(lmrfake::callCount("LMRUnInit"), 1);
        // The later service shutdown must not call LMRUnInit again, so the count stays 1.
        LMROBSService::instance()->uninitEngine(); // the shutdown that follows
        QCOMPARE(lmrfake::callCount("LMRUnInit"), 1);

        // A new main window starts the engine again, on its own preview.
        dialog = openWindow();
        QVERIFY(dialog);
        // The engine service was not destroyed in between, so the second start-up makes the count
        // 2.
        QCOMPARE(lmrfake::initCount(), 2);
        QCOMPARE(lmrfake::initRecord().param.previewWindow,
                 static_cast<LMRWindowHandle>(dialog->previewDisplay()->winId()));
    }

    // Going live: the engine streams to server + "/" + key, and that must equal the platform's
    // rtmpurl. The marker holds the scid, the button reads Stop, the status timer runs at 30000 ms
    // and nothing is recorded.
    void goingLiveStreamsToThePushAddress()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));

        const QString scid = liveScid();
        QVERIFY(!scid.isEmpty());
        const QString pushUrl = m_sim->broadcast(scid).value(QStringLiteral("rtmpurl")).toString();
        QCOMPARE(QString::fromStdString(lmrfake::streamServer() + "/" + lmrfake::streamKey()), pushUrl);
        QVERIFY(!lmrfake::streamKey().empty());
        QCOMPARE(QJsonDocument::fromJson(storedMarker().toUtf8()).object().value("scid").toString(), scid);
        QCOMPARE(startButton(dialog)->text(), QStringLiteral("Stop"));
        QVERIFY(dialog->statusTimer()->isActive());
        QCOMPARE(dialog->statusTimer()->interval(), 30000);
        QVERIFY(!lmrfake::recording());

        // The message viewer runs with the signed page of this broadcast.
        QStringList lines;
        // Waits until the viewer script has written six lines: --url, the page, --mainrect, its
        // rect, --previewrect, its rect.
        QVERIFY(lmrWaitFor([this, &lines] {
            QFile args(viewerArgsFile());
            lines = args.open(QIODevice::ReadOnly)
                        ? QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts)
                        : QStringList();
            return lines.size() == 6;
        }));
        QCOMPARE(lines.at(0), QStringLiteral("--url"));
        const QUrl page(lines.at(1));
        QCOMPARE(page.path(), QStringLiteral("/www/web_live/live_message"));
        QCOMPARE(QUrlQuery(page).queryItemValue("scid"), scid);
        QCOMPARE(QUrlQuery(page).queryItemValue("memberid"), Member);
        // And where the window and its preview are on the screen, so that it opens beside them.
        const QRect frame = dialog->frameGeometry();
        const QRect preview(dialog->previewDisplay()->mapToGlobal(QPoint(0, 0)),
                            dialog->previewDisplay()->size());
        // The preview must have a width and lie inside the window frame.
        QVERIFY(preview.width() > 0 && frame.contains(preview));
        QCOMPARE(lines.mid(2),
                 (QStringList{QStringLiteral("--mainrect"), LMRViewerArguments::formatRect(frame),
                              QStringLiteral("--previewrect"), LMRViewerArguments::formatRect(preview)}));
    }

    // Status 10 keeps the broadcast living. 11, -2 and -6 end it with one Error alert; the text
    // expected for -6 is empty.
    void statusReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stillLiving");
        QTest::addColumn<QString>("alert");
        QTest::newRow("alive") << 10 << true << QString();
        QTest::newRow("finished") << 11 << false << QStringLiteral("It's finished. You can playback it.");
        QTest::newRow("deleted by user") << -2 << false << QStringLiteral("It's deleted by user.");
        QTest::newRow("other negative") << -6 << false << QString();
    }

    void statusReplies()
    {
        QFETCH(int, status);
        QFETCH(bool, stillLiving);
        QFETCH(QString, alert);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        const QString scid = liveScid();
        LMRAlertAnswerer answerer;
        // The next status reply reports this status for the scid.
        m_sim->forceLiveStatus(status, scid);
        pollStatusNow(dialog);

        // Every status reply is answered with a heartbeat carrying that status.
        QVERIFY(lmrWaitFor([this] { return !m_sim->requests(HeartPath).isEmpty(); }));
        // The heartbeat sends the scid as a signed parameter and the status as a raw field.
        const LMRSimRequest heart = m_sim->lastRequest(HeartPath);
        QCOMPARE(heart.signedParams.value(QStringLiteral("scid")), scid);
        QCOMPARE(heart.rawField(QStringLiteral("status")), QString::number(status));

        if (stillLiving) {
            QVERIFY(lmrWaitFor([dialog] { return dialog->statusTimer()->isActive(); }));
            // Waits a little longer so that a late alert or finish request would be seen.
            lmrWaitNothingMoreArrives(200);
            QVERIFY(dialog->isLiving());
            QVERIFY(answerer.seen().isEmpty());
            QVERIFY(m_sim->requests(FinishPath).isEmpty());
            return;
        }
        // Ending means one Error alert, one finish request for the scid, the marker cleared, the
        // stream stopped, the timer stopped and the button back to Start.
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }));
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().is(QStringLiteral("Error"), alert));
        QCOMPARE(m_sim->requests(FinishPath).size(), 1);
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QVERIFY(storedMarker().isEmpty());
        QVERIFY(!lmrfake::streaming());
        QVERIFY(!dialog->statusTimer()->isActive());
        QCOMPARE(startButton(dialog)->text(), QStringLiteral("Start"));
    }

    // Two ways a poll fails: the platform answers with an error result, or it never answers before
    // the transfer time-out.
    void failedStatusRequestSkipsOneHeartbeat_data()
    {
        QTest::addColumn<bool>("stalled");
        QTest::newRow("refused") << false;
        QTest::newRow("no answer within the transfer time-out") << true;
    }

    void failedStatusRequestSkipsOneHeartbeat()
    {
        QFETCH(bool, stalled);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        if (stalled) {
            // A platform that accepts the connection and never answers.
            QTcpServer silent;
            // Port 0 takes any free local port. The server never answers, so the request ends at
            // the 500 ms transfer time-out.
            QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
            // The platform's host is kept here and restored below, so later polls reach the
            // simulated platform again.
            const QString host = LMRApiService::instance()->baseHost();
            LMRApiService::instance()->setTransferTimeout(500);
            LMRApiService::instance()->setBaseHost(QString("http://127.0.0.1:%1").arg(silent.serverPort()));
            pollStatusNow(dialog);
            QVERIFY(lmrWaitFor([&] { return silent.hasPendingConnections(); }));
            // Allows up to 5000 ms, well past the 500 ms time-out, for the timer to restart.
            QVERIFY(lmrWaitFor([dialog] { return dialog->statusTimer()->isActive(); }, 5000));
            // Restored in this order: the host first, then the default time-out.
            LMRApiService::instance()->setBaseHost(host);
            LMRApiService::instance()->setTransferTimeout(LMRApiService::DefaultTransferTimeoutMs);
        } else {
            // The status request is answered with result 0 and the text "busy".
            m_sim->forceResult(StatusPath, 0, QStringLiteral("busy"));
            pollStatusNow(dialog);
            QVERIFY(lmrWaitFor([this] { return !m_sim->requests(StatusPath).isEmpty(); }));
            QVERIFY(lmrWaitFor([dialog] { return dialog->statusTimer()->isActive(); }));
        }
        // Quietly: no heartbeat, no alert, still live; the next poll answers and is answered.
        QVERIFY(m_sim->requests(HeartPath).isEmpty());
        // A failed poll neither ends the broadcast nor changes the timer's interval.
        QVERIFY(dialog->isLiving());
        QCOMPARE(dialog->statusTimer()->interval(), 30000);
        // The next poll reaches the platform again and is followed by exactly one heartbeat.
        pollStatusNow(dialog);
        QVERIFY(lmrWaitFor([this] { return m_sim->requests(HeartPath).size() == 1; }));
        QVERIFY(dialog->isLiving());
    }

    // -7 and -8 only alert; -5 and -3 also end the broadcast, the same split outcomeForEngineEvent
    // shows.
    void engineEvents_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("finishes");
        QTest::newRow("no space") << -7 << QStringLiteral("No enough space.") << false;
        QTest::newRow("invalid record path") << -8 << QStringLiteral("Invalid record path.") << false;
        QTest::newRow("disconnected") << -5 << QStringLiteral("Disconnected from server.") << true;
        QTest::newRow("invalid stream") << -3 << QStringLiteral("Invalid live stream") << true;
    }

    void engineEvents()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, finishes);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        LMRAlertAnswerer answerer;
        // The event reaches the window as it would from the engine's stream.
        lmrfake::fireEvent(LMR_EVENT_TYPE_STREAM, code);
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        QVERIFY(answerer.seen().first().is(QStringLiteral("Error"), message));
        if (finishes) {
            QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }));
            QCOMPARE(m_sim->requests(FinishPath).size(), 1);
            QVERIFY(storedMarker().isEmpty());
        } else {
            // Waits 300 ms so that a late finish would show.
            lmrWaitNothingMoreArrives(300);
            QVERIFY(dialog->isLiving());
            QVERIFY(m_sim->requests(FinishPath).isEmpty());
            QVERIFY(!storedMarker().isEmpty());
        }
        // One alert for the event, whether or not it ends the broadcast.
        QCOMPARE(answerer.seen().size(), 1);
    }

    // While idle, -5 alerts but sends no finish request, and code 2 raises no alert at all, so
    // exactly one alert is seen.
    void engineEventsWhileIdleOnlyAlert()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        LMRAlertAnswerer answerer;
        lmrfake::fireEvent(LMR_EVENT_TYPE_STREAM, -5);
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        lmrfake::fireEvent(LMR_EVENT_TYPE_STREAM, 2);
        lmrWaitNothingMoreArrives(200);
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(m_sim->requests(FinishPath).isEmpty());
    }

    // The platform reports duration 3725 s = 1 h 2 min 5 s, shown as "01:02:05", and 120 coins,
    // shown as "120". The default answerer lets the stop go ahead.
    void stopFinishesAndShowsTheResult()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        m_sim->setResultFigures(QJsonObject{{"duration", 3725}, {"goldcoins", 120}});
        LMRAlertAnswerer answerer;
        QTest::mouseClick(startButton(dialog), Qt::LeftButton);
        // The result dialog is closed by m_resultCloser, which has recorded its label texts.
        QVERIFY(lmrWaitFor([this] { return !m_resultDurations.isEmpty(); }));
        QVERIFY(answerer.seen().value(0).is(QStringLiteral("Tips"),
                                            QStringLiteral("Living now, do you want to stop it?")));
        QCOMPARE(m_resultDurations, QStringList{QStringLiteral("01:02:05")});
        QCOMPARE(m_resultCoins, QStringList{QStringLiteral("120")});
        QVERIFY(!dialog->isLiving());
        QVERIFY(!lmrfake::streaming());
        QVERIFY(storedMarker().isEmpty());
        QCOMPARE(startButton(dialog)->text(), QStringLiteral("Start"));
        // The panel's running duration is reset to zero.
        QCOMPARE(dialog->liveCtrlPanel()->durationText(), QStringLiteral("00:00:00"));
    }

    // Declining the stop question leaves the broadcast and the stream running, with no finish
    // request.
    void stopDeclinedKeepsLiving()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        LMRAlertAnswerer answerer(LMRAlertAnswerer::Reject);
        QTest::mouseClick(startButton(dialog), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        lmrWaitNothingMoreArrives(200);
        QVERIFY(dialog->isLiving());
        QVERIFY(lmrfake::streaming());
        QVERIFY(m_sim->requests(FinishPath).isEmpty());
    }

    // Confirmed, the stop goes ahead; declined, the broadcast goes on. The mode does not switch in
    // either case.
    void switchingModeWhileLivingKeepsTheMode_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("stop confirmed") << true;
        QTest::newRow("stop declined") << false;
    }

    void switchingModeWhileLivingKeepsTheMode()
    {
        QFETCH(bool, stop);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        LMRAlertAnswerer answerer(stop ? LMRAlertAnswerer::Accept : LMRAlertAnswerer::Reject);
        // Mode buttons found by object name on the window itself.
        auto *director = dialog->findChild<QAbstractButton *>(QStringLiteral("buttonDirector"));
        auto *live = dialog->findChild<QAbstractButton *>(QStringLiteral("buttonLive"));
        QTest::mouseClick(director, Qt::LeftButton);
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        QVERIFY(answerer.seen().value(0).is(
            QStringLiteral("Tips"),
            QStringLiteral("Stop living before switching mode.<br/>Living now, do you want to stop it?")));
        // In both cases the mode stays as it was.
        QVERIFY(live->isChecked());
        // The Director button does not stay checked, and no director panel is created.
        QVERIFY(!director->isChecked());
        QVERIFY(!dialog->directorCtrlPanel());
        QVERIFY(dialog->liveCtrlPanel()->isVisible());
        // Only a confirmed stop sends the finish request.
        if (stop) {
            QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }));
            QCOMPARE(m_sim->requests(FinishPath).size(), 1);
        } else {
            lmrWaitNothingMoreArrives(200);
            QVERIFY(dialog->isLiving());
            QVERIFY(lmrfake::streaming());
            QVERIFY(m_sim->requests(FinishPath).isEmpty());
        }
    }

    // Switching to Director calls LMRSwitchScene with LMR_SCENE_DIRECTOR and the program display's
    // handle, stores the mode, and does not start the engine again. Going back to Live switches to
    // LMR_SCENE_NORMAL and drops the program display.
    void directorModeFollowsTheBroadcastAndBack()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        auto *director = dialog->findChild<QAbstractButton *>(QStringLiteral("buttonDirector"));
        auto *live = dialog->findChild<QAbstractButton *>(QStringLiteral("buttonLive"));
        QTest::mouseClick(director, Qt::LeftButton);
        QVERIFY(
            lmrWaitFor([] { return lmrfake::lastCall("LMRSwitchScene").intArg(0) == LMR_SCENE_DIRECTOR; }));
        QVERIFY(dialog->directorCtrlPanel());
        QVERIFY(!dialog->liveCtrlPanel()->isVisible());
        // Argument 1 is the program display's native handle written out as decimal text.
        QCOMPARE(lmrfake::lastCall("LMRSwitchScene").arg(1),
                 std::to_string(static_cast<LMRWindowHandle>(dialog->programDisplay()->winId())));
        QCOMPARE(settings()->value(QStringLiteral("LMRGeneral/EditMode")).toString(),
                 QStringLiteral("Director"));
        // The engine was started once, on the first display.
        QCOMPARE(lmrfake::initCount(), 1);

        // The director panel's broadcast button runs the same start flow.
        auto *start = dialog->directorCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonLive"));
        // The same configuration steps as goLive, with a different title.
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) {
            // The Class tab comes first for this account, locked while its course list loads.
            lmrWaitFor([d] { return d->isEnabled(); });
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
            d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"))
                ->setPlainText(QStringLiteral("Two screens"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(15000, d, [d] { d->reject(); });
        });
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving() && lmrfake::streaming(); }));
        QCOMPARE(start->text(), QStringLiteral("Stop"));
        {
            // The answerer is scoped so that it lets the stop go ahead and is gone before the Live
            // button is clicked.
            LMRAlertAnswerer answerer;
            QTest::mouseClick(start, Qt::LeftButton);
            QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }));
        }
        QVERIFY(lmrWaitFor([start] { return start->text() == QLatin1String("Start"); }));

        // Back to Live: the program display goes, the engine keeps running in its normal scene.
        QTest::mouseClick(live, Qt::LeftButton);
        // The switch back is seen as the engine's last scene call.
        QVERIFY(lmrWaitFor([] { return lmrfake::lastCall("LMRSwitchScene").intArg(0) == LMR_SCENE_NORMAL; }));
        QVERIFY(!dialog->directorCtrlPanel());
        QVERIFY(!dialog->programDisplay());
        QVERIFY(dialog->liveCtrlPanel()->isVisible());
        QVERIFY(lmrfake::initialized());
        QCOMPARE(lmrfake::initCount(), 1);
        // The stored mode returns to Live once the switch is done, so the test waits for it.
        QVERIFY(lmrWaitFor([this] {
            return settings()->value(QStringLiteral("LMRGeneral/EditMode")).toString() ==
                   QLatin1String("Live");
        }));
    }

    // Closing while living asks first. The window stays visible until the finish reply arrives,
    // then hides with the marker cleared and the scene saved (LMRSave).
    void closingWhileLivingClosesAfterTheFinishReply()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        LMRAlertAnswerer answerer;
        dialog->close();
        QVERIFY(answerer.seen().value(0).is(QStringLiteral("Tips"),
                                            QStringLiteral("Living on...Do you want to abort and exit?")));
        // The finish reply has not arrived yet: the window is still there.
        QVERIFY(dialog->isVisible());
        // The window hides only after the finish reply.
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isVisible(); }));
        QCOMPARE(m_sim->requests(FinishPath).size(), 1);
        QVERIFY(storedMarker().isEmpty());
        QVERIFY(lmrfake::callCount("LMRSave") > 0);
    }

    // A permission reply with result 302 and text "busy" is shown as "(302) - busy" under Tips,
    // and leaves the button usable and the window idle.
    void permissionRefusedIsShown()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        m_sim->forceResult(PermissionPath, 302, QStringLiteral("busy"));
        LMRAlertAnswerer answerer;
        QTest::mouseClick(startButton(dialog), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        QVERIFY(answerer.seen().first().is(QStringLiteral("Tips"), QStringLiteral("(302) - busy")));
        QVERIFY(startButton(dialog)->isEnabled());
        QVERIFY(!dialog->isLiving());
    }

    // 600 s ahead is inside the 900 s window; 1000 s ahead is outside it.
    void scheduledBroadcastWindow_data()
    {
        QTest::addColumn<int>("startsIn");
        QTest::addColumn<bool>("scheduledUsed");
        QTest::newRow("starts in 10 minutes") << 600 << true;
        QTest::newRow("starts in over 15 minutes") << 1000 << false;
    }

    void scheduledBroadcastWindow()
    {
        QFETCH(int, startsIn);
        QFETCH(bool, scheduledUsed);
        // The scheduled start is set against the real clock, as the window reads the current time.
        m_sim->addScheduledBroadcast(Member, QDateTime::currentSecsSinceEpoch() + startsIn);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QJsonObject scheduledInfo;
        // The runner is replaced so no scheduled-live dialog opens; it records the info it gets
        // and returns a default outcome.
        dialog->setScheduledLiveRunner([&scheduledInfo](QWidget *, const QJsonObject &info) {
            scheduledInfo = info;
            return LiveSession::DialogOutcome();
        });
        // If the configuration dialog opens, it is rejected at once.
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) { d->reject(); });
        QTest::mouseClick(startButton(dialog), Qt::LeftButton);
        if (scheduledUsed) {
            QVERIFY(lmrWaitFor([&scheduledInfo] { return !scheduledInfo.isEmpty(); }));
            lmrWaitNothingMoreArrives(200);
            // A used scheduled broadcast skips the permission request and the configuration
            // dialog.
            QVERIFY(m_sim->requests(PermissionPath).isEmpty());
            QCOMPARE(config.handled(), 0);
        } else {
            QVERIFY(lmrWaitFor([&config] { return config.handled() == 1; }));
            QVERIFY(scheduledInfo.isEmpty());
            QCOMPARE(m_sim->requests(PermissionPath).size(), 1);
        }
        // Both paths end idle with the button enabled.
        QVERIFY(lmrWaitFor([dialog] { return startButton(dialog)->isEnabled(); }));
        QVERIFY(!dialog->isLiving());
    }

    // Only status 10 offers a resume. Accepting it resumes; declining it does not, and the marker
    // is kept in both cases. Status 11 and -1 offer nothing and the marker is cleared.
    void interruptedBroadcast_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<bool>("markerKept");
        QTest::newRow("alive, continued") << 10 << true << true << true << true;
        QTest::newRow("alive, declined") << 10 << false << true << false << true;
        QTest::newRow("finished") << 11 << true << false << false << false;
        QTest::newRow("deleted") << -1 << true << false << false << false;
    }

    void interruptedBroadcast()
    {
        QFETCH(int, status);
        QFETCH(bool, accept);
        QFETCH(bool, offered);
        QFETCH(bool, resumed);
        QFETCH(bool, markerKept);
        // A living broadcast, its status and a marker for it all exist before the window opens, as
        // after a crash.
        const QString scid = m_sim->addLivingBroadcast(Member);
        m_sim->setBroadcastStatus(scid, status);
        storeMarker(scid);
        LMRAlertAnswerer answerer(accept ? LMRAlertAnswerer::Accept : LMRAlertAnswerer::Reject);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        // The window checks the marked broadcast's status as it opens.
        QVERIFY(lmrWaitFor([this] { return !m_sim->requests(StatusPath).isEmpty(); }));
        if (offered) {
            QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
            QVERIFY(answerer.seen().first().is(
                QStringLiteral("Tips"),
                QStringLiteral("Last live is not stopped.<br/>Will you continue it?")));
        }
        if (resumed) {
            QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving() && lmrfake::streaming(); }));
            // A resume goes through the create endpoint with the same scid, and the platform
            // records resumed = 1.
            QCOMPARE(m_sim->lastRequest(CreatePath).signedParams.value(QStringLiteral("scid")), scid);
            QCOMPARE(m_sim->broadcast(scid).value("params").toObject().value("resumed").toInt(), 1);
            QVERIFY(dialog->statusTimer()->isActive());
        } else {
            lmrWaitNothingMoreArrives(300);
            QVERIFY(!dialog->isLiving());
            QVERIFY(m_sim->requests(CreatePath).isEmpty());
        }
        if (!offered) {
            QVERIFY(answerer.seen().isEmpty());
        }
        // The marker is kept only while the broadcast may still be resumed.
        QCOMPARE(!storedMarker().isEmpty(), markerKept);
    }

    // When create refuses the resume (10004), a second alert asks to stop. The default answer
    // sends a finish request for the scid and clears the marker, leaving the window idle.
    void failedResumeOffersToFinish()
    {
        const QString scid = m_sim->addLivingBroadcast(Member);
        storeMarker(scid);
        m_sim->forceResult(CreatePath, 10004, QStringLiteral("cannot resume"));
        LMRAlertAnswerer answerer;
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(lmrWaitFor([this] { return !m_sim->requests(FinishPath).isEmpty(); }));
        QCOMPARE(answerer.seen().size(), 2);
        // The first alert is the resume offer and the second the stop question, shown with the
        // Tips icon and a Cancel button.
        const LMRAlertAnswerer::Seen question = answerer.seen().at(1);
        QCOMPARE(question.message, QStringLiteral("Failed to resume living, do you want to stop it?"));
        QVERIFY(question.tipsIcon);
        QVERIFY(question.cancelVisible);
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        QVERIFY(lmrWaitFor([this] { return storedMarker().isEmpty(); }));
        QVERIFY(!dialog->isLiving());
    }

    // When the finish request fails with HTTP 500, the window still stops living and streaming,
    // but keeps the marker with the scid so a later start still finds the broadcast.
    void finishWithoutNetworkKeepsTheMarker()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        const QString scid = liveScid();
        m_sim->forceHttpStatus(FinishPath, 500);
        LMRAlertAnswerer answerer;
        dialog->finishLive();
        QVERIFY(lmrWaitFor([dialog] { return !dialog->isLiving(); }));
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        QCOMPARE(answerer.seen().first().message,
                 QStringLiteral("Failed to finish live, please check your network."));
        QCOMPARE(QJsonDocument::fromJson(storedMarker().toUtf8()).object().value("scid").toString(), scid);
        QCOMPARE(startButton(dialog)->text(), QStringLiteral("Start"));
        QVERIFY(!lmrfake::streaming());
    }

    // Handled only for the path /action with name=push_sei and an expiredin value; the data is
    // percent-decoded. The other command, the other path, the missing expiry and the
    // 5000-character data are all left alone.
    void seiCommands_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("expiry");
        QTest::newRow("push_sei") << "lumoratool://x/action?name=push_sei&data=hello&expiredin=30" << true
                                  << "hello" << 30;
        // %7B%22gift%22%3A1%7D decodes to {"gift":1}, with an expiry of 5.
        QTest::newRow("encoded data")
            << "lumoratool://x/action?name=push_sei&data=%7B%22gift%22%3A1%7D&expiredin=5" << true
            << "{\"gift\":1}" << 5;
        QTest::newRow("other command")
            << "lumoratool://x/action?name=share&data=hello&expiredin=30" << false << "" << 0;
        QTest::newRow("other path") << "lumoratool://x/other?name=push_sei&data=hello&expiredin=30" << false
                                    << "" << 0;
        QTest::newRow("no expiry") << "lumoratool://x/action?name=push_sei&data=hello" << false << "" << 0;
        // 5000 'a' characters after data= make this command too long to be handled.
        QTest::newRow("oversized data")
            << "lumoratool://x/action?name=push_sei&expiredin=3&data=" + QString(5000, 'a') << false << ""
            << 0;
    }

    void seiCommands()
    {
        QFETCH(QString, url);
        QFETCH(bool, handled);
        QFETCH(QString, data);
        QFETCH(int, expiry);
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        QVERIFY(goLive(dialog));
        // The command server is checked as listening before the command is sent.
        QVERIFY(dialog->commandServer()->isListening());
        QVERIFY(lmrSendCommand(QUrl(url)));
        if (handled) {
            QVERIFY(lmrWaitFor([] { return lmrfake::callCount("LMRHandleSEI") == 1; }));
            const lmrfake::Call call = lmrfake::lastCall("LMRHandleSEI");
            QCOMPARE(QString::fromStdString(call.arg(0)), data);
            // Argument 1 is the UTF-8 byte length of the data, so "hello" gives 5.
            QCOMPARE(call.intArg(1), data.toUtf8().size());
            QCOMPARE(call.intArg(2), expiry);
            QCOMPARE(QString::fromStdString(lmrfake::lastSei()), data);
        } else {
            // Waits 400 ms so that a late LMRHandleSEI call would show.
            lmrWaitNothingMoreArrives(400);
            QCOMPARE(lmrfake::callCount("LMRHandleSEI"), 0);
        }
    }

    // Without a broadcast, the message button only alerts and does not start the viewer. init
    // removed the argument file, so its absence shows that no viewer run happened.
    void messageButtonNeedsABroadcast()
    {
        MainDialog *dialog = openWindow();
        QVERIFY(dialog);
        LMRAlertAnswerer answerer;
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("buttonMsg")), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&answerer] { return !answerer.seen().isEmpty(); }));
        QVERIFY(answerer.seen().first().is(QStringLiteral("Tips"),
                                           QStringLiteral("Please start to live first.")));
        lmrWaitNothingMoreArrives(200);
        QVERIFY(!QFile::exists(viewerArgsFile()));
    }
};

// Builds the test's main function through the project's window-test macro.
LMR_WINDOW_TEST_MAIN(TestMainDialog)

#include "tst_maindialog.moc"
