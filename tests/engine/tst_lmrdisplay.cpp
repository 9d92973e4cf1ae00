// Display widget: creation on first visibility, canvas fit, resolution changes and mouse
// forwarding, checked through the calls the in-memory engine receives.
#include "lmr_fake_control.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"

#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <memory>

namespace {
std::unique_ptr<LMRDisplay> makeDisplay(int index, const QSize &size)
{
    std::unique_ptr<LMRDisplay> display(new LMRDisplay(nullptr, Qt::WindowFlags(0x800)));
    // The index sets the role the tests rely on. Index 0 forwards mouse input and switches the
    // engine output when the resolution changes; index 1 does neither. The index is also the last
    // argument of every LMRResizeWindow call checked below.
    display->setIndex(index);
    display->setBaseSize(400, 300);
    display->resize(size);
    return display;
}

// Delivers the mouse event synchronously with sendEvent, bypassing the window system, so it
// reaches the widget even if the widget has never been shown. The global position is derived from
// the widget's own mapping, so both positions agree.
void send(QWidget *widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers, const QPoint &pos)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}
// What the engine had been told when a native window was about to be destroyed.
class SurfaceWatch : public QObject
{
public:
    explicit SurfaceWatch(QWindow *window) { window->installEventFilter(this); }
    // Set on the first SurfaceAboutToBeDestroyed event only; later events leave all three fields
    // as they were first captured.
    bool seen = false;
    // A snapshot of the fake engine at the moment the native window was about to go: whether it
    // was still initialised and how many LMRSwitchScene calls had reached it by then.
    bool engineStarted = false;
    int switchCalls = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed &&
            !seen) {
            seen = true;
            engineStarted = lmrfake::initialized();
            switchCalls = lmrfake::callCount("LMRSwitchScene");
        }
        // Returns false, so the window still handles the event; the filter only observes.
        return false;
    }
};
} // namespace

class TestLMRDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void canvasOfOutput_data();
    void canvasOfOutput();
    void fitOnFirstVisibility_data();
    void fitOnFirstVisibility();
    void createdOnlyOnce();
    void createdAfterMovingIntoAWindow();
    void resizeTellsEngine();
    void mouseBeforeFirstVisibilityReachesNothing();
    void mouseForwarding_data();
    void mouseForwarding();
    void programDisplayNeverSwitchesOutput();
    void previewDisplaySwitchesOutput();
    void resolutionBeforeCreationIsIgnored();
    void engineLetsGoBeforeWindowIsDestroyed_data();
    void engineLetsGoBeforeWindowIsDestroyed();

private:
    // Temporary folder that XDG_DATA_HOME points to for the whole run; it is removed when the test
    // object is destroyed.
    QTemporaryDir m_data;
};

void TestLMRDisplay::initTestCase()
{
    QVERIFY(m_data.isValid());
    // Qt's standard data locations on Linux follow XDG_DATA_HOME, so anything stored under the
    // user data folder lands in the temporary directory.
    qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
}

void TestLMRDisplay::init()
{
    lmrfake::reset();
    // Fixed 1280x720 output unless a test overrides it. By canvasOfOutput this gives a 1920x1080
    // canvas, which is where the "1920","1080" in the resize arguments below come from.
    LMRDisplay::setResolutionProvider([] { return QSize(1280, 720); });
}

void TestLMRDisplay::cleanup()
{
    LMRDisplay::setResolutionProvider(nullptr);
    LMROBSService::instance()->uninitEngine();
    // Destroying the singleton makes the next instance() build a fresh service, so an initialised
    // flag or stored source cannot carry over into the next test.
    LMROBSService::destroyInstance();
}

void TestLMRDisplay::canvasOfOutput_data()
{
    QTest::addColumn<QSize>("output");
    QTest::addColumn<QSize>("canvas");

    // The canvas height is fixed at 1080 and the width follows the output aspect: 1080*1280/720 =
    // 1920, 1080*720/1280 = 607.5 truncated to 607, and 1080*640/480 = 1440.
    QTest::newRow("720p") << QSize(1280, 720) << QSize(1920, 1080);
    QTest::newRow("portrait") << QSize(720, 1280) << QSize(607, 1080);
    QTest::newRow("4:3") << QSize(640, 480) << QSize(1440, 1080);
    // A zero output height yields the invalid QSize(-1, -1) instead of a division by zero.
    QTest::newRow("no height") << QSize(1280, 0) << QSize(-1, -1);
}

void TestLMRDisplay::canvasOfOutput()
{
    QFETCH(QSize, output);
    QFETCH(QSize, canvas);
    QCOMPARE(LMRDisplay::canvasFor(output.width(), output.height()), canvas);
}

void TestLMRDisplay::fitOnFirstVisibility_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("fitted");
    QTest::addColumn<QPoint>("offset");

    // The scale is the smaller widget-to-canvas ratio: 800/1920 = 0.4167 against 300/1080 =
    // 0.2778, so 0.2778. Then 1920*0.2778 = 533.3 gives 533 wide, and (800-533)/2 = 133.5 rounds
    // to an x offset of 134.
    QTest::newRow("wide widget") << QSize(800, 300) << QSize(1280, 720) << 0.2778 << QSize(533, 300)
                                 << QPoint(134, 0);
    // Here 400/1920 = 0.2083 is the smaller ratio. The height is 1080*0.2083 = 225, centred at
    // (300-225)/2 = 37.5, which rounds to 38.
    QTest::newRow("tall widget") << QSize(400, 300) << QSize(1280, 720) << 0.2083 << QSize(400, 225)
                                 << QPoint(0, 38);
    QTest::newRow("exact") << QSize(960, 540) << QSize(1280, 720) << 0.5 << QSize(960, 540) << QPoint(0, 0);
    // The fit is against the 607x1080 canvas, not the 720x1280 output. 300/1080 = 0.2778,
    // 607*0.2778 = 168.6 gives 169, and (400-169)/2 = 115.5 gives 116.
    QTest::newRow("portrait output") << QSize(400, 300) << QSize(720, 1280) << 0.2778 << QSize(169, 300)
                                     << QPoint(116, 0);
}

void TestLMRDisplay::fitOnFirstVisibility()
{
    QFETCH(QSize, widget);
    QFETCH(QSize, output);
    QFETCH(double, scale);
    QFETCH(QSize, fitted);
    QFETCH(QPoint, offset);

    LMRDisplay::setResolutionProvider([output] { return output; });
    auto display = makeDisplay(0, widget);
    // The spy is attached before show, because creation happens during the first showing and an
    // earlier emission would be missed.
    QSignalSpy created(display.get(), &LMRDisplay::DisplayCreated);
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    // Guards the fit figures: if the window system had changed the size, the expected fit would no
    // longer apply.
    QCOMPARE(display->size(), widget);

    QCOMPARE(created.count(), 1);
    QVERIFY(display->isCreated());
    QCOMPARE(display->outputSize(), output);
    // The data holds the scale to four places, hence a tolerance instead of an exact compare.
    QVERIFY(qAbs(double(display->scale()) - scale) < 0.0001);
    QCOMPARE(display->fittedSize(), fitted);
    QCOMPARE(display->fittedOffset(), offset);
}

void TestLMRDisplay::createdOnlyOnce()
{
    auto display = makeDisplay(0, QSize(640, 360));
    QSignalSpy created(display.get(), &LMRDisplay::DisplayCreated);
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    display->hide();
    // Clears the record after the first showing, so the resize found below can only come from
    // showing again.
    lmrfake::clearCalls();
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));

    // Showing a second time must not create again.
    QCOMPARE(created.count(), 1);
    // Visible again: the engine hears the size once more.
    const lmrfake::Call resize = lmrfake::lastCall("LMRResizeWindow");
    // The arguments are canvas width and height, widget width and height, then the display index.
    QCOMPARE(resize.args, std::vector<std::string>({"1920", "1080", "640", "360", "0"}));
}

void TestLMRDisplay::createdAfterMovingIntoAWindow()
{
    // The main window makes the display first and puts it into a panel later.
    auto display = makeDisplay(0, QSize(640, 360));
    QSignalSpy created(display.get(), &LMRDisplay::DisplayCreated);
    QWidget panel;
    panel.resize(800, 450);
    // Reparenting turns the never-shown top-level display into a child, so its first visibility
    // comes with the panel's.
    display->setParent(&panel);
    display->setGeometry(0, 0, 800, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // QTRY_COMPARE keeps processing events until the signal count matches or the timeout ends, so
    // creation need not finish inside the exposure wait.
    QTRY_COMPARE(created.count(), 1);
    // Fitted into the 800x300 geometry: 300/1080 limits the scale, which gives 533x300 as in the
    // wide-widget row.
    QCOMPARE(display->fittedSize(), QSize(533, 300));
    // The panel is declared after the unique_ptr and so is destroyed first. As a parent it would
    // delete the display, and the unique_ptr would then delete it again. Unparenting leaves the
    // unique_ptr as the only owner.
    display->setParent(nullptr);
}

void TestLMRDisplay::resizeTellsEngine()
{
    auto display = makeDisplay(1, QSize(640, 360));
    display->resize(500, 500); // before creation: nothing for the engine
    QCOMPARE(lmrfake::callCount("LMRResizeWindow"), 0);

    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    // Drops the calls made by creation, so the count below covers only the resize.
    lmrfake::clearCalls();
    display->resize(1000, 300);
    // Polls until exactly one resize call has been recorded.
    QTRY_COMPARE(lmrfake::callCount("LMRResizeWindow"), 1);
    QCOMPARE(lmrfake::lastCall("LMRResizeWindow").args,
             std::vector<std::string>({"1920", "1080", "1000", "300", "1"}));
    QCOMPARE(display->fittedSize(), QSize(533, 300));
    // (1000-533)/2 = 233.5, which rounds to 234.
    QCOMPARE(display->fittedOffset(), QPoint(234, 0));
}

void TestLMRDisplay::mouseBeforeFirstVisibilityReachesNothing()
{
    auto display = makeDisplay(0, QSize(640, 360));
    send(display.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         QPoint(5, 5));
    send(display.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    send(display.get(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
         QPoint(6, 6));
    send(display.get(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         QPoint(6, 6));
    // Input sent to a never-shown display neither creates it nor reaches any engine mouse
    // function.
    QVERIFY(!display->isCreated());
    QCOMPARE(lmrfake::callCount("LMRMousePressEvent"), 0);
    QCOMPARE(lmrfake::callCount("LMRMouseMoveEvent"), 0);
    QCOMPARE(lmrfake::callCount("LMRMouseReleaseEvent"), 0);
}

void TestLMRDisplay::mouseForwarding_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("eventType");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("function"); // empty: nothing reaches the engine
    QTest::addColumn<QStringList>("args");

    // Buttons and modifiers are stored as plain ints in the data columns and cast back to Qt flag
    // types when the event is built.
    const int left = Qt::LeftButton, right = Qt::RightButton;
    const int none = Qt::NoModifier;
    // Press arguments are x, y and a flag that is 1 with Alt held and 0 with no modifier.
    QTest::newRow("left press with alt") << 0 << int(QEvent::MouseButtonPress) << left << int(Qt::AltModifier)
                                         << "LMRMousePressEvent" << QStringList{"30", "40", "1"};
    QTest::newRow("left press") << 0 << int(QEvent::MouseButtonPress) << left << none << "LMRMousePressEvent"
                                << QStringList{"30", "40", "0"};
    // Right-button presses, double clicks and releases give no engine call at all.
    QTest::newRow("right press") << 0 << int(QEvent::MouseButtonPress) << right << none << ""
                                 << QStringList{};
    // A left double click is forwarded as a press.
    QTest::newRow("left double click") << 0 << int(QEvent::MouseButtonDblClick) << left << none
                                       << "LMRMousePressEvent" << QStringList{"30", "40", "0"};
    QTest::newRow("right double click")
        << 0 << int(QEvent::MouseButtonDblClick) << right << none << "" << QStringList{};
    // A move carries two flags. With Control and Shift both held, both flags are 1, so this row
    // does not tell the two flags apart.
    QTest::newRow("left drag with control and shift")
        << 0 << int(QEvent::MouseMove) << left << int(Qt::ControlModifier | Qt::ShiftModifier)
        << "LMRMouseMoveEvent" << QStringList{"30", "40", "1", "1"};
    // Moves are forwarded whatever button is held, the right one included, unlike presses and
    // releases.
    QTest::newRow("right drag") << 0 << int(QEvent::MouseMove) << right << none << "LMRMouseMoveEvent"
                                << QStringList{"30", "40", "0", "0"};
    QTest::newRow("left release with control")
        << 0 << int(QEvent::MouseButtonRelease) << left << int(Qt::ControlModifier) << "LMRMouseReleaseEvent"
        << QStringList{"30", "40", "1"};
    QTest::newRow("right release") << 0 << int(QEvent::MouseButtonRelease) << right << none << ""
                                   << QStringList{};
    // The program display, index 1, forwards nothing, not even left-button input.
    QTest::newRow("program display press")
        << 1 << int(QEvent::MouseButtonPress) << left << none << "" << QStringList{};
    QTest::newRow("program display drag")
        << 1 << int(QEvent::MouseMove) << left << none << "" << QStringList{};
}

void TestLMRDisplay::mouseForwarding()
{
    QFETCH(int, index);
    QFETCH(int, eventType);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QString, function);
    QFETCH(QStringList, args);

    auto display = makeDisplay(index, QSize(640, 360));
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    // Clears the calls made by creation, so only the event's own calls are counted.
    lmrfake::clearCalls();

    // A move carries the held buttons only.
    const bool move = eventType == QEvent::MouseMove;
    send(display.get(), QEvent::Type(eventType), move ? Qt::NoButton : Qt::MouseButton(button),
         Qt::MouseButtons(button), Qt::KeyboardModifiers(modifiers), QPoint(30, 40));

    int forwarded = 0;
    for (const auto &call : lmrfake::calls()) {
        // rfind with position 0 is a prefix test. Only calls whose name starts with LMRMouse
        // count, so resize or other calls made meanwhile are skipped.
        if (call.function.rfind("LMRMouse", 0) != 0)
            continue;
        ++forwarded;
        QCOMPARE(QString::fromStdString(call.function), function);
        QStringList got;
        for (const auto &a : call.args)
            got << QString::fromStdString(a);
        QCOMPARE(got, args);
    }
    // Exactly one mouse call when a function is expected and none otherwise, so a doubled forward
    // also fails.
    QCOMPARE(forwarded, function.isEmpty() ? 0 : 1);
}

void TestLMRDisplay::programDisplayNeverSwitchesOutput()
{
    auto display = makeDisplay(1, QSize(800, 300));
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    lmrfake::clearCalls();

    QSize size;
    // Returns the applied size and also writes it through the pointer.
    QCOMPARE(display->setResolution(&size, 720, 1280), QSize(720, 1280));
    QCOMPARE(size, QSize(720, 1280));
    // The canvas follows the new output: 1080*720/1280 = 607.5, truncated to 607.
    QCOMPARE(display->canvasSize(), QSize(607, 1080));
    QCOMPARE(lmrfake::callCount("LMRDisplaySwitch"), 0);
    // The engine still gets the new canvas with the unchanged 800x300 widget size and index 1.
    QCOMPARE(lmrfake::lastCall("LMRResizeWindow").args,
             std::vector<std::string>({"607", "1080", "800", "300", "1"}));
}

void TestLMRDisplay::previewDisplaySwitchesOutput()
{
    auto display = makeDisplay(0, QSize(800, 300));
    display->show();
    QVERIFY(QTest::qWaitForWindowExposed(display.get()));
    lmrfake::clearCalls();

    // A null out pointer is accepted.
    QCOMPARE(display->setResolution(nullptr, 1920, 1080), QSize(1920, 1080));
    QCOMPARE(lmrfake::callCount("LMRDisplaySwitch"), 1);
    // Canvas and output are both 1920x1080 here, so this row cannot tell their two pairs apart.
    // The widget size comes last.
    QCOMPARE(lmrfake::lastCall("LMRDisplaySwitch").args,
             std::vector<std::string>({"1920", "1080", "1920", "1080", "800", "300"}));
    // A switch also resends the window size once.
    QCOMPARE(lmrfake::callCount("LMRResizeWindow"), 1);
}

void TestLMRDisplay::resolutionBeforeCreationIsIgnored()
{
    auto display = makeDisplay(0, QSize(800, 300));
    // Starts at 1x1, so the overwrite with the invalid size can be seen.
    QSize size(1, 1);
    // Before creation the call returns an invalid size and reaches neither engine function.
    QCOMPARE(display->setResolution(&size, 1920, 1080), QSize(-1, -1));
    QCOMPARE(size, QSize(-1, -1));
    QCOMPARE(lmrfake::callCount("LMRDisplaySwitch"), 0);
    QCOMPARE(lmrfake::callCount("LMRResizeWindow"), 0);
}

void TestLMRDisplay::engineLetsGoBeforeWindowIsDestroyed_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("topLevelTornDown"); // else the display is deleted
    QTest::addColumn<bool>("programShown");     // director mode still draws into the program display

    QTest::newRow("preview deleted") << 0 << false << false;
    QTest::newRow("preview's window torn down with its top level") << 0 << true << false;
    QTest::newRow("program deleted") << 1 << false << true;
    QTest::newRow("program's window torn down with its top level") << 1 << true << true;
    // The program display is deleted after the scene was switched back to normal mode, so no
    // further switch is expected.
    QTest::newRow("program deleted after switching back") << 1 << false << false;
}

// A display whose native window goes away (deleted, or its top-level window torn down first, as at
// exit) must make the engine let go of that window before it is destroyed.
void TestLMRDisplay::engineLetsGoBeforeWindowIsDestroyed()
{
    QFETCH(int, index);
    QFETCH(bool, topLevelTornDown);
    QFETCH(bool, programShown);

    // Each display in its own top-level window, as the preview and program displays are.
    QWidget previewHost, programHost;
    // No unique_ptr here: each layout puts its display under the host, and the hosts on the stack
    // delete whatever is left at the end.
    auto *preview = new LMRDisplay;
    preview->setIndex(0);
    (new QVBoxLayout(&previewHost))->addWidget(preview);
    LMRDisplay *program = nullptr;
    if (index == 1) {
        program = new LMRDisplay;
        program->setIndex(1);
        (new QVBoxLayout(&programHost))->addWidget(program);
    }
    // Only hosts with a layout are shown, so for index 0 the program host stays hidden.
    for (QWidget *host : {&previewHost, &programHost}) {
        if (host->layout()) {
            host->resize(640, 400);
            host->show();
            QVERIFY(QTest::qWaitForWindowExposed(host));
        }
    }
    LMRDisplay *display = program ? program : preview;
    QWidget *host = program ? &programHost : &previewHost;
    // The display must already be created by showing it before the engine is started with its
    // window.
    QVERIFY(display->isCreated());

    LMROBSService *service = LMROBSService::instance();
    const QStringList slotNames{QString(), QString(), QString(), QString(), QString()};
    // The engine starts in normal mode on the preview window and size only. The program window is
    // handed over through the director switch below.
    QCOMPARE(service->initEngine(LMR_SCENE_NORMAL, 1920, 1080, LMRWindowHandle(preview->winId()),
                                 preview->width(), preview->height(), 0, QSize(), 1, slotNames, 0, 0, 1.0f),
             int(LMR_OK));
    if (program) {
        QCOMPARE(service->switchScene(LMR_SCENE_DIRECTOR, LMRWindowHandle(program->winId()), program->width(),
                                      program->height()),
                 int(LMR_OK));
        // Switching back to normal mode with zeros detaches the program window again.
        if (!programShown)
            QCOMPARE(service->switchScene(LMR_SCENE_NORMAL, 0, 0, 0), int(LMR_OK));
    }
    // Clears the setup calls, so the counts below cover teardown only.
    lmrfake::clearCalls();

    // Watches the display's own QWindow, which goes either with the display or with the host's
    // native window.
    SurfaceWatch watch(display->windowHandle());
    if (topLevelTornDown) {
        // Destroying the host's native window also releases the native child windows under it,
        // while the widgets themselves remain.
        host->windowHandle()->destroy();
    } else {
        // Deletion runs synchronously, so the watch has taken its snapshot by the next line.
        delete display;
        // Deleted before its native window went: the engine had already let go then.
        QVERIFY(watch.seen);
        // Deleting the preview display must find the engine already shut down; deleting the
        // program display leaves it running.
        QCOMPARE(watch.engineStarted, index == 1);
        // When the program display was on screen, one scene switch must have reached the engine
        // before its window went.
        QCOMPARE(watch.switchCalls, programShown ? 1 : 0);
    }

    if (index == 0) {
        // Losing the preview window stops the engine completely, through exactly one LMRUnInit.
        QVERIFY(!lmrfake::initialized());
        QVERIFY(!service->isInitialized());
        QCOMPARE(lmrfake::callCount("LMRUnInit"), 1);
        // The shutdown that follows finds nothing left to stop.
        service->uninitEngine();
        QCOMPARE(lmrfake::callCount("LMRUnInit"), 1);
    } else {
        // Only the program display goes: the engine keeps running on the preview, in normal mode.
        QVERIFY(lmrfake::initialized());
        QCOMPARE(lmrfake::callCount("LMRUnInit"), 0);
        // The switch back to normal carries four zeros, like the service call in the setup that
        // detaches the program window.
        QCOMPARE(lmrfake::callCount("LMRSwitchScene"), programShown ? 1 : 0);
        if (programShown)
            QCOMPARE(lmrfake::lastCall("LMRSwitchScene").args,
                     std::vector<std::string>({"0", "0", "0", "0"}));
    }
}

QTEST_MAIN(TestLMRDisplay)
#include "tst_lmrdisplay.moc"
