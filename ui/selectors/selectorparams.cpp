/*
 * Pure calculations the selectors share: camera list texts and filter values, crop margins between
 * a screen region and their text, the rubber band's press, drag and release logic, stream address
 * checks and the phone push address. LMRRegionBand keeps the band, the band and point at the
 * press, and the grabbed edges between press() and drag().
 */
#include "selectorparams.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUrl>

namespace LMRCameraParams {

int fps(int frameInterval)
{
    // Integer division truncates: 400000 gives 25, 333333 gives 30; a zero or negative interval
    // gives 0 instead of dividing by it.
    return frameInterval > 0 ? 10000000 / frameInterval : 0;
}

QString formatName(int format)
{
    switch (format) {
    case 0:
        return QStringLiteral("VideoFormat.Any");
    case 100:
        return QStringLiteral("ARGB");
    case 101:
        return QStringLiteral("XRGB");
    case 200:
        return QStringLiteral("I420");
    case 201:
        return QStringLiteral("NV12");
    case 202:
        return QStringLiteral("YV12");
    case 203:
        return QStringLiteral("Y800");
    case 300:
        return QStringLiteral("YVYU");
    case 301:
        return QStringLiteral("YUY2");
    case 302:
        return QStringLiteral("UYVY");
    case 303:
        return QStringLiteral("HDYC");
    case 400:
        return QStringLiteral("MJPEG");
    case 401:
        return QStringLiteral("H264");
    default:
        return QStringLiteral("Unknown");
    }
}

QString resolutionText(const LMRCameraResolution &r)
{
    return QStringLiteral("%1x%2-(%3fps)-%4")
        .arg(r.width)
        .arg(r.height)
        .arg(fps(r.frameInterval))
        .arg(formatName(r.format));
}

QString faceSlimResolution(int value, int minimum, int maximum, int width, int height)
{
    // Zero means off whatever the range; an empty or inverted range also avoids dividing by zero.
    if (value == 0 || maximum <= minimum) {
        return QStringLiteral("None");
    }
    // Example: value 50 in 0..100 on 1280x720 gives share 0.5 and width 1280 * 0.75 = 960, so
    // "960x720".
    const double share = double(value - minimum) / double(maximum - minimum);
    const int slimWidth = int(width * (1.0 - 0.5 * share));
    return QStringLiteral("%1x%2").arg(slimWidth).arg(height);
}

int orientation(bool horizontal, bool vertical)
{
    return (horizontal ? 1 : 0) | (vertical ? 2 : 0);
}

bool flipsHorizontally(int orientation)
{
    return (orientation & 1) != 0;
}

bool flipsVertically(int orientation)
{
    return (orientation & 2) != 0;
}

QJsonObject sliderState(int value, bool enabled)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("enabled"), enabled}};
}

} // namespace LMRCameraParams

namespace LMRCropMargin {

QString fromCrop(const LMRCropFilterSettings &crop)
{
    return QStringLiteral("top:%1,left:%2,bottom:%3,right:%4")
        .arg(crop.top)
        .arg(crop.left)
        .arg(crop.bottom)
        .arg(crop.right);
}

QString fromRegion(const QRect &region, const QRect &screen)
{
    const QRect inside = region.normalized().intersected(screen);
    LMRCropFilterSettings crop{};
    if (!inside.isEmpty()) {
        crop.top = inside.top() - screen.top();
        crop.left = inside.left() - screen.left();
        // Bottom and right use the inclusive edges: region (100,50) 800x600 on a 1920x1080 screen
        // at the origin gives top 50, left 100, bottom 1079 - 649 = 430, right 1919 - 899 = 1020.
        // A region wholly off the screen leaves all four at zero.
        crop.bottom = screen.bottom() - inside.bottom();
        crop.right = screen.right() - inside.right();
    }
    return fromCrop(crop);
}

bool parse(const QString &text, LMRCropFilterSettings *crop)
{
    static const QRegularExpression pattern(
        QStringLiteral("^top:(\\d+),left:(\\d+),bottom:(\\d+),right:(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    // A null crop fails like bad text, and nothing is written.
    if (!match.hasMatch() || !crop) {
        return false;
    }
    // Only digits match, so no value is negative; a digit run too long for an int converts to 0.
    crop->top = match.captured(1).toInt();
    crop->left = match.captured(2).toInt();
    crop->bottom = match.captured(3).toInt();
    crop->right = match.captured(4).toInt();
    return true;
}

QRect region(const LMRCropFilterSettings &crop, const QRect &screen)
{
    return QRect(QPoint(screen.left() + crop.left, screen.top() + crop.top),
                 QPoint(screen.right() - crop.right, screen.bottom() - crop.bottom));
}

} // namespace LMRCropMargin

void LMRRegionBand::setBand(const QRect &band)
{
    m_band = band.normalized().intersected(m_screen);
}

int LMRRegionBand::edgesAt(const QPoint &p) const
{
    if (!hasBand()) {
        return 0;
    }
    // The grab area reaches HandleWidth beyond the band, so a point just outside an edge still
    // grabs it.
    const QRect grab = m_band.adjusted(-HandleWidth, -HandleWidth, HandleWidth, HandleWidth);
    if (!grab.contains(p)) {
        return 0;
    }
    int edges = 0;
    // Left is tested before Right and Top before Bottom, so on a very small band the left or top
    // edge wins. Example: band (100,100) 200x200 and point (295,150) is 4 from the right edge and
    // near neither top nor bottom, so Right alone.
    if (qAbs(p.x() - m_band.left()) <= HandleWidth) {
        edges |= Left;
    } else if (qAbs(p.x() - m_band.right()) <= HandleWidth) {
        edges |= Right;
    }
    if (qAbs(p.y() - m_band.top()) <= HandleWidth) {
        edges |= Top;
    } else if (qAbs(p.y() - m_band.bottom()) <= HandleWidth) {
        edges |= Bottom;
    }
    // Inside the grab area but near no edge means the whole band moves.
    return edges ? edges : Move;
}

void LMRRegionBand::press(const QPoint &point)
{
    m_edges = edgesAt(point);
    if (m_edges == 0) {
        // A new band, pushed back inside the screen when the press is near its far edges.
        QRect band(point, QSize(DefaultSide, DefaultSide));
        // Example on a 1920x1080 screen: a press at (1800,1000) gives a band ending at
        // (1999,1199), moved back to end at (1919,1079), so it starts at (1720,880).
        band.moveRight(qMin(band.right(), m_screen.right()));
        band.moveBottom(qMin(band.bottom(), m_screen.bottom()));
        setBand(band);
        m_edges = Move;
    }
    m_pressBand = m_band;
    m_pressPoint = point;
}

void LMRRegionBand::drag(const QPoint &point)
{
    if (m_edges == 0) {
        return;
    }
    // Each drag works from the band and point of the press, so the result follows the total
    // movement and does not drift.
    const QPoint delta = point - m_pressPoint;
    QRect band = m_pressBand;
    if (m_edges == Move) {
        band.translate(delta);
        // Moving keeps the size: the band stops at the screen's edges.
        band.moveLeft(qBound(m_screen.left(), band.left(), m_screen.right() - band.width() + 1));
        band.moveTop(qBound(m_screen.top(), band.top(), m_screen.bottom() - band.height() + 1));
        m_band = band;
        return;
    }
    if (m_edges & Left) {
        // Each edge stops MinimumSide short of the opposite one, keeping width and height at least
        // 10; setBand then clips to the screen.
        band.setLeft(qMin(band.left() + delta.x(), band.right() - MinimumSide + 1));
    }
    if (m_edges & Right) {
        band.setRight(qMax(band.right() + delta.x(), band.left() + MinimumSide - 1));
    }
    if (m_edges & Top) {
        band.setTop(qMin(band.top() + delta.y(), band.bottom() - MinimumSide + 1));
    }
    if (m_edges & Bottom) {
        band.setBottom(qMax(band.bottom() + delta.y(), band.top() + MinimumSide - 1));
    }
    setBand(band);
}

namespace LMRStreamUrl {

bool isValid(const QString &url)
{
    const QString lower = url.toLower();
    const bool scheme = lower.startsWith(QLatin1String("http://")) ||
                        lower.startsWith(QLatin1String("https://")) ||
                        lower.startsWith(QLatin1String("rtmp://"));
    if (!scheme) {
        return false;
    }
    // A scheme alone (or with spaces inside) is nothing the engine could open.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && !parsed.host().isEmpty() &&
           !url.contains(QRegularExpression(QStringLiteral("\\s")));
}

QString forEngine(const QString &url)
{
    const int colon = url.indexOf(QLatin1String("://"));
    return colon < 0 ? url : url.left(colon).toLower() + url.mid(colon);
}

} // namespace LMRStreamUrl

namespace LMRMobileReceiver {

QString pushUrl(const QString &lanAddress, int port)
{
    return QStringLiteral("rtmp://%1:%2/mirror/device").arg(lanAddress).arg(port);
}

QString lanAddress(const QList<QHostAddress> &addresses)
{
    QString fallback;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()) {
            continue;
        }
        const quint32 ip = address.toIPv4Address();
        if ((ip >> 16) == 0xA9FE) { // 169.254/16: no route from a phone
            continue;
        }
        const bool privateRange = (ip >> 24) == 10 || (ip >> 20) == 0xAC1 || (ip >> 16) == 0xC0A8;
        if (privateRange) {
            // The first private address wins at once; otherwise the first other usable address
            // found is returned.
            return address.toString();
        }
        if (fallback.isEmpty()) {
            fallback = address.toString();
        }
    }
    return fallback;
}

QString currentLanAddress()
{
    QList<QHostAddress> addresses;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        // Loopback and down interfaces are skipped here; the addresses of the rest, IPv6 included,
        // are filtered by lanAddress.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
            (flags & QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            addresses.append(entry.ip());
        }
    }
    return lanAddress(addresses);
}

} // namespace LMRMobileReceiver
