// The director panel and its frames on the engine double: Sync and templates, drags and drops, the
// scene menu, the output volume, the slots' add and delete with the "SourceX" bits.
#include "assetscontroldialog.h"
#include "directorctrlpanel.h"
#include "directorliveframe.h"
#include "directorpayload.h"
#include "directorpreviewframe.h"
#include "directorslot.h"
#include "directorsourceopener.h"
#include "directorvideodeletewidget.h"
#include "directorvideosourceframe.h"
#include "fileselectordialog.h"
#include "lmr_fake_control.h"
#include "lmrdisplay.h"
#include "lmrhealthmark.h"
#include "lmrobsservice.h"
#include "lmrpanelfixture.h"
#include "lmrtestwait.h"
#include "lmrverticalslider.h"
#include "lmrwindowtestcontext.h"
#include "selectorchoosers.h"
#include "windowselectordialog.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// Acts once on the modal dialog a call is about to run (the call blocks in its exec()).
class ModalDialogHandler
{
public:
    // Polls for the active modal widget every 10 ms from the moment it is built. The blocking
    // exec() of the dialog runs its own event loop, and that loop keeps this timer firing, so the
    // handler must be constructed before the call that opens the dialog. If no dialog ever shows,
    // polling goes on until the handler is destroyed, and seen() stays empty.
    explicit ModalDialogHandler(std::function<void(QDialog *)> act) : m_act(std::move(act))
    {
        // A short interval keeps the wait after the dialog appears small; each test here opens at
        // most one dialog through the handler.
        m_timer.setInterval(10);
        // The lambda captures this, so the handler must stay where it was built for as long as the
        // timer can fire.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // activeModalWidget() may be a modal widget that is not a QDialog; qobject_cast then
            // yields null and the tick is skipped.
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                // Stopping before acting makes the action run only once. The action may spin the
                // event loop itself (QTest::mouseClick, reject()), and without this a later tick
                // could hand the same dialog over again.
                m_timer.stop();
                // Recorded before the action runs, so the name survives even when the action
                // closes or destroys the dialog.
                m_seen = dialog->metaObject()->className();
                m_act(dialog);
            }
        });
        m_timer.start();
    }
    // Class name of the dialog that was handled, empty when none was shown.
    QString seen() const { return m_seen; }

private:
    // Receives the dialog that was found; it decides whether to accept, reject or click inside it.
    std::function<void(QDialog *)> m_act;
    // A member timer, so destroying the handler at the end of a test ends the polling.
    QTimer m_timer;
    // Stays empty until a dialog is handled; tests compare it against the expected dialog class.
    QString m_seen;
};

} // namespace

// Each test function gets a freshly built panel, a fresh engine double and an empty LMRGeneral
// settings group from init(). cleanup() drops the panel and the injected openers and choosers
// again.
class TestDirectorCtrlPanel : public QObject
{
    Q_OBJECT

private:
    // The window test context lives as long as the test object. It provides the settings, the
    // services passed to the panel, the output resolution and the stored output volume that tests
    // read back.
    LMRWindowTestContext m_app;
    // Owned here and reset in cleanup(), so every test starts with a panel that has not seen
    // earlier clicks.
    std::unique_ptr<DirectorCtrlPanel> m_panel;
    // The preview and program displays are handed to the panel through setDisplays(). Their window
    // ids are what init() passes to the engine as its two render targets.
    LMRDisplay *m_preview = nullptr;
    LMRDisplay *m_program = nullptr;

    // Searches the whole child tree by type and objectName and returns null when nothing matches.
    // Callers click or dereference the result directly, so an object name that changes in the
    // panel's UI fails these tests at that point.
    template <class T> T *child(QWidget *in, const char *name) const
    {
        return in->findChild<T *>(QLatin1String(name));
    }

    // Creates a visible text source called name with the text "hello" through the service. The
    // tests below then use it as the current overlay source for the scene menu. A failed QVERIFY
    // here returns only from this helper, but QTest still marks the running test as failed.
    static void addText(const char *name)
    {
        LMRTextSettings text{};
        text.text = "hello";
        text.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_TEXT, QString::fromLatin1(name), &text, 1,
                                                        -1) >= 0);
    }

private slots:
    // The order matters. The settings are cleared before the panel is built so it reads no stale
    // template, volume or SourceX bits. The window must be exposed so the displays have native ids
    // for initEngine. setActive(1) comes last, after the engine exists, and clearCalls() drops
    // everything recorded during setup.
    void init()
    {
        // Replaces the engine double's recorded calls and sources with an empty state, so sources
        // made by an earlier test are gone.
        lmrFreshEngineDouble();
        m_app.appSettings()->remove(QStringLiteral("LMRGeneral"));
        // Removes any opener left by an earlier test before the panel is built.
        DirectorSourceOpener::setOpener({});
        m_panel.reset(new DirectorCtrlPanel(m_app.services(), nullptr));
        m_preview = new LMRDisplay(nullptr, Qt::FramelessWindowHint);
        m_program = new LMRDisplay(nullptr, Qt::FramelessWindowHint);
        m_program->setIndex(1);
        m_panel->setDisplays(m_preview, m_program);
        m_panel->resize(1000, 600);
        m_panel->show();
        // winId() on a window that has not been shown yet would not give the displays' real native
        // windows to the engine.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        // The engine is started in the director scene with the preview and program windows; the
        // test requires a return of 0.
        QCOMPARE(LMROBSService::instance()->initEngine(LMR_SCENE_DIRECTOR, 1920, 1080,
                                                       static_cast<LMRWindowHandle>(m_preview->winId()), 400,
                                                       225, static_cast<LMRWindowHandle>(m_program->winId()),
                                                       QSize(400, 225), 1, {}, 0, 0, 1.0f),
                 0);
        m_panel->setActive(1);
        // Counts start from zero for each test. For example, enteringLoadsStateAndSyncs expects
        // exactly one LMRSync after its own setActive(1), which would fail if the one from init()
        // were still counted.
        lmrfake::clearCalls();
    }

    void cleanup()
    {
        // The panel goes first, then the injected hooks are cleared. Several openers and choosers
        // capture a finished test's locals by reference, and they must not be reachable
        // afterwards.
        m_panel.reset();
        DirectorSourceOpener::setOpener({});
        LMRSelectorChoosers::setFileChooser({});
    }

    // Entering reads TpltMode and LiveTpltMode from the settings, applies the preview template,
    // syncs, and writes the synced template back as LiveTpltMode.
    void enteringLoadsStateAndSyncs()
    {
        // An entry without a program template yet starts the program at half volume and syncs.
        m_app.appSettings()->setValue(QStringLiteral("LMRGeneral/TpltMode"), 2);
        m_app.appSettings()->setValue(QStringLiteral("LMRGeneral/LiveTpltMode"), 0);
        m_panel->setActive(1);
        QCOMPARE(lmrfake::lastCall("LMRSetOutputVolLevel").intArg(0), 50);
        QCOMPARE(lmrfake::lastCall("LMRSetTemplate").intArg(0), 2);
        QCOMPARE(lmrfake::callCount("LMRSync"), 1);
        QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/LiveTpltMode")).toInt(), 2);
        // Every slot has its stand-in picture.
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(lmrfake::hasSource(QStringLiteral("default_image_X%1").arg(n).toStdString()));
        }
        // Later entries keep the volume the user chose.
        lmrfake::clearCalls();
        m_panel->setActive(1);
        QCOMPARE(lmrfake::callCount("LMRSetOutputVolLevel"), 0);
    }

    // A template button changes the preview template and TpltMode only. Sync is what copies the
    // preview template into LiveTpltMode.
    void syncStoresTheProgramTemplate()
    {
        QTest::mouseClick(child<QPushButton>(m_panel->previewFrame(), "buttonTplt3"), Qt::LeftButton);
        QCOMPARE(lmrfake::lastCall("LMRSetTemplate").intArg(0), 3);
        QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/TpltMode")).toInt(), 3);
        // Choosing a template changes only the preview.
        QCOMPARE(lmrfake::callCount("LMRSync"), 0);
        QTest::mouseClick(child<QPushButton>(m_panel.get(), "buttonSync"), Qt::LeftButton);
        QCOMPARE(lmrfake::callCount("LMRSync"), 1);
        QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/LiveTpltMode")).toInt(), 3);
        // Written at once.
        QSettings onDisk(m_app.appSettings()->fileName(), QSettings::IniFormat);
        QCOMPARE(onDisk.value(QStringLiteral("LMRGeneral/LiveTpltMode")).toInt(), 3);
    }

    // The click blocks inside the dialog's exec(). This timer runs in that nested loop and rejects
    // the dialog, which lets the click return. If no assets dialog ever appears, the click returns
    // at once and shown stays false.
    void assetsOpensTheAssetsDialog()
    {
        bool shown = false;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&shown] {
            if (auto *dialog = qobject_cast<AssetsControlDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        closer.start();
        QTest::mouseClick(child<QPushButton>(m_panel->previewFrame(), "buttonAssets"), Qt::LeftButton);
        QVERIFY(shown);
    }

    // The displays must exist before a resolution change can reach them. The resolution is changed
    // twice to two different sizes, so one adjustment alone does not pass the test.
    void bothDisplaysFollowTheOutputResolution()
    {
        QVERIFY(lmrWaitFor([this] { return m_preview->isCreated() && m_program->isCreated(); }));
        m_app.resolution = QSize(960, 540);
        // Setting m_app.resolution alone changes nothing visible; the panel reacts to
        // appSettingChanged.
        emit m_app.appSettingChanged();
        QVERIFY(lmrWaitFor([this] {
            return m_preview->outputSize() == QSize(960, 540) && m_program->outputSize() == QSize(960, 540);
        }));
        m_app.resolution = QSize(1280, 720);
        emit m_app.appSettingChanged();
        QVERIFY(lmrWaitFor([this] {
            return m_preview->outputSize() == QSize(1280, 720) && m_program->outputSize() == QSize(1280, 720);
        }));
    }

    // slotAt maps a global point to a zero-based slot index, or -1 when the point is over no slot
    // frame. startDragAt refuses both a point over the preview frame and one outside the panel
    // altogether.
    void dragStartsOnlyOverASlot()
    {
        DirectorVideoSourceFrame *third = m_panel->sourceFrame(2);
        // sourceFrame(2) is the third slot, so its centre must map back to index 2.
        const QPoint inside = third->mapToGlobal(third->rect().center());
        QCOMPARE(m_panel->slotAt(inside), 2);
        const QPoint outside = m_panel->previewFrame()->mapToGlobal(m_panel->previewFrame()->rect().center());
        QCOMPARE(m_panel->slotAt(outside), -1);
        QVERIFY(!m_panel->startDragAt(outside));
        QVERIFY(!m_panel->startDragAt(m_panel->mapToGlobal(QPoint(-50, -50))));
    }

    // Slot indexes in the payload are zero-based, while source names count from 1. Slot 1
    // therefore travels with the name LMR_PROGRAM_VIDEO_2.
    void dragCarriesTheSlot()
    {
        std::unique_ptr<QMimeData> data(m_panel->createPayload(1));
        int slot = -1;
        QString name;
        QVERIFY(LMRDirectorPayload::decode(data->data(QStringLiteral("lumoratool/template-source")), &slot,
                                           &name));
        QCOMPARE(slot, 1);
        QCOMPARE(name, QStringLiteral("LMR_PROGRAM_VIDEO_2"));
        const QPixmap image = DirectorCtrlPanel::dragPixmap(1);
        QCOMPARE(image.size(), QSize(170, 40));
        // A translucent grey (premultiplied storage may round a channel by one).
        const QRgb corner = image.toImage().convertToFormat(QImage::Format_ARGB32).pixel(2, 2);
        QCOMPARE(qAlpha(corner), 0xAA);
        for (int channel : {qRed(corner), qGreen(corner), qBlue(corner)}) {
            QVERIFY2(qAbs(channel - 0xAA) <= 2, qPrintable(QString::number(channel)));
        }
    }

    // Each row pairs a drop target with the engine call it must make: the preview frame calls
    // LMRDragSource2Preview and the live frame calls LMRDragSource2Live.
    void dropsGoToTheirScene_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("function");
        QTest::newRow("preview") << false << "LMRDragSource2Preview";
        QTest::newRow("live") << true << "LMRDragSource2Live";
    }

    // A drop is handed over as (slot, x, y) in display pixels. The arguments passed are the widget
    // dropped on, the mime data, the source widget of the drag and the point.
    void dropsGoToTheirScene()
    {
        QFETCH(bool, live);
        QFETCH(QString, function);
        DirectorDropTarget *target =
            live ? m_panel->liveFrame()->dropTarget() : m_panel->previewFrame()->dropTarget();
        LMRDisplay *display = live ? m_program : m_preview;
        std::unique_ptr<QMimeData> data(m_panel->createPayload(4));
        // The slot frame stands as the drag's source. foreignDropsAreIgnored shows that drops from
        // any other widget, or from none, are refused.
        QWidget *slotFrame = m_panel->sourceFrame(4);

        QVERIFY(target->drop(display, data.get(), slotFrame, QPoint(30, 20)));
        const lmrfake::Call call = lmrfake::lastCall(function.toStdString());
        QCOMPARE(call.intArg(0), 4);
        QCOMPARE(call.intArg(1), 30);
        QCOMPARE(call.intArg(2), 20);

        // A drop on the frame around the display is handed over in the display's pixels.
        QWidget *frame = live ? static_cast<QWidget *>(m_panel->liveFrame()) : m_panel->previewFrame();
        // The frame coordinates of display point (10, 5). The target must map them back, so the
        // engine receives 10 and 5 and not the frame-relative values.
        const QPoint onFrame = frame->mapFromGlobal(display->mapToGlobal(QPoint(10, 5)));
        QVERIFY(target->drop(frame, data.get(), slotFrame, onFrame));
        QCOMPARE(lmrfake::lastCall(function.toStdString()).intArg(1), 10);
        QCOMPARE(lmrfake::lastCall(function.toStdString()).intArg(2), 5);
    }

    // Three refusals, each producing no engine call: a source widget that is not a slot frame, a
    // null source, and mime data without the payload format, even when its text is a slot name.
    void foreignDropsAreIgnored()
    {
        DirectorDropTarget *target = m_panel->previewFrame()->dropTarget();
        std::unique_ptr<QMimeData> data(m_panel->createPayload(0));
        QWidget stranger;
        QVERIFY(!target->drop(m_preview, data.get(), &stranger, QPoint(1, 1)));
        QVERIFY(!target->drop(m_preview, data.get(), nullptr, QPoint(1, 1)));
        QMimeData text;
        text.setText(QStringLiteral("LMR_PROGRAM_VIDEO_1"));
        QVERIFY(!target->drop(m_preview, &text, m_panel->sourceFrame(0), QPoint(1, 1)));
        QCOMPARE(lmrfake::callCount("LMRDragSource2Preview"), 0);
    }

    // path lists the submenu title and then the entry text, or just the entry for top-level items.
    // An argument of -1 means the engine call's first integer is not checked.
    void sceneMenuActions_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("argument");
        QTest::newRow("rotate -90 is counter-clockwise")
            << QStringList{"Rotate", "Rotate -90"} << "LMRRotate90CCW" << -1;
        QTest::newRow("rotate 90 is clockwise")
            << QStringList{"Rotate", "Rotate 90"} << "LMRRotate90CW" << -1;
        QTest::newRow("move top") << QStringList{"Order", "Move Top"} << "LMRCurrentSourceMove" << 2;
        QTest::newRow("move down") << QStringList{"Order", "Move Down"} << "LMRCurrentSourceMove" << 1;
        QTest::newRow("fullscreen") << QStringList{"Fullscreen Display"} << "LMRStretchToScreen" << -1;
        QTest::newRow("natural size") << QStringList{"1:1 Display"} << "LMRResumeDisplay" << -1;
        // 2 is the same bound value the logic test lists for the Keep Aspect entry.
        QTest::newRow("keep aspect") << QStringList{"Keep Aspect"} << "LMRSetBoundType" << 2;
    }

    void sceneMenuActions()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, function);
        QFETCH(int, argument);
        // The freshly created text source is what the menu acts on; removeTakesTheCurrentSource
        // shows that creating it makes it the current source.
        addText("caption");
        // Clears the calls made by addText so each row counts only its own action.
        lmrfake::clearCalls();
        std::unique_ptr<QMenu> menu(m_panel->createSourceMenu(m_panel.get()));
        QVERIFY(menu);
        QAction *action = lmrFindAction(menu.get(), path);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(lmrfake::callCount(function.toStdString()), 1);
        if (argument >= 0) {
            QCOMPARE(lmrfake::lastCall(function.toStdString()).intArg(0), argument);
        }
        // The counter-clockwise row also checks that the clockwise call was not made, which
        // catches swapped directions.
        if (function == QLatin1String("LMRRotate90CCW")) {
            QCOMPARE(lmrfake::callCount("LMRRotate90CW"), 0);
        }
    }

    // Only one bound entry is offered, the one that switches away from the current bound type. The
    // entries are fixed when the menu is built, so the menu is rebuilt after the switch to see the
    // other entry.
    void boundEntryFollowsTheBoundType()
    {
        addText("caption");
        std::unique_ptr<QMenu> menu(m_panel->createSourceMenu(m_panel.get()));
        QVERIFY(!lmrFindAction(menu.get(), {"Free Transform"}));
        lmrFindAction(menu.get(), {"Keep Aspect"})->trigger();
        QCOMPARE(LMROBSService::instance()->currentBoundType(), int(LMR_BOUND_KEEP_ASPECT));
        menu.reset(m_panel->createSourceMenu(m_panel.get()));
        QVERIFY(!lmrFindAction(menu.get(), {"Keep Aspect"}));
        lmrFindAction(menu.get(), {"Free Transform"})->trigger();
        QCOMPARE(lmrfake::lastCall("LMRSetBoundType").intArg(0), int(LMR_BOUND_FREE));
    }

    void removeTakesTheCurrentSource()
    {
        addText("caption");
        std::unique_ptr<QMenu> menu(m_panel->createSourceMenu(m_panel.get()));
        lmrFindAction(menu.get(), {"Remove"})->trigger();
        QVERIFY(!lmrfake::hasSource("caption"));
    }

    void noMenuForSlotsAndStandIns()
    {
        // The stand-in pictures exist since entering; select one.
        LMROBSService::instance()->selectSource(QStringLiteral("default_image_X2"));
        QVERIFY(!m_panel->createSourceMenu(m_panel.get()));
        // Stands in for the real add dialog. It fills the slot directly and reports Accepted when
        // addMedia succeeds, so the slot ends up holding LMR_PROGRAM_VIDEO_1.
        DirectorSourceOpener::setOpener([](QWidget *, DirectorSourceOpener::Kind, LMRDirectorSlot *slot) {
            return slot->addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0 ? int(QDialog::Accepted)
                                                                             : int(QDialog::Rejected);
        });
        std::unique_ptr<QMenu> add(m_panel->sourceFrame(0)->createAddMenu(m_panel.get()));
        lmrFindAction(add.get(), {"File Source"})->trigger();
        LMROBSService::instance()->selectSource(QStringLiteral("LMR_PROGRAM_VIDEO_1"));
        QVERIFY(!m_panel->createSourceMenu(m_panel.get()));
        // selectSource() with no name leaves no current source, which must also yield no menu.
        LMROBSService::instance()->selectSource();
        QVERIFY(!m_panel->createSourceMenu(m_panel.get()));
    }

    // The level stays within 0 to 100 in steps of one. At either end the button changes nothing.
    void volumeBounds_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<int>("result");
        QTest::newRow("plus at 100") << 100 << true << 100;
        QTest::newRow("minus at 0") << 0 << false << 0;
        QTest::newRow("plus") << 40 << true << 41;
        QTest::newRow("minus") << 40 << false << 39;
    }

    // The engine level is set first and loadState() reads it back into the frame, so the click
    // starts from start. The result is then checked in four places: the frame, the engine, the
    // label and the application's stored volume. A click that changes nothing must not call the
    // engine at all.
    void volumeBounds()
    {
        QFETCH(int, start);
        QFETCH(bool, plus);
        DirectorLiveFrame *live = m_panel->liveFrame();
        LMROBSService::instance()->setOutputVolLevel(start);
        live->loadState();
        QCOMPARE(live->volume(), start);
        lmrfake::clearCalls();
        QTest::mouseClick(child<QPushButton>(live, plus ? "buttonSoundPlus" : "buttonSoundMinus"),
                          Qt::LeftButton);
        // QTEST compares against the "result" column directly; the QFETCH below makes the same
        // value available for the other checks.
        QTEST(live->volume(), "result");
        QFETCH(int, result);
        int level = -1;
        bool muted = false;
        LMROBSService::instance()->getCurOutputVolLevel(&level, &muted);
        QCOMPARE(level, result);
        QCOMPARE(child<QLabel>(live, "labelSound")->text(), QString::number(result));
        if (result != start) {
            // The application keeps the new level.
            QCOMPARE(m_app.outputVolume(), result);
        } else {
            QCOMPARE(lmrfake::callCount("LMRSetOutputVolLevel"), 0);
        }
    }

    // Clicking the button only emits clickedStartStop. Its text and the elapsed-time label change
    // only when setLiving() reports the broadcast state. The label starts at 00:00:00, must
    // advance within 3 s while live, and returns to 00:00:00 on stop.
    void liveFrameFollowsTheBroadcast()
    {
        DirectorLiveFrame *live = m_panel->liveFrame();
        auto *button = child<QPushButton>(live, "buttonLive");
        QSignalSpy startStop(m_panel.get(), &DirectorCtrlPanel::clickedStartStop);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(startStop.count(), 1);
        m_panel->setLiving(true);
        QCOMPARE(button->text(), QStringLiteral("Stop"));
        QCOMPARE(live->statusText(), QStringLiteral("00:00:00"));
        QVERIFY(lmrWaitFor([live] { return live->statusText() != QLatin1String("00:00:00"); }, 3000));
        m_panel->setLiving(false);
        QCOMPARE(button->text(), QStringLiteral("Start"));
        QCOMPARE(live->statusText(), QStringLiteral("00:00:00"));
    }

    // The health mark is hidden until streaming starts and then shows the state the output stats
    // report. Here that is reconnecting, shown through the "mark" property and the text. Stopping
    // the stream hides it again.
    void liveFrameShowsTheStreamHealth()
    {
        LMRHealthMark *mark = m_panel->liveFrame()->healthMark();
        QVERIFY(!mark->isVisible());
        LMRHealthSampler *sampler = LMROBSService::instance()->healthSampler();
        // Sampling every 20 ms lets the mark react well within lmrWaitFor's default wait.
        sampler->setIntervalMs(20);
        // Listening on port 0 lets the system choose a free local port, and the stream URL points
        // at it.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QByteArray url = "rtmp://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/live";
        LMRStreamSettings target = {url.constData(), "k", 0};
        QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
        LMROutputStats stats = {};
        stats.state = LMR_OUTPUT_RECONNECTING;
        stats.reconnectAttempt = 1;
        stats.reconnectDelayMs = 1000;
        // The engine double reports these stats for the stream output: one reconnect attempt with
        // a 1000 ms delay.
        lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
        QCOMPARE(LMROBSService::instance()->startStreaming(), int(LMR_OK));
        QVERIFY(lmrWaitFor(
            [&] { return mark->isVisible() && mark->property("mark").toString() == "reconnecting"; }));
        QCOMPARE(mark->text(), QStringLiteral("Reconnecting"));
        LMROBSService::instance()->stopStreaming();
        QVERIFY(lmrWaitFor([&] { return !mark->isVisible(); }));
    }

    // Adding a file to the second slot (index 1) sets SourceX bit 1 (0x2), shows the render widget
    // instead of the add area, and creates its preview at index 1. The close button removes the
    // source with LMRRemoveSourceX(1) and clears the bit again.
    void addAndDeleteKeepTheSlotBits()
    {
        // Starts as Camera, so the later comparison with File proves the opener was actually
        // called with the kind of the chosen entry.
        DirectorSourceOpener::Kind asked = DirectorSourceOpener::Kind::Camera;
        QString fixedName;
        DirectorSourceOpener::setOpener(
            [&](QWidget *, DirectorSourceOpener::Kind kind, LMRDirectorSlot *slot) {
                asked = kind;
                // The slot's fixed name is read inside the opener to check that it is set before
                // the source is made.
                fixedName = slot->videoSourceName();
                return slot->addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0 ? int(QDialog::Accepted)
                                                                                 : int(QDialog::Rejected);
            });
        DirectorVideoSourceFrame *second = m_panel->sourceFrame(1);
        std::unique_ptr<QMenu> add(second->createAddMenu(m_panel.get()));
        QVERIFY(lmrFindAction(add.get(), {"Camera Source"}));
        QVERIFY(lmrFindAction(add.get(), {"Network Source"}));
        lmrFindAction(add.get(), {"File Source"})->trigger();
        QCOMPARE(int(asked), int(DirectorSourceOpener::Kind::File));
        QCOMPARE(fixedName, QStringLiteral("LMR_PROGRAM_VIDEO_2"));
        QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/SourceX")).toInt(), 0x2);
        QVERIFY(second->renderWidget()->isVisible());
        QVERIFY(!child<QWidget>(second, "widgetAdd")->isVisible());
        QCOMPARE(lmrfake::lastCall("LMRCreatePreview").intArg(1), 1);

        QTest::mouseClick(second->deleteWidget()->closeButton(), Qt::LeftButton);
        QCOMPARE(lmrfake::lastCall("LMRRemoveSourceX").intArg(0), 1);
        QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/SourceX")).toInt(), 0);
        QVERIFY(!second->renderWidget()->isVisible());
        QVERIFY(child<QWidget>(second, "widgetAdd")->isVisible());
    }

    // Runs once with OK and once with Cancel in the file selector.
    void fileSourceOpensTheFileSelectorForTheSlot_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("cancelled") << false;
    }

    // The file source entry opens FileSelectorDialog for the slot's fixed name. The chosen file is
    // already in the slot, at the slot's index, while the dialog is open. OK keeps it and sets the
    // slot bit; Cancel takes it out of both scenes and clears the bit.
    void fileSourceOpensTheFileSelectorForTheSlot()
    {
        QFETCH(bool, save);
        QTemporaryDir dir;
        // The chooser only has to return an existing path, so a small file whose content is not
        // real video is enough.
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        QFile file(clip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not really a video");
        file.close();
        LMRSelectorChoosers::setFileChooser([clip](const QString &, const QStringList &, QString &path) {
            path = clip;
            return int(QDialog::Accepted);
        });

        QString fixedName;
        QString shownName;
        bool inSlotWhileOpen = false;
        int createdAt = -1;
        // Runs while the selector blocks the add action. It captures the state that only exists
        // during the dialog, then presses OK or Cancel to end it.
        ModalDialogHandler handler([&](QDialog *dialog) {
            auto *selector = qobject_cast<FileSelectorDialog *>(dialog);
            // Any other dialog is rejected so the test cannot hang. seen() then names that class,
            // and the comparison after the action fails.
            if (!selector) {
                dialog->reject();
                return;
            }
            fixedName = selector->state().value(QStringLiteral("fixedSourceName")).toString();
            shownName = selector->sourceName();
            inSlotWhileOpen = lmrfake::hasSource("LMR_PROGRAM_VIDEO_2");
            // The fourth argument of the last CreateSource call is the position the file was
            // created at, expected to be the slot index 1.
            createdAt = lmrfake::lastCall("CreateSource").intArg(3);
            QTest::mouseClick(selector->findChild<QPushButton *>(save ? QStringLiteral("buttonOK")
                                                                      : QStringLiteral("buttonCancel")),
                              Qt::LeftButton);
        });
        DirectorVideoSourceFrame *second = m_panel->sourceFrame(1);
        std::unique_ptr<QMenu> add(second->createAddMenu(m_panel.get()));
        lmrFindAction(add.get(), {"File Source"})->trigger();

        QCOMPARE(handler.seen(), QStringLiteral("FileSelectorDialog"));
        QCOMPARE(fixedName, QStringLiteral("LMR_PROGRAM_VIDEO_2"));
        QCOMPARE(shownName, QStringLiteral("LMR_PROGRAM_VIDEO_2"));
        // The file is in the slot while the dialog is open, created at the slot's position.
        QVERIFY(inSlotWhileOpen);
        QCOMPARE(createdAt, 1);
        // After OK, the source, its bit and its render widget all stay, and nothing is removed.
        if (save) {
            QVERIFY(lmrfake::hasSource("LMR_PROGRAM_VIDEO_2"));
            QCOMPARE(lmrfake::callCount("LMRRemoveSourceX"), 0);
            QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/SourceX")).toInt(), 0x2);
            QVERIFY(second->renderWidget()->isVisible());
        } else {
            // The new source goes through the slot, so both scenes let go of it.
            QCOMPARE(lmrfake::callCount("LMRRemoveSourceX"), 1);
            QCOMPARE(lmrfake::lastCall("LMRRemoveSourceX").intArg(0), 1);
            QVERIFY(!lmrfake::hasSource("LMR_PROGRAM_VIDEO_2"));
            QCOMPARE(m_app.appSettings()->value(QStringLiteral("LMRGeneral/SourceX")).toInt(), 0);
            QVERIFY(child<QWidget>(second, "widgetAdd")->isVisible());
        }
    }

    // The file source entry does nothing when a video already exists under the slot's name. The
    // chooser is never asked, and the existing source and its render widget stay.
    void aSlotHoldingAVideoIsNotRefilled()
    {
        // The add area shows only for an empty slot; a video already under the slot's name stays.
        LMRMediaSettings media{};
        media.input = "/clips/a.mp4";
        media.isLocalFile = 1;
        media.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(
                    LMR_SOURCE_MEDIA, QStringLiteral("LMR_PROGRAM_VIDEO_3"), &media, 1, 2) >= 0);
        // Records whether the file chooser was ever called; it must stay false.
        bool asked = false;
        LMRSelectorChoosers::setFileChooser([&asked](const QString &, const QStringList &, QString &) {
            asked = true;
            return int(QDialog::Rejected);
        });
        DirectorVideoSourceFrame *third = m_panel->sourceFrame(2);
        std::unique_ptr<QMenu> add(third->createAddMenu(m_panel.get()));
        lmrFindAction(add.get(), {"File Source"})->trigger();
        QVERIFY(!asked);
        QVERIFY(lmrfake::hasSource("LMR_PROGRAM_VIDEO_3"));
        QVERIFY(third->renderWidget()->isVisible());
    }

    // Both window capture and game capture are edited in WindowSelectorDialog.
    void editOpensTheCaptureSelectors_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("window") << int(LMR_SOURCE_WINDOW) << "WindowSelectorDialog";
        QTest::newRow("game") << int(LMR_SOURCE_GAME) << "WindowSelectorDialog";
    }

    // The engine double offers two windows and one game. A capture source of the row's type is
    // created, and its Edit entry must open the selector with that source's name and type.
    // Cancelling must leave the source in place.
    void editOpensTheCaptureSelectors()
    {
        QFETCH(int, type);
        lmrfake::setWindows({{"0x1", "Editor"}, {"0x2", "Browser"}});
        lmrfake::setGames({{"0x7", "Racer"}});
        LMRCaptureTargets targets;
        const QString name = QStringLiteral("capture");
        // Picks the settings record whose type matches the source being created.
        void *record = type == LMR_SOURCE_WINDOW ? static_cast<void *>(&targets.window)
                                                 : static_cast<void *>(&targets.game);
        QVERIFY(LMROBSService::instance()->createSource(type, name, record, 1, -1) >= 0);

        QString editing;
        int editedType = -1;
        // Every dialog is rejected, but name and type are read only from a WindowSelectorDialog,
        // so a wrong dialog fails the comparisons below.
        ModalDialogHandler handler([&](QDialog *dialog) {
            if (auto *selector = qobject_cast<WindowSelectorDialog *>(dialog)) {
                editing = selector->parameters().value(QStringLiteral("sourceName")).toString();
                editedType = selector->sourceType();
            }
            dialog->reject();
        });
        std::unique_ptr<QMenu> menu(m_panel->createSourceMenu(m_panel.get()));
        QVERIFY(menu);
        lmrFindAction(menu.get(), {"Edit"})->trigger();
        QTEST(handler.seen(), "dialog");
        QCOMPARE(editing, name);
        QCOMPARE(editedType, type);
        // Cancelling an edit keeps the source.
        QVERIFY(lmrfake::hasSource(name.toStdString()));
    }

    // A slot's volume pop-up stays above its button when the window around the panel moves.
    void volumePopupFollowsTheWindow()
    {
        // Fills the second slot so its volume button is shown.
        DirectorSourceOpener::setOpener([](QWidget *, DirectorSourceOpener::Kind, LMRDirectorSlot *slot) {
            return slot->addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0 ? int(QDialog::Accepted)
                                                                             : int(QDialog::Rejected);
        });
        DirectorVideoSourceFrame *second = m_panel->sourceFrame(1);
        std::unique_ptr<QMenu> add(second->createAddMenu(m_panel.get()));
        lmrFindAction(add.get(), {"File Source"})->trigger();
        auto *volume = child<QPushButton>(second, "buttonVolume");
        QVERIFY(volume->isVisible());
        QTest::mouseClick(volume, Qt::LeftButton);
        // QPointer turns into null if the popup is deleted, so the waits below do not touch a
        // deleted widget.
        QPointer<LMRVerticalSlider> popup = second->volumeSlider();
        QVERIFY(popup && popup->isVisible());
        // The popup's place is worked out again from the button's current global rectangle each
        // time, so it gives the right answer after the panel moves.
        auto expected = [volume, popup] {
            return LMRVerticalSlider::popupGeometry(QRect(volume->mapToGlobal(QPoint(0, 0)), volume->size()),
                                                    popup->size());
        };
        QCOMPARE(popup->geometry(), expected());

        const QPoint from = m_panel->pos();
        m_panel->move(from + QPoint(120, 45));
        // Moving a top-level window may take effect only after the event loop runs, so the new
        // position is waited for before the popup is checked.
        QVERIFY(lmrWaitFor([this, from] { return m_panel->pos() == from + QPoint(120, 45); }));
        QVERIFY(lmrWaitFor([popup, &expected] { return popup && popup->geometry() == expected(); }));
        QVERIFY(popup->isVisible());
        popup->hide();
    }

    // After a file fills the first slot, the mute and global buttons start unchecked. Each click
    // makes its engine call and changes the button's text, and the global button's tooltip changes
    // too. A later refresh() reads the same checked state back from the engine double.
    void slotButtonsShowTheEngineState()
    {
        DirectorSourceOpener::setOpener([](QWidget *, DirectorSourceOpener::Kind, LMRDirectorSlot *slot) {
            return slot->addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0 ? int(QDialog::Accepted)
                                                                             : int(QDialog::Rejected);
        });
        DirectorVideoSourceFrame *first = m_panel->sourceFrame(0);
        std::unique_ptr<QMenu> add(first->createAddMenu(m_panel.get()));
        lmrFindAction(add.get(), {"File Source"})->trigger();
        auto *mute = child<QPushButton>(first, "buttonMute");
        auto *global = child<QPushButton>(first, "buttonGlobal");
        QCOMPARE(mute->text(), QStringLiteral("Mute"));
        QVERIFY(global->isVisible());
        QCOMPARE(global->text(), QStringLiteral("Global"));
        QCOMPARE(global->toolTip(), QStringLiteral("Output"));

        QTest::mouseClick(mute, Qt::LeftButton);
        // The second argument of LMRSetSourceMute is 1 after the mute click.
        QCOMPARE(lmrfake::lastCall("LMRSetSourceMute").intArg(1), 1);
        QCOMPARE(mute->text(), QStringLiteral("None Mute"));
        QTest::mouseClick(global, Qt::LeftButton);
        // The test expects 2 as the second argument of LMRMonitorAudio after the global click.
        QCOMPARE(lmrfake::lastCall("LMRMonitorAudio").intArg(1), 2);
        QCOMPARE(global->text(), QStringLiteral("None Global"));
        QCOMPARE(global->toolTip(), QStringLiteral("Stop output"));

        // A fresh refresh reads the same from the engine.
        first->refresh();
        QVERIFY(mute->isChecked());
        QCOMPARE(mute->text(), QStringLiteral("None Mute"));
        QVERIFY(global->isChecked());
    }
};

// QTEST_MAIN creates the QApplication that the widgets and dialogs need. The .moc include follows
// because the test class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestDirectorCtrlPanel)

#include "tst_directorctrlpanel.moc"
