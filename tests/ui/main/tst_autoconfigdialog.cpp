// The auto configuration dialog against the simulated CDN service and the engine double: progress,
// result, orientation, failure and retry, close; and its use from the settings dialog.
#include "autoconfigdialog.h"
#include "lmr_fake_control.h"
#include "lmrapiservice.h"
#include "lmrautoconfig.h"
#include "lmrobsservice.h"
#include "lmrplatformsimulator.h"
#include "lmrprivatehome.h"
#include "lmrtestrouting.h"
#include "lmrwindowtestcontext.h"
#include "settingdialog.h"
#include "windowdriver.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <memory>

namespace {

// Detect returns the list of nodes, and each request to the upload path is one measurement.
// Counting requests on the two paths shows how far a run got.
const QString DetectPath = QStringLiteral("/wstCeba/cdn/detect!getCdnIp.action");
const QString UploadPath = QStringLiteral("/chinanetcenter/wangsu_test.flv");

// Finds any widget by object name anywhere under the dialog. text() does the same for labels.
QWidget *part(QWidget *dialog, const char *name)
{
    return dialog->findChild<QWidget *>(QLatin1String(name));
}

QString text(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLabel *>(QLatin1String(name))->text();
}

} // namespace

// Each test builds an AutoConfigDialog over a new LMRAutoConfig and follows its three panes:
// widgetChecking, widgetOK and widgetFail. It then reads back what the run wrote to the Output
// settings group.
class TestAutoConfigDialog : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;
    LMRPlatformSimulator m_sim;

    // Reads Output/<key> after a sync, so values written during the test are read as stored.
    QVariant stored(const char *key) const
    {
        m_app.appSettings()->sync();
        return m_app.appSettings()->value(QLatin1String("Output/") + QLatin1String(key));
    }

private slots:
    void initTestCase()
    {
        lmrFailOnUnroutedReplies();
        QVERIFY(m_sim.start());
        // What "-apihost" does: the simulator also plays the CDN vendor.
        LMRApiService::instance()->setBaseHost(m_sim.baseUrl());
    }

    void init()
    {
        // Simulator, requests, engine double and engine service are all renewed, so request counts
        // start at zero and initEngine runs on a new service.
        m_sim.reset();
        m_sim.clearRequests();
        lmrfake::reset();
        LMROBSService::destroyInstance();
        // initEngine on the new service must succeed, returning 0, before any measurement.
        QCOMPARE(LMROBSService::instance()->initEngine(0, 1920, 1080, 0x1234, 640, 360, 0, QSize(), 1, {}, 0,
                                                       0, 1.0f),
                 0);
        // Known starting values: quality UHD, orientation false and aspect 1. Tests that expect no
        // write check that Quality is still UHD.
        m_app.appSettings()->setValue(QStringLiteral("Output/Quality"), QStringLiteral("UHD"));
        m_app.appSettings()->setValue(QStringLiteral("Output/Orientation"), false);
        m_app.appSettings()->setValue(QStringLiteral("Output/Aspect"), 1);
        m_app.appSettings()->sync();
        // applyCount counts how often the output settings were applied. It is reset so each test
        // counts only its own.
        m_app.applyCount = 0;
        lmrfake::clearCalls();
    }

    void successThenPortrait()
    {
        AutoConfigDialog dialog(new LMRAutoConfig(&m_app, LMRApiService::instance()));
        // The dialog is not shown yet, so isVisibleTo checks which pane is laid out to appear: the
        // checking pane, not the result.
        QVERIFY(part(&dialog, "widgetChecking")->isVisibleTo(&dialog));
        QVERIFY(!part(&dialog, "widgetOK")->isVisibleTo(&dialog));
        dialog.autoConfig()->start();
        dialog.show();
        // Waits up to 30 s for the result pane. The progress bar reads 100 by then.
        QVERIFY(QTest::qWaitFor([&dialog] { return part(&dialog, "widgetOK")->isVisible(); }, 30000));
        QCOMPARE(dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 100);
        QVERIFY(!part(&dialog, "widgetChecking")->isVisible());
        QVERIFY(!part(&dialog, "widgetFail")->isVisible());
        QCOMPARE(text(&dialog, "labelStepName"), QStringLiteral("Check finished"));
        // An unthrottled link on this computer is far above the HD threshold.
        QCOMPARE(text(&dialog, "labelStepDesc"),
                 QStringLiteral("Auto config HD mode, please select orientation"));
        // The measured quality is stored as soon as the check finishes, before any orientation is
        // chosen.
        QCOMPARE(stored("Quality").toString(), QStringLiteral("HD"));
        // The output settings are applied once, when the orientation is chosen.
        QCOMPARE(m_app.applyCount, 0);

        // Portrait accepts the dialog, stores orientation true and aspect 0, and applies the
        // output settings that one time.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("buttonPortrait")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("Orientation").toBool(), true);
        QCOMPARE(stored("Aspect").toInt(), 0);
        QCOMPARE(m_app.applyCount, 1);
    }

    // A failed upload shows the failure; Retry measures again over the list already fetched.
    void failureThenRetry()
    {
        // The upload answers 500, so the first run fails. The retry below then completes.
        m_sim.forceHttpStatus(UploadPath, 500);
        AutoConfigDialog dialog(new LMRAutoConfig(&m_app, LMRApiService::instance()));
        dialog.autoConfig()->start();
        dialog.show();
        QVERIFY(QTest::qWaitFor([&dialog] { return part(&dialog, "widgetFail")->isVisible(); }, 30000));
        QVERIFY(!part(&dialog, "widgetOK")->isVisible());
        QCOMPARE(text(&dialog, "labelStepName"), QStringLiteral("Check failed"));
        QCOMPARE(text(&dialog, "labelStepDesc"),
                 QStringLiteral("Please check network connection and try again."));
        // A failed run writes nothing: Quality keeps its starting UHD.
        QCOMPARE(stored("Quality").toString(), QStringLiteral("UHD"));

        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("buttonRetry")), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&dialog] { return part(&dialog, "widgetOK")->isVisible(); }, 30000));
        QVERIFY(!part(&dialog, "widgetFail")->isVisible());
        QCOMPARE(stored("Quality").toString(), QStringLiteral("HD"));
        // Retry reuses the node list, so there is one detect request in all. Uploads are the one
        // failed attempt plus six from the second run.
        QCOMPARE(m_sim.requests(DetectPath).size(), 1);
        QCOMPARE(m_sim.requests(UploadPath).size(), 1 + 6);
    }

    void noNodesFails()
    {
        // An empty JSON array as the node list: the run fails before any upload.
        m_sim.forceRawBody(DetectPath, "[]");
        AutoConfigDialog dialog(new LMRAutoConfig(&m_app, LMRApiService::instance()));
        dialog.autoConfig()->start();
        dialog.show();
        QVERIFY(QTest::qWaitFor([&dialog] { return part(&dialog, "widgetFail")->isVisible(); }, 30000));
        QCOMPARE(stored("Quality").toString(), QStringLiteral("UHD"));
        QVERIFY(m_sim.requests(UploadPath).isEmpty());
    }

    void closeWhileCheckingWritesNothing()
    {
        // Holds each upload's answer for 400 ms, so the dialog can be closed while one is
        // outstanding.
        m_sim.setUploadTestDelay(400);
        AutoConfigDialog dialog(new LMRAutoConfig(&m_app, LMRApiService::instance()));
        dialog.autoConfig()->start();
        dialog.show();
        // Closed while the simulator holds the first upload's answer.
        QVERIFY(QTest::qWaitFor(
            [&] { return dialog.checker()->isRunning() && !m_sim.requests(UploadPath).isEmpty(); }, 10000));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("buttonClose")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Closing stops the checker at once, not when the held answer arrives.
        QVERIFY(!dialog.checker()->isRunning());
        // The late answer goes out and must change nothing.
        QVERIFY(QTest::qWaitFor([this] { return m_sim.answersPending(UploadPath) == 0; }, 10000));
        QCoreApplication::processEvents();
        QCOMPARE(stored("Quality").toString(), QStringLiteral("UHD"));
        QCOMPARE(m_app.applyCount, 0);
    }

    // Auto Check in the settings dialog runs the measurement, and the settings show its outcome.
    void settingsDialogReloadsAfterAutoCheck()
    {
        // The upload rate is set so that this run lands on SD, which is checked below.
        m_sim.setUploadTestRate(600000);
        SettingDialog settings(m_app.services(), false);
        // Before the check, the settings dialog shows what init stored: UHD and landscape 4:3.
        QVERIFY(settings.findChild<QPushButton *>(QStringLiteral("buttonUHD"))->isChecked());
        QVERIFY(settings.findChild<QPushButton *>(QStringLiteral("buttonLandscape43"))->isChecked());
        // The driver acts on the auto config dialog when it appears inside the settings dialog's
        // modal call. A 50 ms timer clicks Portrait once the result pane shows, and a 60 s timer
        // rejects the dialog so the test cannot hang.
        LMRWindowDriver<AutoConfigDialog> driver([](AutoConfigDialog *d) {
            QTimer *poll = new QTimer(d);
            QObject::connect(poll, &QTimer::timeout, d, [d] {
                if (part(d, "widgetOK")->isVisible())
                    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("buttonPortrait")),
                                      Qt::LeftButton);
            });
            poll->start(50);
            QTimer::singleShot(60000, d, [d] { d->reject(); });
        });
        // The click returns only after the driver's actions have closed the auto config dialog.
        QTest::mouseClick(settings.findChild<QPushButton *>(QStringLiteral("buttonAutoCheck")),
                          Qt::LeftButton);
        // Exactly one auto config dialog was opened, and the settings dialog reloaded to the
        // measured quality and to portrait 9:16.
        QCOMPARE(driver.handled(), 1);
        QVERIFY(settings.findChild<QPushButton *>(QStringLiteral("buttonSD"))->isChecked());
        QVERIFY(settings.findChild<QPushButton *>(QStringLiteral("buttonPortrait916"))->isChecked());
    }
};

LMR_WINDOW_TEST_MAIN(TestAutoConfigDialog)

#include "tst_autoconfigdialog.moc"
