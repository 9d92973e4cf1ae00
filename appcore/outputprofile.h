#pragma once

#include <QJsonObject>
#include <QSize>
#include <QString>

// What the user chose in the "Output" settings group.
struct LMROutputChoice
{
    QString quality;
    bool orientation = false; // portrait
    int aspect = 0;           // 0: 16:9, 1: 4:3
    bool record = false;
    QString savePath;
};

// The user-visible labels of the three quality levels (translated by the caller).
struct LMRQualityLabels
{
    QString uhd;
    QString hd;
    QString sd;
};

// The output profile as the engine takes it (settings kind 2). A null resolution or frame-rate text
// means "not given".
struct LMROutputProfile
{
    QString resolution;
    int videoMode = 0;
    int videoBitrate = 0;
    QString frameRate;
    int keyframeInterval = 0;
    int audioBitrate = 0;
    int audioSampleRate = 0;
    int audioChannels = 0;
    QString recordPath;
    int recordMode = 2;
};

// The custom push parameters of the "OutputAdv" group, as stored (texts); absent keys are null.
struct LMRAdvancedOutput
{
    QString videoBitrate;
    QString frameRate;
    QString keyframeDistance;
    QString audioBitrate;
    QString audioSampleRate;
    QString audioChannels;
    QString outputSize;
};

// Chooses resolution, frame rate, bitrates and audio format from the platform's live configuration.
// Two layouts exist: named profiles ("video"/"audio" objects) and three quality levels.
class LMROutputProfiles
{
public:
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;

    static bool isProfileLayout(const QJsonObject &liveConfig);
    // "ios_v" for portrait, else "pc_h2" for 4:3, else "pc_h".
    static QString profileKey(bool orientation, int aspect);
    // "high", "fluent" or "standard".
    static QString levelName(const QString &quality, const LMRQualityLabels &labels);

    // Output size and frame rate as shown to the user. With named profiles an unknown quality falls
    // back to the first profile.
    static QSize resolution(const QJsonObject &liveConfig, const LMROutputChoice &choice,
                            const LMRQualityLabels &labels, int *frameRate = nullptr);

    // The record handed to the engine. With named profiles an unknown quality falls back to the last
    // profile; its name is reported through adoptedQuality so the caller can store it.
    static LMROutputProfile profile(const QJsonObject &liveConfig, const LMROutputChoice &choice,
                                    const LMRQualityLabels &labels, QString *adoptedQuality = nullptr);

    // The last applied profile with the custom push parameters laid over it.
    static LMROutputProfile advanced(const LMROutputProfile &current, const LMRAdvancedOutput &adv);

    // Keyframe distance in frames to seconds; 0 (engine default) when the frame rate is not positive.
    static int keyframeInterval(int keyframeDistance, int frameRate);
    // "1280*720" to a size; an unusable text (missing part, not a number, not positive) gives an
    // invalid size.
    static QSize parseResolution(const QString &text);
    // 1 in the configuration means stereo; anything else mono.
    static int channelsFromConfig(int configValue) { return configValue == 1 ? 2 : 1; }
};
