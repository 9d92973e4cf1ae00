// Decisions of the camera, capture and media selectors, without a window.
#include "selectorparams.h"
#include "selectorrecords.h"

#include <QtTest>

class TestSelectorParams : public QObject
{
    Q_OBJECT

private slots:
    // The rows fit fps = 10000000 / interval, truncated: 333333 gives 30, 400000 gives 25, and
    // 166833 gives 59.94, cut to 59. An interval of 0 gives 0 fps. The format codes map 400 to
    // MJPEG, 301 to YUY2, 200 to I420 and 401 to H264, 0 to VideoFormat.Any, and any other code to
    // Unknown.
    void resolutionItems_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 fps mjpeg") << 333333 << 400 << "1280x720-(30fps)-MJPEG";
        QTest::newRow("exact 25 fps yuy2") << 400000 << 301 << "1280x720-(25fps)-YUY2";
        QTest::newRow("59.94 truncates") << 166833 << 200 << "1280x720-(59fps)-I420";
        QTest::newRow("unknown format") << 333333 << 999 << "1280x720-(30fps)-Unknown";
        QTest::newRow("any format") << 333333 << 0 << "1280x720-(30fps)-VideoFormat.Any";
        QTest::newRow("no interval") << 0 << 401 << "1280x720-(0fps)-H264";
    }

    void resolutionItems()
    {
        QFETCH(int, interval);
        QFETCH(int, format);
        QFETCH(QString, text);
        // The braced fields are in the order width, height, format, interval.
        const LMRCameraResolution resolution{1280, 720, format, interval};
        QCOMPARE(LMRCameraParams::resolutionText(resolution), text);
    }

    // The rows fit a width of width × (1 − value / 200), truncated, with the height passed
    // through. For example 1279 × 0.835 = 1067.965 gives 1067, and 100 halves 1280 to 640. A value
    // of 0 gives None instead of a size.
    void faceSlim_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("off") << 0 << 1280 << "None";
        QTest::newRow("full") << 100 << 1280 << "640x720";
        QTest::newRow("half") << 50 << 1280 << "960x720";
        QTest::newRow("truncated") << 33 << 1279 << "1067x720";
    }

    void faceSlim()
    {
        QFETCH(int, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        // The two middle arguments are fixed at 0 and 100 in every row.
        QCOMPARE(LMRCameraParams::faceSlimResolution(value, 0, 100, width, 720), text);
    }

    // The horizontal flip is bit 0 and the vertical flip is bit 1. flipsHorizontally and
    // flipsVertically read those same bits back: 2 has only the vertical bit set.
    void orientation()
    {
        QCOMPARE(LMRCameraParams::orientation(false, false), 0);
        QCOMPARE(LMRCameraParams::orientation(true, false), 1);
        QCOMPARE(LMRCameraParams::orientation(false, true), 2);
        QCOMPARE(LMRCameraParams::orientation(true, true), 3);
        QVERIFY(LMRCameraParams::flipsHorizontally(3) && LMRCameraParams::flipsVertically(3));
        QVERIFY(!LMRCameraParams::flipsHorizontally(2) && LMRCameraParams::flipsVertically(2));
    }

    // Top and left are the region's offsets from the screen's top-left corner. Bottom and right
    // are the gaps from the region's far edges to the screen's. QRect built from two points is
    // inclusive: (100,50)–(1019,589) is 920×540, so right = 1920 − 100 − 920 = 900 and bottom =
    // 1080 − 50 − 540 = 490.
    void cropMargins_data()
    {
        QTest::addColumn<QRect>("region");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QString>("text");
        QTest::newRow("inside") << QRect(QPoint(100, 50), QPoint(1019, 589)) << QRect(0, 0, 1920, 1080)
                                << "top:50,left:100,bottom:490,right:900";
        QTest::newRow("whole screen")
            << QRect(0, 0, 1920, 1080) << QRect(0, 0, 1920, 1080) << "top:0,left:0,bottom:0,right:0";
        // The region is first cut to the screen, so its far edges meet the screen's edges and both
        // gaps are 0.
        QTest::newRow("past the edge is clipped")
            << QRect(QPoint(1800, 1000), QPoint(2100, 1200)) << QRect(0, 0, 1920, 1080)
            << "top:1000,left:1800,bottom:0,right:0";
        // Offsets are measured from the screen's own origin. For x 1930 on a screen starting at
        // 1920, left is 10, and right is 1280 − 10 − 100 = 1170.
        QTest::newRow("screen not at the origin")
            << QRect(QPoint(1930, 10), QPoint(2029, 109)) << QRect(1920, 0, 1280, 1024)
            << "top:10,left:10,bottom:914,right:1170";
    }

    void cropMargins()
    {
        QFETCH(QRect, region);
        QFETCH(QRect, screen);
        QFETCH(QString, text);
        // The text must also parse back into crop settings that print the same text. Turning those
        // settings back into a region gives the original region clipped to the screen.
        QCOMPARE(LMRCropMargin::fromRegion(region, screen), text);
        LMRCropFilterSettings crop{};
        QVERIFY(LMRCropMargin::parse(text, &crop));
        QCOMPARE(LMRCropMargin::fromCrop(crop), text);
        QCOMPARE(LMRCropMargin::region(crop, screen), region.intersected(screen));
    }

    // Parsing refuses empty text, negative values, keys outside the order top, left, bottom,
    // right, and a missing key.
    void malformedMarginsAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("negative") << "top:-1,left:0,bottom:0,right:0";
        QTest::newRow("order") << "left:0,top:0,bottom:0,right:0";
        QTest::newRow("missing") << "top:1,left:2,bottom:3";
    }

    void malformedMarginsAreRefused()
    {
        QFETCH(QString, text);
        // Every field is preset to 7 so the check below can show that a refused parse left the
        // settings untouched (only top is checked).
        LMRCropFilterSettings crop{7, 7, 7, 7};
        QVERIFY(!LMRCropMargin::parse(text, &crop));
        QCOMPARE(crop.top, 7);
    }

    // The first press on an empty band creates a 200×200 band with its top-left at the press
    // point.
    void regionBand()
    {
        LMRRegionBand band(QRect(0, 0, 1920, 1080));
        QVERIFY(!band.hasBand());
        band.press(QPoint(100, 50));
        QCOMPARE(band.band(), QRect(100, 50, 200, 200));
        band.release();
        // Inside: moves, stopping at the screen's edge.
        band.press(QPoint(200, 150));
        // The press at (200,150) fell inside the band, so dragging moves the band. The move stops
        // once its right edge reaches the screen: x = 1920 − 200 = 1720.
        band.drag(QPoint(5000, 150));
        QCOMPARE(band.band(), QRect(1720, 50, 200, 200));
        band.release();
        // Bottom-right corner: resizes.
        band.press(QPoint(1919, 249));
        // (1919,249) is the band's bottom-right pixel, since 1720 + 199 = 1919 and 50 + 199 = 249.
        // Pressing there and dragging resizes the band to the drag point instead of moving it.
        band.drag(QPoint(1919, 589));
        QCOMPARE(band.band(), QRect(QPoint(1720, 50), QPoint(1919, 589)));
        band.release();
        // Outside: a new band, kept inside the screen.
        band.press(QPoint(1900, 1070));
        // A press outside the band starts a new 200×200 band, shifted back inside the screen: 1900
        // becomes 1720 and 1070 becomes 880.
        QCOMPARE(band.band(), QRect(1720, 880, 200, 200));
    }

    // Only rtmp, http and https pass, with the scheme in any case. Something must follow the
    // scheme, and whitespace inside is refused.
    void streamUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::newRow("rtmp") << "rtmp://127.0.0.1:1935/live/key" << true;
        QTest::newRow("capital RTMP") << "RTMP://Example.COM/Live/Key" << true;
        QTest::newRow("http") << "http://127.0.0.1:8080/a.flv" << true;
        QTest::newRow("https") << "HTTPS://cdn.example.com/a.m3u8" << true;
        QTest::newRow("ftp") << "ftp://example.com/a.flv" << false;
        QTest::newRow("scheme alone") << "rtmp://" << false;
        QTest::newRow("no scheme") << "example.com/live" << false;
        QTest::newRow("inner space") << "rtmp://example.com/live key" << false;
        QTest::newRow("empty") << "" << false;
    }

    void streamUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        QCOMPARE(LMRStreamUrl::isValid(url), valid);
    }

    // Only the scheme is lowercased. The host, path and key keep their capitals.
    void engineAddressesKeepAllButTheScheme()
    {
        QCOMPARE(LMRStreamUrl::forEngine(QStringLiteral("RTMP://Host/Live/KeyAB")),
                 QStringLiteral("rtmp://Host/Live/KeyAB"));
        QCOMPARE(LMRStreamUrl::forEngine(QStringLiteral("https://h/a.m3u8")),
                 QStringLiteral("https://h/a.m3u8"));
    }

    // In these rows a private address (192.168/16, 10/8 or 172.16/12) wins even when a public one
    // comes earlier in the list. Loopback, 169.254, ::1 and fe80:: are passed over. A public
    // address is used only when no private one exists, and the result is empty when nothing
    // qualifies.
    void mobileAddress_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("private first")
            << QStringList{"127.0.0.1", "203.0.113.5", "192.168.1.20"} << "192.168.1.20";
        QTest::newRow("ten net") << QStringList{"::1", "10.1.2.3"} << "10.1.2.3";
        QTest::newRow("172.16/12") << QStringList{"172.20.0.4"} << "172.20.0.4";
        QTest::newRow("public fallback") << QStringList{"169.254.3.3", "203.0.113.5"} << "203.0.113.5";
        QTest::newRow("none") << QStringList{"127.0.0.1", "fe80::1"} << "";
    }

    void mobileAddress()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, chosen);
        QList<QHostAddress> list;
        for (const QString &a : addresses) {
            list.append(QHostAddress(a));
        }
        QCOMPARE(LMRMobileReceiver::lanAddress(list), chosen);
        // The push URL is the given address on port 19360 with the path /mirror/device.
        QCOMPARE(LMRMobileReceiver::pushUrl(QStringLiteral("192.168.1.20")),
                 QStringLiteral("rtmp://192.168.1.20:19360/mirror/device"));
    }

    // The camera's size is stored as the text "WxH". With the last flag true, visible is 1 and the
    // bound type is LMR_BOUND_FREE. The update built with false gets bound type 0.
    void records()
    {
        LMRCameraRecord camera(QStringLiteral("/dev/video0"), QStringLiteral("Cam"), 1280, 720, 400, 333333,
                               true);
        QCOMPARE(QByteArray(camera.record()->resolution), QByteArray("1280x720"));
        QCOMPARE(camera.record()->resolutionType, 1);
        QCOMPARE(int(camera.record()->visible), 1);
        QCOMPARE(camera.record()->boundType, int(LMR_BOUND_FREE));
        LMRCameraRecord update(QStringLiteral("/dev/video0"), QStringLiteral("Cam"), 640, 480, 301, 333333,
                               false);
        QCOMPARE(update.record()->boundType, 0);

        // A 400-character file name checks that the input path comes back whole.
        const QString longPath =
            QStringLiteral("/tmp/") + QString(400, QLatin1Char('a')) + QStringLiteral(".mp4");
        LMRMediaRecord file(longPath, true, true);
        QCOMPARE(QString::fromUtf8(file.record()->input), longPath);
        QCOMPARE(int(file.record()->isLocalFile), 1);
        QCOMPARE(int(file.record()->looping), 1);
        // A stream that is not a local file gets looping 0 even though true was passed for
        // looping.
        LMRMediaRecord stream(QStringLiteral("RTMP://h/live/k"), false, true);
        QCOMPARE(int(stream.record()->isLocalFile), 0);
        QCOMPARE(int(stream.record()->looping), 0);

        // An fps of 0 falls back to 25, while 30 is kept. The mobile resolution text uses '*'
        // rather than 'x'.
        LMRMobileRecord mobile(0, true);
        QCOMPARE(QByteArray(mobile.record()->resolution), QByteArray("1280*720"));
        QCOMPARE(mobile.record()->fps, 25);
        QCOMPARE(LMRMobileRecord(30, false).record()->fps, 30);

        LMRMonitorRecord region(0, QStringLiteral("Screen 0"), true, true);
        QCOMPARE(int(region.record()->isCrop), 1);
        // In the checks below, the third argument true gives antiCheatHook 1 and the fourth
        // argument false gives visible 0.
        LMRGameRecord game(QStringLiteral("id"), QStringLiteral("Game"), true, false);
        QCOMPARE(int(game.record()->antiCheatHook), 1);
        QCOMPARE(int(game.record()->visible), 0);
    }
};

QTEST_GUILESS_MAIN(TestSelectorParams)
#include "tst_selectorparams.moc"
