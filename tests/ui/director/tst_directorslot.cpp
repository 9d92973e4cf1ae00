// A director slot on the engine double: stand-in picture, refresh of a vanished or dead source,
// audio by source kind, removal.
#include "directorslot.h"
#include "lmr_fake_control.h"
#include "lmrobsservice.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Exercises LMRDirectorSlot against the fake engine behind LMROBSService: a numbered slot is bound
// to a source whose name comes from the slot index, and the tests check the slot's default image,
// its refresh of a missing or invalid source, its audio handling and its removal. Each test starts
// from a newly initialised service singleton, an emptied INI store in a temporary folder and a
// cleared call log. As a result, every assertion on lmrfake calls sees only the calls made by that
// test's own steps. A test moves a slot through setSlot, then addMedia or a camera added by a
// separate slot object, then refresh, volume, monitoring and removal. It reads the effects back
// from the fake's call log, from its source list and from the per-source "MonitorType" keys in the
// store.
class TestDirectorSlot : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_sources;

    // Counts logged calls to `function` whose first argument equals `firstArg`, so a check can
    // single out one source among calls made for several.
    static int callsNamed(const char *function, const std::string &firstArg)
    {
        int count = 0;
        for (const lmrfake::Call &call : lmrfake::calls(function)) {
            count += call.arg(0) == firstArg ? 1 : 0;
        }
        return count;
    }

    // Adds a camera through a separate slot object with no settings store, so the camera source
    // already exists when the test's own slot object takes the same index. True when addCamera
    // returns zero or more.
    static bool addCamera(int slot)
    {
        LMRCameraSettings camera{};
        camera.deviceId = "/dev/video0";
        camera.deviceName = "Camera";
        camera.resolutionType = 1;
        camera.resolution = "640x480";
        camera.visible = 1;
        LMRDirectorSlot control(LMROBSService::instance(), nullptr);
        control.setSlot(slot, QString());
        return control.addCamera(camera) >= 0;
    }

private slots:
    void initTestCase()
    {
        // The engine double keeps its scene file under the data folder: never the user's own.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
        // HOME also points into the temporary folder, so anything resolved from the home directory
        // stays inside it.
        qputenv("HOME", m_dir.path().toUtf8());
    }

    void init()
    {
        // The fake's state is reset before the singleton is destroyed and rebuilt, so initEngine
        // runs on an empty engine in every test. A return of 0 from initEngine is what the check
        // takes as success.
        lmrfake::reset();
        LMROBSService::destroyInstance();
        QCOMPARE(LMROBSService::instance()->initEngine(LMR_SCENE_DIRECTOR, 1920, 1080, 1, 640, 360, 2,
                                                       QSize(640, 360), 1, {}, 0, 0, 1.0f),
                 0);
        m_sources.reset(
            new QSettings(m_dir.filePath(QStringLiteral("sourceRecorder.ini")), QSettings::IniFormat));
        // The INI file persists in the temporary folder between tests; clear removes every source
        // group left by earlier tests.
        m_sources->clear();
        // Setup itself logs engine calls; clearing them here keeps the call counts in each test
        // down to the test's own steps.
        lmrfake::clearCalls();
    }

    void setSlotCreatesTheStandInOnce()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(2, QStringLiteral("/work/assets/notv.jpg"));
        // Names come from the index plus one: slot 2 gives "LMR_PROGRAM_VIDEO_3" and
        // "default_image_X3".
        QCOMPARE(slot.videoSourceName(), QStringLiteral("LMR_PROGRAM_VIDEO_3"));
        QCOMPARE(slot.placeholderSourceName(), QStringLiteral("default_image_X3"));
        QVERIFY(lmrfake::hasSource("default_image_X3"));
        const lmrfake::Call create = lmrfake::lastCall("CreateSource");
        QCOMPARE(create.intArg(0), int(LMR_SOURCE_IMAGE));
        // A second slot object for the same slot finds the picture there.
        LMRDirectorSlot again(LMROBSService::instance(), m_sources.get());
        again.setSlot(2, QStringLiteral("/work/assets/notv.jpg"));
        // The second object finds "default_image_X3" already in the engine and creates nothing, so
        // the single CreateSource is still the first object's.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
    }

    void emptySlotShowsNothing()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(0, QString());
        QSignalSpy changed(&slot, &LMRDirectorSlot::videoSourceChanged);
        // 42 and 160x90 are the handle and size a preview would get. With no source in slot 0,
        // refresh creates no preview and emits no change.
        const LMRDirectorSlotState state = slot.refresh(42, QSize(160, 90));
        QVERIFY(!state.hasVideo);
        QVERIFY(!state.previewShown);
        QCOMPARE(lmrfake::callCount("LMRCreatePreview"), 0);
        QCOMPARE(changed.count(), 0);
    }

    void validVideoGetsItsPreviewAndAudio()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(1, QString());
        QVERIFY(slot.addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0);
        // Level and mute are set on the engine directly, so the refreshed state must read them
        // back from the engine rather than from the slot's own calls.
        LMROBSService::instance()->setSourceVolLevel(slot.videoSourceName(), 70);
        LMROBSService::instance()->setSourceMute(slot.videoSourceName(), true);
        const LMRDirectorSlotState state = slot.refresh(42, QSize(160, 90));
        QVERIFY(state.hasVideo);
        QVERIFY(!state.camera);
        QVERIFY(state.previewShown);
        QVERIFY(state.muted);
        QCOMPARE(state.level, 70);
        // Media sources show the monitoring control even while monitoring is off.
        QVERIFY(state.monitorShown);
        QVERIFY(!state.monitoring);
        const lmrfake::Call preview = lmrfake::lastCall("LMRCreatePreview");
        // Preview arguments are the source name, a 1 that matches the slot index here, then the
        // handle and size passed to refresh.
        QCOMPARE(preview.arg(0), std::string("LMR_PROGRAM_VIDEO_2"));
        QCOMPARE(preview.intArg(1), 1);
        QCOMPARE(preview.intArg(2), 42);
        QCOMPARE(preview.intArg(3), 160);
        QCOMPARE(preview.intArg(4), 90);
    }

    void vanishedSourceIsCleanedOnRefresh()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(3, QString());
        QVERIFY(slot.addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0);
        slot.setMonitoring(true);
        QVERIFY(slot.refresh(42, QSize(160, 90)).hasVideo);
        // setMonitoring stores the choice under "<source name>/MonitorType"; this key is what the
        // cleanup below has to remove.
        QVERIFY(m_sources->contains(QStringLiteral("LMR_PROGRAM_VIDEO_4/MonitorType")));

        // The engine lost it (another panel removed it, a theme replaced the scene).
        LMROBSService::instance()->selectSource(slot.videoSourceName());
        LMROBSService::instance()->removeCurrentSource();
        // The spy starts after the removal, so it counts only what refresh reports.
        QSignalSpy changed(&slot, &LMRDirectorSlot::videoSourceChanged);
        lmrfake::clearCalls();
        const LMRDirectorSlotState state = slot.refresh(42, QSize(160, 90));
        QVERIFY(!state.hasVideo);
        QVERIFY(!slot.hasPreview());
        QCOMPARE(changed.count(), 1);
        // The preview is destroyed by slot index (3 here), not by source name.
        QCOMPARE(lmrfake::lastCall("LMRDestroyPreview").intArg(0), 3);
        QVERIFY(!m_sources->contains(QStringLiteral("LMR_PROGRAM_VIDEO_4/MonitorType")));
        // Once cleaned, later refreshes have nothing more to say.
        slot.refresh(42, QSize(160, 90));
        // The slot has already forgotten the source, so a second refresh finds no change to report
        // and the count stays at 1.
        QCOMPARE(changed.count(), 1);
    }

    void deadSourceIsRemoved()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(0, QString());
        QVERIFY(slot.addMedia(QStringLiteral("/clips/gone.mp4"), true) >= 0);
        // The source stays in the engine but is reported invalid, so refresh must take it out
        // itself.
        lmrfake::setSourceValid("LMR_PROGRAM_VIDEO_1", false);
        QSignalSpy changed(&slot, &LMRDirectorSlot::videoSourceChanged);
        const LMRDirectorSlotState state = slot.refresh(42, QSize(160, 90));
        QVERIFY(!state.hasVideo);
        QCOMPARE(changed.count(), 1);
        // Removal is by slot index (0 here); the source then disappears from the fake and no
        // preview is made for it.
        QCOMPARE(lmrfake::lastCall("LMRRemoveSourceX").intArg(0), 0);
        QVERIFY(!lmrfake::hasSource("LMR_PROGRAM_VIDEO_1"));
        QCOMPARE(lmrfake::callCount("LMRCreatePreview"), 0);
    }

    void volumeOfACameraIsTheMicrophone()
    {
        QVERIFY(addCamera(4));
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(4, QString());
        // refresh reports a slot whose source was added by addCamera as a camera.
        QVERIFY(slot.refresh().camera);
        lmrfake::clearCalls();
        // For a camera slot, volume goes to the aux (microphone) input: the aux is unmuted with 0
        // and set to 30, and no per-source level is touched.
        slot.setVolume(30);
        QCOMPARE(lmrfake::lastCall("LMRSetAuxMute").intArg(0), 0);
        QCOMPARE(lmrfake::lastCall("LMRSetAuxVolLevel").intArg(0), 30);
        QCOMPARE(lmrfake::callCount("LMRSetSourceVolLevel"), 0);
    }

    void volumeOfAMediaSlotIsItsOwn()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(1, QString());
        // A network address added with the second argument false is still a media source, so
        // volume stays on the source itself.
        QVERIFY(slot.addMedia(QStringLiteral("rtmp://127.0.0.1/live/x"), false) >= 0);
        slot.refresh();
        slot.setMuted(true);
        lmrfake::clearCalls();
        slot.setVolume(30);
        // Changing the volume of a muted media source unmutes it first: exactly one mute call for
        // "LMR_PROGRAM_VIDEO_2", with 0, followed by the level 30.
        QCOMPARE(callsNamed("LMRSetSourceMute", "LMR_PROGRAM_VIDEO_2"), 1);
        QCOMPARE(lmrfake::lastCall("LMRSetSourceMute").intArg(1), 0);
        QCOMPARE(lmrfake::lastCall("LMRSetSourceVolLevel").intArg(1), 30);
        QCOMPARE(lmrfake::callCount("LMRSetAuxVolLevel"), 0);
        QVERIFY(!slot.state().muted);
    }

    void monitoringIsStoredPerSource()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(1, QString());
        QVERIFY(slot.addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0);
        slot.setMonitoring(true);
        QCOMPARE(lmrfake::lastCall("LMRMonitorAudio").intArg(1), int(LMR_MONITOR_AND_OUTPUT));
        // Turning monitoring on sends LMR_MONITOR_AND_OUTPUT to the engine and stores 2; turning
        // it off sends LMR_MONITOR_NONE and stores 0.
        QCOMPARE(m_sources->value(QStringLiteral("LMR_PROGRAM_VIDEO_2/MonitorType")).toInt(), 2);
        QVERIFY(slot.refresh().monitoring);
        slot.setMonitoring(false);
        QCOMPARE(lmrfake::lastCall("LMRMonitorAudio").intArg(1), int(LMR_MONITOR_NONE));
        QCOMPARE(m_sources->value(QStringLiteral("LMR_PROGRAM_VIDEO_2/MonitorType")).toInt(), 0);
    }

    void restoringTheSlotAppliesItsStoredMonitoring_data()
    {
        // `stored` is what the INI holds for the source (invalid: no key). The engine columns give
        // the monitoring before and after setSlot, and `applied` says whether setSlot made a
        // monitoring call.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("engineBefore");
        QTest::addColumn<int>("engineAfter");
        QTest::addColumn<bool>("applied");
        QTest::newRow("monitored") << QVariant(2) << int(LMR_MONITOR_NONE) << int(LMR_MONITOR_AND_OUTPUT)
                                   << true;
        QTest::newRow("not monitored")
            << QVariant(0) << int(LMR_MONITOR_AND_OUTPUT) << int(LMR_MONITOR_NONE) << true;
        // With nothing stored, the engine keeps its own monitor-and-output type and nothing is
        // applied.
        QTest::newRow("nothing stored")
            << QVariant() << int(LMR_MONITOR_AND_OUTPUT) << int(LMR_MONITOR_AND_OUTPUT) << false;
        // A non-numeric entry and an out-of-range number are both ignored, so the engine keeps
        // LMR_MONITOR_NONE.
        QTest::newRow("damaged entry")
            << QVariant(QStringLiteral("loud")) << int(LMR_MONITOR_NONE) << int(LMR_MONITOR_NONE) << false;
        QTest::newRow("unknown type")
            << QVariant(7) << int(LMR_MONITOR_NONE) << int(LMR_MONITOR_NONE) << false;
    }

    void restoringTheSlotAppliesItsStoredMonitoring()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, engineBefore);
        {
            // The scope ends the first slot object. The source it added stays in the engine under
            // "LMR_PROGRAM_VIDEO_4", where the restored slot finds it.
            LMRDirectorSlot earlier(LMROBSService::instance(), m_sources.get());
            earlier.setSlot(3, QString());
            QVERIFY(earlier.addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0);
        }
        // The engine comes back with its own idea of the source's monitoring.
        LMROBSService *service = LMROBSService::instance();
        // The engine's own type is set after the source exists and before the stored value is
        // written, so any later change can only come from setSlot.
        QCOMPARE(service->monitorAudio(QStringLiteral("LMR_PROGRAM_VIDEO_4"), engineBefore), 0);
        if (stored.isValid()) {
            m_sources->setValue(QStringLiteral("LMR_PROGRAM_VIDEO_4/MonitorType"), stored);
        }
        lmrfake::clearCalls();

        LMRDirectorSlot restored(LMROBSService::instance(), m_sources.get());
        restored.setSlot(3, QString());
        int type = -1;
        bool hasAudio = false;
        QVERIFY(service->sourceMonitorType(QStringLiteral("LMR_PROGRAM_VIDEO_4"), &type, &hasAudio));
        QTEST(type, "engineAfter");
        // Calls were cleared before setSlot, so exactly one LMRMonitorAudio call means the stored
        // value was applied.
        QTEST(lmrfake::callCount("LMRMonitorAudio") == 1, "applied");
        // Whatever the engine ends up with, the refreshed state reports it as the slot's
        // monitoring.
        QCOMPARE(restored.refresh().monitoring, type != LMR_MONITOR_NONE);
    }

    void anEmptySlotAppliesNoMonitoring()
    {
        m_sources->setValue(QStringLiteral("LMR_PROGRAM_VIDEO_1/MonitorType"), 2);
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        // Slot 0 has no source, so the stored "LMR_PROGRAM_VIDEO_1" entry has nothing to apply to
        // and no monitoring call is made.
        slot.setSlot(0, QString());
        QCOMPARE(lmrfake::callCount("LMRMonitorAudio"), 0);
    }

    void removeVideoForgetsEverything()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(2, QString());
        QVERIFY(slot.addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0);
        slot.setMonitoring(true);
        slot.refresh(42, QSize(160, 90));
        lmrfake::clearCalls();
        slot.removeVideo();
        // Only the monitor, remove and destroy-preview calls are kept, in the order they were
        // logged, so the first entry shows which step came first.
        const std::vector<lmrfake::Call> calls = lmrfake::calls();
        std::vector<std::string> order;
        for (const lmrfake::Call &call : calls) {
            if (call.function == "LMRMonitorAudio" || call.function == "LMRRemoveSourceX" ||
                call.function == "LMRDestroyPreview") {
                order.push_back(call.function);
            }
        }
        // Monitoring stops before the source goes.
        QCOMPARE(order.front(), std::string("LMRMonitorAudio"));
        QCOMPARE(lmrfake::lastCall("LMRMonitorAudio").intArg(1), 0);
        QCOMPARE(lmrfake::lastCall("LMRRemoveSourceX").intArg(0), 2);
        QVERIFY(lmrfake::callCount("LMRDestroyPreview") >= 1);
        QVERIFY(!lmrfake::hasSource("LMR_PROGRAM_VIDEO_3"));
        // The whole settings group of the source goes, not only its MonitorType key.
        QVERIFY(!m_sources->childGroups().contains(QStringLiteral("LMR_PROGRAM_VIDEO_3")));
        QVERIFY(!slot.isCamera());
    }

    void addingReplacesTheSlotsVideo()
    {
        LMRDirectorSlot slot(LMROBSService::instance(), m_sources.get());
        slot.setSlot(0, QString());
        QVERIFY(slot.addMedia(QStringLiteral("/clips/a.mp4"), true) >= 0);
        QVERIFY(slot.addMedia(QStringLiteral("/clips/b.mp4"), true) >= 0);
        // The second addMedia removes the first source, so exactly one removal is logged, and the
        // new source is created under the same name "LMR_PROGRAM_VIDEO_1".
        QCOMPARE(lmrfake::callCount("LMRRemoveSourceX"), 1);
        const lmrfake::Call create = lmrfake::lastCall("CreateSource");
        QCOMPARE(create.arg(1), std::string("LMR_PROGRAM_VIDEO_1"));
        QCOMPARE(create.intArg(3), 0);
    }
};

QTEST_GUILESS_MAIN(TestDirectorSlot)
#include "tst_directorslot.moc"
