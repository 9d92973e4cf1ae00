// Draws the flat artwork of resources/assets. Run generate.sh after changing a drawing; the PNGs
// are committed so building never needs this program.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

// Output folder for every PNG. main sets it before generate and generateIcons run, and save, the
// plain-name copies and the icon folders all build their paths from it.
QString outDir;

using Glyph = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// Accent fills the logo, the slider handles, the checked boxes and the radios. AccentPressed is
// state 3 in both palettes, and AccentHover is used only as the end colour of the user card
// gradient.
const QColor Accent("#F9743A");
const QColor AccentHover("#F2410A");
const QColor AccentPressed("#C82F00");

// State colours of icons on the dark window surfaces.
QColor darkState(int state)
{
    // State 1, and any number not listed, falls to the default grey; states 2 to 5 each get their
    // own colour, with 4 taking the plain accent.
    switch (state) {
    case 2:
        return QColor("#FFFFFF");
    case 3:
        return AccentPressed;
    case 4:
        return Accent;
    case 5:
        return QColor("#5A5960");
    default:
        return QColor("#C8C8CC");
    }
}

// State colours of icons on white dialogs.
QColor lightState(int state)
{
    // Unlike darkState, state 2 here is the accent, the same colour as state 4. State 1 and any
    // unlisted number get the default grey.
    switch (state) {
    case 2:
        return Accent;
    case 3:
        return AccentPressed;
    case 4:
        return Accent;
    case 5:
        return QColor("#DDDDDD");
    default:
        return QColor("#999999");
    }
}

// Renders one image of the given pixel size and writes it as outDir/name.png. draw receives a
// painter already set to antialias and a rect at the origin that covers the whole image.
void save(const QString &name, const QSize &size, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    // A newly created QImage has uninitialised pixels, so the transparent fill is what leaves
    // everything outside the glyph see-through.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter is ended before saving so that all drawing is complete on the image; the .png
    // suffix picks the file format.
    p.end();
    image.save(outDir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Stroke pen shared by the line glyphs. With RoundCap each line end sticks out past its endpoint
// by half the pen width, and corners are rounded.
QPen pen(const QColor &c, qreal w)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

// Writes one file per state number, named base_state.png, each drawn by glyph in colour(state).
// For example, states("close", {1, 2, 3}, 20x20, cross) writes close_1, close_2 and close_3 in
// three darkState colours. Dialog images pass lightState instead.
void states(const QString &base, const QList<int> &which, const QSize &size, const Glyph &glyph,
            QColor (*colour)(int) = darkState)
{
    // The lambda captures s by reference, which is sound because save calls it before the loop
    // moves on.
    for (int s : which)
        save(base + QLatin1Char('_') + QString::number(s), size,
             [&](QPainter &p, const QRectF &r) { glyph(p, r, colour(s)); });
}

// ---- glyphs ----
// The program's mark: a play sign on a rounded square. The title bar and the desktop icons draw it.
void logoMark(QPainter &p, const QRectF &square)
{
    // The mark is laid out on a 22-unit grid scaled to the square. At 22 px u is 1, so the corner
    // radius is 5 and the triangle spans (8,6), (16,11) and (8,16). Every point is offset from the
    // square's top-left, so the mark can sit anywhere in the image.
    const qreal u = square.width() / 22.0;
    const QPointF o = square.topLeft();
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawRoundedRect(square, 5 * u, 5 * u);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF() << o + QPointF(8 * u, 6 * u) << o + QPointF(16 * u, 11 * u)
                              << o + QPointF(8 * u, 16 * u));
}

// Like most glyphs here, cross measures from (0,0) and uses only the rect's size, so it relies on
// save passing a rect at the origin. At 20 px, m is 5.6, the strokes run from 5.6 to 14.4, and the
// pen is 20/12 + 0.6, about 2.27 wide.
void cross(QPainter &p, const QRectF &r, const QColor &c)
{
    const qreal m = r.width() * 0.28;
    p.setPen(pen(c, r.width() / 12.0 + 0.6));
    p.drawLine(QPointF(m, m), QPointF(r.width() - m, r.height() - m));
    p.drawLine(QPointF(r.width() - m, m), QPointF(m, r.height() - m));
}

void minimum(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(r.width() * 0.25, r.height() / 2), QPointF(r.width() * 0.75, r.height() / 2));
}

void maximum(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(r.width() * 0.27, r.height() * 0.27, -r.width() * 0.27, -r.height() * 0.27));
}

// Sixteen points alternate between the outer and inner radius every 22.5 degrees, giving eight
// teeth. At 20 px the two radii are 7.6 and 5.6.
void gear(QPainter &p, const QRectF &r, const QColor &c)
{
    const QPointF o = r.center();
    const qreal outer = r.width() * 0.38, inner = r.width() * 0.28;
    QPainterPath path;
    for (int i = 0; i < 16; ++i) {
        const qreal a = i * M_PI / 8;
        const qreal rad = (i % 2 == 0) ? outer : inner;
        const QPointF pt(o.x() + rad * qCos(a), o.y() + rad * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    // The centre circle is a second subpath. QPainterPath fills with the odd-even rule by default,
    // so the circle comes out as a hole instead of being filled over.
    path.addEllipse(o, r.width() * 0.11, r.width() * 0.11);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(path);
}

void bubble(QPainter &p, const QRectF &r, const QColor &c)
{
    // The bubble keeps extra room at the bottom, 0.32 of the height, for the tail, whose tip
    // reaches 0.86 of the height.
    const QRectF b = r.adjusted(r.width() * 0.15, r.height() * 0.2, -r.width() * 0.15, -r.height() * 0.32);
    QPainterPath path;
    path.addRoundedRect(b, 3, 3);
    QPolygonF tail;
    tail << QPointF(b.left() + b.width() * 0.3, b.bottom())
         << QPointF(b.left() + b.width() * 0.25, r.height() * 0.86)
         << QPointF(b.left() + b.width() * 0.55, b.bottom());
    path.addPolygon(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // simplified() merges the rounded rect and the tail polygon into a single outline before it is
    // filled.
    p.drawPath(path.simplified());
    // The three dots are translucent black drawn over the bubble, so they show as a darker shade
    // of whichever state colour it has.
    p.setBrush(QColor(0, 0, 0, 90));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(b.left() + b.width() * (0.27 + 0.23 * i), b.center().y()), 1.5, 1.5);
}

void sync(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF a = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    p.setPen(pen(c, 2));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. The two
    // arcs cover 30 to 180 and 210 to 360 degrees, leaving gaps for the arrowheads.
    p.drawArc(a, 30 * 16, 150 * 16);
    p.drawArc(a, 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal s = r.width() * 0.12;
    // e1 and e2 are the points at 30 and 210 degrees on the arc ellipse, where each arc starts.
    // The y offset is subtracted for e1 because screen y grows downward. Each point gets a small
    // filled triangle sized by s.
    const QPointF e1(a.center().x() + a.width() / 2 * qCos(M_PI / 6),
                     a.center().y() - a.height() / 2 * qSin(M_PI / 6));
    const QPointF e2(a.center().x() - a.width() / 2 * qCos(M_PI / 6),
                     a.center().y() + a.height() / 2 * qSin(M_PI / 6));
    p.drawPolygon(QPolygonF() << e1 + QPointF(-s, -s) << e1 + QPointF(s, -s) << e1 + QPointF(s, s * 0.6));
    p.drawPolygon(QPolygonF() << e2 + QPointF(s, s) << e2 + QPointF(-s, s) << e2 + QPointF(-s, -s * 0.6));
}

void liveGlyph(QPainter &p, const QRectF &r, const QColor &c)
{
    // The body's right side ends at 0.68 of the width. The triangle starts one pixel to its right
    // and widens out to 0.9 of the width.
    const QRectF body =
        r.adjusted(r.width() * 0.12, r.height() * 0.27, -r.width() * 0.32, -r.height() * 0.27);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(body, 2, 2);
    p.drawPolygon(QPolygonF() << QPointF(body.right() + 1, r.center().y())
                              << QPointF(r.width() * 0.9, r.height() * 0.3)
                              << QPointF(r.width() * 0.9, r.height() * 0.7));
}

void director(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    // a spans 0.14 to 0.48 of the width, and b is the same box moved 0.38 widths right, leaving a
    // gap of 0.04 widths, under one pixel at 24 px. a is drawn as an outline and b is filled, both
    // with the same stroke.
    const QRectF a = r.adjusted(r.width() * 0.14, r.height() * 0.25, -r.width() * 0.52, -r.height() * 0.25);
    const QRectF b = a.translated(r.width() * 0.38, 0);
    p.drawRect(a);
    p.setBrush(c);
    p.drawRect(b);
}

void camera(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // A small bar at 0.2 to 0.32 of the height overlaps the top of the body. A translucent dark
    // disc drawn afterwards darkens its centre.
    const QRectF body = r.adjusted(r.width() * 0.12, r.height() * 0.3, -r.width() * 0.12, -r.height() * 0.2);
    p.drawRoundedRect(body, 2, 2);
    p.drawRect(QRectF(r.width() * 0.36, r.height() * 0.2, r.width() * 0.28, r.height() * 0.12));
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(body.center(), body.height() * 0.3, body.height() * 0.3);
}

void picture(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF f = r.adjusted(r.width() * 0.14, r.height() * 0.2, -r.width() * 0.14, -r.height() * 0.2);
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(f, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Two overlapping filled triangles stand on the frame's bottom edge, kept one pixel inside it,
    // and a small dot sits near the top-right corner.
    p.drawPolygon(QPolygonF() << QPointF(f.left() + 2, f.bottom() - 1)
                              << QPointF(f.left() + f.width() * 0.4, f.top() + f.height() * 0.4)
                              << QPointF(f.left() + f.width() * 0.62, f.bottom() - 1));
    p.drawPolygon(QPolygonF() << QPointF(f.left() + f.width() * 0.5, f.bottom() - 1)
                              << QPointF(f.left() + f.width() * 0.72, f.top() + f.height() * 0.55)
                              << QPointF(f.right() - 2, f.bottom() - 1));
    p.drawEllipse(QPointF(f.right() - f.width() * 0.22, f.top() + f.height() * 0.28), 1.6, 1.6);
}

void textGlyph(QPainter &p, const QRectF &r, const QColor &c)
{
    // The pen width scales with the icon, 2.4 at 24 px. The crossbar at a quarter of the height
    // and the stem from its middle form a T.
    p.setPen(pen(c, r.width() / 10.0));
    p.drawLine(QPointF(r.width() * 0.24, r.height() * 0.25), QPointF(r.width() * 0.76, r.height() * 0.25));
    p.drawLine(QPointF(r.width() * 0.5, r.height() * 0.25), QPointF(r.width() * 0.5, r.height() * 0.78));
}

void video(QPainter &p, const QRectF &r, const QColor &c)
{
    const QRectF f = r.adjusted(r.width() * 0.14, r.height() * 0.2, -r.width() * 0.14, -r.height() * 0.2);
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(f, 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF o = f.center();
    const qreal s = f.height() * 0.25;
    // The triangle is centred on the frame with half-height s, a quarter of the frame height. Its
    // left corners are pulled in to 0.8 s.
    p.drawPolygon(QPolygonF() << o + QPointF(-s * 0.8, -s) << o + QPointF(s, 0) << o + QPointF(-s * 0.8, s));
}

void snap(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(c, 1.8));
    // a and b are the near and far insets, and l is the bracket arm length. Each pair of lines
    // draws one corner bracket, clockwise from the top-left. At 24 px, a is 4.32, b is 19.68 and l
    // is 4.8.
    const qreal a = r.width() * 0.18, b = r.width() * 0.82, l = r.width() * 0.2;
    p.drawLine(QPointF(a, a + l), QPointF(a, a));
    p.drawLine(QPointF(a, a), QPointF(a + l, a));
    p.drawLine(QPointF(b - l, a), QPointF(b, a));
    p.drawLine(QPointF(b, a), QPointF(b, a + l));
    p.drawLine(QPointF(b, b - l), QPointF(b, b));
    p.drawLine(QPointF(b, b), QPointF(b - l, b));
    p.drawLine(QPointF(a + l, b), QPointF(a, b));
    p.drawLine(QPointF(a, b), QPointF(a, b - l));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.center(), 2, 2);
}

void manager(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // o centres the 2x2 grid of squares of size s with gap g. At 24 px, s is 6.72, g is 1.92 and o
    // is (24 - 13.44 - 1.92)/2 = 4.32, so the grid ends at 19.68.
    const qreal s = r.width() * 0.28, g = r.width() * 0.08, o = (r.width() - 2 * s - g) / 2;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            p.drawRoundedRect(QRectF(o + i * (s + g), o + j * (s + g), s, s), 1.5, 1.5);
}

void theme(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QRectF f = r.adjusted(r.width() * 0.16, r.height() * 0.16, -r.width() * 0.16, -r.height() * 0.16);
    QPainterPath path;
    path.addEllipse(f);
    QPainterPath hole;
    hole.addEllipse(QPointF(f.right() - f.width() * 0.25, f.bottom() - f.height() * 0.28), f.width() * 0.13,
                    f.width() * 0.13);
    // The disc minus the small hole near its lower right is filled in the state colour; the three
    // translucent dots are then drawn over it.
    p.drawPath(path.subtracted(hole));
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawEllipse(QPointF(f.left() + f.width() * 0.3, f.top() + f.height() * 0.35), 1.8, 1.8);
    p.drawEllipse(QPointF(f.left() + f.width() * 0.55, f.top() + f.height() * 0.25), 1.8, 1.8);
    p.drawEllipse(QPointF(f.left() + f.width() * 0.28, f.top() + f.height() * 0.62), 1.8, 1.8);
}

void mobile(QPainter &p, const QRectF &r, const QColor &c)
{
    // The outline is a box 0.36 of the width wide and 0.72 of the height high, centred
    // horizontally. The dot sits 2.5 px above its bottom edge.
    const QRectF f(r.width() * 0.32, r.height() * 0.14, r.width() * 0.36, r.height() * 0.72);
    p.setPen(pen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(f, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(f.center().x(), f.bottom() - 2.5), 1.2, 1.2);
}

void plus(QPainter &p, const QRectF &r, const QColor &c)
{
    // The stroke scales with the icon but never drops below 2 px. At 24 px width/12 is exactly 2;
    // at 16 px it would be 1.33 and is raised to 2.
    p.setPen(pen(c, qMax<qreal>(2, r.width() / 12.0)));
    p.drawLine(QPointF(r.center().x(), r.height() * 0.25), QPointF(r.center().x(), r.height() * 0.75));
    p.drawLine(QPointF(r.width() * 0.25, r.center().y()), QPointF(r.width() * 0.75, r.center().y()));
}

void minus(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(r.width() * 0.25, r.center().y()), QPointF(r.width() * 0.75, r.center().y()));
}

// The cross is drawn after the disc, in a fixed dark colour, so it shows across the state colour;
// swapping the two calls would hide the cross.
void itemClose(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    cross(p, r, QColor("#2B2A30"));
}

void addPicture(QPainter &p, const QRectF &r, const QColor &c)
{
    QPen dash(c, 1.5, Qt::DashLine);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    // The plus arm length follows the shorter side so it fits wide images: 80x60 gives s = 10.8,
    // and add_cover at 200x112 gives 20.16.
    const qreal s = qMin(r.width(), r.height()) * 0.18;
    p.setPen(pen(c, 2.5));
    p.drawLine(r.center() - QPointF(s, 0), r.center() + QPointF(s, 0));
    p.drawLine(r.center() - QPointF(0, s), r.center() + QPointF(0, s));
}

// One cone shape serves four icon sets. waves adds two arcs and muted adds an X to its right;
// generate passes either true, false or false, true.
void speaker(QPainter &p, const QRectF &r, const QColor &c, bool waves, bool muted)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal w = r.width(), h = r.height();
    p.drawPolygon(QPolygonF() << QPointF(w * 0.14, h * 0.38) << QPointF(w * 0.3, h * 0.38)
                              << QPointF(w * 0.5, h * 0.2) << QPointF(w * 0.5, h * 0.8)
                              << QPointF(w * 0.3, h * 0.62) << QPointF(w * 0.14, h * 0.62));
    p.setBrush(Qt::NoBrush);
    if (waves) {
        p.setPen(pen(c, 1.5));
        // Both arcs run from -60 to +60 degrees, so they open to the right of the cone; the
        // second, larger one is the outer wave.
        p.drawArc(QRectF(w * 0.38, h * 0.32, w * 0.3, h * 0.36), -60 * 16, 120 * 16);
        p.drawArc(QRectF(w * 0.3, h * 0.18, w * 0.52, h * 0.64), -60 * 16, 120 * 16);
    }
    if (muted) {
        p.setPen(pen(c, 1.6));
        p.drawLine(QPointF(w * 0.6, h * 0.38), QPointF(w * 0.84, h * 0.62));
        p.drawLine(QPointF(w * 0.84, h * 0.38), QPointF(w * 0.6, h * 0.62));
    }
}

void microphone(QPainter &p, const QRectF &r, const QColor &c, bool muted)
{
    const qreal w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(w * 0.38, h * 0.14, w * 0.24, h * 0.44), w * 0.12, w * 0.12);
    p.setPen(pen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    // Angles 180 to 360 give the lower half of the circle under the capsule, and the stem and base
    // line hang below it.
    p.drawArc(QRectF(w * 0.28, h * 0.26, w * 0.44, h * 0.44), 180 * 16, 180 * 16);
    p.drawLine(QPointF(w * 0.5, h * 0.7), QPointF(w * 0.5, h * 0.84));
    p.drawLine(QPointF(w * 0.36, h * 0.84), QPointF(w * 0.64, h * 0.84));
    if (muted) {
        p.setPen(pen(c, 1.8));
        // The slash runs across nearly the whole glyph and is drawn last, so it lies over the
        // capsule.
        p.drawLine(QPointF(w * 0.2, h * 0.16), QPointF(w * 0.8, h * 0.84));
    }
}

// Takes no colour: both slider handle images are always an Accent ring with a white centre. The
// one-pixel inset keeps the 2 px pen inside the 12 px image.
void handle(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(Accent, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
}

// Layout templates: each one a small screen with its slot arrangement.
void templateGlyph(QPainter &p, const QRectF &r, const QColor &c, int kind)
{
    // The screen frame is inset 2 px and the slot area a further 5 px. At 64x40 that puts the
    // slots in a 50x26 area starting at (7,7).
    const QRectF f = r.adjusted(2, 2, -2, -2);
    p.setPen(QPen(c, 2));
    p.setBrush(QColor("#3A3943"));
    p.drawRoundedRect(f, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QRectF in = f.adjusted(5, 5, -5, -5);
    // Kind 1 fills the whole area. Kind 2 splits it into halves with a 4 px gap. Kind 3 shows a
    // faint full slot with a solid one in the lower-right corner. Any other value, 4 in generate,
    // draws a 2x2 grid whose cells are 24x12 at 64x40.
    switch (kind) {
    case 1:
        p.drawRect(in);
        break;
    case 2:
        p.drawRect(QRectF(in.left(), in.top(), in.width() / 2 - 2, in.height()));
        p.drawRect(QRectF(in.center().x() + 2, in.top(), in.width() / 2 - 2, in.height()));
        break;
    case 3:
        p.setOpacity(0.45);
        p.drawRect(in);
        // Opacity is painter state, so it must be restored before the corner slot, or that slot
        // would come out faint too.
        p.setOpacity(1);
        p.drawRect(QRectF(in.right() - in.width() * 0.35, in.bottom() - in.height() * 0.4, in.width() * 0.35,
                          in.height() * 0.4));
        break;
    default:
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawRect(QRectF(in.left() + i * (in.width() / 2 + 1), in.top() + j * (in.height() / 2 + 1),
                                  in.width() / 2 - 1, in.height() / 2 - 1));
    }
}

void checkBox(QPainter &p, const QRectF &r, bool checked)
{
    // The half-pixel inset puts the 1 px border on pixel centres, so it covers whole pixels and
    // stays inside the image.
    const QRectF f = r.adjusted(0.5, 0.5, -0.5, -0.5);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawRoundedRect(f, 2, 2);
        p.setPen(pen(Qt::white, 1.8));
        // The tick points are fractions of the box; at 14 px they are (3.36, 7.28), (6.02, 9.8)
        // and (10.78, 4.48).
        p.drawPolyline(QPolygonF() << QPointF(r.width() * 0.24, r.height() * 0.52)
                                   << QPointF(r.width() * 0.43, r.height() * 0.7)
                                   << QPointF(r.width() * 0.77, r.height() * 0.32));
    } else {
        p.setPen(QPen(QColor("#BBBBBB"), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(f, 2, 2);
    }
}

void radio(QPainter &p, const QRectF &r, bool checked)
{
    const QRectF f = r.adjusted(0.5, 0.5, -0.5, -0.5);
    // Only the border colour and the centre dot depend on checked. The dot's radius is a quarter
    // of the width: 4 px at 16 and 3.5 px at 14.
    p.setPen(QPen(checked ? Accent : QColor("#BBBBBB"), 1));
    p.setBrush(Qt::white);
    p.drawEllipse(f);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(r.center(), r.width() * 0.25, r.width() * 0.25);
    }
}

void person(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    p.setBrush(Qt::white);
    const qreal w = r.width(), h = r.height();
    p.drawEllipse(QPointF(w * 0.5, h * 0.38), w * 0.14, w * 0.14);
    // The chord is the top half of an ellipse, 0 to 180 degrees, closed by a straight line below
    // the head circle.
    p.drawChord(QRectF(w * 0.26, h * 0.56, w * 0.48, h * 0.4), 0, 180 * 16);
}

void gamepad(QPainter &p, const QRectF &r, const QColor &c)
{
    const qreal w = r.width(), h = r.height();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The corner radius follows the height. The pad and the two buttons are painted over the body
    // in a fixed dark colour, so they keep that colour whatever colour the body is given.
    p.drawRoundedRect(QRectF(w * 0.1, h * 0.3, w * 0.8, h * 0.42), h * 0.2, h * 0.2);
    p.setBrush(QColor("#2B2A30"));
    p.drawRect(QRectF(w * 0.22, h * 0.48, w * 0.2, h * 0.06));
    p.drawRect(QRectF(w * 0.29, h * 0.41, w * 0.06, h * 0.2));
    p.drawEllipse(QPointF(w * 0.66, h * 0.46), w * 0.04, w * 0.04);
    p.drawEllipse(QPointF(w * 0.74, h * 0.56), w * 0.04, w * 0.04);
}

void triangleDown(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The triangle spans the full width at the top and meets at the bottom centre, filling the
    // given rect exactly.
    p.drawPolygon(QPolygonF() << QPointF(0, 0) << QPointF(r.width(), 0)
                              << QPointF(r.width() / 2, r.height()));
}

void generate()
{
    // Pixel sizes: 20 for the window buttons, 24 for tool icons and 16 for small list icons. n123
    // is the usual set of three states.
    const QSize chrome(20, 20), tool(24, 24), small(16, 16);
    const QList<int> n123 = {1, 2, 3};

    // window chrome
    states("close", n123, chrome, cross);
    states("minimum", n123, chrome, minimum);
    states("maximum", n123, chrome, maximum);
    states("setting", n123, chrome, gear);
    states("setting_checked", n123, chrome,
           [](QPainter &p, const QRectF &r, const QColor &c) { gear(p, r, c == darkState(1) ? Accent : c); });
    states("popup_close", n123, chrome, cross, lightState);
    states("login_close", n123, chrome, cross);
    // The mark sits in a 22 px square at (2,3), centred in the 28 px height, and the bold text
    // starts at x 30, 6 px past the mark's right edge.
    save("title_logo", QSize(110, 28), [](QPainter &p, const QRectF &r) {
        logoMark(p, QRectF(2, 3, 22, 22));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(15);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(30, 0, r.width() - 30, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Lumora"));
    });
    save("title_triangle_down", QSize(10, 6),
         [](QPainter &p, const QRectF &r) { triangleDown(p, r, QColor("#999999")); });
    save("wnd_triangle", QSize(14, 7), [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#2B2A30"));
        p.drawPolygon(QPolygonF() << QPointF(0, r.height()) << QPointF(r.width() / 2, 0)
                                  << QPointF(r.width(), r.height()));
    });
    // Coordinates are fixed for the 62 px size, with the bar and the dot centred on x 31, so a new
    // size needs new numbers.
    save("popup_tips", QSize(62, 62), [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(r.adjusted(3, 3, -3, -3));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(28, 15, 6, 22), 3, 3);
        p.drawEllipse(QPointF(31, 45), 3.5, 3.5);
    });

    // main window and panel tools
    states("msg", n123, tool, bubble);
    states("sync", n123, tool, sync);
    save("icon_live", tool, [](QPainter &p, const QRectF &r) { liveGlyph(p, r, Qt::white); });
    // The empty-scene tip shows the live glyph at 96 points: drawn at twice that, never scaled up.
    save("tips_live", QSize(192, 192), [](QPainter &p, const QRectF &r) { liveGlyph(p, r, Qt::white); });
    // icon_live.png above is a fixed white image, and these calls add icon_live_1, _2 and _4
    // beside it.
    states("icon_live", {1, 2, 4}, tool, liveGlyph);
    states("icon_director", {1, 2, 4}, tool, director);
    states("icon_camera", {1, 3}, tool, camera);
    states("icon_pic", {1, 3}, tool, picture);
    states("icon_text", {1, 3}, tool, textGlyph);
    states("icon_video", {1, 3}, tool, video);
    states("icon_snap", {1, 3}, tool, snap);
    states("icon_manager", {1, 3}, tool, manager);
    states("icon_theme", {1}, tool, theme);
    states("icon_mobile", n123, tool, mobile);
    states("icon_add", n123, tool, plus);
    states("icon_item_close", n123, small, itemClose);
    states("add_pic", n123, QSize(80, 60), addPicture, lightState);
    save("add_cover", QSize(200, 112), [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#F4F4F4"));
        p.drawRoundedRect(r, 4, 4);
        addPicture(p, r, QColor("#BBBBBB"));
    });
    save("game", QSize(32, 32), [](QPainter &p, const QRectF &r) { gamepad(p, r, darkState(1)); });

    // audio
    states("sound", n123, tool,
           [](QPainter &p, const QRectF &r, const QColor &c) { speaker(p, r, c, true, false); });
    states("microphone", n123, tool,
           [](QPainter &p, const QRectF &r, const QColor &c) { microphone(p, r, c, false); });
    states("sound_mute", n123, tool,
           [](QPainter &p, const QRectF &r, const QColor &c) { speaker(p, r, c, false, true); });
    states("microphone_mute", n123, tool,
           [](QPainter &p, const QRectF &r, const QColor &c) { microphone(p, r, c, true); });
    states("source_sound", {1, 2, 3, 5}, small,
           [](QPainter &p, const QRectF &r, const QColor &c) { speaker(p, r, c, true, false); });
    states("source_mute", {1, 2, 3, 5}, small,
           [](QPainter &p, const QRectF &r, const QColor &c) { speaker(p, r, c, false, true); });
    save("sound_plus", small, [](QPainter &p, const QRectF &r) { plus(p, r, darkState(1)); });
    save("sound_minus", small, [](QPainter &p, const QRectF &r) { minus(p, r, darkState(1)); });
    save("sound_track", QSize(12, 12), [](QPainter &p, const QRectF &r) { handle(p, r); });
    save("slider_track", QSize(12, 12), [](QPainter &p, const QRectF &r) { handle(p, r); });

    // director
    states("director_manager", {1, 3}, tool, manager);
    states("director_pic", {1, 3}, tool, picture);
    states("director_text", {1, 3}, tool, textGlyph);
    // Writes tplt1_1 through tplt4_3: four layouts, each in three states.
    for (int k = 1; k <= 4; ++k)
        states(QStringLiteral("tplt%1").arg(k), n123, QSize(64, 40),
               [k](QPainter &p, const QRectF &r, const QColor &c) { templateGlyph(p, r, c, k); });

    // lists and forms
    save("item_selected", small, [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(Accent);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(pen(Qt::white, 1.6));
        // The tick points are fixed for the 16 px size.
        p.drawPolyline(QPolygonF() << QPointF(4.5, 8.2) << QPointF(7, 10.6) << QPointF(11.5, 5.6));
    });
    save("item_radio_checked", small, [](QPainter &p, const QRectF &r) { radio(p, r, true); });
    save("item_radio_unchecked", small, [](QPainter &p, const QRectF &r) { radio(p, r, false); });
    save("check_checked", QSize(14, 14), [](QPainter &p, const QRectF &r) { checkBox(p, r, true); });
    save("check_unchecked", QSize(14, 14), [](QPainter &p, const QRectF &r) { checkBox(p, r, false); });
    save("radio_checked", QSize(14, 14), [](QPainter &p, const QRectF &r) { radio(p, r, true); });
    save("radio_unchecked", QSize(14, 14), [](QPainter &p, const QRectF &r) { radio(p, r, false); });

    // sign-in and user card
    states("login_wb", n123, QSize(36, 36), person, lightState);
    save("member_info_bkg", QSize(300, 100), [](QPainter &p, const QRectF &r) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor("#3A3943"));
        g.setColorAt(1, QColor("#2B2A30"));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(r);
    });
    save("usercard_bkg", QSize(280, 180), [](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, 6, 6);
        // The gradient runs only across the top 70 px; below that the band keeps the end colour.
        QLinearGradient g(r.topLeft(), QPointF(r.right(), r.top() + 70));
        g.setColorAt(0, Accent);
        g.setColorAt(1, AccentHover);
        QPainterPath top;
        // The band is a rounded rect 76 px high plus a plain rect over its lower 16 px. This
        // squares off the band's bottom corners so only the card's top corners stay rounded, and
        // simplified() joins the two into one shape.
        top.addRoundedRect(QRectF(0, 0, r.width(), 76), 6, 6);
        top.addRect(QRectF(0, 60, r.width(), 16));
        p.setBrush(g);
        p.drawPath(top.simplified());
    });

    // Plain names: the normal look of images also asked for without a state digit.
    const QStringList plainToo{
        "close",       "minimum",      "maximum",          "setting_checked", "popup_close",
        "icon_camera", "icon_pic",     "icon_text",        "icon_video",      "icon_snap",
        "icon_mobile", "icon_add",     "icon_item_close",  "sound",           "microphone",
        "sound_mute",  "source_sound", "director_manager", "director_pic",    "tplt1",
        "tplt2",       "tplt3"};
    // Each listed name was written with state 1 above, and its plain file becomes a copy of
    // name_1.png.
    for (const QString &name : plainToo) {
        const QString plain = outDir + QLatin1Char('/') + name + QStringLiteral(".png");
        // QFile::copy does not overwrite an existing file, so the old plain copy is removed first;
        // otherwise a rerun would keep the previous image.
        QFile::remove(plain);
        QFile::copy(outDir + QLatin1Char('/') + name + QStringLiteral("_1.png"), plain);
    }
}

} // namespace

// The desktop's icons (hicolor theme), drawn at each size instead of scaled from one picture.
void generateIcons()
{
    for (int px : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // Icons go to ../icons/hicolor/NxN/apps beside outDir, and the folder is created if it is
        // absent.
        const QString folder = outDir + QStringLiteral("/../icons/hicolor/%1x%1/apps").arg(px);
        QDir().mkpath(folder);
        QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The margin is one sixteenth of the size on each side: 1 px at 16, and 32 px at 512,
        // leaving a 448 px mark.
        const qreal margin = px / 16.0;
        logoMark(p, QRectF(margin, margin, px - 2 * margin, px - 2 * margin));
        p.end();
        image.save(folder + QStringLiteral("/lumora-assistant.png"));
    }
}

int main(int argc, char **argv)
{
    // The variable is set before QGuiApplication is built so the program runs without a display;
    // the application object is still needed for fonts and text drawing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // argv[1] names the output folder, falling back to the current directory, and the folder is
    // created before anything is written.
    outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(outDir);
    generate();
    generateIcons();
    return 0;
}
