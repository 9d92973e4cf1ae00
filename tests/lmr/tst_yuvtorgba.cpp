// Decoded 4:2:0 frames and cameras' packed 4:2:2 turned into RGBA on the CPU, with libobs' own colour
// parameters: the colours the standards give, chroma sited and interpolated as libobs' GPU pass does,
// and frames whose rows are padded or whose size is odd.
#include "yuvtorgba.h"

#include <QColor>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <media-io/video-io.h>
#include <vector>

namespace {

// A picture in three planes, strides wider than the rows: padding bytes must never be read.
struct Frame
{
    // Strides are in bytes. Each chroma plane is half the luma size, rounded up in both
    // directions.
    int width, height, yStride, cStride;
    std::vector<uint8_t> y, u, v;

    // Luma padding starts at 0 and chroma padding at 255, so reading padding shows up as a wrong
    // colour. Example: w=5, padding=3 gives yStride 8, cStride 3+3=6, and (h+1)/2 chroma rows.
    Frame(int w, int h, int padding = 0)
        : width(w), height(h), yStride(w + padding), cStride((w + 1) / 2 + padding),
          y(size_t(yStride) * h, 0), u(size_t(cStride) * ((h + 1) / 2), 255),
          v(size_t(cStride) * ((h + 1) / 2), 255)
    {
    }
    // Writes only the picture area, so padding keeps the values the constructor gave it.
    void fill(int yv, int uv, int vv)
    {
        for (int r = 0; r < height; ++r)
            std::fill_n(y.begin() + r * yStride, width, uint8_t(yv));
        for (int r = 0; r < (height + 1) / 2; ++r) {
            std::fill_n(u.begin() + r * cStride, (width + 1) / 2, uint8_t(uv));
            std::fill_n(v.begin() + r * cStride, (width + 1) / 2, uint8_t(vv));
        }
    }
    // Indexed by chroma column and chroma row, not by pixel position.
    uint8_t &chromaU(int x, int row) { return u[size_t(row) * cStride + x]; }
    lmr::I420Planes planes() const
    {
        lmr::I420Planes p;
        p.y = y.data();
        p.u = u.data();
        p.v = v.data();
        p.yStride = uint32_t(yStride);
        p.uStride = p.vStride = uint32_t(cStride);
        p.width = uint32_t(width);
        p.height = uint32_t(height);
        return p;
    }
};

// The matrix and range limits come from libobs' video_format_get_parameters. The converter is
// therefore fed the same coefficients that libobs itself uses.
lmr::YuvToRgb libobsColour(video_colorspace space, video_range_type range)
{
    lmr::YuvToRgb c;
    video_format_get_parameters(space, range, c.matrix, c.rangeMin, c.rangeMax);
    return c;
}

// The standards' encoding of an RGB colour (Kr and Kb of BT.601 or BT.709).
void encode(const QColor &rgb, bool bt709, bool full, int *y, int *u, int *v)
{
    // Worked example, BT.709 limited blue: luma=0.0722, pb=0.9278/(2*0.9278)=0.5, so
    // u=128+112=240. pr=-0.0722/(2*0.7874)≈-0.0458, so v≈117.7, rounded to 118. Then
    // y=16+219*0.0722≈31.8, rounded to 32.
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double luma = kr * rgb.redF() + kg * rgb.greenF() + kb * rgb.blueF();
    const double pb = (rgb.blueF() - luma) / (2 * (1 - kb)), pr = (rgb.redF() - luma) / (2 * (1 - kr));
    // Values are rounded to the nearest integer and clamped to a byte, so out-of-range colours
    // cannot wrap.
    auto byte = [](double value) { return int(std::clamp(std::lround(value), 0L, 255L)); };
    *y = byte(full ? 255 * luma : 16 + 219 * luma);
    *u = byte(128 + (full ? 255 : 224) * pb);
    *v = byte(128 + (full ? 255 : 224) * pr);
}

// The picture as a camera's packed 4:2:2 (Y0 U Y1 V): each pair of rows shares the 4:2:0 chroma row,
// padded at the end of each row.
std::vector<uint8_t> packYuy2(const Frame &f, int padding, uint32_t *stride)
{
    // Pairs are rounded up. With width 5 there are 3 pairs, and x1 is clamped so the last pair
    // repeats luma column 4.
    const int pairs = (f.width + 1) / 2;
    *stride = uint32_t(pairs * 4 + padding);
    std::vector<uint8_t> packed(size_t(*stride) * f.height, 0x00);
    for (int row = 0; row < f.height; ++row) {
        uint8_t *p = packed.data() + size_t(row) * *stride;
        for (int i = 0; i < pairs; ++i) {
            const int x1 = std::min(2 * i + 1, f.width - 1);
            p[4 * i] = f.y[size_t(row) * f.yStride + 2 * i];
            // Rows 2k and 2k+1 both take chroma row k. Packed chroma therefore repeats on each row
            // of a pair rather than being interpolated vertically.
            p[4 * i + 1] = f.u[size_t(row / 2) * f.cStride + i];
            p[4 * i + 2] = f.y[size_t(row) * f.yStride + x1];
            p[4 * i + 3] = f.v[size_t(row / 2) * f.cStride + i];
        }
    }
    return packed;
}

std::vector<uint8_t> convert(const Frame &f, const lmr::YuvToRgb &colour, int outPadding = 0,
                             bool yuy2 = false)
{
    const uint32_t stride = uint32_t(f.width * 4 + outPadding);
    // The output is prefilled with 0xAB so any byte the converter leaves untouched, such as row
    // padding, can be detected.
    std::vector<uint8_t> out(size_t(stride) * f.height, 0xAB);
    if (yuy2) {
        lmr::Yuy2Picture picture;
        // Each packed row gets 8 bytes of padding, so the converter must honour the packed stride.
        const auto packed = packYuy2(f, 8, &picture.stride);
        picture.data = packed.data();
        picture.width = uint32_t(f.width);
        picture.height = uint32_t(f.height);
        lmr::convertYuy2ToRgba(picture, colour, out.data(), stride);
    } else {
        lmr::convertI420ToRgba(f.planes(), colour, out.data(), stride);
    }
    return out;
}

QColor pixel(const std::vector<uint8_t> &rgba, int stride, int x, int y)
{
    const uint8_t *p = rgba.data() + size_t(y) * stride + x * 4;
    return QColor(p[0], p[1], p[2], p[3]);
}

// Alpha must match exactly, while each colour channel may differ by up to the tolerance.
bool near(const QColor &a, const QColor &b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() == b.alpha();
}

QByteArray describe(const QColor &c)
{
    return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toUtf8();
}

} // namespace

class TestYuvToRgba : public QObject
{
    Q_OBJECT

private slots:
    void coloursAsTheStandardsGive_data()
    {
        QTest::addColumn<bool>("bt709");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("yuy2");
        const QColor orange(249, 116, 58);
        QTest::newRow("709 limited red") << true << false << QColor(Qt::red) << false;
        QTest::newRow("709 limited green") << true << false << QColor(Qt::green) << false;
        QTest::newRow("709 limited blue") << true << false << QColor(Qt::blue) << false;
        QTest::newRow("709 limited orange") << true << false << orange << false;
        QTest::newRow("709 limited white") << true << false << QColor(Qt::white) << false;
        QTest::newRow("709 limited black") << true << false << QColor(Qt::black) << false;
        QTest::newRow("709 limited mid grey") << true << false << QColor(128, 128, 128) << false;
        QTest::newRow("601 limited red") << false << false << QColor(Qt::red) << false;
        QTest::newRow("601 limited orange") << false << false << orange << false;
        QTest::newRow("709 full blue") << true << true << QColor(Qt::blue) << false;
        QTest::newRow("601 full orange") << false << true << orange << false;
        QTest::newRow("packed 4:2:2, 601 limited orange") << false << false << orange << true;
        QTest::newRow("packed 4:2:2, 709 limited blue") << true << false << QColor(Qt::blue) << true;
    }
    // Fills a uniform 6x4 frame. Every pixel must come back within 2 of the colour it was encoded
    // from, in both the planar and the packed path.
    void coloursAsTheStandardsGive()
    {
        QFETCH(bool, bt709);
        QFETCH(bool, full);
        QFETCH(QColor, colour);
        QFETCH(bool, yuy2);
        int y, u, v;
        encode(colour, bt709, full, &y, &u, &v);
        Frame f(6, 4);
        f.fill(y, u, v);
        const auto out = convert(
            f,
            libobsColour(bt709 ? VIDEO_CS_709 : VIDEO_CS_601, full ? VIDEO_RANGE_FULL : VIDEO_RANGE_PARTIAL),
            0, yuy2);
        // The stride is width*4 because convert was called with no output padding.
        for (int row = 0; row < f.height; ++row)
            for (int x = 0; x < f.width; ++x) {
                const QColor got = pixel(out, f.width * 4, x, row);
                QVERIFY2(near(got, colour),
                         describe(got) + " at " + QByteArray::number(x) + "," + QByteArray::number(row));
            }
    }

    void studioSwingIsClamped_data()
    {
        QTest::addColumn<int>("luma");
        QTest::addColumn<QColor>("want");
        QTest::newRow("below black") << 0 << QColor(Qt::black);
        QTest::newRow("above white") << 255 << QColor(Qt::white);
    }
    // Luma 0 and 255 lie outside the limited range of 16 to 235. With neutral chroma the result
    // must be clamped to pure black or white, with tolerance 0.
    void studioSwingIsClamped()
    {
        QFETCH(int, luma);
        QFETCH(QColor, want);
        Frame f(2, 2);
        f.fill(luma, 128, 128);
        const auto out = convert(f, libobsColour(VIDEO_CS_709, VIDEO_RANGE_PARTIAL));
        // In a 2-pixel-wide frame the stride is 8, and pixel (1,1) is its last pixel.
        QVERIFY2(near(pixel(out, 8, 1, 1), want, 0), describe(pixel(out, 8, 1, 1)));
    }

    // Chroma belongs to the top left pixel of its 2x2 block; the pixel between two chroma samples
    // gets their mean, and the last row and column repeat the last sample. Packed 4:2:2 has chroma on
    // every row, so only across a row is there a pixel between two samples.
    void chromaSitedTopLeft_data()
    {
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("yuy2");
        QTest::newRow("across a row") << true << false;
        QTest::newRow("down a column") << false << false;
        QTest::newRow("packed 4:2:2, across a row") << true << true;
        QTest::newRow("packed 4:2:2, down a column") << false << true;
    }
    void chromaSitedTopLeft()
    {
        QFETCH(bool, across);
        QFETCH(bool, yuy2);
        const auto colour = libobsColour(VIDEO_CS_709, VIDEO_RANGE_PARTIAL);
        // Computes the reference as the blue of a uniform frame with the given U. The expected
        // values then come from the converter itself, and only the siting and interpolation are
        // under test.
        auto blueOfUniform = [&](int u) {
            Frame f(2, 2);
            f.fill(126, u, 128);
            return pixel(convert(f, colour), 8, 0, 0).blue();
        };
        // The chroma grid is 2x2, with U 64 in the first column (or row) and 192 in the second.
        // Expected: pixel 0 gets 64; pixel 1, lying between the samples, gets the mean, 128; pixel
        // 2 sits on the 192 sample, and pixel 3 repeats it.
        Frame f(4, 4);
        f.fill(126, 64, 128);
        for (int i = 0; i < 2; ++i) // the second chroma column (or row) is bluer
            f.chromaU(across ? 1 : i, across ? i : 1) = 192;
        const auto out = convert(f, colour, 0, yuy2);
        auto blueAt = [&](int step) { return pixel(out, 16, across ? step : 0, across ? 0 : step).blue(); };
        QCOMPARE(blueAt(0), blueOfUniform(64));
        // In packed 4:2:2, pixel row 1 carries chroma row 0, because packYuy2 uses row/2. It
        // therefore has its own 64 and no mean.
        if (yuy2 && !across)
            QCOMPARE(blueAt(1), blueOfUniform(64)); // the row's own chroma
        else
            QVERIFY2(std::abs(blueAt(1) - blueOfUniform(128)) <= 1, QByteArray::number(blueAt(1)));
        QCOMPARE(blueAt(2), blueOfUniform(192));
        QCOMPARE(blueAt(3), blueOfUniform(192));
    }

    void oddSizesAndPaddedRows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("yuy2");
        QTest::newRow("5x3, padded") << 5 << 3 << false;
        QTest::newRow("1x1, padded") << 1 << 1 << false;
        QTest::newRow("7x2, padded") << 7 << 2 << false;
        QTest::newRow("packed 4:2:2, 6x3, padded") << 6 << 3 << true;
    }
    void oddSizesAndPaddedRows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, yuy2);
        const int outPadding = 12;
        // Luma 126 with neutral chroma in 709 limited range gives (126-16)/219*255≈128.1. That is
        // the mid grey of 128 expected below.
        Frame f(width, height, 3); // padding: luma 0, chroma 255, far from the picture
        f.fill(126, 128, 128);
        const auto out = convert(f, libobsColour(VIDEO_CS_709, VIDEO_RANGE_PARTIAL), outPadding, yuy2);
        const int stride = width * 4 + outPadding;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x)
                QVERIFY2(near(pixel(out, stride, x, row), QColor(128, 128, 128), 1),
                         describe(pixel(out, stride, x, row)));
            // Bytes beyond width*4 in each output row must still hold the 0xAB prefill.
            for (int b = width * 4; b < stride; ++b)
                QCOMPARE(out[size_t(row) * stride + b], uint8_t(0xAB)); // the row's padding is left alone
        }
    }
};

QTEST_APPLESS_MAIN(TestYuvToRgba)
#include "tst_yuvtorgba.moc"
