// The application object started with "-advconfig 1": custom push parameters reach the engine.
#include "lmr_fake_control.h"
#include "lmrapiservice.h"
#include "lmrapptest.h"
#include "lumoraassistantapp.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

class TestAdvancedOutput : public QObject
{
    Q_OBJECT

private:
    LumoraAssistantApp *app = nullptr;
    QSettings *settings = nullptr;

private slots:
    void initTestCase()
    {
        app = LumoraAssistantApp::instance();
        QVERIFY(app);
        settings = app->appSettings();
    }

    void init()
    {
        // Each test starts from a reset fake engine and no OutputAdv group, with recording on and
        // a save path set. It then applies the standard profile, so checks can tell which values
        // came from the profile and which from OutputAdv.
        lmrfake::reset();
        settings->remove(QStringLiteral("OutputAdv"));
        settings->setValue(QStringLiteral("Output/Record"), true);
        settings->setValue(QStringLiteral("Output/SavePath"), QStringLiteral("/rec"));
        // The profile gives 1280*720, a bitrate range of 600 to 1000, 20 fps, gop 40, and audio at
        // 64 kbit/s, 44100 Hz, one channel.
        app->setLiveConfig(QJsonDocument::fromJson(R"({"standard": {
            "video": {"encoding_resolution": {"pc_h": "1280*720"}, "rate_range": {"pc_h": {"min": 600, "max": 1000}},
                      "fps": {"pc_h": 20}, "gop": {"pc_h": 40}},
            "audio": {"rate": {"pc_h": 64}, "sampling_rate": {"pc_h": 44100}, "sound_channel": {"pc_h": 1}}}})")
                               .object());
        app->applyOutputSettings();
    }

    void commandLine()
    {
        // Both hosts come from the "--apihost" value passed in main, and "-advconfig 1" turns
        // advanced configuration on.
        QVERIFY(app->isAdvancedConfig());
        QCOMPARE(LMRApiService::instance()->baseHost(), QStringLiteral("http://127.0.0.1:9"));
        QCOMPARE(LMRApiService::instance()->webHost(), QStringLiteral("http://127.0.0.1:9"));
    }

    void customParametersOverTheProfile_data()
    {
        QTest::addColumn<QString>("fps");
        QTest::addColumn<QString>("gop");
        QTest::addColumn<int>("keyframe");
        // The expected keyframe interval is gop over fps: 150 / 25 = 6. With fps 0 the row expects
        // 0 rather than a division by zero.
        QTest::newRow("gop 150 at 25 fps") << "25"
                                           << "150" << 6;
        QTest::newRow("fps 0 does not divide") << "0"
                                               << "150" << 0;
    }

    void customParametersOverTheProfile()
    {
        QFETCH(QString, fps);
        QFETCH(QString, gop);
        settings->beginGroup(QStringLiteral("OutputAdv"));
        settings->setValue(QStringLiteral("Adv_VBitrate"), QStringLiteral("2500"));
        settings->setValue(QStringLiteral("Adv_VFPS"), fps);
        settings->setValue(QStringLiteral("Adv_VGOP"), gop);
        settings->setValue(QStringLiteral("Adv_ABitrate"), QStringLiteral("128"));
        settings->setValue(QStringLiteral("Adv_ASamplerate"), QStringLiteral("48000"));
        settings->setValue(QStringLiteral("Adv_AChannel"), QStringLiteral("1"));
        settings->setValue(QStringLiteral("Adv_OutputSize"), QStringLiteral("1920*1080"));
        settings->endGroup();

        QSignalSpy changed(app, &LumoraAssistantApp::appSettingChanged);
        app->applyAdvancedOutput();
        // One apply emits appSettingChanged exactly once.
        QCOMPARE(changed.count(), 1);
        const lmrfake::OutputRecord out = lmrfake::outputSettings();
        QCOMPARE(out.resolution, std::string("1920*1080"));
        QCOMPARE(QString::fromStdString(out.frameRate), fps);
        QTEST(out.keyframeInterval, "keyframe");
        QCOMPARE(out.videoBitrate, 2500);
        QCOMPARE(out.audioBitrate, 128);
        QCOMPARE(out.audioSampleRate, 48000);
        QCOMPARE(out.audioChannels, 1);
        // Kept from the profile applied before.
        QCOMPARE(out.videoMode, 2);
        QCOMPARE(out.recordPath, std::string("/rec"));
        QCOMPARE(out.recordMode, 2);
    }

    void absentParametersKeepTheProfile()
    {
        // Only the bitrate is set in OutputAdv. Everything else must stay as the profile gave it;
        // for example, the keyframe interval 2 matches gop 40 over 20 fps.
        settings->setValue(QStringLiteral("OutputAdv/Adv_VBitrate"), QStringLiteral("3000"));
        app->applyAdvancedOutput();
        const lmrfake::OutputRecord out = lmrfake::outputSettings();
        QCOMPARE(out.videoBitrate, 3000);
        QCOMPARE(out.resolution, std::string("1280*720"));
        QCOMPARE(out.frameRate, std::string("20"));
        QCOMPARE(out.keyframeInterval, 2);
        QCOMPARE(out.audioChannels, 2);
    }
};

int main(int argc, char *argv[])
{
    LMRAppTestOptions options;
    options.arguments = QStringList{"-advconfig", "1", "--apihost", "http://127.0.0.1:9"};
    // The prepare hook starts the network layer and opens the settings that initTestCase then
    // reads through appSettings().
    options.prepare = [](LumoraAssistantApp &app) {
        app.initialiseNetwork();
        app.openSettings();
    };
    options.shutdown = true;
    return lmrRunAppTest<TestAdvancedOutput>(argc, argv, options);
}

#include "tst_advancedoutput.moc"
