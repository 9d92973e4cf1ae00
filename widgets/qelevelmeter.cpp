/*
 * Turns dBFS levels into a bar for the RMS and a 2-pixel mark for the peak, drawn over the style
 * sheet background. setSignal holds the highest recent peak and lets the mark sink from it at
 * kFallDbPerSecond, timed by the replaceable clock. clear resets everything to the floor and
 * forgets the held peak.
 */
#include "qelevelmeter.h"

#include "qemonotonic.h"

#include <QPainter>
#include <QStyleOption>
#include <algorithm>

QELevelMeter::QELevelMeter(QWidget *parent, Qt::Orientation orientation)
    : QWidget(parent), m_orientation(orientation), m_now(qeMonotonicMs)
{
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(orientation == Qt::Horizontal ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                                                : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
}

double QELevelMeter::fraction(float db)
{
    // Written as !(db > floor) so NaN also maps to 0. Example: -30 dB gives 30 / 60 = 0.5 of the
    // length; anything above 0 dBFS is capped at 1.
    if (!(db > kFloorDb))
        return 0.0;
    return std::min(1.0, double(db - kFloorDb) / double(-kFloorDb));
}

void QELevelMeter::setSignal(float peakDb, float rmsDb, float inputPeakDb, bool muted)
{
    // Muted, the mix gets nothing: show what the device hears instead, as a peak mark.
    const float peak = std::max(kFloorDb, muted ? inputPeakDb : peakDb);
    const float rms = muted ? kFloorDb : std::max(kFloorDb, rmsDb);
    // The mark falls from the last peak it showed, at a steady pace since then.
    const qint64 now = m_now();
    const float fallen =
        m_peakAtMs < 0 ? kFloorDb : m_heldPeakDb - kFallDbPerSecond * float(now - m_peakAtMs) / 1000.f;
    if (peak >= fallen) {
        m_heldPeakDb = peak;
        m_peakAtMs = now;
    }
    m_peakDb = std::max(peak, fallen);
    m_rmsDb = rms;
    m_muted = muted;
    update();
}

void QELevelMeter::clear()
{
    m_peakDb = m_rmsDb = m_heldPeakDb = kFloorDb;
    m_peakAtMs = -1;
    m_muted = false;
    update();
}

QSize QELevelMeter::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(60, 6) : QSize(6, 30);
}

void QELevelMeter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const QRectF area = contentsRect();
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double length = horizontal ? area.width() : area.height();
    auto span = [&](double share) {
        const double extent = share * length;
        // Vertical meters grow upward from the bottom edge.
        return horizontal ? QRectF(area.left(), area.top(), extent, area.height())
                          : QRectF(area.left(), area.bottom() - extent, area.width(), extent);
    };
    if (!m_muted && m_rmsDb > kFloorDb)
        painter.fillRect(span(fraction(m_rmsDb)), m_rmsDb >= kLoudDb ? m_loudColor : m_barColor);
    if (m_peakDb > kFloorDb) {
        const QRectF full = span(fraction(m_peakDb));
        // The mark is the last 2 px of the peak's span, at its right edge or its top edge.
        const QRectF mark = horizontal ? QRectF(full.right() - 2, area.top(), 2, area.height())
                                       : QRectF(area.left(), full.top(), area.width(), 2);
        painter.fillRect(mark, m_muted ? m_mutedColor : m_peakDb >= kLoudDb ? m_loudColor : m_peakColor);
    }
}
