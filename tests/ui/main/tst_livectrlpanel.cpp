// The live control panel on the engine double: clock, keys, source menu, volume pop-ups, tips.
#include "assetscontrolpanel.h"
#include "fileselectordialog.h"
#include "freeclipselectordialog.h"
#include "imagecontrolpanel.h"
#include "imagecontrolpanelitemview.h"
#include "imageselectordialog.h"
#include "livectrlpanel.h"
#include "livesourceactions.h"
#include "livetipswidget.h"
#include "lmr_fake_control.h"
#include "lmralertdialog.h"
#include "lmrapiservice.h"
#include "lmrdisplay.h"
#include "lmrhealthmark.h"
#include "lmrobsservice.h"
#include "lmrpanelfixture.h"
#include "lmrservices.h"
#include "lmrtestwait.h"
#include "lmrthemeservice.h"
#include "lmrverticalslider.h"
#include "lmrwindowtestcontext.h"
#include "mobileselectordialog.h"
#include "monitorselectordialog.h"
#include "qelabel.h"
#include "qelevelmeter.h"
#include "qetoast.h"
#include "selectorchoosers.h"
#include "textcontrolpanel.h"
#include "textselectordialog.h"
#include "windowdriver.h"
#include "windowselectordialog.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QJsonObject>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

// Each test gets a fresh engine double and a new LiveCtrlPanel on a frameless LMRDisplay preview.
// The engine is initialised on that display's window, the panel is put in live mode and the
// double's call log is cleared; cleanup deletes the panel.
class TestLiveCtrlPanel : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;
    // Held by unique_ptr so cleanup can delete the panel between tests and init can build a new
    // one.
    std::unique_ptr<LiveCtrlPanel> m_panel;
    // Created in init with no parent and handed to the panel. Its native window id is what the
    // engine is started on.
    LMRDisplay *m_display = nullptr;

    // Adds an image source whose file does not exist. A non-negative result from createSource
    // counts as success.
    static bool addImage(const char *name)
    {
        LMRImageSettings image{};
        image.file = "/nonexistent/picture.png";
        image.visible = 1;
        return LMROBSService::instance()->createSource(LMR_SOURCE_IMAGE, QString::fromLatin1(name), &image, 1,
                                                       -1) >= 0;
    }

    // Looks up a push button among the panel's children by object name. Returns null when there is
    // none.
    QPushButton *button(const char *name) const
    {
        return m_panel->findChild<QPushButton *>(QLatin1String(name));
    }

private slots:
    void init()
    {
        lmrFreshEngineDouble();
        m_app.themes = LMRThemeService::instance();
        m_panel.reset(new LiveCtrlPanel(m_app.services(), nullptr));
        m_display = new LMRDisplay(nullptr, Qt::FramelessWindowHint);
        m_panel->setDisplay(m_display);
        m_panel->resize(800, 500);
        m_panel->show();
        // Waits until the panel is exposed, so the display has a native window before winId() is
        // read below.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        // The engine is started with the display's window id as its target and must return 0.
        QCOMPARE(LMROBSService::instance()->initEngine(LMR_SCENE_NORMAL, 1920, 1080,
                                                       static_cast<LMRWindowHandle>(m_display->winId()), 640,
                                                       360, 0, QSize(), 1, {}, 0, 0, 1.0f),
                 0);
        m_panel->setMode(LiveCtrlPanel::LiveMode);
        // Calls made during set-up are cleared, so each test counts only the calls it causes.
        lmrfake::clearCalls();
    }

    void cleanup() { m_panel.reset(); }

    void clockCountsWhileLiving()
    {
        // The panel reads the time through this lambda, so time moves only when the test adds to
        // now.
        qint64 now = 5000;
        m_panel->setClock([&now] { return now; });
        QTimer *tick = m_panel->clockTimer();
        QVERIFY(tick);
        m_panel->setLiving(true);
        QCOMPARE(button("buttonStart")->text(), QStringLiteral("Stop"));
        QCOMPARE(m_panel->durationText(), QStringLiteral("00:00:00"));
        QVERIFY(tick->isActive());
        QCOMPARE(tick->interval(), 1000);
        // 3725 s and 400 ms after the start: 3725 s is 1 h 2 min 5 s, shown as 01:02:05, and the
        // extra 400 ms is dropped.
        now += 3725 * 1000 + 400;
        // The timer's timeout is emitted by hand instead of waiting a real second.
        QMetaObject::invokeMethod(tick, "timeout");
        QCOMPARE(m_panel->durationText(), QStringLiteral("01:02:05"));

        m_panel->setLiving(false);
        QCOMPARE(button("buttonStart")->text(), QStringLiteral("Start"));
        QCOMPARE(m_panel->durationText(), QStringLiteral("00:00:00"));
        QVERIFY(!tick->isActive());
        now += 10000;
        QMetaObject::invokeMethod(tick, "timeout"); // a tick already queued when the broadcast ended
        // Even with 10 s more on the clock, the late tick leaves the text at zero.
        QCOMPARE(m_panel->durationText(), QStringLiteral("00:00:00"));

        // The next broadcast counts from zero again.
        m_panel->setLiving(true);
        QCOMPARE(m_panel->durationText(), QStringLiteral("00:00:00"));
        // 2000 ms after the restart reads 00:00:02, counted from the new start, not the first one.
        now += 2000;
        QMetaObject::invokeMethod(tick, "timeout");
        QCOMPARE(m_panel->durationText(), QStringLiteral("00:00:02"));
        m_panel->setLiving(false);
    }

    void elapsedFormat_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("hour minute second") << qint64(3725) << "01:02:05";
        // Hours are neither wrapped at 24 nor cut to two digits: 100 h and 59 s gives 100:00:59.
        QTest::newRow("over a day") << qint64(100 * 3600 + 59) << "100:00:59";
    }

    void elapsedFormat()
    {
        QFETCH(qint64, seconds);
        // QTEST compares the result with the text column of the current row.
        QTEST(LiveCtrlPanel::formatElapsed(seconds), "text");
    }

    void startButtonAsksForStartStop()
    {
        QSignalSpy spy(m_panel.get(), &LiveCtrlPanel::clickedStartStop);
        QTest::mouseClick(button("buttonStart"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // A disabled start button ignores the click, so the signal count stays at 1.
        m_panel->setStartEnabled(false);
        QTest::mouseClick(button("buttonStart"), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    void keysRemoveTheSelectedSource_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }

    void keysRemoveTheSelectedSource()
    {
        QFETCH(int, key);
        // Two images: the key removes "second", the one added last, and keeps "first".
        QVERIFY(addImage("first"));
        QVERIFY(addImage("second"));
        QSignalSpy deleted(LMROBSService::instance(), &LMROBSService::obsDeletedSource);
        // Keys are sent to the preview display, not to the panel.
        QTest::keyClick(m_display, Qt::Key(key));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.first().first().toString(), QStringLiteral("second"));
        QVERIFY(!lmrfake::hasSource("second"));
        QVERIFY(lmrfake::hasSource("first"));
        // Nothing selected: the keys remove nothing more.
        QTest::keyClick(m_display, Qt::Key(key));
        QCOMPARE(deleted.count(), 1);
        QVERIFY(lmrfake::hasSource("first"));
    }

    // Each row gives the menu path to an action, the engine function it must call once, and that
    // call's first argument as text. Move Up through Move Bottom map to 0 through 3; Keep Aspect
    // and Free Transform map to 2 and 1.
    void sourceMenuActs_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("argument");
        QTest::newRow("1:1") << QStringList{"1:1 Display"} << "LMRResumeDisplay"
                             << "";
        QTest::newRow("fullscreen") << QStringList{"Fullscreen Display"} << "LMRStretchToScreen"
                                    << "";
        QTest::newRow("move up") << QStringList{"Order", "Move Up"} << "LMRCurrentSourceMove"
                                 << "0";
        QTest::newRow("move down") << QStringList{"Order", "Move Down"} << "LMRCurrentSourceMove"
                                   << "1";
        QTest::newRow("move top") << QStringList{"Order", "Move Top"} << "LMRCurrentSourceMove"
                                  << "2";
        QTest::newRow("move bottom") << QStringList{"Order", "Move Bottom"} << "LMRCurrentSourceMove"
                                     << "3";
        QTest::newRow("rotate 90") << QStringList{"Rotate", "Rotate 90"} << "LMRRotate90CW"
                                   << "";
        QTest::newRow("rotate -90") << QStringList{"Rotate", "Rotate -90"} << "LMRRotate90CCW"
                                    << "";
        QTest::newRow("keep aspect") << QStringList{"Keep Aspect"} << "LMRSetBoundType"
                                     << "2";
        QTest::newRow("free transform") << QStringList{"Free Transform"} << "LMRSetBoundType"
                                        << "1";
        QTest::newRow("remove") << QStringList{"Remove"} << "LMRCurrentSourceRemove"
                                << "";
    }

    void sourceMenuActs()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, function);
        QFETCH(QString, argument);
        // Two images are added, then the calls their creation made are cleared, so only the menu
        // action's call is counted.
        QVERIFY(addImage("bottom"));
        QVERIFY(addImage("picture"));
        lmrfake::clearCalls();
        // The menu is built on demand and deleted by the unique_ptr at the end of the test.
        std::unique_ptr<QMenu> menu(m_panel->sourceActions()->createSourceMenu(m_panel.get()));
        QAction *action = lmrFindAction(menu.get(), path);
        QVERIFY(action);
        QVERIFY(action->isEnabled());
        action->trigger();
        QCOMPARE(lmrfake::callCount(function.toStdString()), 1);
        QCOMPARE(QString::fromStdString(lmrfake::lastCall(function.toStdString()).arg(0)), argument);
    }

    void boundTypeIsRemembered()
    {
        // Keep Aspect sets the bound type in the service. A menu built afterwards shows it checked
        // and Free Transform unchecked, so the menu reads the current state each time it is built.
        QVERIFY(addImage("picture"));
        std::unique_ptr<QMenu> menu(m_panel->sourceActions()->createSourceMenu(m_panel.get()));
        lmrFindAction(menu.get(), {"Keep Aspect"})->trigger();
        QCOMPARE(LMROBSService::instance()->currentBoundType(), int(LMR_BOUND_KEEP_ASPECT));
        std::unique_ptr<QMenu> again(m_panel->sourceActions()->createSourceMenu(m_panel.get()));
        QVERIFY(lmrFindAction(again.get(), {"Keep Aspect"})->isChecked());
        QVERIFY(!lmrFindAction(again.get(), {"Free Transform"})->isChecked());
    }

    void everyToolIsEnabled()
    {
        // Every tool button must exist and be enabled. The tool's name is the failure message.
        for (const char *tool :
             {"pushButtonCamera", "pushButtonSource", "pushButtonClip", "pushButtonPicture", "pushButtonText",
              "pushButtonManage", "pushButtonTheme"}) {
            QVERIFY2(button(tool) && button(tool)->isEnabled(), tool);
        }
        // With nothing in the scene, every item of the clip menu and of the source-kind menu is
        // enabled.
        std::unique_ptr<QMenu> clip(m_panel->sourceActions()->createClipMenu(m_panel.get()));
        for (const char *item : {"Full screen", "Clip screen", "Select window", "Select game"}) {
            QVERIFY2(lmrFindAction(clip.get(), {item})->isEnabled(), item);
        }
        std::unique_ptr<QMenu> media(m_panel->sourceActions()->createSourceKindMenu(m_panel.get()));
        for (const char *item : {"Mobile Source", "Network Source", "File Source"}) {
            QVERIFY2(lmrFindAction(media.get(), {item})->isEnabled(), item);
        }
    }

    void toolButtonLooksIdleAfterItsMenuCloses_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("source") << "pushButtonSource";
        QTest::newRow("clip") << "pushButtonClip";
    }

    // The streamer points at the tool, clicks, moves into its menu and closes it with Escape: the
    // pointer is no longer over the tool, so nothing may still draw it hovered or pressed.
    void toolButtonLooksIdleAfterItsMenuCloses()
    {
        QFETCH(QString, tool);
        QPushButton *toolButton = button(qPrintable(tool));
        // The pointer is moved onto the tool, and the test waits for Qt to report it under the
        // mouse before clicking.
        QTest::mouseMove(toolButton);
        QVERIFY(lmrWaitFor([toolButton] { return toolButton->underMouse(); }));

        bool menuShown = false;
        // The menu opens modally inside mouseClick, so a 20 ms timer plays the user. Once a popup
        // is visible, it moves the real cursor to the popup's centre and presses Escape.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&menuShown] {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup || !popup->isVisible())
                return;
            menuShown = true;
            QCursor::setPos(popup->mapToGlobal(popup->rect().center()));
            QTest::keyClick(popup, Qt::Key_Escape);
        });
        closer.start(20);
        QSignalSpy clicks(toolButton, &QPushButton::clicked);
        // Returns only after the menu has been closed by the timer.
        QTest::mouseClick(toolButton, Qt::LeftButton);
        closer.stop();

        QCOMPARE(clicks.count(), 1);
        QVERIFY(menuShown);
        QVERIFY(!QApplication::activePopupWidget());
        // The cursor is now outside the tool's rectangle, so any hovered or pressed look would be
        // stale.
        QVERIFY(!toolButton->rect().contains(toolButton->mapFromGlobal(QCursor::pos())));
        QVERIFY(!toolButton->underMouse());
        QVERIFY(!toolButton->isDown());
        // Pointing at it again highlights it again.
        QTest::mouseMove(toolButton);
        QVERIFY(lmrWaitFor([toolButton] { return toolButton->underMouse(); }));
    }

    // The panel's exclusions: one phone, and a whole screen or a region of it but not both.
    void exclusiveSourcesAreRefused_data()
    {
        QTest::addColumn<int>("existingType");
        QTest::addColumn<QString>("existingName");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // Screen and region are both monitor sources; in these rows they differ by isCrop and by
        // name.
        QTest::newRow("second phone") << int(LMR_SOURCE_MOBILE) << "[手机投屏]" << false << "source"
                                      << "Mobile Source"
                                      << "Please remove mobile source first.";
        QTest::newRow("region beside a screen") << int(LMR_SOURCE_MONITOR) << "[全屏]" << false << "clip"
                                                << "Clip screen"
                                                << "Please remove monitor source first.";
        QTest::newRow("screen beside a region") << int(LMR_SOURCE_MONITOR) << "[自由录屏]" << true << "clip"
                                                << "Full screen"
                                                << "Please remove free clip source first.";
    }

    void exclusiveSourcesAreRefused()
    {
        QFETCH(int, existingType);
        QFETCH(QString, existingName);
        QFETCH(bool, crop);
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, message);
        LMRMonitorSettings monitor{};
        monitor.name = "Screen 0";
        monitor.visible = 1;
        monitor.isCrop = crop ? 1 : 0;
        LMRMobileSettings mobile{"1280*720", 25, 1, 0};
        // The record given to createSource matches the existing source's type: the mobile settings
        // for a phone, the monitor settings otherwise.
        const void *record =
            existingType == LMR_SOURCE_MOBILE ? static_cast<const void *>(&mobile) : &monitor;
        QVERIFY(LMROBSService::instance()->createSource(existingType, existingName, record, 1, -1) >= 0);
        QStringList messages;
        // Each alert is recorded as "title|message" and accepted through a queued call, which runs
        // after the driver's action has returned.
        LMRWindowDriver<LMRAlertDialog> alerts([&messages](LMRAlertDialog *alert) {
            messages.append(alert->title() + QLatin1Char('|') + alert->message());
            QMetaObject::invokeMethod(alert, "accept", Qt::QueuedConnection);
        });
        // Every selector that opens is counted and cancelled. A refusal must come before any
        // selector, so the count stays 0.
        int selectors = 0;
        auto cancel = [&selectors](QDialog *dialog) {
            ++selectors;
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        };
        LMRWindowDriver<MobileSelectorDialog> mobiles(cancel);
        LMRWindowDriver<MonitorSelectorDialog> monitors(cancel);
        LMRWindowDriver<FreeClipSelectorDialog> regions(cancel);
        std::unique_ptr<QMenu> popup(menu == QLatin1String("clip")
                                         ? m_panel->sourceActions()->createClipMenu(m_panel.get())
                                         : m_panel->sourceActions()->createSourceKindMenu(m_panel.get()));
        lmrFindAction(popup.get(), {item.toUtf8().constData()})->trigger();
        // Exactly one alert with the expected text, no selector opened, and the scene still holds
        // only the existing source.
        QCOMPARE(messages, QStringList{QStringLiteral("Tips|") + message});
        QCOMPARE(selectors, 0);
        QCOMPARE(lmrfake::sourceNames(), std::vector<std::string>{existingName.toStdString()});
    }

    void pictureToolAddsAPicture()
    {
        // The tool opens the image panel; its add tile opens the selector for a new picture.
        QTemporaryDir dir;
        // A real 16x16 PNG in a temporary folder. The replaced chooser returns its path, and the
        // new source's name ends with its file name.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(picture.save(path));
        // The file chooser is replaced, so no native dialog opens: it hands back the path and
        // Accepted. It is reset with an empty function once the selector has been handled.
        LMRSelectorChoosers::setFileChooser([path](const QString &, const QStringList &, QString &chosen) {
            chosen = path;
            return int(QDialog::Accepted);
        });
        // Once the image selector is visible, its OK is invoked through a queued call.
        LMRWindowDriver<ImageSelectorDialog> driver([](ImageSelectorDialog *dialog) {
            QMetaObject::invokeMethod(dialog, "didClickedOK", Qt::QueuedConnection);
        });
        QTest::mouseClick(button("pushButtonPicture"), Qt::LeftButton);
        auto *panel = qobject_cast<ImageControlPanel *>(m_panel->overlayPanel());
        QVERIFY(panel && panel->isVisible());
        QTest::mouseClick(panel->tileAt(0)->findChild<QWidget *>(QStringLiteral("toolButtonAdd")),
                          Qt::LeftButton);
        // Waits until the driver has handled exactly one selector, which means the picture was
        // confirmed.
        QVERIFY(lmrWaitFor([&driver] { return driver.handled() == 1; }));
        LMRSelectorChoosers::setFileChooser({});
        QStringList names;
        LMROBSService::instance()->enumSources(names);
        QCOMPARE(names.size(), 1);
        int type = -1;
        QVERIFY(LMROBSService::instance()->sourceVisible(names.first(), &type));
        QCOMPARE(type, int(LMR_SOURCE_IMAGE));
        // The source name ends with "-logo.png": something is put before the file name in the
        // saved name.
        QVERIFY(names.first().endsWith(QStringLiteral("-logo.png")));
        // With a source in the scene, the tips widget hides.
        QVERIFY(lmrWaitFor([this] { return !m_panel->tipsWidget()->isVisible(); }));
        // The panel lists the saved picture under its final name.
        QCOMPARE(panel->sourceNames(), names);
    }

    void textToolAddsAText()
    {
        // The driver types "Hello" into the text selector and confirms. The new source's name ends
        // with "-Hello".
        LMRWindowDriver<TextSelectorDialog> driver([](TextSelectorDialog *dialog) {
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("textEdit"))
                ->setPlainText(QStringLiteral("Hello"));
            QMetaObject::invokeMethod(dialog, "didClickedOK", Qt::QueuedConnection);
        });
        QTest::mouseClick(button("pushButtonText"), Qt::LeftButton);
        auto *panel = qobject_cast<TextControlPanel *>(m_panel->overlayPanel());
        QVERIFY(panel);
        // labelAdd is a QELabel that reacts to a click like a button.
        QTest::mouseClick(panel->findChild<QELabel *>(QStringLiteral("labelAdd")), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&driver] { return driver.handled() == 1; }));
        QStringList names;
        LMROBSService::instance()->enumSources(names);
        QCOMPARE(names.size(), 1);
        QVERIFY(names.first().endsWith(QStringLiteral("-Hello")));
        QCOMPARE(panel->sourceNames(), names);
    }

    void overlayToolsShowOnePanelAtATime()
    {
        QTest::mouseClick(button("pushButtonPicture"), Qt::LeftButton);
        QPointer<QWidget> images = m_panel->overlayPanel();
        QVERIFY(qobject_cast<ImageControlPanel *>(images));
        QVERIFY(images->isVisible());
        // Over the preview, inside it.
        const QRect preview(m_display->mapToGlobal(QPoint(0, 0)), m_display->size());
        QVERIFY(preview.adjusted(-2, -2, 2, 2).contains(images->geometry()));

        QTest::mouseClick(button("pushButtonText"), Qt::LeftButton);
        QVERIFY(qobject_cast<TextControlPanel *>(m_panel->overlayPanel()));
        // The image panel is deleted, not only hidden: its QPointer becomes null.
        QVERIFY(lmrWaitFor([&images] { return images.isNull(); }));

        QTest::mouseClick(button("pushButtonManage"), Qt::LeftButton);
        QPointer<QWidget> assets = m_panel->overlayPanel();
        QVERIFY(qobject_cast<AssetsControlPanel *>(assets));
        // The same tool again closes its panel.
        QTest::mouseClick(button("pushButtonManage"), Qt::LeftButton);
        // overlayPanel() is null at once, while the widget itself is destroyed later, so the test
        // waits for the QPointer to clear.
        QVERIFY(!m_panel->overlayPanel());
        QVERIFY(lmrWaitFor([&assets] { return assets.isNull(); }));
    }

    void panelHideLabelClosesIt_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("image") << "pushButtonPicture";
        QTest::newRow("text") << "pushButtonText";
        QTest::newRow("assets") << "pushButtonManage";
        QTest::newRow("theme") << "pushButtonTheme";
    }

    void panelHideLabelClosesIt()
    {
        QFETCH(QString, tool);
        // The theme panel asks for its first page at once: nowhere but this machine.
        LMRApiService::instance()->setBaseHost(QStringLiteral("http://127.0.0.1:9"));
        QTest::mouseClick(button(tool.toLatin1().constData()), Qt::LeftButton);
        QPointer<QWidget> panel = m_panel->overlayPanel();
        QVERIFY(panel);
        // For each of the four tools, labelShowHide closes and deletes the panel, and the panel no
        // longer reports an overlay.
        QTest::mouseClick(panel->findChild<QELabel *>(QStringLiteral("labelShowHide")), Qt::LeftButton);
        QVERIFY(lmrWaitFor([&panel] { return panel.isNull(); }));
        QVERIFY(!m_panel->overlayPanel());
    }

    void openPanelFollowsTheScene()
    {
        QTest::mouseClick(button("pushButtonManage"), Qt::LeftButton);
        auto *assets = qobject_cast<AssetsControlPanel *>(m_panel->overlayPanel());
        QVERIFY(assets);
        QVERIFY(addImage("first"));
        QVERIFY(addImage("second"));
        // The assets panel was opened before the sources existed, so it has to pick them up as
        // they are added, newest first.
        QVERIFY(lmrWaitFor([assets] { return assets->sourceNames() == QStringList({"second", "first"}); }));
        LMROBSService::instance()->selectSource(QStringLiteral("second"));
        // Selecting in the engine moves the panel's current row to that source, which is row 0.
        QCOMPARE(assets->listWidget()->currentRow(), 0);
        // Delete on the preview removes the source; the panel drops its row.
        QTest::keyClick(m_display, Qt::Key_Delete);
        QVERIFY(lmrWaitFor([assets] { return assets->sourceNames() == QStringList({"first"}); }));
    }

    void directorModeClosesThePanel()
    {
        QTest::mouseClick(button("pushButtonPicture"), Qt::LeftButton);
        QPointer<QWidget> panel = m_panel->overlayPanel();
        QVERIFY(panel);
        // Switching to director mode drops the overlay at once and deletes it afterwards.
        m_panel->setMode(LiveCtrlPanel::DirectorMode);
        QVERIFY(!m_panel->overlayPanel());
        QVERIFY(lmrWaitFor([&panel] { return panel.isNull(); }));
    }

    void fullScreenAddsTheMonitorSourceOnce()
    {
        LMRWindowDriver<MonitorSelectorDialog> driver([](MonitorSelectorDialog *dialog) {
            QMetaObject::invokeMethod(dialog, "didClickedOK", Qt::QueuedConnection);
        });
        std::unique_ptr<QMenu> clip(m_panel->sourceActions()->createClipMenu(m_panel.get()));
        lmrFindAction(clip.get(), {"Full screen"})->trigger();
        // The first trigger opens the selector, and confirming adds the full-screen source.
        QCOMPARE(driver.handled(), 1);
        QVERIFY(lmrfake::hasSource("[全屏]"));
        // A second time edits the same source instead of adding another.
        lmrFindAction(clip.get(), {"Full screen"})->trigger();
        QCOMPARE(driver.handled(), 2);
        // The second confirmation edits the existing source: the double logs one CreateSource in
        // all, and the scene keeps a single source.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        QCOMPARE(lmrfake::sourceNames(), std::vector<std::string>{"[全屏]"});
    }

    void fullScreenIsRefusedBesideAScreenRegion()
    {
        LMRMonitorSettings region{};
        region.name = "Screen 0";
        region.visible = 1;
        region.isCrop = 1;
        // A cropped monitor source, which is the region kind.
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_MONITOR, QStringLiteral("[自由录屏]"),
                                                        &region, 1, -1) >= 0);
        QStringList messages;
        LMRWindowDriver<LMRAlertDialog> alerts([&messages](LMRAlertDialog *alert) {
            messages.append(alert->title() + QLatin1Char('|') + alert->message());
            QMetaObject::invokeMethod(alert, "accept", Qt::QueuedConnection);
        });
        LMRWindowDriver<MonitorSelectorDialog> selector([](MonitorSelectorDialog *dialog) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
        std::unique_ptr<QMenu> clip(m_panel->sourceActions()->createClipMenu(m_panel.get()));
        lmrFindAction(clip.get(), {"Full screen"})->trigger();
        // Refused before the selector opens: one alert, the selector never handled, and no
        // full-screen source added.
        QCOMPARE(messages, QStringList{QStringLiteral("Tips|Please remove free clip source first.")});
        QCOMPARE(selector.handled(), 0);
        QVERIFY(!lmrfake::hasSource("[全屏]"));
    }

    void editOpensTheSelectorOfTheSource_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("cropped");
        QTest::addColumn<bool>("editable");
        QTest::newRow("image") << int(LMR_SOURCE_IMAGE) << false << true;
        QTest::newRow("text") << int(LMR_SOURCE_TEXT) << false << true;
        QTest::newRow("whole monitor") << int(LMR_SOURCE_MONITOR) << false << true;
        QTest::newRow("screen region") << int(LMR_SOURCE_MONITOR) << true << true;
        QTest::newRow("media file") << int(LMR_SOURCE_MEDIA) << false << true;
        QTest::newRow("window") << int(LMR_SOURCE_WINDOW) << false << true;
        QTest::newRow("game") << int(LMR_SOURCE_GAME) << false << true;
    }

    void editOpensTheSelectorOfTheSource()
    {
        QFETCH(int, type);
        QFETCH(bool, cropped);
        QFETCH(bool, editable);
        // One settings record per source type, picked out by type value below.
        LMRImageSettings image{"/nonexistent/picture.png", 1, 0};
        LMRTextSettings text{};
        text.text = "Caption";
        text.face = "Arial";
        text.align = "left";
        text.fontSize = 20;
        text.visible = 1;
        LMRMonitorSettings monitor{};
        monitor.name = "Screen 0 (1920x1080)";
        monitor.visible = 1;
        LMRMediaSettings media{};
        media.input = "/nonexistent/clip.mp4";
        media.isLocalFile = 1;
        media.visible = 1;
        LMRCaptureTargets targets;
        // records and dialogs below are indexed by the source type value, so their order follows
        // those values. Index 1 has no record, and no row uses it.
        const void *records[] = {&media, nullptr, &text, &image, &monitor, &targets.window, &targets.game};
        QVERIFY(LMROBSService::instance()->createSource(type, QStringLiteral("edited"), records[type], 1,
                                                        -1) >= 0);
        if (cropped) {
            // A crop filter on the new source makes a monitor source count as a screen region,
            // which opens FreeClipSelectorDialog instead of MonitorSelectorDialog.
            LMRCropFilterSettings crop{10, 0, 0, 0};
            LMROBSService::instance()->updateFilterSetting(LMR_FILTER_CROP, QStringLiteral("crop"), &crop);
        }
        std::unique_ptr<QMenu> menu(m_panel->sourceActions()->createSourceMenu(m_panel.get()));
        // The Edit action's enabled state must match editable.
        QCOMPARE(lmrFindAction(menu.get(), {"Edit"})->isEnabled(), editable);

        QString opened;
        // Each selector records its class name and the lastSourceName it was given as
        // "Class|name", then is cancelled through a queued reject.
        auto cancel = [&opened](QDialog *dialog, const QString &lastName) {
            opened = QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char('|') + lastName;
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        };
        LMRWindowDriver<ImageSelectorDialog> images(
            [&](ImageSelectorDialog *d) { cancel(d, d->state().value("lastSourceName").toString()); });
        LMRWindowDriver<TextSelectorDialog> texts(
            [&](TextSelectorDialog *d) { cancel(d, d->state().value("lastSourceName").toString()); });
        LMRWindowDriver<MonitorSelectorDialog> monitors(
            [&](MonitorSelectorDialog *d) { cancel(d, d->parameters().value("lastSourceName").toString()); });
        LMRWindowDriver<FreeClipSelectorDialog> regions([&](FreeClipSelectorDialog *d) {
            cancel(d, d->parameters().value("lastSourceName").toString());
        });
        LMRWindowDriver<FileSelectorDialog> files(
            [&](FileSelectorDialog *d) { cancel(d, d->state().value("lastSourceName").toString()); });
        int capturedType = -1;
        // Window and game sources share WindowSelectorDialog. sourceType() tells which kind it was
        // opened for.
        LMRWindowDriver<WindowSelectorDialog> captures([&](WindowSelectorDialog *d) {
            capturedType = d->sourceType();
            cancel(d, d->parameters().value("lastSourceName").toString());
        });
        // Editing is started directly on the actions object, and the drivers cancel whichever
        // selector opens.
        m_panel->sourceActions()->editCurrentSource();
        if (editable) {
            const char *dialogs[] = {"FileSelectorDialog",
                                     "",
                                     "TextSelectorDialog",
                                     "ImageSelectorDialog",
                                     cropped ? "FreeClipSelectorDialog" : "MonitorSelectorDialog",
                                     "WindowSelectorDialog",
                                     "WindowSelectorDialog"};
            QCOMPARE(opened, QString::fromLatin1(dialogs[type]) + QStringLiteral("|edited"));
            if (type == LMR_SOURCE_WINDOW || type == LMR_SOURCE_GAME) {
                QCOMPARE(capturedType, type);
            }
        } else {
            QVERIFY(opened.isEmpty());
        }
        // Cancelling the selector leaves the one source in place under its name.
        QCOMPARE(lmrfake::sourceNames(), std::vector<std::string>{"edited"});
    }

    void microphoneSliderMutesAtZero()
    {
        // The first click opens the slider pop-up.
        QTest::mouseClick(button("buttonMicro"), Qt::LeftButton);
        QVERIFY(m_panel->microSlider());
        // At 0 the level is set to 0 and the microphone is muted. A non-zero value, 35 below, sets
        // that level and unmutes.
        m_panel->microSlider()->setValue(0);
        QCOMPARE(lmrfake::lastCall("LMRSetAuxVolLevel").intArg(0), 0);
        QCOMPARE(lmrfake::lastCall("LMRSetAuxMute").intArg(0), 1);
        m_panel->microSlider()->setValue(35);
        QCOMPARE(lmrfake::lastCall("LMRSetAuxVolLevel").intArg(0), 35);
        QCOMPARE(lmrfake::lastCall("LMRSetAuxMute").intArg(0), 0);
        // A second click closes the pop-up, and it is gone within 2 s.
        QTest::mouseClick(button("buttonMicro"), Qt::LeftButton);
        QVERIFY(lmrWaitFor([this] { return !m_panel->microSlider(); }, 2000));
        // It opens again with the engine's current level.
        QTest::mouseClick(button("buttonMicro"), Qt::LeftButton);
        QVERIFY(m_panel->microSlider());
        QCOMPARE(m_panel->microSlider()->value(), 35);
    }

    void soundSliderStoresTheOutputVolume()
    {
        // The stored output volume starts at 50, and the slider opens at that value.
        m_app.outputVolume(50);
        QTest::mouseClick(button("buttonSound"), Qt::LeftButton);
        QVERIFY(m_panel->soundSlider());
        QCOMPARE(m_panel->soundSlider()->value(), 50);
        // Moving the slider also writes the stored volume: 0 mutes and stores 0, while 70 unmutes
        // and stores 70.
        m_panel->soundSlider()->setValue(0);
        QCOMPARE(lmrfake::lastCall("LMRSetOutputVolLevel").intArg(0), 0);
        QCOMPARE(lmrfake::lastCall("LMRSetOutputMute").intArg(0), 1);
        QCOMPARE(m_app.outputVolume(), 0);
        m_panel->soundSlider()->setValue(70);
        QCOMPARE(lmrfake::lastCall("LMRSetOutputMute").intArg(0), 0);
        QCOMPARE(m_app.outputVolume(), 70);
    }

    void previewFollowsTheOutputResolution()
    {
        // Waits for the display's native surface before changing the output size.
        QVERIFY(lmrWaitFor([this] { return m_display->isCreated(); }));
        m_app.resolution = QSize(960, 540);
        // The resolution is changed and the change signal emitted by hand. The display follows
        // each new size in turn.
        emit m_app.appSettingChanged();
        QVERIFY(lmrWaitFor([this] { return m_display->outputSize() == QSize(960, 540); }));
        m_app.resolution = QSize(1280, 720);
        emit m_app.appSettingChanged();
        QVERIFY(lmrWaitFor([this] { return m_display->outputSize() == QSize(1280, 720); }));
    }

    void healthMarkFollowsTheStream()
    {
        LMRHealthMark *mark = m_panel->healthMark();
        QVERIFY(!mark->isVisible());
        // A local TCP server that is listening gives the stream target a reachable address. Only
        // its port goes into the rtmp URL.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const QByteArray url = "rtmp://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/live";
        LMRStreamSettings target = {url.constData(), "k", 0};
        QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_STREAM, &target), int(LMR_OK));
        LMRHealthSampler *sampler = LMROBSService::instance()->healthSampler();
        // Sampling every 20 ms with a 200 ms hold for the bad state keeps the waits below short.
        sampler->setIntervalMs(20);
        sampler->health()->setBadHoldMs(200);

        // The double reports these stats for the stream output. 3 * 1024 * 1024 bytes sent shows
        // in the tooltip as "Sent: 3.0 MB".
        LMROutputStats stats = {};
        stats.state = LMR_OUTPUT_LIVE;
        stats.framesSent = 600;
        stats.framesRendered = 600;
        stats.bytesSent = 3 * 1024 * 1024;
        lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
        QCOMPARE(LMROBSService::instance()->startStreaming(), int(LMR_OK));
        QVERIFY(lmrWaitFor([&] { return mark->isVisible(); }));
        // 600 frames sent and rendered, with none dropped, is marked good.
        QCOMPARE(mark->property("mark").toString(), QStringLiteral("good"));
        QVERIFY2(mark->toolTip().contains("Sent: 3.0 MB"), qPrintable(mark->toolTip()));

        // Reconnecting on attempt 3 with a 3000 ms delay: the mark reads Reconnecting, and the
        // tooltip gives the attempt and the delay in seconds.
        stats.state = LMR_OUTPUT_RECONNECTING;
        stats.reconnectAttempt = 3;
        stats.reconnectDelayMs = 3000;
        lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
        QVERIFY(lmrWaitFor([&] { return mark->property("mark").toString() == "reconnecting"; }));
        QCOMPARE(mark->text(), QStringLiteral("Reconnecting"));
        QVERIFY2(mark->toolTip().contains("attempt 3, next in 3.0 s"), qPrintable(mark->toolTip()));

        // Back, but losing a tenth of the frames: red, and after a while the suggestion, once.
        stats.state = LMR_OUTPUT_LIVE;
        stats.framesSent = 1200;
        stats.framesRendered = 1200;
        stats.framesDropped = 60;
        lmrfake::setOutputStats(LMR_EVENT_TYPE_STREAM, stats);
        QVERIFY(lmrWaitFor([&] { return mark->property("mark").toString() == "bad"; }));
        // The bad mark shows no text. The lower-quality toast appears once the bad state has been
        // held.
        QVERIFY(mark->text().isEmpty());
        QVERIFY(lmrWaitFor([this] { return m_panel->window()->findChild<QEToast *>("toastLowerQuality"); }));
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 1); // the target only: nothing changed by itself

        LMROBSService::instance()->stopStreaming();
        // Stopping the stream hides the mark.
        QVERIFY(lmrWaitFor([&] { return !mark->isVisible(); }));
    }

    void microphoneHintWhileLiving_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("muted microphone that hears speech") << true;
        QTest::newRow("hint switched off in the settings") << false;
    }
    void microphoneHintWhileLiving()
    {
        QFETCH(bool, enabled);
        // The hint is switched by Output/MutedMicHint. The key is removed at the end, so later
        // tests see the default.
        QSettings *settings = m_app.services().context->appSettings();
        settings->setValue(QStringLiteral("Output/MutedMicHint"), enabled);
        qint64 now = 0;
        m_panel->setClock([&now] { return now += 200; }); // 200 ms a reading: 3 s pass quickly
        // The double reports readings on the aux channel, and the microphone is muted before the
        // broadcast starts.
        lmrfake::setAudioLevels({{LMR_LEVEL_AUX, "", -20.f, -23.f, -20.f}});
        LMROBSService::instance()->setAuxMute(true);
        m_panel->setLiving(true);
        auto toast = [this] { return m_panel->window()->findChild<QEToast *>("toastMutedMicrophone"); };
        if (enabled) {
            QVERIFY(lmrWaitFor(toast));
        } else {
            // With the hint off, 1.5 s of readings pass without the toast.
            lmrWaitNothingMoreArrives(1500);
            QVERIFY(!toast());
        }
        // The meter beside the microphone button shows what the muted microphone hears.
        auto *meter = m_panel->findChild<QELevelMeter *>("meterMicro");
        QVERIFY(meter);
        // The meter shows itself muted but still shows the -20 dB peak the double reports.
        QVERIFY(lmrWaitFor([meter] { return meter->muted() && meter->shownPeakDb() == -20.f; }));
        m_panel->setLiving(false);
        settings->remove(QStringLiteral("Output/MutedMicHint"));
    }

    void tipsFollowTheScene()
    {
        // An empty scene shows the tips.
        QVERIFY(lmrWaitFor([this] { return m_panel->tipsWidget()->isVisible(); }));
        QVERIFY(addImage("picture"));
        QVERIFY(lmrWaitFor([this] { return !m_panel->tipsWidget()->isVisible(); }));
        LMROBSService::instance()->selectSource(QStringLiteral("picture"));
        // Removing the only source shows the tips again.
        LMROBSService::instance()->removeCurrentSource();
        QVERIFY(lmrWaitFor([this] { return m_panel->tipsWidget()->isVisible(); }));
        // Director mode hides both the tips and the panel itself.
        m_panel->setMode(LiveCtrlPanel::DirectorMode);
        QVERIFY(!m_panel->tipsWidget()->isVisible());
        QVERIFY(!m_panel->isVisible());
    }
};

QTEST_MAIN(TestLiveCtrlPanel)

#include "tst_livectrlpanel.moc"
