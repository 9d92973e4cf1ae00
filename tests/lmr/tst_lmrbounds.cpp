// Hostile numbers and texts at the engine's interface: refused where a call can fail, clamped
// where it cannot, and the engine keeps rendering. Each of the crash sequences found against a
// sanitizer build is kept here as it was found.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"
#include "nativewindow.h"

#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cmath>
#include <lmr/lmr.h>
#include <memory>

namespace {

// Returns a null QRect when the engine does not know the name, so a check on a missing source
// fails instead of passing with zeros.
QRect box(const char *name)
{
    int x = 0, y = 0, w = 0, h = 0;
    if (!LMRGetSourceTransformInfo(name, &x, &y, &w, &h))
        return QRect();
    return QRect(x, y, w, h);
}

// Text settings that start from a visible white 72-point free-bound text. Tests change r's numbers
// or the three byte arrays and then pass get() to the engine.
struct TextRecord
{
    QByteArray text = "B";
    QByteArray face = "DejaVu Sans";
    QByteArray align = "left";
    // Brace-initialised so every field the constructor does not set is zero or null.
    LMRTextSettings r = {};

    TextRecord()
    {
        r.fontSize = 72;
        r.color = 0xFFFFFF;
        r.opacity = 100;
        r.outlineSize = 1;
        r.outlineOpacity = 100;
        r.visible = 1;
        r.boundType = LMR_BOUND_FREE;
    }
    // The string fields point into the byte arrays' buffers. Call this after the last change to
    // text, face or align. The result is only valid while this record lives and those arrays stay
    // unchanged.
    const LMRTextSettings *get()
    {
        r.text = text.constData();
        r.face = face.constData();
        r.align = align.constData();
        return &r;
    }
};

using lmrtest::near;

} // namespace

class TestLmrBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void hugeWrappedTextIsRefused_data();
    void hugeWrappedTextIsRefused();
    void tallTextBoxUnderACropFilter();
    void filterRecordsOutOfRange_data();
    void filterRecordsOutOfRange();
    void cropDragAfterTheSourceShrank();
    void hugeDisplaySizeIsClamped();
    void transformsOutOfRange_data();
    void transformsOutOfRange();
    void mouseFarOutsideKeepsTheBoxInRange();
    void outputSettingsOutOfRange_data();
    void outputSettingsOutOfRange();

private:
    void start(int mode = LMR_SCENE_NORMAL);
    // The preview (or the program window) shows the red marker picture: frames were rendered
    // with whatever else is in the scene.
    bool rendersMarker(NativeWindow &window, const QPoint &at);

    QTemporaryDir m_media;
    QString m_red;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<NativeWindow> m_window, m_program;
};

void TestLmrBounds::initTestCase()
{
    m_red = m_media.filePath("red.png");
    QVERIFY(makeImage(m_red, "0xFF0000", 200, 100));
}

// The preview window, and in director mode the program window, must be exposed before their native
// handles go to LMRInit. The canvas is 1920x1080 shown in a 960x540 preview, so preview
// coordinates are half of canvas ones. A new data folder and cleared event sink keep tests from
// sharing state.
void TestLmrBounds::start(int mode)
{
    m_window.reset(new NativeWindow(960, 540));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    if (mode == LMR_SCENE_DIRECTOR) {
        m_program.reset(new NativeWindow(640, 360));
        m_program->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_program.get()));
    }
    m_data.reset(new QTemporaryDir);
    // The data folder is set before LMRInit, which reads from it.
    QCOMPARE(LMRSetDataFolder(QFile::encodeName(m_data->path()).constData()), int(LMR_OK));
    EngineEvents::instance().clear();
    LMRInitParam p = {};
    p.previewWindow = m_window->handle();
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    p.previewWidth = 960;
    p.previewHeight = 540;
    if (m_program) {
        p.programWindow = m_program->handle();
        p.programWidth = 640;
        p.programHeight = 360;
    }
    p.sceneMode = mode;
    p.tpltMode = 1;
    p.liveTpltMode = 1;
    p.selectionCallback = &EngineEvents::onSelection;
    p.eventCallback = &EngineEvents::onEvent;
    p.userData = &EngineEvents::instance();
    p.devicePixelRatio = 1.f;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
}

// The engine is shut down first, while the windows and data folder it was given still exist.
void TestLmrBounds::cleanup()
{
    LMRUnInit();
    m_program.reset();
    m_window.reset();
    m_data.reset();
}

// Polls window grabs for up to 8000 ms. A null grab, before any frame is shown, counts as not yet.
// near decides how close to pure red the pixel must be.
bool TestLmrBounds::rendersMarker(NativeWindow &window, const QPoint &at)
{
    return waitUntil(
        [&] {
            QImage img = window.grab();
            return !img.isNull() && near(QColor(img.pixel(at)), QColor(255, 0, 0));
        },
        8000);
}

// Puts the image at canvas (1600, 800), 200x200. In the half-size preview that covers (800, 400)
// to (900, 500), so the probes at (850, 450) hit its middle. Returns -100 if creation worked but
// the move failed, so a caller's >= 0 check catches both failures.
static int addMarker(const QString &file, const char *name = "marker")
{
    QByteArray path = file.toUtf8();
    LMRImageSettings s = {};
    s.file = path.constData();
    s.visible = 1;
    s.boundType = LMR_BOUND_FREE;
    int rc = CreateSource(LMR_SOURCE_IMAGE, name, &s, 1, -1);
    if (rc >= 0 && !LMRSetSourceTransformInfo(name, 1600, 800, 200, 200))
        return -100;
    return rc;
}

void TestLmrBounds::hugeWrappedTextIsRefused_data()
{
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<int>("outlineSize");
    QTest::addColumn<int>("boxW");
    QTest::addColumn<int>("boxH");
    QTest::addColumn<int>("expected");

    // Found by the stress driver: the text plugin's vertex set-up died on the render thread.
    QTest::newRow("size 600 in a 5000 wide box")
        << 600 << 1 << 5000 << 100 << int(LMR_ERROR_INVALID_ARGUMENT);
    // Each refused row breaks a single limit. The last row holds the largest values that pass:
    // size 256, outline 50, box width 4096. Outline 51 is the first refused value.
    QTest::newRow("size 600 alone") << 600 << 1 << 400 << 100 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("box 5000 alone") << 72 << 1 << 5000 << 100 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("negative size") << -4 << 1 << 400 << 100 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("outline 51") << 72 << 51 << 400 << 100 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("zero box height") << 72 << 1 << 400 << 0 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("largest accepted") << 256 << 50 << 4096 << 100 << int(LMR_OK);
}

void TestLmrBounds::hugeWrappedTextIsRefused()
{
    QFETCH(int, fontSize);
    QFETCH(int, outlineSize);
    QFETCH(int, boxW);
    QFETCH(int, boxH);
    QFETCH(int, expected);
    start();
    TextRecord t;
    t.r.fontSize = fontSize;
    t.r.outlineSize = outlineSize;
    t.r.useExtents = 1;
    t.r.extentsWidth = boxW;
    t.r.extentsHeight = boxH;
    t.r.wrap = 1;
    int rc = CreateSource(LMR_SOURCE_TEXT, "text", t.get(), 1, -1);
    // A successful CreateSource may return a non-negative value other than LMR_OK, so any
    // non-negative result is folded into LMR_OK before comparing.
    QCOMPARE(rc < 0 ? rc : int(LMR_OK), expected);
    // With null outputs this only reports whether a source named text exists; a refused create
    // must leave none.
    QCOMPARE(LMRGetSourceSettingByName("text", nullptr, nullptr), expected == LMR_OK);
    if (expected != LMR_OK) {
        // An update of an accepted text is refused the same way and leaves it as it was.
        TextRecord good;
        // An accepted text under the same name is created first, so the refused update has a
        // source to act on.
        QVERIFY(CreateSource(LMR_SOURCE_TEXT, "text", good.get(), 1, -1) >= 0);
        QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, t.get()), expected);
        int type = -1;
        void *record = nullptr;
        QVERIFY(LMRGetSourceSettingByName("text", &type, &record));
        // 72 is TextRecord's default font size, which shows the refused update changed nothing.
        QCOMPARE(static_cast<LMRTextSettings *>(record)->fontSize, 72);
        // The record the engine returned is released through the engine, using the type it
        // reported.
        LMRDeleteSourceSetting(type, record);
    }
    // Whatever was refused, the engine must still draw a new source.
    QVERIFY(addMarker(m_red) >= 0);
    QVERIFY(rendersMarker(*m_window, QPoint(850, 450)));
}

void TestLmrBounds::tallTextBoxUnderACropFilter()
{
    start();
    TextRecord t;
    t.r.useExtents = 1;
    t.r.extentsWidth = 400;
    // A box of INT_MAX height is refused; 4096 is the largest height used below.
    t.r.extentsHeight = INT_MAX;
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, "text", t.get(), 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    // The tallest box that is accepted renders under the crop filter of the original sequence.
    t.r.extentsHeight = 4096;
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "text", t.get(), 1, -1) >= 0);
    LMRCropFilterSettings crop = {10, 10, 10, 10};
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_CROP, &crop, "crop", "text"), int(LMR_OK));
    QVERIFY(addMarker(m_red) >= 0);
    QVERIFY(rendersMarker(*m_window, QPoint(850, 450)));
    QRect b = box("text");
    // The height may not exceed four canvas heights, 4 × 1080.
    QVERIFY(b.width() >= 1 && b.height() >= 1 && b.height() <= 4 * 1080);
}

void TestLmrBounds::filterRecordsOutOfRange_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<int>("expected");

    QTest::newRow("crop negative") << int(LMR_FILTER_CROP) << "crop" << QVariantList{-1, 0, 0, 0}
                                   << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("crop huge") << int(LMR_FILTER_CROP) << "crop" << QVariantList{0, INT_MAX, 0, 0}
                               << int(LMR_ERROR_INVALID_ARGUMENT);
    // The picture is only 200x100, yet a crop of 500 on every side is accepted.
    QTest::newRow("crop larger than the picture is accepted")
        << int(LMR_FILTER_CROP) << "crop" << QVariantList{500, 500, 500, 500} << int(LMR_OK);
    QTest::newRow("colour NaN") << int(LMR_FILTER_COLOR) << "color" << QVariantList{100, qQNaN(), 0.0, 0.0}
                                << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("colour infinite") << int(LMR_FILTER_COLOR) << "color"
                                     << QVariantList{100, 0.0, qInf(), 0.0}
                                     << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("opacity 101") << int(LMR_FILTER_COLOR) << "opaque" << QVariantList{101, 0.0, 0.0, 0.0}
                                 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("colour preset 8") << int(LMR_FILTER_COLOR) << "color" << QVariantList{100, 0.28, 0.0, 0.22}
                                     << int(LMR_OK);
    QTest::newRow("scroll too fast") << int(LMR_FILTER_SCROLL) << "scroll" << QVariantList{INT_MIN, 0}
                                     << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("scale beyond textures")
        << int(LMR_FILTER_SCALE) << "scale" << QVariantList{"70000x70000"} << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("scale not a size")
        << int(LMR_FILTER_SCALE) << "scale" << QVariantList{"-5x3"} << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("scale ok") << int(LMR_FILTER_SCALE) << "scale" << QVariantList{"640x360"} << int(LMR_OK);
}

void TestLmrBounds::filterRecordsOutOfRange()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QFETCH(QVariantList, values);
    QFETCH(int, expected);
    start();
    QVERIFY(addMarker(m_red) >= 0);
    // All four records are zeroed; only the one matching kind is filled and passed on.
    LMRCropFilterSettings crop = {};
    LMRColorFilterSettings color = {};
    LMRScrollFilterSettings scroll = {};
    LMRScaleFilterSettings scale = {};
    const void *record = nullptr;
    if (kind == LMR_FILTER_CROP) {
        crop = {values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt()};
        record = &crop;
    } else if (kind == LMR_FILTER_COLOR) {
        // The first two fields are fixed; the row's four values fill the remaining four fields in
        // order.
        color = {
            0xFFFFFF, 0, values[0].toInt(), values[1].toDouble(), values[2].toDouble(), values[3].toDouble()};
        record = &color;
    } else if (kind == LMR_FILTER_SCROLL) {
        scroll = {values[0].toInt(), values[1].toInt()};
        record = &scroll;
    } else {
        // qstrncpy cuts the text to fit the fixed buffer and always ends it with a terminator.
        qstrncpy(scale.resolution, values[0].toByteArray().constData(), sizeof scale.resolution);
        record = &scale;
    }
    QByteArray name = filter.toUtf8();
    QCOMPARE(UpdateFilterSetting(kind, record, name.constData(), "marker"), expected);
    // Only the crop kind is read back, so a crop record is enough as the output.
    LMRCropFilterSettings any = {};
    if (kind == LMR_FILTER_CROP) {
        // A refused record adds no filter; an accepted one keeps what was given.
        QCOMPARE(LMRGetFilterSettingByName("crop", kind, &any, "marker"), expected == LMR_OK);
        if (expected == LMR_OK)
            QCOMPARE(any.left, 500);
    }
    // Whatever a filter does to the marker, the engine renders on: a second marker shows.
    QVERIFY(addMarker(m_red, "second") >= 0);
    // At canvas (0, 0) the 200x200 box shows in the preview from (0, 0) to (100, 100), so (50, 50)
    // lies inside it.
    QVERIFY(LMRSetSourceTransformInfo("second", 0, 0, 200, 200));
    QVERIFY(rendersMarker(*m_window, QPoint(50, 50)));
}

void TestLmrBounds::cropDragAfterTheSourceShrank()
{
    start();
    TextRecord t;
    t.text = "hello world hello";
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "text", t.get(), 1, -1) >= 0);
    // Pins the text at the canvas origin at its own reported size, so the drags below start on
    // known edges.
    QVERIFY(LMRSetSourceTransformInfo("text", 0, 0, box("text").width(), box("text").height()));
    // The original sequence (preview widget at half the canvas).
    LMRMousePressEvent(296, 18, true);
    // Mouse coordinates are preview pixels: x 296 is canvas x 592, and moving to 96 drags 400
    // canvas pixels left.
    LMRMouseMoveEvent(96, 18, false, false);
    LMRMouseReleaseEvent(96, 18, false);
    t.text = "hi";
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, t.get()), int(LMR_OK));
    // The shorter text reports its new size on a later frame.
    const int before = box("text").width();
    // The result is not checked; if the size never changes, the second drag runs against the old
    // width.
    waitUntil([&] { return box("text").width() != before; }, 3000);
    LMRMousePressEvent(0, 18, true);
    LMRMouseMoveEvent(10, 18, false, false);
    LMRMouseReleaseEvent(10, 18, false);

    QRect b = box("text");
    QVERIFY2(b.width() >= 1 && b.height() >= 1, qPrintable(QString("%1x%2").arg(b.width()).arg(b.height())));
    // The box must stay within four canvas widths to the left and five to the right of the canvas
    // origin.
    QVERIFY(b.left() >= -4 * 1920 && b.right() <= 5 * 1920);
    QVERIFY(addMarker(m_red) >= 0);
    QVERIFY(rendersMarker(*m_window, QPoint(850, 450)));
}

void TestLmrBounds::hugeDisplaySizeIsClamped()
{
    start(LMR_SCENE_DIRECTOR);
    Profile profile;
    // Resolutions are written as width*height.
    profile.resolution = "1920*1080";
    profile.frameRate = "30";
    QCOMPARE(profile.apply(), int(LMR_OK));
    QVERIFY(addMarker(m_red, "LMR_PROGRAM_VIDEO_1") >= 0);
    LMRSync();
    // Program display first (the original sequence), then the preview and a slot preview.
    LMRResizeWindow(1920, 1080, 65535, 65536, 1);
    LMRResizeWindow(1920, 1080, INT_MAX, INT_MAX, 0);
    LMRDisplaySwitch(1920, 1080, 1920, 1080, INT_MAX, -5);
    NativeWindow slot(160, 90);
    slot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slot));
    // Slot 0 gets the oversized preview and slot 1 the real size in the same window; the marker
    // must then appear in that window.
    QCOMPARE(LMRCreatePreview("LMR_PROGRAM_VIDEO_1", 0, slot.handle(), 65535, 65536), int(LMR_OK));
    QCOMPARE(LMRCreatePreview("LMR_PROGRAM_VIDEO_1", 1, slot.handle(), 160, 90), int(LMR_OK));
    QVERIFY(rendersMarker(slot, QPoint(80, 45)));
    LMRDestroyPreview(0);
    LMRDestroyPreview(1);
    // Back to the real size, the program shows the slot again.
    LMRResizeWindow(1920, 1080, 640, 360, 1);
    QVERIFY(rendersMarker(*m_program, QPoint(320, 180)));
}

void TestLmrBounds::transformsOutOfRange_data()
{
    QTest::addColumn<QRect>("set");
    QTest::addColumn<bool>("accepted");

    // The limit is four canvases. x = -7680 is -4 × 1920 and is accepted; one pixel further, as in
    // the next row, is refused.
    QTest::newRow("within four canvases") << QRect(-7680, -4320, 7680, 4320) << true;
    QTest::newRow("x far left") << QRect(-7681, 0, 100, 100) << false;
    QTest::newRow("y far down") << QRect(0, INT_MAX, 100, 100) << false;
    QTest::newRow("width beyond four canvases") << QRect(0, 0, 7681, 100) << false;
    QTest::newRow("zero height") << QRect(0, 0, 100, 0) << false;
    QTest::newRow("negative width") << QRect(0, 0, -100, 100) << false;
}

void TestLmrBounds::transformsOutOfRange()
{
    QFETCH(QRect, set);
    QFETCH(bool, accepted);
    start();
    QVERIFY(addMarker(m_red) >= 0);
    QCOMPARE(LMRSetSourceTransformInfo("marker", set.x(), set.y(), set.width(), set.height()), accepted);
    // A refused set leaves the box addMarker gave.
    QCOMPARE(box("marker"), accepted ? set : QRect(1600, 800, 200, 200));
}

void TestLmrBounds::mouseFarOutsideKeepsTheBoxInRange()
{
    start();
    QVERIFY(addMarker(m_red) >= 0);
    // Drag the marker's bottom-right corner and then the marker itself far beyond the window.
    LMRMousePressEvent(900, 500, false);
    LMRMouseMoveEvent(INT_MAX, INT_MAX, true, true);
    LMRMouseReleaseEvent(INT_MAX, INT_MAX, true);
    QRect b = box("marker");
    QVERIFY2(b.width() <= 4 * 1920 && b.height() <= 4 * 1080 && b.width() >= 1,
             qPrintable(QString("%1x%2").arg(b.width()).arg(b.height())));
    // Preview (850, 450) is the marker's middle, so this press takes the whole marker rather than
    // a corner.
    LMRMousePressEvent(850, 450, false);
    LMRMouseMoveEvent(INT_MIN, INT_MIN, true, false);
    LMRMouseReleaseEvent(INT_MIN, INT_MIN, true);
    b = box("marker");
    QVERIFY(b.x() >= -4 * 1920 && b.y() >= -4 * 1080);
}

void TestLmrBounds::outputSettingsOutOfRange_data()
{
    QTest::addColumn<QByteArray>("resolution");
    QTest::addColumn<QByteArray>("frameRate");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("expected");

    QTest::newRow("usual") << QByteArray("1280*720") << QByteArray("30") << 2000 << int(LMR_OK);
    // Empty texts and a zero bitrate are accepted and keep what was set before.
    QTest::newRow("keeps with empty texts and 0") << QByteArray("") << QByteArray("") << 0 << int(LMR_OK);
    QTest::newRow("fps 0 keeps the rate") << QByteArray("1280*720") << QByteArray("0") << 2000 << int(LMR_OK);
    QTest::newRow("1000 fps") << QByteArray("1280*720") << QByteArray("1000") << 2000
                              << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("fps not a number")
        << QByteArray("1280*720") << QByteArray("nan") << 2000 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("huge resolution") << QByteArray("65535*65536") << QByteArray("30") << 2000
                                     << int(LMR_ERROR_INVALID_ARGUMENT);
    // 2560*1440 is refused for having more pixels than 1920*1080. The portrait row has the same
    // 2,073,600 pixels and is accepted.
    QTest::newRow("more pixels than 1080p")
        << QByteArray("2560*1440") << QByteArray("30") << 2000 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("portrait 1080p") << QByteArray("1080*1920") << QByteArray("30") << 2000 << int(LMR_OK);
    QTest::newRow("negative bitrate")
        << QByteArray("1280*720") << QByteArray("30") << -1 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("bitrate 2^31-1") << QByteArray("1280*720") << QByteArray("30") << INT_MAX
                                    << int(LMR_ERROR_INVALID_ARGUMENT);
}

void TestLmrBounds::outputSettingsOutOfRange()
{
    QFETCH(QByteArray, resolution);
    QFETCH(QByteArray, frameRate);
    QFETCH(int, bitrate);
    QFETCH(int, expected);
    start();
    Profile first;
    first.resolution = "640*360";
    // 640*360 is set first so that a refused or keeping call has a known size to compare against.
    QCOMPARE(first.apply(), int(LMR_OK));
    LMROutputSettings o = {};
    o.resolution = resolution.constData();
    o.frameRate = frameRate.constData();
    o.videoBitrate = bitrate;
    o.videoMode = 2;
    QCOMPARE(LMRSetNewSettings(LMR_SETTINGS_OUTPUT, &o), expected);
    int cw = 0, ch = 0, ow = 0, oh = 0;
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    QSize given;
    // Only an accepted, non-empty resolution is expected to change the output size. For example,
    // the fps 0 row expects 1280x720, while every refused row expects 640x360.
    if (expected == LMR_OK && !resolution.isEmpty())
        given = QSize(resolution.split('*').value(0).toInt(), resolution.split('*').value(1).toInt());
    QCOMPARE(QSize(ow, oh), given.isValid() ? given : QSize(640, 360));
}

// QTEST_MAIN creates a full application object, which the native windows need.
QTEST_MAIN(TestLmrBounds)
#include "tst_lmrbounds.moc"
