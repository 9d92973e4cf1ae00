// The settings dialog against the real engine: a broadcast in HD, then Settings → SD with local
// recording into a chosen folder, and a second broadcast. The received stream's size follows the
// quality, and the chosen folder holds a playable recording.
#include "airconfigdialog.h"
#include "livectrlpanel.h"
#include "liveresultdialog.h"
#include "lmralertanswerer.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lmrobsservice.h"
#include "lmrplatformsimulator.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"
#include "lmrusercontext.h"
#include "logindialog.h"
#include "maindialog.h"
#include "settingdialog.h"
#include "uiregistration.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <lmr/lmr.h>
#include <memory>

class TestSettingsLive : public QObject
{
    Q_OBJECT

private:
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    QTemporaryDir m_files;
    MainDialog *m_dialog = nullptr;

    QPushButton *startButton() const
    {
        return m_dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
    }

    static bool sawStream(const QSignalSpy &events, int code)
    {
        for (const QList<QVariant> &e : events) {
            if (e.at(0).toInt() == LMR_EVENT_TYPE_STREAM && e.at(1).toInt() == code)
                return true;
        }
        return false;
    }

    // Start → live configuration → streaming; the stream key.
    QString goLive(const QString &title)
    {
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRWindowDriver<AirConfigDialog> config([title](AirConfigDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
            auto *edit = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
            edit->setFocus();
            QTest::keyClicks(edit, title);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        QTest::mouseClick(startButton(), Qt::LeftButton);
        if (!lmrWaitFor([this] { return m_dialog->isLiving(); }, 60000))
            return QString();
        if (!lmrWaitFor([&events] { return sawStream(events, LMR_EVENT_STARTED); }, 60000))
            return QString();
        const QString pushUrl = m_dialog->liveSession()->broadcast().pushUrl;
        return pushUrl.mid(pushUrl.lastIndexOf(QLatin1Char('/')) + 1);
    }

    bool stopLive()
    {
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRAlertAnswerer answerer;
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });
        QTest::mouseClick(startButton(), Qt::LeftButton);
        return lmrWaitFor([&result] { return result.handled() == 1; }, 60000) && !m_dialog->isLiving() &&
               lmrWaitFor([&events] { return sawStream(events, LMR_EVENT_STOPPED); }, 30000);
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
        lmrRegisterWindows(*LumoraAssistantApp::instance());

        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\nexit 0\n");
        viewer.close();
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);

        LMRWindowDriver<LoginDialog> login([](LoginDialog *) {});
        LumoraAssistantApp::instance()->startUpChain();
        QVERIFY(lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 90000));
        m_dialog = qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
        QVERIFY(m_dialog);
        m_dialog->setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000));
    }

    void cleanupTestCase()
    {
        if (QWidget *window = LumoraAssistantApp::instance()->mainWindow()) {
            delete window;
        }
        LMROBSService::instance()->uninitEngine();
        if (m_sim)
            m_sim->stop();
        m_rtmp.stop();
    }

    void qualityAndRecordingReachTheEngine()
    {
        // A fresh start: HD (1280*720 in the simulated live configuration), no recording.
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        QCOMPARE(settings->value(QStringLiteral("Output/Record")).toBool(), false);
        const QString hdKey = goLive(QStringLiteral("Settings show HD"));
        QVERIFY(!hdKey.isEmpty());
        const Probe hd = probe(QString::fromLatin1(m_rtmp.url()) + QLatin1Char('/') + hdKey);
        QVERIFY2(hd.ok, qPrintable(hd.error));
        QCOMPARE(QSize(hd.width, hd.height), QSize(1280, 720));
        QVERIFY(stopLive());

        // Settings: SD and recording into a folder of our own.
        const QString folder = m_files.filePath(QStringLiteral("recordings"));
        QVERIFY(QDir().mkpath(folder));
        LMRWindowDriver<SettingDialog> settingsDriver([&folder](SettingDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonSD")), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QRadioButton *>(QStringLiteral("radioButtonSave")),
                              Qt::LeftButton);
            d->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(folder);
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
        });
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("buttonSetting")),
                          Qt::LeftButton);
        QCOMPARE(settingsDriver.handled(), 1);
        settings->sync();
        QCOMPARE(settings->value(QStringLiteral("Output/Record")).toBool(), true);
        QCOMPARE(settings->value(QStringLiteral("Output/SavePath")).toString(), folder);
        QCOMPARE(LMROBSService::instance()->outputResolution(), QStringLiteral("854*480"));

        const QString sdKey = goLive(QStringLiteral("Settings show SD"));
        QVERIFY(!sdKey.isEmpty());
        const Probe sd = probe(QString::fromLatin1(m_rtmp.url()) + QLatin1Char('/') + sdKey);
        QVERIFY2(sd.ok, qPrintable(sd.error));
        // libobs aligns the output width to 4 pixels: 854 becomes 852.
        const QSize sdSize(854 & ~3, 480);
        QCOMPARE(QSize(sd.width, sd.height), sdSize);
        // A recording of some length: the file has been written for a few seconds (a loaded machine
        // starts it late, at the encoder's next keyframe).
        QVERIFY(lmrWaitFor(
            [] {
                LMROutputStats stats{};
                return LMRGetOutputStats(LMR_EVENT_TYPE_RECORD, &stats) == LMR_OK &&
                       stats.state == LMR_OUTPUT_LIVE && stats.connectedMs >= 2500;
            },
            30000));
        QVERIFY(stopLive());

        // The chosen folder holds the recording of the second broadcast, and it plays.
        QStringList files;
        QVERIFY(lmrWaitFor(
            [&folder, &files] {
                files = QDir(folder).entryList(QDir::Files);
                return !files.isEmpty() && QFileInfo(QDir(folder).filePath(files.first())).size() > 0;
            },
            30000));
        QCOMPARE(files.size(), 1);
        const Probe recorded = probe(QDir(folder).filePath(files.first()));
        QVERIFY2(recorded.ok, qPrintable(recorded.error));
        QCOMPARE(recorded.videoCodec, QStringLiteral("h264"));
        QCOMPARE(QSize(recorded.width, recorded.height), sdSize);
        QVERIFY(recorded.duration > 1.0);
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
    return lmrRunAppTest<TestSettingsLive>(argc, argv, options);
}

#include "tst_settingslive.moc"
