// The output profile (size, rate, audio format, encoding), the stream target and the outputs.
#include "outputcontrol.h"

#include "bounds.h"
#include "enginecalls.h"
#include "seiencoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lmr {

namespace {

// Accepts "W*H" or "WxH" with both sides positive, each side no larger than the smaller of the
// output cap and the graphics texture limit, and the area, computed in 64 bits so it cannot
// overflow, within the pixel cap. For example, "1920x1080" yields 1920 and 1080. On failure the
// outputs are left untouched.
bool parseSize(const char *text, int *w, int *h)
{
    if (!text)
        return false;
    int a = 0, b = 0;
    const int side = std::min(bounds::kMaxOutputSide, bounds::maxTextureSide());
    if ((std::sscanf(text, "%d*%d", &a, &b) == 2 || std::sscanf(text, "%dx%d", &a, &b) == 2) && a > 0 &&
        b > 0 && a <= side && b <= side && static_cast<long long>(a) * b <= bounds::kMaxOutputPixels) {
        *w = a;
        *h = b;
        return true;
    }
    return false;
}

// The whole text must be a number, since a trailing character fails the end check. The negated
// comparison also rejects NaN. Whole rates become n/1, and others become thousandths, so "29.97"
// gives 29970/1000.
bool parseFps(const char *text, int *num, int *den)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    double fps = std::strtod(text, &end);
    if (end == text || *end || !(fps >= bounds::kMinFps) || fps > bounds::kMaxFps)
        return false;
    if (std::fabs(fps - std::round(fps)) < 1e-6) {
        *num = static_cast<int>(std::lround(fps));
        *den = 1;
    } else {
        *num = static_cast<int>(std::lround(fps * 1000));
        *den = 1000;
    }
    return true;
}

// Clears the lowest bit with a floor of 2, so 1281 becomes 1280 and 1 becomes 2.
int evenDown(int v)
{
    return std::max(2, v & ~1);
}

} // namespace

OutputControl::OutputControl(EngineState &state, SceneHost &host) : m_s(state), m_host(host)
{
}

OutputControl::~OutputControl() = default;

void OutputControl::emitEvent(int type, int code)
{
    // The callback and its user pointer are read once, so the test and the call use the same pair.
    LMREventCallback cb = m_s.eventCb;
    void *user = m_s.user;
    if (cb)
        cb(user, type, code);
}

int OutputControl::setNewSettings(int kind, const void *record)
{
    if (!record)
        return LMR_ERROR_INVALID_ARGUMENT;
    // A stream record is stored for later sessions and handed straight to any live outputs. A
    // server or key over its limit refuses the record.
    if (kind == LMR_SETTINGS_STREAM) {
        auto r = static_cast<const LMRStreamSettings *>(record);
        if (str(r->server).size() > LMR_MAX_STREAM_SERVER_BYTES ||
            str(r->key).size() > LMR_MAX_STREAM_KEY_BYTES)
            return LMR_ERROR_INVALID_ARGUMENT;
        m_server = str(r->server);
        m_key = str(r->key);
        m_targetGiven = true;
        if (m_outputs)
            m_outputs->setTarget(m_server, m_key);
        return LMR_OK;
    }
    if (kind != LMR_SETTINGS_OUTPUT)
        return LMR_ERROR_INVALID_ARGUMENT;

    auto r = static_cast<const LMROutputSettings *>(record);
    // NULL or empty texts and 0 numbers keep the current value; anything else out of range
    // refuses the whole record.
    auto given = [](const char *t) { return t && *t; };
    // A frame rate of "0" (a live configuration without one) keeps the current rate as 0 does.
    const bool fpsGiven = given(r->frameRate) && std::strtod(r->frameRate, nullptr) != 0.0;
    // 0 means "not given". Any other value must lie in [lo, hi], so a sample rate of 44100 passes
    // and 4000 refuses the record.
    auto within = [](int v, int lo, int hi) { return v == 0 || (v >= lo && v <= hi); };
    int w = 0, h = 0, num = 0, den = 0;
    if ((given(r->resolution) && !parseSize(r->resolution, &w, &h)) ||
        (fpsGiven && !parseFps(r->frameRate, &num, &den)) || !within(r->videoMode, 1, 2) ||
        !within(r->videoBitrate, 1, bounds::kMaxVideoBitrate) ||
        !within(r->keyframeInterval, 1, bounds::kMaxKeyframeSeconds) ||
        !within(r->audioBitrate, 1, bounds::kMaxAudioBitrate) || !within(r->audioSampleRate, 8000, 192000) ||
        !within(r->audioChannels, 1, 2) || !bounds::validUtf8(r->recordPath) ||
        str(r->recordPath).size() > bounds::kMaxPathBytes)
        return LMR_ERROR_INVALID_ARGUMENT;
    OutputProfile p = m_profile;
    // Odd sizes are rounded down to even, so "1921x1081" is stored as 1920x1080.
    if (w > 0 && h > 0) {
        p.width = evenDown(w);
        p.height = evenDown(h);
    }
    if (num > 0) {
        p.fpsNum = num;
        p.fpsDen = den;
    }
    if (r->videoMode)
        p.encode.videoMode = r->videoMode;
    if (r->videoBitrate)
        p.encode.videoBitrate = r->videoBitrate;
    if (r->keyframeInterval)
        p.encode.keyframeSeconds = r->keyframeInterval;
    if (r->audioBitrate)
        p.encode.audioBitrate = r->audioBitrate;
    if (r->audioSampleRate)
        p.audio.sampleRate = r->audioSampleRate;
    if (r->audioChannels)
        p.audio.channels = r->audioChannels;
    // The record path and mode are always replaced, unlike the fields above, which keep their
    // value when given 0.
    p.encode.recordFolder = str(r->recordPath);
    p.encode.recordMode = r->recordMode;
    m_profile = p;
    m_profileDirty = true;
    // The profile is applied at once only when no output runs. Otherwise it stays dirty until the
    // next stream or recording start, or the next session.
    if (m_outputs && !m_outputs->anyActive())
        applyPendingProfile();
    return LMR_OK;
}

// A profile size wins. Otherwise the canvas is scaled by k, the largest factor up to 1 that keeps
// the area within the pixel cap and each side within the side cap. A canvas that already fits
// keeps its size, made even, and a zero side comes out as 2.
VideoFormat OutputControl::wantedVideo() const
{
    VideoFormat v;
    if (m_profile.width > 0 && m_profile.height > 0) {
        v.width = m_profile.width;
        v.height = m_profile.height;
    } else {
        // Following the canvas (a coordinate space of any shape): composed no larger than an
        // output profile could ask for.
        double w = m_s.canvasW, h = m_s.canvasH;
        double k = std::min({1.0, std::sqrt(static_cast<double>(bounds::kMaxOutputPixels) / (w * h)),
                             bounds::kMaxOutputSide / w, bounds::kMaxOutputSide / h});
        v.width = evenDown(static_cast<int>(w * k));
        v.height = evenDown(static_cast<int>(h * k));
    }
    v.fpsNum = m_profile.fpsNum;
    v.fpsDen = m_profile.fpsDen;
    return v;
}

void OutputControl::startSession()
{
    // Each session gets a new Outputs object, whose events go through emitEvent. The target,
    // destinations and adaptive flag kept here are replayed into it.
    m_outputs.reset(new Outputs([this](int type, int code) { emitEvent(type, code); }));
    if (m_targetGiven)
        m_outputs->setTarget(m_server, m_key);
    m_outputs->setDestinations(m_destinations);
    if (m_adaptive)
        m_outputs->setAdaptive(true);
    if (m_profileDirty) {
        // A profile given before the start: libobs already runs at its size and rate.
        canvasFromOutput();
        m_outputs->setEncodeSettings(m_profile.encode);
        m_profileDirty = false;
    }
}

void OutputControl::shutdownOutputs()
{
    if (m_outputs)
        m_outputs->shutdown();
}

// Outputs are stopped before the object is destroyed, then every setting returns to its default.
void OutputControl::endSession()
{
    shutdownOutputs();
    m_outputs.reset();
    m_profile = OutputProfile();
    m_profileDirty = false;
    m_targetGiven = false;
    m_server.clear();
    m_key.clear();
    m_adaptive = false;
    m_destinations.clear();
}

// Applies only with a fixed profile size. The canvas becomes 1080 high, with its width following
// the output's aspect ratio, so 1280x720 gives 1920 and 1000x1000 gives 1080.
void OutputControl::canvasFromOutput()
{
    const VideoFormat &v = m_s.runtime.video();
    if (m_profile.width > 0 && m_profile.height > 0) {
        m_s.canvasH = 1080;
        m_s.canvasW = static_cast<int>(1080.0f * static_cast<float>(v.width) / static_cast<float>(v.height));
    }
}

// Returns true when nothing is pending. While an output is active, or is not released within 3000
// ms, it returns false and keeps the profile dirty for a later try.
bool OutputControl::applyPendingProfile()
{
    if (!m_profileDirty)
        return true;
    if (m_outputs->anyActive() || !m_outputs->waitUntilReleased(3000))
        return false;
    bool ok = true;
    // Audio goes first, by shutting the outputs down and rebuilding the scene around the reset. A
    // refused format falls back to the running one, so it is not retried.
    if (m_profile.audio != m_s.runtime.audio()) {
        m_outputs->shutdown();
        ok = m_host.rebuildSceneAround([this] {
            if (m_s.runtime.resetAudio(m_profile.audio))
                return true;
            blog(LOG_WARNING, "audio format %d Hz/%d ch refused", m_profile.audio.sampleRate,
                 m_profile.audio.channels);
            m_profile.audio = m_s.runtime.audio();
            return false;
        });
    }
    VideoFormat v = wantedVideo();
    if (v != m_s.runtime.video()) {
        if (m_s.runtime.resetVideo(v)) {
            canvasFromOutput();
            m_host.canvasChanged();
        } else {
            ok = false;
        }
    }
    // Encode settings are applied, and the dirty flag is cleared, even when a format reset failed.
    m_outputs->setEncodeSettings(m_profile.encode);
    m_profileDirty = false;
    return ok;
}

int OutputControl::startStreaming()
{
    if (m_outputs->streaming())
        return LMR_ERROR_STATE;
    // The result is not checked, so the stream starts at whatever format libobs is running.
    applyPendingProfile();
    // Timed data belongs to the stream it was given for.
    clearSei();
    return m_outputs->startStreaming();
}

void OutputControl::stopStreaming()
{
    if (m_outputs)
        m_outputs->stopStreaming();
    clearSei();
}

int OutputControl::startRecording()
{
    if (m_outputs->recording())
        return LMR_ERROR_STATE;
    applyPendingProfile();
    return m_outputs->startRecording();
}

void OutputControl::stopRecording()
{
    if (m_outputs)
        m_outputs->stopRecording();
}

int OutputControl::outputStats(int output, LMROutputStats *stats)
{
    // Only the stream and recording outputs have stats here.
    if (!stats || (output != LMR_EVENT_TYPE_STREAM && output != LMR_EVENT_TYPE_RECORD))
        return LMR_ERROR_INVALID_ARGUMENT;
    return m_outputs->stats(output, stats) ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
}

int OutputControl::setAdaptiveBitrate(bool on)
{
    // The flag is kept so that the next session starts with it too.
    m_adaptive = on;
    if (m_outputs)
        m_outputs->setAdaptive(on);
    return LMR_OK;
}

int OutputControl::bitrateStats(LMRBitrateStats *stats)
{
    if (!stats)
        return LMR_ERROR_INVALID_ARGUMENT;
    m_outputs->bitrateStats(stats);
    return LMR_OK;
}

int OutputControl::setDestinations(const LMRDestination *list, int count)
{
    if (count < 0 || count > LMR_MAX_DESTINATIONS || (count > 0 && !list))
        return LMR_ERROR_INVALID_ARGUMENT;
    std::vector<DestinationTarget> targets;
    for (int i = 0; i < count; ++i) {
        DestinationTarget t;
        t.server = str(list[i].server);
        t.key = str(list[i].key);
        t.enabled = list[i].enabled != 0;
        const bool scheme = t.server.compare(0, 7, "rtmp://") == 0 || t.server.compare(0, 8, "rtmps://") == 0;
        if (!scheme || t.server.size() <= 8 || t.server.size() > LMR_MAX_STREAM_SERVER_BYTES ||
            t.key.size() > LMR_MAX_STREAM_KEY_BYTES)
            return LMR_ERROR_INVALID_ARGUMENT;
        targets.push_back(t);
    }
    // The whole list is checked first, but it can only replace the current one while no stream
    // runs.
    if (m_outputs && m_outputs->streaming())
        return LMR_ERROR_STATE;
    m_destinations = targets;
    if (m_outputs)
        m_outputs->setDestinations(targets);
    return LMR_OK;
}

int OutputControl::destinationStats(int index, LMROutputStats *stats)
{
    // The index is only bounded here; Outputs reports whether that slot exists.
    if (!stats || index < 0 || index >= LMR_MAX_DESTINATIONS)
        return LMR_ERROR_INVALID_ARGUMENT;
    return m_outputs->destinationStats(index, stats) ? LMR_OK : LMR_ERROR_INVALID_ARGUMENT;
}

std::string OutputControl::recordingPath() const
{
    return m_outputs ? m_outputs->recordingPath() : std::string();
}

int OutputControl::handleSei(const char *data, int length, int expirySeconds)
{
    // Timed data is accepted only while a stream runs.
    if (!m_outputs->streaming())
        return LMR_ERROR_STATE;
    return submitSei(data, length, expirySeconds);
}

void OutputControl::videoInfo(int *canvasW, int *canvasH, int *outW, int *outH) const
{
    const VideoFormat &v = m_s.runtime.video();
    // All four values are 0 before initialization. When the output follows the canvas, the canvas
    // size is reported as the output size.
    bool on = m_s.initialized;
    if (canvasW)
        *canvasW = on ? m_s.canvasW : 0;
    if (canvasH)
        *canvasH = on ? m_s.canvasH : 0;
    if (outW)
        *outW = on ? (m_profile.width > 0 ? v.width : m_s.canvasW) : 0;
    if (outH)
        *outH = on ? (m_profile.height > 0 ? v.height : m_s.canvasH) : 0;
}

} // namespace lmr
