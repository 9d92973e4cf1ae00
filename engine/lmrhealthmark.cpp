/*
 * Shows an LMRStreamHealth as a small button whose look comes from a style-sheet property and
 * whose tooltip lists the latest figures. setHealth subscribes to the health object's markChanged
 * and sampleAdded signals. A mark change rewrites the property, the text and the visibility, then
 * restyles the button. A new sample only rebuilds the tooltip. figuresText builds its lines from
 * the latest sample: the stream's state and totals, the adapting bitrate, the lost share,
 * destinations that are not stopped, the recording while it runs, and CPU.
 */
#include "lmrhealthmark.h"

#include "lmrstreamhealth.h"

#include <QStyle>
#include <QToolTip>
#include <QVariant>

namespace {

// Binary megabytes with one decimal: 1572864 bytes gives "1.5".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Zero-padded hh:mm:ss with hours not wrapped: 3725000 ms gives "01:02:05", and 100 hours gives
// "100:00:00".
QString clockText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QString("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

LMRHealthMark::LMRHealthMark(QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("buttonHealth"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, &LMRHealthMark::didClickedMark);
    // The button starts hidden, as "off", until a health object is set.
    didChangedMark(LMRStreamHealth::Off);
}

void LMRHealthMark::setHealth(LMRStreamHealth *health)
{
    // This drops every connection from the previous health object to this button, so its marks and
    // samples stop arriving.
    if (m_health)
        disconnect(m_health, nullptr, this, nullptr);
    m_health = health;
    // A null health turns the mark off. m_health is a QPointer, so a deleted health object also
    // reads as null in figuresText.
    if (!m_health) {
        didChangedMark(LMRStreamHealth::Off);
        return;
    }
    connect(m_health, &LMRStreamHealth::markChanged, this, &LMRHealthMark::didChangedMark);
    connect(m_health, &LMRStreamHealth::sampleAdded, this, &LMRHealthMark::refreshFigures);
    // The current mark is taken at once, without waiting for the next change.
    didChangedMark(m_health->mark());
}

QString LMRHealthMark::markName(int mark)
{
    switch (mark) {
    case LMRStreamHealth::Good:
        return QStringLiteral("good");
    case LMRStreamHealth::Warning:
        return QStringLiteral("warning");
    case LMRStreamHealth::Bad:
        return QStringLiteral("bad");
    case LMRStreamHealth::Reconnecting:
        return QStringLiteral("reconnecting");
    // Off and any unknown value map to "off".
    default:
        return QStringLiteral("off");
    }
}

void LMRHealthMark::didChangedMark(int mark)
{
    // Style-sheet property selectors are not re-evaluated on their own when a property changes;
    // the unpolish and polish below force the restyle.
    setProperty("mark", markName(mark));
    // Only reconnecting shows text; the other marks rely on the style alone.
    setText(mark == LMRStreamHealth::Reconnecting ? tr("Reconnecting") : QString());
    setVisible(mark != LMRStreamHealth::Off);
    style()->unpolish(this);
    style()->polish(this);
    refreshFigures();
}

void LMRHealthMark::didClickedMark()
{
    // A click shows the figures right away, just below the button's bottom-left corner.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), figuresText(), this);
}

void LMRHealthMark::refreshFigures()
{
    setToolTip(figuresText());
    // An open tooltip under the mouse is refreshed in place, so the figures keep moving while it
    // is hovered.
    if (QToolTip::isVisible() && underMouse())
        QToolTip::showText(QCursor::pos(), toolTip(), this);
}

QString LMRHealthMark::stateText(const LMROutputStats &st) const
{
    switch (st.state) {
    case LMR_OUTPUT_CONNECTING:
        return tr("Connecting");
    case LMR_OUTPUT_LIVE:
        return tr("Live for %1").arg(clockText(st.connectedMs));
    case LMR_OUTPUT_RECONNECTING:
        // The delay is shown in seconds with one decimal: 2500 ms gives "2.5".
        return tr("Reconnecting: attempt %1, next in %2 s")
            .arg(st.reconnectAttempt)
            .arg(QString::number(st.reconnectDelayMs / 1000.0, 'f', 1));
    default:
        return tr("Stopped");
    }
}

QString LMRHealthMark::figuresText() const
{
    // This applies before the first sample, or when no health object is set.
    if (!m_health || !m_health->hasSample())
        return tr("No figures yet");
    const LMRHealthSample &s = m_health->latest();
    const LMROutputStats &st = s.stream;
    QStringList lines;
    lines << tr("Stream: %1").arg(stateText(st));
    lines << tr("Sent: %1 MB at %2 kbit/s").arg(megabytes(st.bytesSent)).arg(st.bitrateKbps);
    // With chosenKbps at 0 the bitrate line is left out.
    if (s.bitrate.chosenKbps > 0) {
        QString bitrate =
            tr("Video bitrate: %1 of %2 kbit/s").arg(s.bitrate.currentKbps).arg(s.bitrate.chosenKbps);
        // At the floor takes precedence over plain adapting.
        if (s.bitrate.atFloor)
            bitrate += QLatin1Char(' ') + tr("(adapting, at its lowest)");
        else if (s.bitrate.adapting)
            bitrate += QLatin1Char(' ') + tr("(adapting)");
        lines << bitrate;
    }
    lines << tr("Frames lost in the last minute: %1 %")
                 .arg(QString::number(m_health->lostShare() * 100, 'f', 1));
    lines << tr("Frames sent: %1").arg(st.framesSent);
    lines << tr("Dropped by the network: %1").arg(st.framesDropped);
    lines << tr("Lagged in rendering: %1").arg(st.framesLagged);
    lines << tr("Skipped by the encoder: %1").arg(st.framesSkipped);
    // Destinations are numbered from 1 in the text; stopped ones are skipped.
    for (int i = 0; i < LMR_MAX_DESTINATIONS; ++i) {
        const LMROutputStats &d = s.destinations[i];
        if (d.state == LMR_OUTPUT_STOPPED)
            continue;
        QString state = stateText(d);
        if (d.state == LMR_OUTPUT_LIVE)
            state += tr(", %1 kbit/s, %2 dropped").arg(d.bitrateKbps).arg(d.framesDropped);
        else if (d.state == LMR_OUTPUT_RECONNECTING && d.bytesSent == 0)
            state += tr(", not reached yet");
        const QString line = tr("Destination %1: %2").arg(i + 1).arg(state);
        lines << line;
    }
    if (s.record.state != LMR_OUTPUT_STOPPED)
        lines << tr("Recording: %1 MB").arg(megabytes(s.record.bytesSent));
    // CPU is shown as a whole percentage.
    lines << tr("CPU: %1 %").arg(QString::number(s.cpuPercent, 'f', 0));
    return lines.join(QLatin1Char('\n'));
}
