// The application object with the in-memory engine and the simulated platform.
#include "lmr_fake_control.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lmrplatformsimulator.h"
#include "lmruser.h"
#include "lmrusercontext.h"
#include "lumoraassistantapp.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Exit codes seen by runChain. The main-window factory exits with WindowShown and the safety timer
// with TimedOut, so a test can tell how the start-up chain ended.
const int WindowShown = 42;
const int TimedOut = 99;

// A sign-in reply for member 10001. Tests pass another token, such as "tk-expired", to get a
// stored session that leads to a new sign-in.
QJsonObject demoUser(const QString &token = QStringLiteral("tk-demo-10001"))
{
    return {{QStringLiteral("login_member_id"), 10001},
            {QStringLiteral("login_nickname"), QStringLiteral("Lumora Demo")},
            {QStringLiteral("login_avatar"), QString()},
            {QStringLiteral("accesstoken"), token}};
}

// Compact JSON keeps the stored session on one line, in the form the user context writes.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Two quality levels. Only pc_h2 has audio entries, and the expected values in
// applyOutputSettingsPushesProfile (960*720, 15 fps, audio 48 at 32000 Hz) are pc_h2's.
QJsonObject levelConfig()
{
    return QJsonDocument::fromJson(R"({"standard": {
        "video": {"encoding_resolution": {"pc_h": "1280*720", "pc_h2": "960*720"},
                  "rate_range": {"pc_h": {"min": 600, "max": 1001}, "pc_h2": {"min": 400, "max": 600}},
                  "fps": {"pc_h": 20, "pc_h2": 15}, "gop": {"pc_h": 40, "pc_h2": 45}},
        "audio": {"rate": {"pc_h2": 48}, "sampling_rate": {"pc_h2": 32000}, "sound_channel": {"pc_h2": 1}}}})")
        .object();
}

// Catches what would be opened in the user's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // initTestCase registers this object as the handler for http, https and file urls, so each url
    // the program opens is recorded here instead of starting a browser.
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class TestLumoraAssistantApp : public QObject
{
    Q_OBJECT

private:
    LumoraAssistantApp *app = nullptr;
    QSettings *settings = nullptr;
    LMRPlatformSimulator sim;
    UrlCatcher urls;
    // Read and written by the login runner and window factory installed in initTestCase; init
    // resets them before each test.
    int logins = 0;
    bool loginSucceeds = true;
    bool quitOnCloseDuringLogin = true;
    int windowsCreated = 0;

    // startUpChain is queued, so it runs inside app->exec(). The chain ends when something calls
    // exit: the window factory with WindowShown, a cancelled or forced path with 0, or the 20 s
    // timer with TimedOut. A hung chain therefore fails the test instead of blocking it.
    int runChain()
    {
        QTimer safety;
        safety.setSingleShot(true);
        connect(&safety, &QTimer::timeout, app, [this] { app->exit(TimedOut); });
        safety.start(20000);
        QMetaObject::invokeMethod(app, "startUpChain", Qt::QueuedConnection);
        return app->exec();
    }

    // Answers the next visible dialog of type D once it is shown. After 10 s another modal window is
    // closed instead; a dialog that is only slow to show (a loaded machine) is still waited for, up to 60 s.
    template <typename D> void answerDialog(std::function<void(D *)> answer)
    {
        // The poll timer is parented to app, so Qt deletes it with app even if finish never runs.
        auto *poll = new QTimer(app);
        QElapsedTimer clock;
        clock.start();
        poll->setInterval(20);
        // The timer is stopped before anything else: a tick queued behind the answer must not act again.
        auto finish = [poll] {
            poll->stop();
            poll->deleteLater();
        };
        // The lambda holds copies of clock, answer and finish, so it stays usable after
        // answerDialog returns, while the dialog runs its own event loop.
        connect(poll, &QTimer::timeout, app, [clock, answer, finish] {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *w : windows) {
                auto *dialog = qobject_cast<D *>(w);
                if (dialog && dialog->isVisible()) {
                    finish();
                    answer(dialog);
                    return;
                }
            }
            QWidget *modal = QApplication::activeModalWidget();
            // A visible D is always answered first. Another modal window is closed only after 10
            // s, and after 60 s polling simply stops, leaving the test's own checks to fail.
            if (clock.hasExpired(10000) && modal) {
                finish();
                modal->close();
            } else if (clock.hasExpired(60000)) {
                finish();
            }
        });
        poll->start();
    }

    QString storedSession()
    {
        // sync() runs before the read so the value matches what has been written to the file.
        settings->sync();
        return settings->value(QStringLiteral("LMRGeneral/UserSession")).toString();
    }

private slots:
    void initTestCase()
    {
        app = LumoraAssistantApp::instance();
        QVERIFY(app);
        settings = app->appSettings();
        QVERIFY(sim.start());

        // Started with "-apihost" "" and "-advconfig" "true".
        QCOMPARE(LMRApiService::instance()->baseHost(), QStringLiteral("https://openapi.lumora.tv"));
        QVERIFY(!app->isAdvancedConfig());

        // The built-in host is checked first; from here on, every request goes to the simulator.
        LMRApiService::instance()->setBaseHost(sim.baseUrl());
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");

        // Sign-in is replaced by a runner that counts calls and records whether
        // quit-on-last-window-closed was off while it ran. On success it stores demoUser in the
        // user context, which is what the chain then uses.
        app->setLoginRunner([this] {
            ++logins;
            quitOnCloseDuringLogin = QApplication::quitOnLastWindowClosed();
            if (loginSucceeds)
                LMRUserContext::instance()->setUserInfo(demoUser());
            return loginSucceeds;
        });
        // Each window counts once and queues exit(WindowShown), so runChain returns as soon as the
        // main window would appear.
        app->setMainWindowFactory([this] {
            ++windowsCreated;
            QTimer::singleShot(0, app, [this] { app->exit(WindowShown); });
            return new QWidget;
        });
    }

    // Qt's own dialogs (the file chooser) are shown in Chinese like the rest of the program.
    void qtDialogsTranslated_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file chooser") << "QFileDialog"
                                      << "&Open" << QStringLiteral("打开(&O)");
        QTest::newRow("file list column") << "QFileSystemModel"
                                          << "Date Modified" << QStringLiteral("修改日期");
        QTest::newRow("dialog button") << "QPlatformTheme"
                                       << "Cancel" << QStringLiteral("取消");
    }

    void qtDialogsTranslated()
    {
        QFETCH(QString, context);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The source text is looked up under Qt's own context name and must come back in Chinese.
        // This relies on the translations set up by initialiseStyleAndLanguage in main's prepare
        // hook.
        QCOMPARE(QCoreApplication::translate(context.toLatin1().constData(), text.toLatin1().constData()),
                 expected);
    }

    void init()
    {
        sim.reset();
        lmrfake::reset();
        logins = 0;
        loginSucceeds = true;
        quitOnCloseDuringLogin = true;
        windowsCreated = 0;
        urls.opened.clear();
        // The context and the api token are both cleared so no session carries over between tests.
        // The device ids and output keys go back to known values and are synced to the file.
        LMRUserContext::instance()->clear();
        LMRApiService::instance()->setAccessToken(QString());
        app->setLiveConfig(QJsonObject());
        settings->remove(QStringLiteral("OutputAdv"));
        settings->remove(QStringLiteral("Output/AuxID"));
        settings->remove(QStringLiteral("Output/DesktopID"));
        settings->setValue(QStringLiteral("Output/Aspect"), 0);
        settings->setValue(QStringLiteral("Output/Orientation"), false);
        settings->setValue(QStringLiteral("Output/Record"), false);
        settings->sync();
    }

    void cleanup()
    {
        // Deletes any main window a chain created. Quit-on-last-window-closed must be back on
        // after every test, since dialogs and sign-in are expected to turn it off only while they
        // are shown.
        delete app->mainWindow();
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }

    // ---- settings files ----

    void defaultsOnFreshDataDirectory()
    {
        // Both INI files live in the data directory, which is derived from XDG_DATA_HOME.
        QCOMPARE(app->dataDirectory(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/LMRToolApp"));
        QCOMPARE(settings->fileName(), app->dataDirectory() + QStringLiteral("/app.ini"));
        QCOMPARE(app->sourceSettings()->fileName(),
                 app->dataDirectory() + QStringLiteral("/sourceRecorder.ini"));
        // The default quality is the translated label, as the settings dialog shows it.
        QCOMPARE(settings->value(QStringLiteral("Output/Quality")).toString(), QStringLiteral("高清"));
        QCOMPARE(settings->value(QStringLiteral("LMRGeneral/EditMode")).toString(), QStringLiteral("Live"));
        QCOMPARE(app->outputVolume(), 50);
        QCOMPARE(app->outputResolution(), QSize(1280, 720));
    }

    void readTextFile()
    {
        QTemporaryDir tmp;
        const QString path = tmp.path() + QStringLiteral("/sheet.qss");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("/** 直播 **/\nQWidget { color: red; }\n");
        f.close();
        QCOMPARE(LumoraAssistantApp::readTextFile(path),
                 QStringLiteral("/** 直播 **/\nQWidget { color: red; }\n"));
        // A missing file reads as an empty string, and a resource path is read like any other
        // file.
        QCOMPARE(LumoraAssistantApp::readTextFile(tmp.path() + QStringLiteral("/missing.qss")), QString());
        QVERIFY(!LumoraAssistantApp::readTextFile(QStringLiteral(":/skin/appskin.qss")).isEmpty());
    }

    void openFileDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void openFileDialog()
    {
        QFETCH(bool, accept);
        QTemporaryDir tmp;
        const QString chosen = tmp.path() + QStringLiteral("/cover.png");
        // The file is created so the dialog selects a file that exists.
        QFile(chosen).open(QIODevice::WriteOnly);
        QString title;
        QStringList filters;
        // Starts true so that the check below fails if the answer never runs.
        bool quitOnClose = true;
        answerDialog<QFileDialog>([&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            filters = dialog->mimeTypeFilters();
            quitOnClose = QApplication::quitOnLastWindowClosed();
            if (accept) {
                // selectFile() leaves the name field alone while it has the focus, and an empty name
                // makes accept() open the folder instead: the dialog would never close. Whether the
                // dialog is already active when answered is up to timing: make it so, then free the field.
                QApplication::setActiveWindow(dialog);
                if (QWidget *focused = dialog->focusWidget())
                    focused->clearFocus();
                dialog->setDirectory(tmp.path());
                dialog->selectFile(chosen);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        // "unchanged" shows that a cancelled dialog leaves the path alone.
        QString path = QStringLiteral("unchanged");
        const int result =
            app->openFileDialog(QStringLiteral("Choose a cover"), {QStringLiteral("image/png")}, path);
        QCOMPARE(title, QStringLiteral("Choose a cover"));
        QCOMPARE(filters, QStringList{QStringLiteral("image/png")});
        // The flag was off while the dialog was open, so closing it could not end the application.
        QVERIFY(!quitOnClose);
        QCOMPARE(result, accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(path, accept ? chosen : QStringLiteral("unchanged"));
    }

    void pickColor_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void pickColor()
    {
        QFETCH(bool, accept);
        QString title;
        QColor shown;
        answerDialog<QColorDialog>([&](QColorDialog *dialog) {
            title = dialog->windowTitle();
            shown = dialog->currentColor();
            // Red is set before either button, so it comes back only on accept; a cancel returns
            // the initial blue.
            dialog->setCurrentColor(Qt::red);
            if (accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const QColor picked = app->pickColor(Qt::blue, QStringLiteral("Text colour"));
        QCOMPARE(title, QStringLiteral("Text colour"));
        QCOMPARE(shown, QColor(Qt::blue));
        QCOMPARE(picked, accept ? QColor(Qt::red) : QColor(Qt::blue));
    }

    void outputVolume()
    {
        // outputVolume(n) stores the value, writes it to the file at once and returns it. 250 is
        // clamped to 100.
        QCOMPARE(app->outputVolume(70), 70);
        QSettings disk(settings->fileName(), QSettings::IniFormat);
        QCOMPARE(disk.value(QStringLiteral("Output/OutputVolume")).toInt(), 70);
        QCOMPARE(app->outputVolume(), 70);
        QCOMPARE(app->outputVolume(250), 100);
        QCOMPARE(app->outputVolume(50), 50);
    }

    void saveLiveSession()
    {
        LMRUserContext *context = LMRUserContext::instance();
        const QJsonObject live{{QStringLiteral("scid"), QStringLiteral("SC7")},
                               {QStringLiteral("rtmpurl"), QStringLiteral("rtmp://127.0.0.1:1935/live/k")}};
        // Only scid reaches the file, while the whole object, rtmpurl included, is kept in memory
        // as the current live.
        app->saveLiveSession(live);
        QSettings disk(settings->fileName(), QSettings::IniFormat);
        QCOMPARE(disk.value(QStringLiteral("LMRGeneral/LiveSession")).toString(),
                 QStringLiteral("{\"scid\":\"SC7\"}"));
        QCOMPARE(context->currentLive().value(QStringLiteral("rtmpurl")).toString(),
                 QStringLiteral("rtmp://127.0.0.1:1935/live/k"));

        // With streaming on, calling saveLiveSession() with no argument removes the stored session
        // and clears both the current live and the streaming flag.
        context->setStreaming(true);
        app->saveLiveSession();
        disk.sync();
        QVERIFY(!disk.contains(QStringLiteral("LMRGeneral/LiveSession")));
        QVERIFY(context->currentLive().isEmpty());
        QVERIFY(!context->isStreaming());
    }

    // ---- engine ----

    void applyOutputSettingsPushesProfile()
    {
        settings->setValue(QStringLiteral("Output/Aspect"), 1);
        settings->setValue(QStringLiteral("Output/Record"), true);
        settings->setValue(QStringLiteral("Output/SavePath"), QStringLiteral("/rec/视频"));
        settings->setValue(QStringLiteral("Output/AuxID"), QStringLiteral("mic-2"));
        settings->setValue(QStringLiteral("Output/DesktopID"), QStringLiteral("disabled"));
        app->outputVolume(30);
        app->setLiveConfig(levelConfig());

        QSignalSpy changed(app, &LumoraAssistantApp::appSettingChanged);
        // With true, the stored devices and volume are switched, but no new output settings are
        // pushed and no change is signalled. The plain call pushes the profile and emits once.
        app->applyOutputSettings(true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
        QCOMPARE(lmrfake::lastCall("LMRSwitchAux").arg(0), std::string("mic-2"));
        QCOMPARE(lmrfake::lastCall("LMRSwitchDesktopAudio").arg(0), std::string("disabled"));
        QCOMPARE(lmrfake::lastCall("LMRSetOutputVolLevel").intArg(0), 30);
        QVERIFY(app->recordEnabled());

        app->applyOutputSettings();
        QCOMPARE(changed.count(), 1);
        const lmrfake::OutputRecord out = lmrfake::outputSettings();
        QCOMPARE(out.resolution, std::string("960*720"));
        QCOMPARE(out.videoMode, 2);
        QCOMPARE(out.videoBitrate, 500);
        QCOMPARE(out.frameRate, std::string("15"));
        // 3 is pc_h2's gop over its fps: 45 / 15.
        QCOMPARE(out.keyframeInterval, 3);
        QCOMPARE(out.audioBitrate, 48);
        QCOMPARE(out.audioSampleRate, 32000);
        QCOMPARE(out.audioChannels, 2);
        QCOMPARE(QString::fromStdString(out.recordPath), QStringLiteral("/rec/视频"));
        QCOMPARE(out.recordMode, 2);
        // The reported resolution follows the profile just applied.
        QCOMPARE(app->outputResolution(), QSize(960, 720));
    }

    void unknownProfileIsReplacedByTheLast()
    {
        // An older config shape with a mode list. The quality "gone" matches no name: before
        // applying, the resolution reported is the first mode's, and applying replaces the quality
        // with the last mode's name and size.
        const QJsonObject config = QJsonDocument::fromJson(R"({"video": {"frame_rate": 25, "mode": [
            {"name": "超清", "rate": 2000, "resolution_h": "1920*1080"},
            {"name": "标清", "rate": 600, "resolution_h": "854*480"}]}, "audio": {"channel": 1}})")
                                       .object();
        app->setLiveConfig(config);
        settings->setValue(QStringLiteral("Output/Quality"), QStringLiteral("gone"));
        QCOMPARE(app->outputResolution(), QSize(1920, 1080));
        app->applyOutputSettings();
        QCOMPARE(lmrfake::outputSettings().resolution, std::string("854*480"));
        QCOMPARE(settings->value(QStringLiteral("Output/Quality")).toString(), QStringLiteral("标清"));
        QCOMPARE(app->outputResolution(), QSize(854, 480));
        // Puts the HD label back so later tests see the default quality.
        settings->setValue(QStringLiteral("Output/Quality"), app->qualityLabel(LumoraAssistantApp::HD));
    }

    void advancedOutputNeedsTheOption()
    {
        // "-advconfig true" does not enable the custom parameters.
        settings->setValue(QStringLiteral("OutputAdv/Adv_VBitrate"), QStringLiteral("3000"));
        QSignalSpy changed(app, &LumoraAssistantApp::appSettingChanged);
        app->applyAdvancedOutput();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
    }

    void initAudioDevicesWithOneMicrophone()
    {
        // The fake engine is initialised so device lists can be given to it, and LMRUnInit at the
        // end takes it down again.
        LMRInitParam param{};
        param.canvasWidth = 1920;
        param.canvasHeight = 1080;
        QCOMPARE(LMRInit(&param), 0);
        lmrfake::setAudioDevices({{"usb-mic", "USB Microphone"}},
                                 {{"spk-1", "Speakers"}, {"spk-2", "Headphones"}}, "usb-mic", "spk-2");
        // The stored microphone is not plugged in and only one microphone exists, so it is
        // replaced by usb-mic. spk-1 exists and is kept.
        settings->setValue(QStringLiteral("Output/AuxID"), QStringLiteral("unplugged-mic"));
        settings->setValue(QStringLiteral("Output/DesktopID"), QStringLiteral("spk-1"));
        app->initAudioDevices();
        QSettings disk(settings->fileName(), QSettings::IniFormat);
        QCOMPARE(disk.value(QStringLiteral("Output/AuxID")).toString(), QStringLiteral("usb-mic"));
        QCOMPARE(disk.value(QStringLiteral("Output/DesktopID")).toString(), QStringLiteral("spk-1"));

        // A first run takes the engine's current devices.
        settings->remove(QStringLiteral("Output/AuxID"));
        settings->remove(QStringLiteral("Output/DesktopID"));
        app->initAudioDevices();
        QCOMPARE(settings->value(QStringLiteral("Output/AuxID")).toString(), QStringLiteral("usb-mic"));
        QCOMPARE(settings->value(QStringLiteral("Output/DesktopID")).toString(), QStringLiteral("spk-2"));
        LMRUnInit();
    }

    void audioDevicesKeptWhileEngineIsDown()
    {
        // Without an initialised engine, initAudioDevices changes nothing: the stored microphone
        // stays and no desktop id is written.
        settings->setValue(QStringLiteral("Output/AuxID"), QStringLiteral("usb-mic"));
        app->initAudioDevices();
        QCOMPARE(settings->value(QStringLiteral("Output/AuxID")).toString(), QStringLiteral("usb-mic"));
        QVERIFY(!settings->contains(QStringLiteral("Output/DesktopID")));
    }

    void desktopAudioSwitch()
    {
        settings->setValue(QStringLiteral("Output/DesktopID"), QStringLiteral("spk-1"));
        // Disabling stores and switches to "disabled". Enabling gives "default", not the earlier
        // spk-1.
        app->setDesktopAudioEnabled(false);
        QCOMPARE(settings->value(QStringLiteral("Output/DesktopID")).toString(), QStringLiteral("disabled"));
        QCOMPARE(lmrfake::lastCall("LMRSwitchDesktopAudio").arg(0), std::string("disabled"));
        app->setDesktopAudioEnabled(true);
        QCOMPARE(settings->value(QStringLiteral("Output/DesktopID")).toString(), QStringLiteral("default"));
        QCOMPARE(lmrfake::lastCall("LMRSwitchDesktopAudio").arg(0), std::string("default"));
    }

    // ---- sign-in ----

    void showLoginSignsOutFirst()
    {
        LMRUserContext::instance()->setUserInfo(demoUser());
        LMRApiService::instance()->setAccessToken(QStringLiteral("tk-demo-10001"));
        QVERIFY(!storedSession().isEmpty());

        loginSucceeds = false;
        // showLogin clears the user, the api token and the stored session before sign-in runs, so
        // a cancelled sign-in leaves nobody signed in. It returns the runner's result, and
        // quit-on-close is restored afterwards.
        QVERIFY(!app->showLogin());
        QCOMPARE(logins, 1);
        QVERIFY(!LMRUserContext::instance()->user());
        QVERIFY(LMRApiService::instance()->accessToken().isEmpty());
        QVERIFY(storedSession().isEmpty());
        QVERIFY(!quitOnCloseDuringLogin);
        QVERIFY(QApplication::quitOnLastWindowClosed());

        loginSucceeds = true;
        QVERIFY(app->showLogin());
        QCOMPARE(LMRApiService::instance()->accessToken(), QStringLiteral("tk-demo-10001"));
    }

    // ---- start-up chain ----

    void newUserSignsInAndSeesMainWindow()
    {
        // With no stored session, the chain signs in once, creates one window and fetches the
        // configuration once. It also writes the configuration to liveConfigPath.
        QCOMPARE(runChain(), WindowShown);
        QCOMPARE(logins, 1);
        QCOMPARE(windowsCreated, 1);
        QVERIFY(app->mainWindow() && app->mainWindow()->isVisible());
        QCOMPARE(LMRApiService::instance()->accessToken(), QStringLiteral("tk-demo-10001"));
        // The fetched configuration is kept in memory and in the file.
        QVERIFY(!app->liveConfig().isEmpty());
        QFile file(app->liveConfigPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object(), app->liveConfig());
        QCOMPARE(sim.requests(QStringLiteral("/openapi/live_v2/get_live_config")).size(), 1);
    }

    void cancelledSignInEndsTheProgram()
    {
        loginSucceeds = false;
        // A cancelled sign-in ends the loop with 0 before any configuration is fetched.
        QCOMPARE(runChain(), 0);
        QCOMPARE(logins, 1);
        QCOMPARE(windowsCreated, 0);
        QVERIFY(sim.requests(QStringLiteral("/openapi/live_v2/get_live_config")).isEmpty());
    }

    void rememberedUserSkipsSignIn()
    {
        // A remembered session is checked once against member info, and no sign-in is shown.
        settings->setValue(QStringLiteral("LMRGeneral/UserSession"), compact(demoUser()));
        QCOMPARE(runChain(), WindowShown);
        QCOMPARE(logins, 0);
        QCOMPARE(sim.requests(QStringLiteral("/openapi/member/get_member_info")).size(), 1);
        QCOMPARE(LMRApiService::instance()->accessToken(), QStringLiteral("tk-demo-10001"));
    }

    void expiredSignInAsksAgain()
    {
        // The expired token makes the member-info step fail, so the chain signs in again and ends
        // with the new token.
        settings->setValue(QStringLiteral("LMRGeneral/UserSession"),
                           compact(demoUser(QStringLiteral("tk-expired"))));
        QCOMPARE(runChain(), WindowShown);
        QCOMPARE(logins, 1);
        QCOMPARE(LMRApiService::instance()->accessToken(), QStringLiteral("tk-demo-10001"));
    }

    void unreachableSteps_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("logins");
        // Only a member-info failure leads to a new sign-in. A configuration failure leaves the
        // configuration empty.
        QTest::newRow("version check") << "/openapi/pc_live_tool/check_version" << 0;
        QTest::newRow("member info") << "/openapi/member/get_member_info" << 1;
        QTest::newRow("live configuration") << "/openapi/live_v2/get_live_config" << 0;
    }

    void unreachableSteps()
    {
        // A failing step never ends the program: no update, sign in again, or an empty configuration.
        QFETCH(QString, path);
        settings->setValue(QStringLiteral("LMRGeneral/UserSession"), compact(demoUser()));
        sim.forceHttpStatus(path, 500);
        QCOMPARE(runChain(), WindowShown);
        QTEST(logins, "logins");
        QCOMPARE(windowsCreated, 1);
        QCOMPARE(app->liveConfig().isEmpty(), path.endsWith(QLatin1String("get_live_config")));
    }

    void malformedLiveConfigIsIgnored()
    {
        settings->setValue(QStringLiteral("LMRGeneral/UserSession"), compact(demoUser()));
        // A successful result whose data is 42, not an object, leaves the configuration empty and
        // the resolution at its 1280*720 default.
        sim.forceResult(QStringLiteral("/openapi/live_v2/get_live_config"), 1, QString(), QJsonValue(42));
        QCOMPARE(runChain(), WindowShown);
        QVERIFY(app->liveConfig().isEmpty());
        QCOMPARE(app->outputResolution(), QSize(1280, 720));
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("force");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("alerted");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("result");

        const QString url = QStringLiteral("http://127.0.0.1:9/download");
        QTest::newRow("forced, update now") << "2.1.0.0" << 1 << url << true << true << true << 0;
        QTest::newRow("forced, closed") << "2.1.0.0" << 1 << url << false << true << false << 0;
        QTest::newRow("optional, next time")
            << "2.1.0.0" << 0 << url << false << true << false << WindowShown;
        QTest::newRow("optional, update now") << "2.1.0.0" << 0 << url << true << true << true << WindowShown;
        QTest::newRow("only the build number differs")
            << "2.0.9.1" << 1 << url << true << false << false << WindowShown;
        QTest::newRow("not a web address")
            << "2.1.0.0" << 0 << "file:///etc/passwd" << true << true << false << WindowShown;
    }

    void versionCheck()
    {
        QFETCH(QString, version);
        QFETCH(int, force);
        QFETCH(QString, url);
        QFETCH(bool, accept);
        QFETCH(bool, alerted);

        settings->setValue(QStringLiteral("LMRGeneral/UserSession"), compact(demoUser()));
        sim.setVersionInfo(version, force, url, QStringLiteral("Faster start"));
        // The answerer accepts or rejects the next alert shown and records what it saw.
        LMRAlertAnswerer answerer(accept ? LMRAlertAnswerer::Accept : LMRAlertAnswerer::Reject);
        QTEST(runChain(), "result");
        QCOMPARE(answerer.seen().size(), alerted ? 1 : 0);
        if (alerted) {
            const LMRAlertAnswerer::Seen seen = answerer.seen().first();
            QCOMPARE(seen.title, QStringLiteral("发现新版本"));
            QCOMPARE(seen.message, QStringLiteral("Faster start\r\n"));
            // The cancel button is visible only for an optional update.
            QCOMPARE(seen.cancelVisible, force == 0);
        }
        QTEST(!urls.opened.isEmpty(), "opened");
        // A forced update ends the program before anything else happens.
        QFETCH(int, result);
        if (result == 0) {
            QCOMPARE(windowsCreated, 0);
            QCOMPARE(logins, 0);
            QVERIFY(sim.requests(QStringLiteral("/openapi/member/get_member_info")).isEmpty());
        }
    }

    void networkLossIsReported()
    {
        LMRAlertAnswerer answerer;
        // 1 shows no alert. 0 is queued so waitForAlert is already listening when the alert
        // appears.
        app->didNetworkCheckerNotifyChanged(1);
        QCOMPARE(answerer.seen().size(), 0);
        QTimer::singleShot(0, app, [this] { app->didNetworkCheckerNotifyChanged(0); });
        QVERIFY(answerer.waitForAlert());
        QCOMPARE(answerer.seen().first().message, QStringLiteral("当前网络不可用。<br/>请检查您的网络。"));
        QVERIFY(QApplication::quitOnLastWindowClosed());
    }

    // Last: replaces the settings files.
    void damagedSettingsAreReportedAndKept()
    {
        const QString ini = settings->fileName();
        // The settings file is swapped for a damaged fixture and opened again. The report is
        // queued so the answerer catches its alert.
        QVERIFY(QFile::remove(ini));
        // By the source folder: the program under test may have changed the working folder.
        QVERIFY(QFile::copy(qEnvironmentVariable("LMR_SOURCE_DIR") +
                                QStringLiteral("/tests/app/fixtures/damaged-app.ini"),
                            ini));
        QFile fixture(ini);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        fixture.close();

        app->openSettings();
        // The pointer is fetched again after openSettings, and every later check uses the new
        // object.
        settings = app->appSettings();
        LMRAlertAnswerer answerer;
        QTimer::singleShot(0, app, [this] { app->reportSettingsProblems(); });
        QVERIFY(answerer.waitForAlert());
        const QString message = answerer.seen().first().message;
        QVERIFY2(message.startsWith(QStringLiteral("设置文件 ") + ini), qPrintable(message));
        const QString backup = ini + QStringLiteral(".damaged");
        QVERIFY2(message.contains(backup), qPrintable(message));
        QFile kept(backup);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The backup named in the message holds exactly the damaged bytes.
        QCOMPARE(kept.readAll(), original);
        // The program goes on with defaults; the user context uses the new file.
        QCOMPARE(settings->value(QStringLiteral("Output/OutputVolume")).toInt(), 50);
        LMRUserContext::instance()->setUserInfo(demoUser());
        QVERIFY(!storedSession().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // Registers the lmrresources resource, which readTextFile's ":/skin/appskin.qss" check needs.
    Q_INIT_RESOURCE(lmrresources);
    LMRAppTestOptions options;
    // The empty api host and "true" are what initTestCase checks: the built-in host stays, and
    // advanced configuration is off.
    options.arguments = QStringList{"-apihost", "", "-advconfig", "true"};
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.initialiseStyleAndLanguage();
        app.openSettings();
    };
    options.shutdown = true;
    return lmrRunAppTest<TestLumoraAssistantApp>(argc, argv, options);
}

#include "tst_lumoraassistantapp.moc"
