#pragma once

#include <QPointer>
#include <QPushButton>
#include <lmr/lmr.h>

class LMRStreamHealth;

// The small mark beside the live clock: green, yellow or red by the share of frames lost over the
// last minute, "Reconnecting" while the engine retries. Hovering or clicking shows the figures:
// the stream's, its bitrate while it adapts, and each extra destination's.
class LMRHealthMark : public QPushButton
{
    Q_OBJECT

public:
    explicit LMRHealthMark(QWidget *parent = nullptr);

    void setHealth(LMRStreamHealth *health);
    // The figures as the tooltip shows them.
    QString figuresText() const;
    // Style-sheet value of the "mark" property: "off", "good", "warning", "bad", "reconnecting".
    static QString markName(int mark);

public slots:
    void didChangedMark(int mark);
    void didClickedMark();

private:
    void refreshFigures();
    // "Live for ...", "Reconnecting: ..." for the stream or a destination.
    QString stateText(const LMROutputStats &stats) const;

    QPointer<LMRStreamHealth> m_health;
};
