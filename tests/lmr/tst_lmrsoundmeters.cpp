// The level meters of the windows on the real engine, in Chinese, with the test's microphone
// playing a tone and then silence: the meters must move with it. Screenshots of both go to
// LMR_SCREENSHOT_DIR when it is set.
#include "livectrlpanel.h"
#include "lmrapptest.h"
#include "lmrdisplay.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrtestsound.h"
#include "qelevelmeter.h"
#include "settingdialog.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QtTest>
#include <memory>

namespace {

// Share of a meter's pixels in its bar colour.
double barShare(QELevelMeter *meter)
{
    // Counts pixels whose colour exactly equals the meter's barColor or loudColor properties in
    // its grabbed image.
    const QImage image = meter->grab().toImage();
    const QColor bar = meter->property("barColor").value<QColor>();
    const QColor loud = meter->property("loudColor").value<QColor>();
    int hits = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            hits += (c == bar || c == loud) ? 1 : 0;
        }
    // A null image gives 0, and the ternary then skips the division, so an empty grab never
    // divides by zero.
    return image.isNull() ? 0 : double(hits) / (image.width() * image.height());
}

void saveShot(QWidget *window, const QString &name)
{
    // Nothing is saved when the variable is unset or the folder cannot be made; a failed save is
    // ignored.
    const QString folder = qEnvironmentVariable("LMR_SCREENSHOT_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        window->grab().save(QDir(folder).filePath(name + ".png"));
}

} // namespace

class TestLMRSoundMeters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void metersMoveWithTheMicrophone_data();
    void metersMoveWithTheMicrophone();

private:
    LMRTestSoundServer m_sound;
    // The window the engine draws into; it must outlive the engine, see cleanupTestCase.
    std::unique_ptr<LMRDisplay> m_display;
};

void TestLMRSoundMeters::initTestCase()
{
    QVERIFY2(m_sound.start(), qPrintable(m_sound.error()));
    // The app's settings name the test microphone and disabled desktop audio, so the windows built
    // later match the engine, which is switched directly just after.
    QSettings *settings = LumoraAssistantApp::instance()->appSettings();
    settings->setValue(QStringLiteral("Output/AuxID"), QString(LMRTestSoundServer::kMicrophone));
    settings->setValue(QStringLiteral("Output/DesktopID"), QStringLiteral("disabled"));
    QCOMPARE(LMRSwitchAux(LMRTestSoundServer::kMicrophone), int(LMR_OK));
    QCOMPARE(LMRSwitchDesktopAudio("disabled"), int(LMR_OK));
    // The display is shown and exposed before initEngine is given its window handle.
    m_display = std::make_unique<LMRDisplay>(nullptr, Qt::FramelessWindowHint);
    m_display->resize(320, 180);
    m_display->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_display.get()));
    // A 1920x1080 scene drawn into the 320x180 display; initEngine must return 0.
    QCOMPARE(LMROBSService::instance()->initEngine(LMR_SCENE_NORMAL, 1920, 1080,
                                                   static_cast<LMRWindowHandle>(m_display->winId()), 320, 180,
                                                   0, QSize(), 1, {}, 0, 0, 1.0f),
             0);
}

void TestLMRSoundMeters::cleanupTestCase()
{
    // The engine stops before its display and its service go: it draws into the one and calls the other.
    LMROBSService::instance()->uninitEngine();
    LMROBSService::destroyInstance();
    m_display.reset();
}

void TestLMRSoundMeters::metersMoveWithTheMicrophone_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("meter");
    // Each row names a window and the object name of the meter inside it.
    QTest::newRow("settings dialog") << "settings"
                                     << "meterAux";
    QTest::newRow("live panel") << "live"
                                << "meterMicro";
}

void TestLMRSoundMeters::metersMoveWithTheMicrophone()
{
    QFETCH(QString, window);
    QFETCH(QString, meter);
    std::unique_ptr<QWidget> shown;
    if (window == "settings") {
        shown = std::make_unique<SettingDialog>(lmrAppServices(), false);
    } else {
        const LMRWindowServices services = lmrAppServices();
        auto panel = std::make_unique<LiveCtrlPanel>(services, nullptr);
        // The meter must be visible in this mode, which the check after findChild confirms.
        panel->setMode(LiveCtrlPanel::LiveMode);
        panel->resize(900, 560);
        shown = std::move(panel);
    }
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    // The meter is found by object name; a missing one fails the check below.
    auto *levelMeter = shown->findChild<QELevelMeter *>(meter);
    QVERIFY(levelMeter && levelMeter->isVisible());

    m_sound.play(LMRTestSoundServer::Tone);
    // The tone measures about -23 dBFS RMS, so the meter passing -26 shows that it has caught up.
    QVERIFY(QTest::qWaitFor([&] { return levelMeter->shownRmsDb() > -26.f; }, 15000));
    const double loud = barShare(levelMeter);
    saveShot(shown.get(), window + "-tone");

    m_sound.play(LMRTestSoundServer::Silence);
    // Silence must bring the meter down to its floor before the bar is measured.
    QVERIFY(QTest::qWaitFor([&] { return levelMeter->shownRmsDb() <= QELevelMeter::kFloorDb; }, 15000));
    const double quiet = barShare(levelMeter);
    saveShot(shown.get(), window + "-silence");
    // The tone (RMS -23 dBFS) fills over half of a -60..0 meter; silence leaves it empty.
    QVERIFY2(loud > 0.4 && quiet == 0.0,
             qPrintable(QString("bar %1 with the tone, %2 without").arg(loud).arg(quiet)));
}

int main(int argc, char **argv)
{
    Q_INIT_RESOURCE(lmrresources); // the skin and the Chinese catalogue
    LMRAppTestOptions options;
    // Settings open before the style and language are set up, and both happen before the tests
    // run.
    options.prepare = [](LumoraAssistantApp &app) {
        app.openSettings();
        app.initialiseStyleAndLanguage();
    };
    // lmrRunAppTest runs TestLMRSoundMeters with these options and returns its exit code.
    return lmrRunAppTest<TestLMRSoundMeters>(argc, argv, options);
}

#include "tst_lmrsoundmeters.moc"
