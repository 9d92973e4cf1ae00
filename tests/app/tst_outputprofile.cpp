/*
 * These tests cover the LMROutputProfiles functions, which turn a JSON output configuration and
 * the user's choice into two things: the canvas size and frame rate that are shown, and the
 * LMROutputProfile that is sent to the engine. They check two configuration layouts. One is named
 * profiles, a "video.mode" array chosen by name. The other is quality levels ("standard", "high",
 * "fluent"), each keyed by the variant pc_h, pc_h2 or ios_v. The tests also check advanced(),
 * which overlays user-entered strings on a current profile. No QApplication is created because
 * every function under test works only on values.
 */
#include "outputprofile.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// qFatal stops the run on a malformed fixture, so a typo cannot quietly become an empty object and
// make a test pass for the wrong reason.
QJsonObject json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return doc.object();
}

// The order gives the meaning in the level layout. The first label selects "high", the second
// "standard" and the third "fluent"; any other text falls back to "standard".
const LMRQualityLabels Labels{QStringLiteral("超清"), QStringLiteral("高清"), QStringLiteral("标清")};

// Named profiles; the two profiles differ in every field so a mix-up shows.
QJsonObject profileConfig()
{
    return json(R"({
      "video": {"frame_rate": 25, "mode": [
        {"name": "first", "rate": 1500, "resolution_h": "1920*1080", "resolution_h2": "1440*1080",
         "resolution_v": "1080*1920"},
        {"name": "last", "rate": 500, "resolution_h": "960*540", "resolution_h2": "720*540",
         "resolution_v": "540*960"}]},
      "audio": {"sampling_rate": 48000, "channel": 1}})");
}

// Three levels; every key of every level carries different values.
QJsonObject levelConfig()
{
    return json(R"({
      "standard": {
        "video": {"encoding_resolution": {"pc_h": "1280*720", "pc_h2": "960*720", "ios_v": "720*1280"},
                  "rate_range": {"pc_h": {"min": 600, "max": 1001}, "pc_h2": {"min": 400, "max": 600},
                                 "ios_v": {"min": 1000, "max": 2000}},
                  "fps": {"pc_h": 20, "pc_h2": 15, "ios_v": 24},
                  "gop": {"pc_h": 40, "pc_h2": 45, "ios_v": 48}},
        "audio": {"rate": {"pc_h": 64, "pc_h2": 48, "ios_v": 96},
                  "sampling_rate": {"pc_h": 44100, "pc_h2": 32000, "ios_v": 48000},
                  "sound_channel": {"pc_h": 1, "pc_h2": 0, "ios_v": 2}}},
      "high": {
        "video": {"encoding_resolution": {"pc_h": "1920*1080"}, "rate_range": {"pc_h": {"min": 2000, "max": 3000}},
                  "fps": {"pc_h": 30}, "gop": {"pc_h": 60}},
        "audio": {"rate": {"pc_h": 128}, "sampling_rate": {"pc_h": 48000}, "sound_channel": {"pc_h": 1}}},
      "fluent": {
        "video": {"encoding_resolution": {"pc_h": "640*360"}, "rate_range": {"pc_h": {"min": 300, "max": 400}},
                  "fps": {"pc_h": 0}, "gop": {"pc_h": 50}},
        "audio": {"rate": {"pc_h": 32}, "sampling_rate": {"pc_h": 22050}, "sound_channel": {"pc_h": 0}}}})");
}

// portrait selects the vertical variant (resolution_v / ios_v). Otherwise aspect 0 selects the
// 16:9 variant (resolution_h / pc_h) and aspect 1 the 4:3 variant (resolution_h2 / pc_h2).
LMROutputChoice choice(const QString &quality, bool portrait = false, int aspect = 0)
{
    LMROutputChoice c;
    c.quality = quality;
    c.orientation = portrait;
    c.aspect = aspect;
    return c;
}

} // namespace

class TestOutputProfile : public QObject
{
    Q_OBJECT

private slots:
    void profileLayoutResolution_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<QSize>("size");

        QTest::newRow("named, 16:9") << "last" << false << 0 << QSize(960, 540);
        QTest::newRow("named, 4:3") << "last" << false << 1 << QSize(720, 540);
        // When portrait is set it overrides aspect, so aspect 1 still yields resolution_v.
        QTest::newRow("portrait wins over aspect") << "last" << true << 1 << QSize(540, 960);
        // For display, an unknown name falls back to the first mode.
        QTest::newRow("unknown name shows the first") << "nope" << false << 0 << QSize(1920, 1080);
    }

    void profileLayoutResolution()
    {
        QFETCH(QString, quality);
        QFETCH(bool, portrait);
        QFETCH(int, aspect);
        int fps = -1;
        QTEST(LMROutputProfiles::resolution(profileConfig(), choice(quality, portrait, aspect), Labels, &fps),
              "size");
        // The shown frame rate comes from the shared video.frame_rate, so every row expects 25,
        // including the row with the unknown name.
        QCOMPARE(fps, 25);
    }

    // For an unknown name, profile() applies the last mode rather than the first one that
    // resolution() shows, and it reports that mode's name through adopted. Storing that name makes
    // the two functions agree again, which the second half of this test checks.
    void unknownProfileAppliesLastAndAdoptsIt()
    {
        QString adopted;
        const LMROutputProfile p =
            LMROutputProfiles::profile(profileConfig(), choice(QStringLiteral("nope")), Labels, &adopted);
        QCOMPARE(adopted, QStringLiteral("last"));
        QCOMPARE(p.resolution, QStringLiteral("960*540"));
        QCOMPARE(p.videoBitrate, 500);

        // Once the adopted name is stored, what is shown and what is applied agree.
        const QSize shown = LMROutputProfiles::resolution(profileConfig(), choice(adopted), Labels);
        QCOMPARE(QStringLiteral("%1*%2").arg(shown.width()).arg(shown.height()), p.resolution);
    }

    void knownProfileFields()
    {
        QString adopted;
        const LMROutputProfile p = LMROutputProfiles::profile(
            profileConfig(), choice(QStringLiteral("first"), false, 1), Labels, &adopted);
        // A known name leaves adopted null, which tells the caller there is nothing to store.
        QVERIFY(adopted.isNull());
        QCOMPARE(p.resolution, QStringLiteral("1440*1080"));
        QCOMPARE(p.videoMode, 2);
        QCOMPARE(p.videoBitrate, 1500);
        QCOMPARE(p.frameRate, QStringLiteral("25"));
        // The profile layout has no gop, so the keyframe interval stays 0. The audio bitrate of 64
        // is not in the fixture, so it is a fixed value. "channel": 1 maps to 2 audio channels.
        QCOMPARE(p.keyframeInterval, 0);
        QCOMPARE(p.audioBitrate, 64);
        QCOMPARE(p.audioSampleRate, 48000);
        QCOMPARE(p.audioChannels, 2);
        QCOMPARE(p.recordMode, 2);
    }

    // A mode with only a size gets a frame rate of 20 and a video bitrate of 800. An audio block
    // without a sampling rate gets 44100, and channel 0 maps to 1 audio channel.
    void profileDefaults()
    {
        const QJsonObject config = json(R"({"video": {"mode": [{"name": "only", "resolution_h": "800*600"}]},
                                            "audio": {"channel": 0}})");
        int fps = 0;
        QCOMPARE(LMROutputProfiles::resolution(config, choice(QStringLiteral("only")), Labels, &fps),
                 QSize(800, 600));
        QCOMPARE(fps, 20);
        const LMROutputProfile p = LMROutputProfiles::profile(config, choice(QStringLiteral("only")), Labels);
        QCOMPARE(p.videoBitrate, 800);
        QCOMPARE(p.frameRate, QStringLiteral("20"));
        QCOMPARE(p.audioSampleRate, 44100);
        QCOMPARE(p.audioChannels, 1);
    }

    void levelLayout_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<int>("fps");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("keyframe");
        QTest::addColumn<int>("audioBitrate");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");

        // The bitrate is the integer midpoint of the range: (600 + 1001) / 2 = 800. The keyframe
        // interval is gop divided by fps: 40 / 20 = 2.
        QTest::newRow("standard pc_h, range 600/1001")
            << "高清" << false << 0 << "1280*720" << 20 << 800 << 2 << 64 << 44100 << 2;
        // (400 + 600) / 2 = 500, and 45 / 15 = 3. sound_channel 0 maps to 1 channel.
        QTest::newRow("standard pc_h2 (Aspect 1)")
            << "高清" << false << 1 << "960*720" << 15 << 500 << 3 << 48 << 32000 << 1;
        // (1000 + 2000) / 2 = 1500 and 48 / 24 = 2. sound_channel 1 maps to 2 channels, while 0
        // and 2 both map to 1.
        QTest::newRow("standard ios_v, channel 2 is mono")
            << "高清" << true << 1 << "720*1280" << 24 << 1500 << 2 << 96 << 48000 << 1;
        // (2000 + 3000) / 2 = 2500 and 60 / 30 = 2.
        QTest::newRow("UHD label selects high")
            << "超清" << false << 0 << "1920*1080" << 30 << 2500 << 2 << 128 << 48000 << 2;
        // (300 + 400) / 2 = 350. With fps 0 the gop of 50 is not divided and the keyframe interval
        // is 0.
        QTest::newRow("SD label, fps 0: no keyframe division")
            << "标清" << false << 0 << "640*360" << 0 << 350 << 0 << 32 << 22050 << 1;
        QTest::newRow("unknown label selects standard")
            << "whatever" << false << 0 << "1280*720" << 20 << 800 << 2 << 64 << 44100 << 2;
    }

    void levelLayout()
    {
        QFETCH(QString, quality);
        QFETCH(bool, portrait);
        QFETCH(int, aspect);
        QFETCH(QString, resolution);
        QFETCH(int, fps);

        const LMROutputProfile p =
            LMROutputProfiles::profile(levelConfig(), choice(quality, portrait, aspect), Labels);
        QCOMPARE(p.resolution, resolution);
        QCOMPARE(p.frameRate, QString::number(fps));
        QTEST(p.videoBitrate, "bitrate");
        QTEST(p.keyframeInterval, "keyframe");
        QTEST(p.audioBitrate, "audioBitrate");
        QTEST(p.audioSampleRate, "sampleRate");
        QTEST(p.audioChannels, "channels");
        // videoMode is 2 in both layouts.
        QCOMPARE(p.videoMode, 2);

        // The shown size and fps must match the applied profile in every row.
        int shownFps = -1;
        const QSize shown = LMROutputProfiles::resolution(levelConfig(), choice(quality, portrait, aspect),
                                                          Labels, &shownFps);
        QCOMPARE(QStringLiteral("%1*%2").arg(shown.width()).arg(shown.height()), resolution);
        QCOMPARE(shownFps, fps);
    }

    void levelDefaults()
    {
        // A level without values: frame rate 30, keyframe 0, audio 64 kbit/s, 44100 Hz, mono.
        const QJsonObject config = json(R"({"standard": {"video": {}, "audio": {}}})");
        const LMROutputProfile p = LMROutputProfiles::profile(config, choice(QStringLiteral("高清")), Labels);
        QCOMPARE(p.frameRate, QStringLiteral("30"));
        // Without a rate_range the video bitrate stays 0, unlike the profile layout's default of
        // 800.
        QCOMPARE(p.videoBitrate, 0);
        QCOMPARE(p.keyframeInterval, 0);
        QCOMPARE(p.audioBitrate, 64);
        QCOMPARE(p.audioSampleRate, 44100);
        QCOMPARE(p.audioChannels, 1);
        // The missing resolution does not leave the output without a size.
        QCOMPARE(p.resolution, QStringLiteral("1280*720"));
        QCOMPARE(LMROutputProfiles::resolution(config, choice(QStringLiteral("高清")), Labels),
                 QSize(1280, 720));
    }

    // With no configuration at all, resolution() still gives 1280x720. profile(), however, leaves
    // the video and audio fields null or zero. The record path and recordMode 2 are still filled
    // in.
    void emptyConfiguration()
    {
        int fps = -1;
        QCOMPARE(LMROutputProfiles::resolution(QJsonObject(), choice(QStringLiteral("高清")), Labels, &fps),
                 QSize(1280, 720));

        LMROutputChoice c = choice(QStringLiteral("高清"));
        c.record = true;
        c.savePath = QStringLiteral("/videos");
        const LMROutputProfile p = LMROutputProfiles::profile(QJsonObject(), c, Labels);
        QVERIFY(p.resolution.isNull());
        QVERIFY(p.frameRate.isNull());
        QCOMPARE(p.videoMode, 0);
        QCOMPARE(p.videoBitrate, 0);
        QCOMPARE(p.audioSampleRate, 0);
        QCOMPARE(p.audioChannels, 0);
        QCOMPARE(p.recordPath, QStringLiteral("/videos"));
        QCOMPARE(p.recordMode, 2);
    }

    // The save path reaches the profile only while record is set.
    void recordPathOnlyWhenRecording()
    {
        LMROutputChoice c = choice(QStringLiteral("高清"));
        c.savePath = QStringLiteral("/videos");
        QVERIFY(LMROutputProfiles::profile(levelConfig(), c, Labels).recordPath.isEmpty());
        c.record = true;
        QCOMPARE(LMROutputProfiles::profile(levelConfig(), c, Labels).recordPath, QStringLiteral("/videos"));
    }

    // An empty "video" object alone does not make the configuration a profile layout. An "audio"
    // object with "channel" does, even though the level keys are still present.
    void emptyVideoObjectMeansLevels()
    {
        QJsonObject config = levelConfig();
        config.insert(QStringLiteral("video"), QJsonObject());
        QVERIFY(!LMROutputProfiles::isProfileLayout(config));
        config.insert(QStringLiteral("audio"), QJsonObject{{QStringLiteral("channel"), 1}});
        QVERIFY(LMROutputProfiles::isProfileLayout(config));
    }

    void unusableResolutionFallsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no star") << "1280x720";
        QTest::newRow("letters") << "abc*def";
        QTest::newRow("zero height") << "1280*0";
        QTest::newRow("negative") << "-5*720";
        QTest::newRow("empty") << "";
    }

    void unusableResolutionFallsBack()
    {
        // A zero or missing size would make every canvas computation divide by zero.
        QFETCH(QString, text);
        // The fixture's "video" is replaced with one built in code, so the resolution text can be
        // any string, including an empty one.
        QJsonObject config = json(R"({"video": {"mode": [{"name": "p"}]}})");
        QJsonObject mode{{QStringLiteral("name"), QStringLiteral("p")},
                         {QStringLiteral("resolution_h"), text}};
        QJsonObject video{{QStringLiteral("mode"), QJsonArray{mode}}};
        config.insert(QStringLiteral("video"), video);
        QCOMPARE(LMROutputProfiles::resolution(config, choice(QStringLiteral("p")), Labels),
                 QSize(1280, 720));
        QCOMPARE(LMROutputProfiles::profile(config, choice(QStringLiteral("p")), Labels).resolution,
                 QStringLiteral("1280*720"));
    }

    void advanced_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("fps");
        QTest::addColumn<QString>("gop");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<QString>("frameRate");
        QTest::addColumn<int>("keyframe");

        // 90 / 30 gives a keyframe interval of 3.
        QTest::newRow("all given") << "1920*1080"
                                   << "30"
                                   << "90"
                                   << "1920*1080"
                                   << "30" << 3;
        QTest::newRow("fps 0: no division") << "1920*1080"
                                            << "0"
                                            << "90"
                                            << "1920*1080"
                                            << "0" << 0;
        // Absent strings leave resolution, frame rate and keyframe interval exactly as they are in
        // the current profile.
        QTest::newRow("absent keys keep the current values")
            << QString() << QString() << QString() << "1280*720"
            << "20" << 2;
        // Without a new fps, gop is divided by the current frame rate: 100 / 20 = 5.
        QTest::newRow("gop uses the current frame rate") << QString() << QString() << "100"
                                                         << "1280*720"
                                                         << "20" << 5;
        // The unparsable size is ignored, but fps and gop still apply: 50 / 25 = 2.
        QTest::newRow("bad size keeps the current one") << "big"
                                                        << "25"
                                                        << "50"
                                                        << "1280*720"
                                                        << "25" << 2;
    }

    void advanced()
    {
        QFETCH(QString, size);
        QFETCH(QString, fps);
        QFETCH(QString, gop);

        // Every field of the current profile is set, so each one kept unchanged by advanced() can
        // be seen.
        LMROutputProfile current;
        current.resolution = QStringLiteral("1280*720");
        current.videoMode = 2;
        current.videoBitrate = 800;
        current.frameRate = QStringLiteral("20");
        current.keyframeInterval = 2;
        current.audioBitrate = 64;
        current.audioSampleRate = 44100;
        current.audioChannels = 2;
        current.recordPath = QStringLiteral("/rec");

        LMRAdvancedOutput adv;
        adv.outputSize = size;
        adv.frameRate = fps;
        adv.keyframeDistance = gop;
        // The bitrate and channel strings are parsed as numbers: "2500" becomes 2500 and "1"
        // becomes 1.
        adv.videoBitrate = QStringLiteral("2500");
        adv.audioChannels = QStringLiteral("1");

        const LMROutputProfile p = LMROutputProfiles::advanced(current, adv);
        QTEST(p.resolution, "resolution");
        QTEST(p.frameRate, "frameRate");
        QTEST(p.keyframeInterval, "keyframe");
        QCOMPARE(p.videoBitrate, 2500);
        QCOMPARE(p.audioChannels, 1);
        // Not part of the custom parameters: kept.
        QCOMPARE(p.audioBitrate, 64);
        QCOMPARE(p.audioSampleRate, 44100);
        QCOMPARE(p.videoMode, 2);
        QCOMPARE(p.recordPath, QStringLiteral("/rec"));
        QCOMPARE(p.recordMode, 2);
    }
};

// QTEST_APPLESS_MAIN is enough because the functions under test need no Qt application object.
QTEST_APPLESS_MAIN(TestOutputProfile)
#include "tst_outputprofile.moc"
