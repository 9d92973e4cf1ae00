#pragma once

#include <QObject>
#include <QVector>

// Notices two microphone accidents while live, from the microphone's level readings (about 20 a
// second): talking into a microphone the program mutes, and a microphone that hears nothing at
// all. Each hint is given at most once a minute and can be switched off. Time comes with each
// reading (milliseconds on a steady clock), so tests drive it directly.
class LMRMicrophoneHints : public QObject
{
    Q_OBJECT

public:
    enum Hint {
        MutedWhileTalking, // muted in the program, but the device hears speech-like sound
        SilentMicrophone,  // not muted, but nothing above the silence floor for a minute
    };
    Q_ENUM(Hint)

    static constexpr float kSpeechDb = -40.f;        // input peak that counts as someone talking
    static constexpr float kSilenceDb = -60.f;       // below this the device hears nothing
    static constexpr qint64 kTalkingMs = 3000;       // talking for this long while muted
    static constexpr double kTalkingShare = 0.5;     // share of those readings with speech
    static constexpr qint64 kSilentMs = 60000;       // silent for this long while unmuted
    static constexpr qint64 kRepeatMs = 60000;       // a hint again at the earliest after this
    static constexpr qint64 kMaxReadingGapMs = 1000; // readings further apart start afresh

    explicit LMRMicrophoneHints(QObject *parent = nullptr);

    void setHintEnabled(Hint hint, bool enabled);
    bool hintEnabled(Hint hint) const;
    // Hints are only given while live; going live or off-air starts afresh.
    void setLive(bool live);
    bool live() const { return m_live; }

    // One reading: the peak the device delivers (dBFS, before the program's volume and mute) and
    // whether the program mutes the microphone.
    void addReading(qint64 atMs, float inputPeak, bool muted);

signals:
    // The hint is due now.
    void hintChanged(LMRMicrophoneHints::Hint hint);

private:
    struct Reading
    {
        qint64 atMs;
        bool speech;
    };
    void restart();
    bool mayRaise(Hint hint, qint64 atMs) const;
    void raise(Hint hint, qint64 atMs);

    bool m_live = false;
    bool m_enabled[2] = {true, true};
    qint64 m_lastRaisedMs[2] = {-1, -1};
    qint64 m_lastReadingMs = -1;
    QVector<Reading> m_mutedReadings; // the last kTalkingMs while muted
    qint64 m_mutedSinceMs = -1;       // start of the current muted stretch, -1 for none
    qint64 m_silentSinceMs = -1;      // start of the current unmuted silence, -1 for none
};
