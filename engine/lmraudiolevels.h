#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>
#include <lmr/lmr.h>
#include <memory>

// One signal's levels in dBFS (LMR_LEVEL_FLOOR_DB for silence). peak and rms are what reaches the
// broadcast; inputPeak is what the device delivers before the program's volume and mute.
struct LMRSignalLevel
{
    int kind = LMR_LEVEL_AUX; // LMR_LEVEL_*
    QString name;             // a source's name; empty for the microphone and desktop audio
    float peak = LMR_LEVEL_FLOOR_DB;
    float rms = LMR_LEVEL_FLOOR_DB;
    float inputPeak = LMR_LEVEL_FLOOR_DB;
    bool muted = false;
    bool present = false; // the engine reported this signal
};

// Reads the engine's signal levels about 20 times a second, but only while something is
// connected to levelsChanged: nothing listening costs nothing.
class LMRAudioLevels : public QObject
{
    Q_OBJECT

public:
    static const int kIntervalMs = 50;
    // The broadcast's sound as a whole (what the output volume governs): the loudest signal
    // that reaches it; muted when every signal is muted.
    static const int kProgram = -1;

    explicit LMRAudioLevels(QObject *parent = nullptr);

    bool polling() const { return m_timer.isActive(); }
    QVector<LMRSignalLevel> levels() const { return m_levels; }
    // The last reading of one signal, LMR_LEVEL_* or kProgram (not present when the engine did
    // not report it).
    LMRSignalLevel level(int kind, const QString &name = QString()) const;
    // Calls show with that signal's level after every reading, while receiver lives.
    QMetaObject::Connection watch(QObject *receiver, int kind,
                                  std::function<void(const LMRSignalLevel &)> show);

public slots:
    // Takes one reading now (an engine that is not running reads as no signals).
    void sample();

signals:
    void levelsChanged(const QVector<LMRSignalLevel> &levels);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void didTick();

    QTimer m_timer;
    QVector<LMRSignalLevel> m_levels;
    std::unique_ptr<LMRAudioLevelList> m_buffer; // large (a name buffer per entry): off the stack
};

Q_DECLARE_METATYPE(LMRSignalLevel)
