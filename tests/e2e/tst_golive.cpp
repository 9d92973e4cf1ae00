// A whole broadcast, end to end, as a user runs it: a fresh data folder, sign-in by QR code (confirmed
// by the simulated platform), the main window with the real engine on its preview, Start, the live
// configuration, the stream arriving at a local RTMP server, a status poll answered with a heartbeat,
// Stop, the finish request and the result.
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
#include "uiregistration.h"
#include "windowdriver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <QUrlQuery>
#include <memory>

namespace {

const QString CreatePath = QStringLiteral("/openapi/live_v2/create_live_video");
const QString FinishPath = QStringLiteral("/openapi/live_v2/finish_live_video");
const QString QrPath = QStringLiteral("/openapi/qrcode/check_login");

QString storedMarkerScid()
{
    QSettings *settings = LumoraAssistantApp::instance()->appSettings();
    settings->sync();
    const QString stored = settings->value(QStringLiteral("LMRGeneral/LiveSession")).toString();
    return QJsonDocument::fromJson(stored.toUtf8()).object().value(QStringLiteral("scid")).toString();
}

QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

class TestGoLive : public QObject
{
    Q_OBJECT

private:
    RtmpServer m_rtmp;
    std::unique_ptr<LMRPlatformSimulator> m_sim;
    QTemporaryDir m_files;

    QString viewerArgsFile() const { return m_files.filePath(QStringLiteral("viewer.sh.args")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
        LMRPlatformSimulator::Options options;
        options.rtmpBase = QString::fromLatin1(m_rtmp.url());
        m_sim.reset(new LMRPlatformSimulator(options));
        QVERIFY(m_sim->start());
        // What "-apihost" does: every platform address goes to the simulator.
        LMRApiService::instance()->setBaseHost(m_sim->baseUrl());
        LMRApiService::instance()->setWebHost(m_sim->baseUrl());
        lmrRegisterWindows(*LumoraAssistantApp::instance());

        QFile viewer(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(viewer.open(QIODevice::WriteOnly));
        viewer.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
        viewer.close();
        viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
    }

    void cleanupTestCase()
    {
        if (QWidget *window = LumoraAssistantApp::instance()->mainWindow()) {
            delete window;
        }
        LMROBSService::instance()->uninitEngine();
        if (m_sim) {
            m_sim->stop();
        }
        m_rtmp.stop();
    }

    void signInGoLiveAndStop()
    {
        LMRAlertAnswerer answerer;

        // A fresh data folder: nobody signed in, no interrupted broadcast.
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        QVERIFY(!settings->contains(QStringLiteral("LMRGeneral/UserSession")));
        QVERIFY(storedMarkerScid().isEmpty());

        // Sign-in: the QR code is polled until the platform reports it confirmed.
        LMRWindowDriver<LoginDialog> login([](LoginDialog *) {});
        LumoraAssistantApp::instance()->startUpChain();
        QVERIFY(lmrWaitFor([] { return LumoraAssistantApp::instance()->mainWindow() != nullptr; }, 90000));
        QCOMPARE(login.handled(), 1);
        QVERIFY(m_sim->requests(QrPath).size() >= 2);
        QCOMPARE(m_sim->lastRequest(QrPath).result, 1);
        QVERIFY(LMRUserContext::instance()->user());
        QCOMPARE(LMRUserContext::instance()->user()->memberId(), QStringLiteral("10001"));

        // The main window starts the real engine once its preview exists.
        auto *dialog = qobject_cast<MainDialog *>(LumoraAssistantApp::instance()->mainWindow());
        QVERIFY(dialog);
        dialog->setMessageViewerProgram(m_files.filePath(QStringLiteral("viewer.sh")));
        QVERIFY(lmrWaitFor([] { return LMROBSService::instance()->isInitialized(); }, 60000));
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->previewDisplay()->isCreated());

        // Start → permission → live configuration: title, Normal, Save.
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRWindowDriver<AirConfigDialog> config([](AirConfigDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonNormal")), Qt::LeftButton);
            auto *title = d->findChild<QTextEdit *>(QStringLiteral("textEditTitle"));
            title->setFocus();
            QTest::keyClicks(title, QStringLiteral("End to end show"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonOK")), Qt::LeftButton);
            QTimer::singleShot(30000, d, [d] { d->reject(); });
        });
        auto *start = dialog->liveCtrlPanel()->findChild<QPushButton *>(QStringLiteral("buttonStart"));
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([dialog] { return dialog->isLiving(); }, 60000));
        QCOMPARE(config.handled(), 1);

        // The broadcast was created and remembered.
        const LMRSimRequest create = m_sim->lastRequest(CreatePath);
        QCOMPARE(create.signedParams.value(QStringLiteral("title")), QStringLiteral("End to end show"));
        QCOMPARE(create.rawField(QStringLiteral("live_category")), QStringLiteral("1"));
        const LMRBroadcast &live = dialog->liveSession()->broadcast();
        const QString scid = live.scid;
        QVERIFY(!scid.isEmpty());
        QCOMPARE(storedMarkerScid(), scid);
        const QString pushUrl = live.pushUrl;
        QVERIFY(pushUrl.startsWith(QString::fromLatin1(m_rtmp.url()) + QLatin1Char('/')));
        const QString key = pushUrl.mid(pushUrl.lastIndexOf(QLatin1Char('/')) + 1);

        // The engine connects and the stream arrives with H.264 video and AAC audio.
        QVERIFY(lmrWaitFor(
            [&events] {
                for (const QList<QVariant> &e : events) {
                    if (e.at(0).toInt() == LMR_EVENT_TYPE_STREAM && e.at(1).toInt() == LMR_EVENT_STARTED) {
                        return true;
                    }
                }
                return false;
            },
            60000));
        const Probe live1 = probe(QString::fromLatin1(m_rtmp.url()) + QLatin1Char('/') + key);
        QVERIFY2(live1.ok, qPrintable(live1.error));
        QCOMPARE(live1.videoCodec, QStringLiteral("h264"));
        QCOMPARE(live1.audioCodec, QStringLiteral("aac"));
        QCOMPARE(start->text(), QStringLiteral("停止直播"));

        // The message viewer got the signed message page of this broadcast.
        QStringList viewerArgs;
        QVERIFY(lmrWaitFor([this, &viewerArgs] {
            QFile args(viewerArgsFile());
            viewerArgs = args.open(QIODevice::ReadOnly)
                             ? QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts)
                             : QStringList();
            return viewerArgs.size() == 2;
        }));
        QCOMPARE(viewerArgs.at(0), QStringLiteral("--url"));
        QCOMPARE(QUrlQuery(QUrl(viewerArgs.at(1))).queryItemValue(QStringLiteral("scid")), scid);

        // A status poll is answered with a heartbeat carrying the status; polling goes on.
        QMetaObject::invokeMethod(dialog->statusTimer(), "timeout");
        QVERIFY(lmrWaitFor([this, &scid] {
            return !m_sim->broadcast(scid).value(QStringLiteral("heartbeats")).toArray().isEmpty();
        }));
        const QJsonArray heartbeats = m_sim->broadcast(scid).value(QStringLiteral("heartbeats")).toArray();
        QCOMPARE(heartbeats.last().toObject().value(QStringLiteral("status")).toInt(), 10);
        QVERIFY(lmrWaitFor([dialog] { return dialog->statusTimer()->isActive(); }));
        QVERIFY(dialog->isLiving());

        // Stop: confirmed, the platform is told, the result shows the platform's figures.
        QStringList result;
        LMRWindowDriver<LiveResultDialog> resultDialog([&result](LiveResultDialog *d) {
            result << labelText(d, "labelReceivedCoins") << labelText(d, "labelDuration")
                   << labelText(d, "labelViewsCount");
            d->reject();
        });
        for (const LMRAlertAnswerer::Seen &seen : answerer.seen()) {
            QFAIL(qPrintable(QStringLiteral("unexpected alert: %1 %2").arg(seen.title, seen.message)));
        }
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY(lmrWaitFor([&resultDialog] { return resultDialog.handled() == 1; }, 60000));
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().first().cancelVisible);
        QCOMPARE(m_sim->requests(FinishPath).size(), 1);
        QCOMPARE(m_sim->lastRequest(FinishPath).signedParams.value(QStringLiteral("scid")), scid);
        const QJsonObject figures = m_sim->broadcast(scid).value(QStringLiteral("result")).toObject();
        const qint64 duration = figures.value(QStringLiteral("duration")).toVariant().toLongLong();
        QCOMPARE(result, (QStringList{figures.value(QStringLiteral("goldcoins")).toVariant().toString(),
                                      LiveResultDialog::formatDuration(duration),
                                      figures.value(QStringLiteral("hits")).toVariant().toString()}));
        QCOMPARE(m_sim->broadcast(scid).value(QStringLiteral("status")).toInt(), 11);

        // Back to idle: the marker is gone and the engine stopped pushing.
        QVERIFY(!dialog->isLiving());
        QVERIFY(storedMarkerScid().isEmpty());
        QCOMPARE(start->text(), QStringLiteral("开始直播"));
        QVERIFY(!dialog->statusTimer()->isActive());
        QVERIFY(lmrWaitFor(
            [&events] {
                for (const QList<QVariant> &e : events) {
                    if (e.at(0).toInt() == LMR_EVENT_TYPE_STREAM && e.at(1).toInt() == LMR_EVENT_STOPPED) {
                        return true;
                    }
                }
                return false;
            },
            30000));

        // What the server kept of the broadcast is a complete H.264 + AAC stream.
        QVERIFY(lmrWaitFor([this, &key] { return QFile(m_rtmp.recordingOf(key)).size() > 0; }, 30000));
        const Probe recorded = probe(m_rtmp.recordingOf(key));
        QVERIFY2(recorded.ok, qPrintable(recorded.error));
        QCOMPARE(recorded.videoCodec, QStringLiteral("h264"));
        QCOMPARE(recorded.audioCodec, QStringLiteral("aac"));
        QVERIFY(recorded.duration > 1.0);
    }
};

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(lmrresources);
    LMRAppTestOptions options;
    // The program's start-up without the network watch: the chain runs from the test.
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.initialiseStyleAndLanguage();
        app.openSettings();
    };
    return lmrRunAppTest<TestGoLive>(argc, argv, options);
}

#include "tst_golive.moc"
