#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <lmr/lmr.h>

// Decisions of the capture, camera and media selectors that need no window: texts shown in
// their lists, values sent to the engine's filters, checks of what the user typed.

namespace LMRCameraParams {

// Frames per second of a frame interval in 100 ns units (333,333 -> 30); 0 for no interval.
int fps(int frameInterval);
// Name of an engine pixel format code; "Unknown" for codes the engine does not list.
QString formatName(int format);
// Resolution list item: "1280x720-(30fps)-MJPEG".
QString resolutionText(const LMRCameraResolution &resolution);
// The "scale" filter text of a face slim value: "None" at 0, otherwise the width narrowed by up to
// a half (at maximum) and the height kept, "%dx%d".
QString faceSlimResolution(int value, int minimum, int maximum, int width, int height);
// 0 none, 1 horizontal flip, 2 vertical flip, 3 both.
int orientation(bool horizontal, bool vertical);
bool flipsHorizontally(int orientation);
bool flipsVertically(int orientation);
// The slider objects kept as "faceSlim" and "beautyWhite": {"value", "enabled"}.
QJsonObject sliderState(int value, bool enabled);

} // namespace LMRCameraParams

namespace LMRCropMargin {

// "top:%d,left:%d,bottom:%d,right:%d": distances from the screen's edges to the region (both
// inclusive rectangles); the region is first clipped to the screen.
QString fromRegion(const QRect &region, const QRect &screen);
// Parses the text above; false (crop untouched) when it is not in that form or a value is negative.
bool parse(const QString &text, LMRCropFilterSettings *crop);
QString fromCrop(const LMRCropFilterSettings &crop);
// The region a margin leaves of the screen; empty when the margins leave nothing.
QRect region(const LMRCropFilterSettings &crop, const QRect &screen);

} // namespace LMRCropMargin

// The rubber band of the screen-region selector: a first press places a 200 x 200 band at the
// press point, a press inside the band moves it, a press on its edge or corner resizes it, a press
// outside starts a new band there. The band always stays inside the screen.
class LMRRegionBand
{
public:
    static const int DefaultSide = 200;
    static const int HandleWidth = 8;
    static const int MinimumSide = 10;

    explicit LMRRegionBand(const QRect &screen) : m_screen(screen) {}

    QRect band() const { return m_band; }
    bool hasBand() const { return !m_band.isEmpty(); }
    void setBand(const QRect &band);

    void press(const QPoint &point);
    void drag(const QPoint &point);
    void release() { m_edges = 0; }

private:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, Move = 16 };
    int edgesAt(const QPoint &point) const;

    QRect m_screen;
    QRect m_band;
    QRect m_pressBand;
    QPoint m_pressPoint;
    int m_edges = 0;
};

namespace LMRStreamUrl {

// A stream address the engine can play: "http://", "https://" or "rtmp://" in any letter case,
// followed by a host.
bool isValid(const QString &url);
// The address as the engine is given it: the scheme in lower case (the player knows only
// "rtmp", not "RTMP"), everything after it as typed (paths and stream keys are case-sensitive).
QString forEngine(const QString &url);

} // namespace LMRStreamUrl

namespace LMRMobileReceiver {

// The engine listens for a phone's RTMP push on this port (README, "Mobile mirroring").
const int Port = LMR_MOBILE_PORT;

// The address a phone on the same network pushes to: "rtmp://<lan address>:19360/mirror/device".
QString pushUrl(const QString &lanAddress, int port = Port);
// The address of this computer that a phone on the LAN reaches: a private IPv4 address first,
// then any other non-loopback, non-link-local IPv4; empty when there is none.
QString lanAddress(const QList<QHostAddress> &addresses);
// lanAddress() of this computer's interfaces that are up.
QString currentLanAddress();

} // namespace LMRMobileReceiver
