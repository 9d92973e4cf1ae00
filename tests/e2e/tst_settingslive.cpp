// The settings dialog against the real engine: a broadcast in HD, then Settings → SD with local
// recording into a chosen folder, and a second broadcast. The received stream's size follows the
// quality, and the chosen folder holds a playable recording.
#include "airconfigdialog.h"
#include "liveresultdialog.h"
#include "lmre2efixture.h"
#include "lmrobsservice.h"
#include "lmrusercontext.h"
#include "maindialog.h"
#include "settingdialog.h"
#include "windowdriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <lmr/lmr.h>

class TestSettingsLive : public QObject
{
    Q_OBJECT

private:
    LMRE2EFixture m_fixture;
    MainDialog *m_dialog = nullptr;

    // Start → live configuration → streaming, with nothing to alert on the way; the stream key.
    QString goLive(const QString &title)
    {
        LMRExpectedAlerts none;
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRWindowDriver<AirConfigDialog> config(LMRE2EFixture::liveConfiguration(title));
        QTest::mouseClick(m_fixture.startButton(), Qt::LeftButton);
        if (!lmrWaitFor([this] { return m_dialog->isLiving(); }, 60000))
            return QString();
        if (!lmrWaitFor(
                [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED); },
                60000))
            return QString();
        const QString pushUrl = m_dialog->liveSession()->broadcast().pushUrl;
        return lmrStreamKeyOf(pushUrl);
    }

    // Stop, confirmed by the user, and the broadcast's result; false when one of them did not come.
    bool stopLive()
    {
        QSignalSpy events(LMROBSService::instance(), &LMROBSService::obsEventNotify);
        LMRExpectedAlerts alerts;
        alerts.expectStopQuestion();
        LMRWindowDriver<LiveResultDialog> result([](LiveResultDialog *d) { d->reject(); });
        QTest::mouseClick(m_fixture.startButton(), Qt::LeftButton);
        return lmrWaitFor([&result] { return result.handled() == 1; }, 60000) && !m_dialog->isLiving() &&
               lmrWaitFor(
                   [&events] { return lmrSawEngineEvent(events, LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED); },
                   30000) &&
               alerts.allShown();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), "the RTMP server or the platform simulator did not start");
        m_dialog = m_fixture.signInUntilEngineUp();
        QVERIFY(m_dialog);
    }

    void cleanupTestCase() { m_fixture.cleanup(); }

    // Over the main window, with the program's look: the open microphone list shows every entry's
    // text, the current one included (with or without a sound server, Default and Disabled are there).
    void deviceListPopupIsReadable()
    {
        QStringList blankRows;
        int rows = 0;
        LMRWindowDriver<SettingDialog> settingsDriver([&](SettingDialog *d) {
            auto *aux = d->findChild<QComboBox *>(QStringLiteral("comboBoxAux"));
            aux->showPopup();
            QAbstractItemView *view = aux->view();
            QVERIFY(QTest::qWaitForWindowExposed(view->window()));
            const QImage shown = view->grab().toImage();
            rows = aux->count();
            for (int row = 0; row < rows; ++row) {
                const QRect rect = view->visualRect(aux->model()->index(row, 0)).intersected(shown.rect());
                // Text: pixels inside the row (off its frame) far from its background at its right end.
                const QRect inside = rect.adjusted(4, 4, -rect.width() / 2, -4);
                const QColor background = shown.pixelColor(rect.right() - 4, rect.center().y());
                int ink = 0;
                for (int y = inside.top(); y <= inside.bottom(); ++y)
                    for (int x = inside.left(); x <= inside.right(); ++x)
                        ink += qAbs(shown.pixelColor(x, y).lightness() - background.lightness()) > 60 ? 1 : 0;
                if (ink < 10)
                    blankRows << aux->itemText(row);
            }
            aux->hidePopup();
            d->reject();
        });
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("buttonSetting")),
                          Qt::LeftButton);
        QCOMPARE(settingsDriver.handled(), 1);
        QVERIFY(rows >= 2);
        QVERIFY2(blankRows.isEmpty(), qPrintable(blankRows.join(QLatin1String(", "))));
    }

    void qualityAndRecordingReachTheEngine()
    {
        // A fresh start: HD (1280*720 in the simulated live configuration), no recording.
        QSettings *settings = LumoraAssistantApp::instance()->appSettings();
        QCOMPARE(settings->value(QStringLiteral("Output/Record")).toBool(), false);
        const QString hdKey = goLive(QStringLiteral("Settings show HD"));
        QVERIFY(!hdKey.isEmpty());
        const Probe hd = probe(m_fixture.rtmpBase() + QLatin1Char('/') + hdKey);
        QVERIFY2(hd.ok, qPrintable(hd.error));
        QCOMPARE(QSize(hd.width, hd.height), QSize(1280, 720));
        QVERIFY(stopLive());

        // Settings: SD and recording into a folder of our own.
        const QString folder = m_fixture.filePath(QStringLiteral("recordings"));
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
        const Probe sd = probe(m_fixture.rtmpBase() + QLatin1Char('/') + sdKey);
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
    return LMRE2EFixture::run<TestSettingsLive>(argc, argv);
}

#include "tst_settingslive.moc"
