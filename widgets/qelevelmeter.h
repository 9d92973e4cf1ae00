#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

// A compact sound level meter: the signal's RMS as a bar and its peak as a mark, over -60..0 dBFS.
// The mark falls slowly, as the eye follows it. A muted signal shows what the device hears in
// the muted colour, so a muted microphone that hears someone still moves. Colours come from the
// style sheet (qproperty-barColor, loudColor, mutedColor, peakColor; the track is the background).
class QELevelMeter : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor barColor MEMBER m_barColor)
    Q_PROPERTY(QColor loudColor MEMBER m_loudColor)
    Q_PROPERTY(QColor mutedColor MEMBER m_mutedColor)
    Q_PROPERTY(QColor peakColor MEMBER m_peakColor)
    Q_PROPERTY(bool muted READ muted)

public:
    static constexpr float kFloorDb = -60.f;
    static constexpr float kLoudDb = -9.f;          // above this the bar turns to the loud colour
    static constexpr float kFallDbPerSecond = 24.f; // the peak mark falls no faster than this
    using Clock = std::function<qint64()>;

    explicit QELevelMeter(QWidget *parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // A signal's levels (dBFS): after the program's volume and mute, and what the device hears.
    void setSignal(float peakDb, float rmsDb, float inputPeakDb, bool muted);
    // No signal at all (no device, engine stopped).
    void clear();

    float shownPeakDb() const { return m_peakDb; }
    float shownRmsDb() const { return m_rmsDb; }
    bool muted() const { return m_muted; }
    // Share of the meter's length for a level: 0 at the floor and below, 1 at 0 dBFS.
    static double fraction(float db);

    void setClock(Clock clock) { m_now = std::move(clock); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    Clock m_now;
    float m_peakDb = kFloorDb;
    float m_rmsDb = kFloorDb;
    bool m_muted = false;
    float m_heldPeakDb = kFloorDb; // the last peak the mark rose to
    qint64 m_peakAtMs = -1;        // when it did
    QColor m_barColor{0x3C, 0xC8, 0x6E};
    QColor m_loudColor{0xF0, 0x5A, 0x3C};
    QColor m_mutedColor{0x99, 0x99, 0x99};
    QColor m_peakColor{0x33, 0x33, 0x33};
};
