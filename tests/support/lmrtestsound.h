#pragma once

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <sys/types.h>
#include <thread>

// A sound server of the test's own: a PulseAudio daemon in a fresh runtime folder with a silent
// speaker (the default sink) and a microphone "lmr_test_mic" that hears what the test plays.
// start() points this process's PulseAudio clients at it (PULSE_SERVER and friends), so the
// engine's capture uses it and never the user's own server. The daemon and the player are this
// process's children and die with it.
class LMRTestSoundServer
{
public:
    enum Signal {
        Silence,
        Tone,  // 1 kHz sine, peak -20 dBFS (RMS about -23 dBFS)
        Noise, // white noise, RMS -30 dBFS
    };

    static constexpr const char *kMicrophone = "lmr_test_mic";

    LMRTestSoundServer() = default;
    ~LMRTestSoundServer();
    LMRTestSoundServer(const LMRTestSoundServer &) = delete;
    LMRTestSoundServer &operator=(const LMRTestSoundServer &) = delete;

    // Starts the daemon and a player feeding the microphone silence; false (see error()) when
    // either does not come up.
    bool start();
    void stop();
    // From now on the microphone hears this (within about 0.2 s).
    void play(Signal signal) { m_signal.store(signal); }
    QString error() const { return m_error; }
    QString serverAddress() const;

private:
    bool waitForServer(int timeoutMs);
    void feed(int fd);

    QTemporaryDir m_dir;
    QString m_error;
    pid_t m_daemon = -1;
    pid_t m_player = -1;
    std::thread m_feeder;
    std::atomic<int> m_signal{Silence};
    std::atomic<bool> m_stopping{false};
};
