/*
 * Turns the platform's live configuration and the user's output choice into either a displayed
 * size and frame rate or the full profile record for the engine. Each public entry first tells the
 * two layouts apart with isProfileLayout. The named-profile layout keeps a top-level "video"
 * object whose "mode" array is searched by quality name. The level layout keeps "high", "fluent"
 * or "standard" objects whose members are keyed by orientation and aspect. Missing values fall
 * back to the constants below, and advanced lays stored custom texts over an earlier profile,
 * keeping each field whose text is not a number.
 */
#include "outputprofile.h"

#include <QJsonArray>
#include <QStringList>

namespace {

// Fallbacks for members that are missing or not numbers: a frame rate for each layout, the video
// and audio bitrates, and the sample rate.
constexpr int DefaultProfileFrameRate = 20;
constexpr int DefaultLevelFrameRate = 30;
constexpr int DefaultVideoBitrate = 800;
constexpr int DefaultAudioBitrate = 64;
constexpr int DefaultSampleRate = 44100;

// Picks the member of a named profile that holds its resolution text; portrait is checked before
// aspect, so a portrait 4:3 choice still reads "resolution_v".
QString profileResolutionKey(const LMROutputChoice &choice)
{
    if (choice.orientation)
        return QStringLiteral("resolution_v");
    if (choice.aspect == 1)
        return QStringLiteral("resolution_h2");
    return QStringLiteral("resolution_h");
}

// The named profile for the quality; -1 when none matches.
int findProfile(const QJsonArray &modes, const QString &quality)
{
    // Names are compared exactly; when names repeat, the first one wins.
    for (int i = 0; i < modes.size(); ++i) {
        if (modes.at(i).toObject().value(QStringLiteral("name")).toString() == quality)
            return i;
    }
    return -1;
}

// The resolution text, replaced by the default size when it does not describe a usable size.
QString usableResolution(const QString &text)
{
    // A text such as "abc" or "0*720" parses as invalid and becomes "1280*720"; a valid text is
    // rewritten in the same form, so " 1920 * 1080 " becomes "1920*1080".
    QSize size = LMROutputProfiles::parseResolution(text);
    if (!size.isValid())
        size = QSize(LMROutputProfiles::DefaultWidth, LMROutputProfiles::DefaultHeight);
    return QStringLiteral("%1*%2").arg(size.width()).arg(size.height());
}

// Holds the two halves of a level object and the member key that selects the value for the current
// orientation and aspect.
struct Level
{
    QJsonObject video;
    QJsonObject audio;
    QString key;
};

// The level is picked by quality label: the sd label reads liveConfig["fluent"], and any label
// matching neither uhd nor sd reads "standard". A missing level gives empty objects, so every
// later lookup falls back.
Level levelFor(const QJsonObject &liveConfig, const LMROutputChoice &choice, const LMRQualityLabels &labels)
{
    const QJsonObject level =
        liveConfig.value(LMROutputProfiles::levelName(choice.quality, labels)).toObject();
    return {level.value(QStringLiteral("video")).toObject(), level.value(QStringLiteral("audio")).toObject(),
            LMROutputProfiles::profileKey(choice.orientation, choice.aspect)};
}

// Reads group[member][key] as an int, e.g. video.fps.pc_h; the fallback applies when any step is
// missing or not a number.
int keyedInt(const QJsonObject &group, const char *member, const QString &key, int fallback)
{
    return group.value(QLatin1String(member)).toObject().value(key).toInt(fallback);
}

} // namespace

// When "video" and "audio" are both empty or not objects, the config counts as the level layout,
// even if it has other members.
bool LMROutputProfiles::isProfileLayout(const QJsonObject &liveConfig)
{
    const QJsonValue video = liveConfig.value(QStringLiteral("video"));
    const QJsonValue audio = liveConfig.value(QStringLiteral("audio"));
    return (video.isObject() && !video.toObject().isEmpty()) ||
           (audio.isObject() && !audio.toObject().isEmpty());
}

QString LMROutputProfiles::profileKey(bool orientation, int aspect)
{
    if (orientation)
        return QStringLiteral("ios_v");
    if (aspect == 1)
        return QStringLiteral("pc_h2");
    return QStringLiteral("pc_h");
}

QString LMROutputProfiles::levelName(const QString &quality, const LMRQualityLabels &labels)
{
    if (quality == labels.uhd)
        return QStringLiteral("high");
    if (quality == labels.sd)
        return QStringLiteral("fluent");
    return QStringLiteral("standard");
}

QSize LMROutputProfiles::resolution(const QJsonObject &liveConfig, const LMROutputChoice &choice,
                                    const LMRQualityLabels &labels, int *frameRate)
{
    QString text;
    int fps = 0;
    // With no configuration the size is the default and the reported frame rate stays 0.
    if (liveConfig.isEmpty()) {
        text = QStringLiteral("%1*%2").arg(DefaultWidth).arg(DefaultHeight);
    } else if (isProfileLayout(liveConfig)) {
        const QJsonObject video = liveConfig.value(QStringLiteral("video")).toObject();
        fps = video.value(QStringLiteral("frame_rate")).toInt(DefaultProfileFrameRate);
        const QJsonArray modes = video.value(QStringLiteral("mode")).toArray();
        const int index = findProfile(modes, choice.quality);
        // An unknown quality reads the first entry. For an empty array, at() gives an undefined
        // value, so the text is empty and the default size results.
        const QJsonObject mode = modes.at(index < 0 ? 0 : index).toObject();
        text = mode.value(profileResolutionKey(choice)).toString();
    } else {
        const Level level = levelFor(liveConfig, choice, labels);
        text =
            level.video.value(QStringLiteral("encoding_resolution")).toObject().value(level.key).toString();
        // Falls back to 30 when the level has no fps for this key.
        fps = keyedInt(level.video, "fps", level.key, DefaultLevelFrameRate);
    }
    // The frame rate is written even when the size falls back to the default.
    if (frameRate)
        *frameRate = fps;
    const QSize size = parseResolution(text);
    return size.isValid() ? size : QSize(DefaultWidth, DefaultHeight);
}

LMROutputProfile LMROutputProfiles::profile(const QJsonObject &liveConfig, const LMROutputChoice &choice,
                                            const LMRQualityLabels &labels, QString *adoptedQuality)
{
    LMROutputProfile p;
    if (liveConfig.isEmpty()) {
        // Nothing known yet: the engine keeps its own values for everything but the recording.
    } else if (isProfileLayout(liveConfig)) {
        const QJsonObject video = liveConfig.value(QStringLiteral("video")).toObject();
        const QJsonObject audio = liveConfig.value(QStringLiteral("audio")).toObject();
        const QJsonArray modes = video.value(QStringLiteral("mode")).toArray();
        int index = findProfile(modes, choice.quality);
        // Only here is the fallback reported. For example, a quality absent from modes named A, B
        // and C adopts C and reports that name through adoptedQuality. With an empty array nothing
        // is adopted and index stays -1.
        if (index < 0 && !modes.isEmpty()) {
            index = modes.size() - 1;
            if (adoptedQuality)
                *adoptedQuality = modes.at(index).toObject().value(QStringLiteral("name")).toString();
        }
        const QJsonObject mode = modes.at(index < 0 ? 0 : index).toObject();
        p.resolution = usableResolution(mode.value(profileResolutionKey(choice)).toString());
        p.videoMode = 2;
        p.videoBitrate = mode.value(QStringLiteral("rate")).toInt(DefaultVideoBitrate);
        p.frameRate =
            QString::number(video.value(QStringLiteral("frame_rate")).toInt(DefaultProfileFrameRate));
        // Named profiles carry no keyframe distance, so 0 leaves the engine's default; the audio
        // bitrate is always the fixed default in this layout.
        p.keyframeInterval = 0;
        p.audioBitrate = DefaultAudioBitrate;
        p.audioSampleRate = audio.value(QStringLiteral("sampling_rate")).toInt(DefaultSampleRate);
        // Channel value 1 maps to 2 (stereo); a missing member reads 0 and gives mono.
        p.audioChannels = channelsFromConfig(audio.value(QStringLiteral("channel")).toInt());
    } else {
        const Level level = levelFor(liveConfig, choice, labels);
        p.resolution = usableResolution(
            level.video.value(QStringLiteral("encoding_resolution")).toObject().value(level.key).toString());
        p.videoMode = 2;
        const int fps = keyedInt(level.video, "fps", level.key, DefaultLevelFrameRate);
        p.frameRate = QString::number(fps);
        const QJsonObject range =
            level.video.value(QStringLiteral("rate_range")).toObject().value(level.key).toObject();
        // The bitrate is the midpoint of the keyed range: min 800 and max 1200 give 1000. A
        // missing range gives 0.
        p.videoBitrate =
            (range.value(QStringLiteral("min")).toInt() + range.value(QStringLiteral("max")).toInt()) / 2;
        // GOP in frames becomes seconds at the level's frame rate: 60 at 30 fps gives 2. A missing
        // gop gives 0.
        p.keyframeInterval = keyframeInterval(keyedInt(level.video, "gop", level.key, 0), fps);
        p.audioBitrate = keyedInt(level.audio, "rate", level.key, DefaultAudioBitrate);
        p.audioSampleRate = keyedInt(level.audio, "sampling_rate", level.key, DefaultSampleRate);
        p.audioChannels = channelsFromConfig(keyedInt(level.audio, "sound_channel", level.key, 0));
    }
    // Applies in every layout, including the empty one: the record path is set only while
    // recording is chosen and is null otherwise.
    p.recordPath = choice.record ? choice.savePath : QString();
    p.recordMode = 2;
    return p;
}

LMROutputProfile LMROutputProfiles::advanced(const LMROutputProfile &current, const LMRAdvancedOutput &adv)
{
    // An empty, null or non-numeric text keeps the current value.
    auto number = [](const QString &text, int fallback) {
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok ? v : fallback;
    };
    LMROutputProfile p = current;
    // An unusable size text keeps the current resolution.
    const QSize size = parseResolution(adv.outputSize);
    if (size.isValid())
        p.resolution = QStringLiteral("%1*%2").arg(size.width()).arg(size.height());
    bool fpsGiven = false;
    const int givenFps = adv.frameRate.toInt(&fpsGiven);
    if (fpsGiven)
        p.frameRate = QString::number(givenFps);
    // Keyframe seconds need a frame rate: the given one if numeric, else the current text. A null
    // current text reads 0, which gives an interval of 0.
    const int fps = fpsGiven ? givenFps : current.frameRate.toInt();
    p.videoBitrate = number(adv.videoBitrate, current.videoBitrate);
    bool gopGiven = false;
    const int gop = adv.keyframeDistance.toInt(&gopGiven);
    // Without a keyframe text the current interval stays, even when only the frame rate changed.
    if (gopGiven)
        p.keyframeInterval = keyframeInterval(gop, fps);
    p.audioBitrate = number(adv.audioBitrate, current.audioBitrate);
    p.audioSampleRate = number(adv.audioSampleRate, current.audioSampleRate);
    p.audioChannels = number(adv.audioChannels, current.audioChannels);
    return p;
}

int LMROutputProfiles::keyframeInterval(int keyframeDistance, int frameRate)
{
    // Integer division truncates: 45 frames at 30 fps gives 1.
    return frameRate > 0 ? keyframeDistance / frameRate : 0;
}

QSize LMROutputProfiles::parseResolution(const QString &text)
{
    // Only '*' separates the parts, so "1280x720" is one part and invalid; spaces around either
    // number are trimmed.
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() == 2) {
        bool okW = false;
        bool okH = false;
        const int w = parts.at(0).trimmed().toInt(&okW);
        const int h = parts.at(1).trimmed().toInt(&okH);
        if (okW && okH && w > 0 && h > 0)
            return QSize(w, h);
    }
    return QSize();
}
