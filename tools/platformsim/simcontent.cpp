/*
 * Generates seeded content for the simulated platform: pictures (a gradient with a ring, a border
 * frame, a QR-like grid), a JSON theme description, ZIP theme packages and an HTML page wrapper.
 * Picture colours and QR modules come from MD5 hashes of a seed string, so a given seed, size and
 * format always draw the same picture. writeThemePackage ties the pieces together: it serializes
 * themeDescription and stores pictures under the names that the description's image sources point
 * to. All drawing writes raw pixels into a QImage, which is then encoded in memory.
 */
#include "simcontent.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace SimContent {

static QByteArray seedBytes(const QString &seed)
{
    // MD5 always yields 16 bytes, so callers can pick bytes with a modulo on the hash size.
    return QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
}

static QColor seedColor(const QByteArray &hash, int offset)
{
    // One hash byte becomes the hue, scaled from 0..255 to 0..358 (byte 128 gives hue 180).
    // Saturation 150 and value 220 are fixed, so all seeded colours share one strength. The modulo
    // keeps any offset inside the hash.
    return QColor::fromHsv(int(quint8(hash.at(offset % hash.size()))) * 360 / 256, 150, 220);
}

static QByteArray encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    // Encodes into memory with QImage::save, using the given format name such as "png" or "jpg".
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Drawn pixel by pixel so that no font or GUI application is needed.
QByteArray picture(const QString &seed, int width, int height, const char *format)
{
    const QByteArray hash = seedBytes(seed);
    const QColor a = seedColor(hash, 0);
    const QColor b = seedColor(hash, 5);
    // Offsets 0, 5 and 9 read different hash bytes, so the two gradient ends and the ring get
    // their own hues. The ring is lightened to 140% so that it stands out from the gradient.
    const QColor ring = seedColor(hash, 9).lighter(140);
    QImage image(width, height, QImage::Format_RGB32);
    const double cx = width / 2.0, cy = height / 2.0;
    // The ring's outer radius is 30% of the shorter side and its inner edge is 78% of that. For
    // 160x160 the radius is 48, so the ring covers distances 37.44 to 48 from the centre (80, 80).
    const double radius = qMin(width, height) * 0.3;
    for (int y = 0; y < height; ++y) {
        // Format_RGB32 stores one QRgb per pixel, so whole scan lines are written directly through
        // line[x].
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // t runs from 0 at the top-left pixel to 1 at the bottom-right, averaging the
            // horizontal and vertical fractions. qMax(1, ...) keeps a one-pixel-wide or
            // one-pixel-high image from dividing by zero.
            const double t = (double(x) / qMax(1, width - 1) + double(y) / qMax(1, height - 1)) / 2.0;
            // Linear blend from colour a to colour b in each RGB channel.
            QColor c =
                QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                                 a.blueF() * (1 - t) + b.blueF() * t);
            const double d = std::hypot(x - cx, y - cy);
            if (d < radius && d > radius * 0.78)
                c = ring;
            line[x] = c.rgb();
        }
    }
    return encode(image, format);
}

QByteArray framePicture(const QString &seed, int width, int height)
{
    const QByteArray hash = seedBytes(seed);
    const QColor edge = seedColor(hash, 2);
    // Border thickness is a 24th of the shorter side, but at least 4 px. A 640x360 frame gets 15
    // px; a 60x60 frame gets 4.
    const int border = qMax(4, qMin(width, height) / 24);
    QImage image(width, height, QImage::Format_ARGB32);
    // Everything starts transparent, and only the border band is painted, so the middle stays
    // clear.
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // d is the pixel's distance to the nearest image edge: 0 on the outermost pixels.
            const int d = qMin(qMin(x, y), qMin(width - 1 - x, height - 1 - y));
            // The darker() factor grows from 100 (unchanged) at the edge towards 200 inside. With
            // border 15, d = 0 gives 100 and d = 14 gives 100 + 1400/15 = 193, so the band darkens
            // inward.
            if (d < border)
                image.setPixel(x, y, edge.darker(100 + 10 * d * 10 / border).rgba());
        }
    }
    return encode(image, "png");
}

QByteArray qrPicture(const QString &code)
{
    // The grid has 25 modules of 8 px each, with a 4-module white margin on every side, so the
    // image is (25 + 2*4) * 8 = 264 px square.
    constexpr int modules = 25, scale = 8, quiet = 4;
    // Five MD5 digests, of the code and of four suffixed variants, give 80 bytes (640 bits). That
    // covers all 625 modules, so the module lookup below never wraps around.
    const QByteArray hash = seedBytes(code) + seedBytes(code + QLatin1Char('#')) +
                            seedBytes(code + QLatin1Char('*')) + seedBytes(code + QLatin1Char('!')) +
                            seedBytes(code + QLatin1Char('?'));
    // Returns -1 outside the 7x7 finder square whose corner is (ox, oy). Inside it, ring 0 (the
    // outer edge) and rings 2-3 (the centre) are dark and ring 1 is light, giving nested squares.
    auto finder = [](int x, int y, int ox, int oy) {
        const int dx = x - ox, dy = y - oy;
        if (dx < 0 || dy < 0 || dx > 6 || dy > 6)
            return -1;
        const int ring = qMin(qMin(dx, dy), qMin(6 - dx, 6 - dy));
        return ring == 1 ? 0 : 1;
    };
    const int size = (modules + 2 * quiet) * scale;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int my = 0; my < modules; ++my) {
        for (int mx = 0; mx < modules; ++mx) {
            // Finder squares sit at the top-left, top-right and bottom-left corners (origins 0 and
            // 25 - 7 = 18). The first square that covers a module decides its colour.
            int dark = finder(mx, my, 0, 0);
            if (dark < 0)
                dark = finder(mx, my, modules - 7, 0);
            if (dark < 0)
                dark = finder(mx, my, 0, modules - 7);
            if (dark < 0) {
                // Every other module takes bit (index % 8) of byte (index / 8), in row-major
                // order. For example, module (3, 10) is index 253, which is bit 5 of byte 31.
                const int bit = my * modules + mx;
                dark = (quint8(hash.at((bit / 8) % hash.size())) >> (bit % 8)) & 1;
            }
            // Light modules keep the white fill.
            if (!dark)
                continue;
            // Each dark module fills one scale x scale block, offset by the quiet margin.
            for (int y = 0; y < scale; ++y)
                for (int x = 0; x < scale; ++x)
                    image.setPixel((quiet + mx) * scale + x, (quiet + my) * scale + y, qRgb(0, 0, 0));
        }
    }
    return encode(image, "png");
}

static QJsonObject frame(int x, int y, int width, int height)
{
    return QJsonObject{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

QJsonObject themeDescription(const ThemeInfo &theme)
{
    // Portrait turns the 1280x720 canvas into 720x1280; writeThemePackage makes the same choice
    // for its pictures.
    const int w = theme.portrait ? 720 : 1280;
    const int h = theme.portrait ? 1280 : 720;
    // Source names carry a timestamp whose seconds are id % 60, zero-padded to two digits. So id
    // 67 gives seconds 07, and two ids 60 apart share a stamp.
    const QString stamp = QStringLiteral("2024-05-01 20:00:%1").arg(theme.id % 60, 2, 10, QLatin1Char('0'));
    QJsonArray sources;
    // Sources are appended in a fixed order: frame, badge, text, then the optional camera. The
    // input_file paths name the entries that writeThemePackage stores in the package.
    sources.append(QJsonObject{
        {"id", "image_source"},
        {"name", QStringLiteral("[Image](%1)-frame.png").arg(stamp)},
        {"setting", QJsonObject{{"input_file", "/frame.png"}}},
        {"frame", frame(0, 0, w, h)},
        {"filter", QJsonArray{QJsonObject{{"type", "opacity"}, {"value", 100}}}},
    });
    // The badge is 160x160, placed 40 px from the top and right edges: x = w - 200, which is 1080
    // on a 1280-wide canvas.
    sources.append(QJsonObject{
        {"id", "image_source"},
        {"name", QStringLiteral("[Image](%1)-badge.png").arg(stamp)},
        {"setting", QJsonObject{{"input_file", "/badge.png"}}},
        {"frame", frame(w - 40 - 160, 40, 160, 160)},
        {"filter", QJsonArray{QJsonObject{{"type", "opacity"}, {"value", 90}}}},
    });
    // The text band is 80 px high, spans the middle 80% of the width and sits 140 px above the
    // bottom; on 1280x720 its frame is (128, 580, 1024, 80). Its scroll filter takes scrollSpeed
    // as its horizontal value.
    sources.append(QJsonObject{
        {"id", "text_source"},
        {"name", QStringLiteral("[Text](%1)-%2").arg(stamp, theme.name)},
        {"setting", QJsonObject{{"textContent", QStringLiteral("Welcome to %1").arg(theme.name)},
                                {"face", "Arial"},
                                {"fontSize", 48},
                                {"align", "center"},
                                {"bold", true},
                                {"italic", false},
                                {"underline", false},
                                {"vertical", false},
                                {"color", 0xFFFFFF},
                                {"opacity", 100},
                                {"backgroundColor", 0x202020},
                                {"backgroundOpacity", 40},
                                {"outline", true},
                                {"outlineColor", 0x000000},
                                {"outlineSize", 2},
                                {"outlineOpacity", 100},
                                {"useExtents", false},
                                {"extentsWidth", 100},
                                {"extentsHeight", 100},
                                {"wrap", false}}},
        {"frame", frame(w / 10, h - 140, w * 8 / 10, 80)},
        {"filter", QJsonArray{QJsonObject{{"type", "scroll"}, {"horizontal", theme.scrollSpeed}}}},
    });
    // A camera source is added only with withCamera; it fills a third of each dimension, 40 px
    // from the top-left corner.
    if (theme.withCamera) {
        sources.append(QJsonObject{
            {"id", "camera_source"},
            {"name", QStringLiteral("[Camera](%1)-camera").arg(stamp)},
            {"setting", QJsonObject()},
            {"frame", frame(40, 40, w / 3, h / 3)},
        });
    }
    // The uuid is the 32-character hex MD5 of the decimal id, so a given id always gets the same
    // uuid.
    const QString uuid = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::number(theme.id), QCryptographicHash::Md5).toHex());
    // The resolution is written as width*height, for example "1280*720".
    return QJsonObject{{"uuid", uuid},
                       {"name", theme.name},
                       {"resolution", QStringLiteral("%1*%2").arg(w).arg(h)},
                       {"sources", sources}};
}

static bool addEntry(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    // The entry is opened, written and closed within this call, so the next entry can be opened
    // afterwards.
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // Success needs the full byte count written and no zip error once close() has finished the
    // entry.
    return written && file.getZipError() == 0;
}

bool writeThemePackage(const ThemeInfo &theme, const QString &zipPath)
{
    // The seed depends only on the theme id, so the same theme always yields the same pictures.
    const QString seed = QStringLiteral("theme-%1").arg(theme.id);
    const int w = theme.portrait ? 720 : 1280;
    const int h = theme.portrait ? 1280 : 720;
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    const QByteArray description = QJsonDocument(themeDescription(theme)).toJson(QJsonDocument::Indented);
    // Entries are added in order, and the && chain stops at the first failure, so later pictures
    // are not even drawn. The archive is still closed.
    bool ok = addEntry(zip, QStringLiteral("theme.lthm"), description);
    // The thumbnail is a 320x180 JPEG, or 180x320 in portrait.
    ok = ok && addEntry(zip, QStringLiteral("thumb.jpg"),
                        picture(seed, theme.portrait ? 180 : 320, theme.portrait ? 320 : 180, "jpg"));
    // The frame picture is drawn at half the canvas size in each dimension.
    ok = ok && addEntry(zip, QStringLiteral("frame.png"), framePicture(seed, w / 2, h / 2));
    // The "-badge" suffix gives the badge its own colours, different from the thumbnail's; the
    // format is the default PNG.
    ok = ok && addEntry(zip, QStringLiteral("badge.png"), picture(seed + QLatin1String("-badge"), 160, 160));
    zip.close();
    // Errors reported while closing the archive also count as failure.
    return ok && zip.getZipError() == 0;
}

QString escape(const QString &text)
{
    return text.toHtmlEscaped();
}

QString page(const QString &title, const QString &bodyHtml)
{
    // Only the title is escaped; bodyHtml goes in verbatim, so callers must escape any text inside
    // it with escape(). The two-argument arg() substitutes both values in one pass, so a %1 or %2
    // inside the title is not replaced again.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
               "<style>body{font-family:sans-serif;background:#1e1f26;color:#e8e8ea;margin:16px;}"
               "a{color:#ff8a3d;} .button{display:inline-block;padding:8px 16px;margin:6px 4px;"
               "background:#ff6a00;color:#fff;border-radius:4px;text-decoration:none;}"
               ".muted{color:#9a9aa5;font-size:12px;} .msg{padding:4px 0;border-bottom:1px solid #2c2d36;}"
               "code{background:#2c2d36;padding:2px 4px;}</style></head>\n<body>%2</body></html>\n")
        .arg(escape(title), bodyHtml);
}

} // namespace SimContent
