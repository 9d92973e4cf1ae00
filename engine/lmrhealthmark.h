#pragma once

#include <QPointer>
#include <QPushButton>

class LMRStreamHealth;

// The small mark beside the live clock: green, yellow or red by the share of frames lost over the
// last minute, "Reconnecting" while the engine retries. Hovering or clicking shows the figures.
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

    QPointer<LMRStreamHealth> m_health;
};
