#pragma once

#include <string>

struct obs_video_info;

namespace lmr {

// Video format the composition runs at. Composition happens at the output size.
struct VideoFormat
{
    int width = 1280;
    int height = 720;
    int fpsNum = 20;
    int fpsDen = 1;
    bool operator==(const VideoFormat &o) const
    {
        return width == o.width && height == o.height && fpsNum == o.fpsNum && fpsDen == o.fpsDen;
    }
    bool operator!=(const VideoFormat &o) const { return !(*this == o); }
};

struct AudioFormat
{
    int sampleRate = 44100;
    int channels = 2;
    bool operator==(const AudioFormat &o) const
    {
        return sampleRate == o.sampleRate && channels == o.channels;
    }
    bool operator!=(const AudioFormat &o) const { return !(*this == o); }
};

// Owns libobs' process-wide state: the X connection it draws through, start-up, module loading,
// video and audio resets and shut-down.
class ObsRuntime
{
public:
    // Starts libobs with the given formats. Returns false (with a reason in lastError()) when the
    // X display cannot be opened, graphics cannot start or a required module fails to load.
    // moduleConfigDir: where plugins keep their settings (used by the first start of the process).
    bool start(const VideoFormat &video, const AudioFormat &audio, const std::string &moduleConfigDir);
    // Ends an engine session; libobs itself keeps running until shutdown().
    void stop();
    // Ends libobs for good (process exit).
    void shutdown();
    bool running() const { return m_running; }

    // Fails while an output is active (libobs refuses resets then).
    bool resetVideo(const VideoFormat &video);
    bool resetAudio(const AudioFormat &audio);

    const VideoFormat &video() const { return m_video; }
    const AudioFormat &audio() const { return m_audio; }
    const std::string &lastError() const { return m_error; }

    // The X connection libobs uses (never shared with the toolkit: libobs consumes its events).
    static void *display();

private:
    bool loadModules();

    bool m_started = false;
    bool m_running = false;
    VideoFormat m_video;
    AudioFormat m_audio;
    std::string m_error;
};

} // namespace lmr
