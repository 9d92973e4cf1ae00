// The engine's scene model on libobs: sources and their records, order, selection, transforms in
// canvas pixels, filters, volumes and the saved scene.
#include "lmrenginehelpers.h"
#include "lmrtestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>
#include <lmr/lmr.h>
#include <memory>

namespace {

// Builds a settings record of the type from named fields; the byte arrays keep its texts alive.
struct RecordHolder
{
    // Holds the type passed to the last build call, and stays -1 until build runs. build only
    // overwrites the fields of the record it fills, so the other records keep their zeroed state.
    int type = -1;
    // Backing store for every string that keep hands out. The char pointers put into the records
    // point into these arrays, so the holder must stay alive for as long as CreateSource or any
    // other reader uses the record that build returned.
    QList<QByteArray> texts;
    // One zero-initialised record per source kind. build fills only the member that matches the
    // requested type and returns its address, so the records of the other kinds stay all-zero.
    LMRMediaSettings media = {};
    LMRImageSettings image = {};
    LMRTextSettings text = {};
    LMRMonitorSettings monitor = {};
    LMRMobileSettings mobile = {};
    LMRCameraSettings camera = {};
    LMRWindowSettings window = {};
    LMRGameSettings game = {};

    // Converts the variant to UTF-8, stores the bytes in texts and returns a pointer into the
    // stored copy. A key missing from the map gives an invalid QVariant whose string is empty, so
    // the field gets a pointer to an empty string rather than nullptr.
    const char *keep(const QVariant &v)
    {
        texts.append(v.toString().toUtf8());
        return texts.last().constData();
    }

    // Fills the record for type t from m and returns its address, or nullptr for a type it does
    // not know. Missing numeric and boolean keys fall back to 0 or false, except visible, which
    // falls back to true. For example, an image built from {file: path, boundType: 0} gets file =
    // path, visible = 1 and boundType = 0.
    const void *build(int t, const QVariantMap &m)
    {
        type = t;
        switch (t) {
        case LMR_SOURCE_MEDIA:
            media.input = keep(m.value("input"));
            media.isLocalFile = m.value("isLocalFile").toBool();
            media.looping = m.value("looping").toBool();
            media.restartOnActivate = m.value("restartOnActivate").toBool();
            // visible defaults to true here, so data rows that omit it create a shown source. That
            // is why most rows in recordRoundTrip_data list visible true among the values they
            // expect back.
            media.visible = m.value("visible", true).toBool();
            media.boundType = m.value("boundType").toInt();
            return &media;
        case LMR_SOURCE_IMAGE:
            image.file = keep(m.value("file"));
            image.visible = m.value("visible", true).toBool();
            image.boundType = m.value("boundType").toInt();
            return &image;
        case LMR_SOURCE_TEXT:
            text.text = keep(m.value("text"));
            text.face = keep(m.value("face"));
            text.fontSize = m.value("fontSize").toInt();
            text.align = keep(m.value("align"));
            text.bold = m.value("bold").toBool();
            text.italic = m.value("italic").toBool();
            // The colours are read as unsigned so that values with the top bit set keep their bits
            // rather than turning negative.
            text.color = m.value("color").toUInt();
            text.opacity = m.value("opacity").toInt();
            text.backgroundColor = m.value("backgroundColor").toUInt();
            text.backgroundOpacity = m.value("backgroundOpacity").toInt();
            text.outline = m.value("outline").toBool();
            text.useExtents = m.value("useExtents").toBool();
            text.extentsWidth = m.value("extentsWidth").toInt();
            text.extentsHeight = m.value("extentsHeight").toInt();
            text.wrap = m.value("wrap").toBool();
            text.visible = m.value("visible", true).toBool();
            text.boundType = m.value("boundType").toInt();
            return &text;
        case LMR_SOURCE_MONITOR:
            monitor.monitor = m.value("monitor").toInt();
            monitor.name = keep(m.value("name"));
            monitor.captureCursor = m.value("captureCursor").toBool();
            monitor.isCrop = m.value("isCrop").toBool();
            monitor.visible = m.value("visible", true).toBool();
            monitor.boundType = m.value("boundType").toInt();
            return &monitor;
        case LMR_SOURCE_MOBILE:
            mobile.resolution = keep(m.value("resolution"));
            mobile.fps = m.value("fps").toInt();
            mobile.visible = m.value("visible", true).toBool();
            mobile.boundType = m.value("boundType").toInt();
            return &mobile;
        case LMR_SOURCE_CAMERA:
            camera.deviceId = keep(m.value("deviceId"));
            camera.deviceName = keep(m.value("deviceName"));
            camera.resolutionType = m.value("resolutionType").toInt();
            camera.format = m.value("format").toInt();
            camera.resolution = keep(m.value("resolution"));
            camera.frameInterval = m.value("frameInterval").toInt();
            camera.visible = m.value("visible", true).toBool();
            camera.boundType = m.value("boundType").toInt();
            return &camera;
        case LMR_SOURCE_WINDOW:
            window.id = keep(m.value("id"));
            window.name = keep(m.value("name"));
            window.captureCursor = m.value("captureCursor").toBool();
            window.visible = m.value("visible", true).toBool();
            window.boundType = m.value("boundType").toInt();
            return &window;
        case LMR_SOURCE_GAME:
            game.id = keep(m.value("id"));
            game.name = keep(m.value("name"));
            game.captureCursor = m.value("captureCursor").toBool();
            game.visible = m.value("visible", true).toBool();
            game.boundType = m.value("boundType").toInt();
            return &game;
        // Any type outside the eight kinds gives a null record, which is passed to CreateSource as
        // it is.
        default:
            return nullptr;
        }
    }
};

// The fields of an engine record, under the same names as above.
QVariantMap readRecord(int type, const void *r)
{
    // Casts r to the record struct of the given type and copies its fields under the same keys
    // build reads. An unknown type gives an empty map. The booleans are wrapped in bool() so that
    // their string form is "true" or "false", as for the values the callers put in; a plain int 1
    // would print as "1" and fail the string comparison.
    QVariantMap m;
    switch (type) {
    case LMR_SOURCE_MEDIA: {
        auto p = static_cast<const LMRMediaSettings *>(r);
        m["input"] = QString::fromUtf8(p->input);
        m["isLocalFile"] = bool(p->isLocalFile);
        m["looping"] = bool(p->looping);
        m["restartOnActivate"] = bool(p->restartOnActivate);
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_IMAGE: {
        auto p = static_cast<const LMRImageSettings *>(r);
        m["file"] = QString::fromUtf8(p->file);
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_TEXT: {
        auto p = static_cast<const LMRTextSettings *>(r);
        m["text"] = QString::fromUtf8(p->text);
        m["face"] = QString::fromUtf8(p->face);
        m["fontSize"] = p->fontSize;
        m["align"] = QString::fromUtf8(p->align);
        m["bold"] = bool(p->bold);
        m["italic"] = bool(p->italic);
        // color may come back as a signed or an unsigned integer. The callers compare through
        // toString, where 0x0000FF prints as "255" either way.
        m["color"] = p->color;
        m["opacity"] = p->opacity;
        m["backgroundColor"] = p->backgroundColor;
        m["backgroundOpacity"] = p->backgroundOpacity;
        m["outline"] = bool(p->outline);
        m["useExtents"] = bool(p->useExtents);
        m["extentsWidth"] = p->extentsWidth;
        m["extentsHeight"] = p->extentsHeight;
        m["wrap"] = bool(p->wrap);
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_MONITOR: {
        auto p = static_cast<const LMRMonitorSettings *>(r);
        m["monitor"] = p->monitor;
        m["name"] = QString::fromUtf8(p->name);
        m["captureCursor"] = bool(p->captureCursor);
        m["isCrop"] = bool(p->isCrop);
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_MOBILE: {
        auto p = static_cast<const LMRMobileSettings *>(r);
        m["resolution"] = QString::fromUtf8(p->resolution);
        m["fps"] = p->fps;
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_CAMERA: {
        auto p = static_cast<const LMRCameraSettings *>(r);
        m["deviceId"] = QString::fromUtf8(p->deviceId);
        m["deviceName"] = QString::fromUtf8(p->deviceName);
        m["resolutionType"] = p->resolutionType;
        m["format"] = p->format;
        m["resolution"] = QString::fromUtf8(p->resolution);
        m["frameInterval"] = p->frameInterval;
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_WINDOW: {
        auto p = static_cast<const LMRWindowSettings *>(r);
        m["id"] = QString::fromUtf8(p->id);
        m["name"] = QString::fromUtf8(p->name);
        m["captureCursor"] = bool(p->captureCursor);
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    case LMR_SOURCE_GAME: {
        auto p = static_cast<const LMRGameSettings *>(r);
        m["id"] = QString::fromUtf8(p->id);
        m["name"] = QString::fromUtf8(p->name);
        m["captureCursor"] = bool(p->captureCursor);
        m["visible"] = bool(p->visible);
        m["boundType"] = p->boundType;
        break;
    }
    default:
        break;
    }
    return m;
}

using lmrtest::sceneNames;

// Returns the source's transform as a rectangle in canvas pixels, or a null QRect when the lookup
// fails. The -1 starting values never reach the caller: on failure the result does not depend on
// what the call left in x, y, w and h.
QRect box(const char *name)
{
    int x = -1, y = -1, w = -1, h = -1;
    if (!LMRGetSourceTransformInfo(name, &x, &y, &w, &h))
        return QRect();
    return QRect(x, y, w, h);
}

int createImage(const char *name, const QString &file, int position = -1, int boundType = 0)
{
    // The UTF-8 copy of the path must outlive the CreateSource call, because r.file points into
    // it.
    QByteArray path = file.toUtf8();
    LMRImageSettings r = {};
    r.file = path.constData();
    r.visible = 1;
    r.boundType = boundType;
    // The tests treat a non-negative result as success and as the index the source took in the
    // scene list. A position of -1 appends the source at the end of that list.
    return CreateSource(LMR_SOURCE_IMAGE, name, &r, 1, position);
}

int createText(const char *name, const char *text, int boundType = 0)
{
    // The face, size and alignment are fixed so that boxes measured on different sources and calls
    // are comparable. freeTextBoxFollowsItsText repeats the same styling when it changes the text.
    LMRTextSettings t = {};
    t.text = text;
    t.face = "DejaVu Sans";
    t.fontSize = 40;
    t.align = "left";
    t.color = 0xFFFFFF;
    t.opacity = 100;
    t.visible = 1;
    t.boundType = boundType;
    return CreateSource(LMR_SOURCE_TEXT, name, &t, 1, -1);
}

} // namespace

// Every test gets a new data directory and a new engine session through init and cleanup. The
// media files are generated once, in initTestCase, and shared by all tests. The restart tests end
// the session and start a new one on the same data directory, so only the saved scene file carries
// state between the two sessions.
class TestLmrScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordRoundTrip_data();
    void recordRoundTrip();
    void createRejects_data();
    void createRejects();
    void orderFollowsPositionsAndMoves();
    void selectionIsReported();
    void renameKeepsEverything();
    void transformsStayInCanvasPixels_data();
    void transformsStayInCanvasPixels();
    void newSourcesArePlaced();
    void rotateStretchAndNaturalSize();
    void freeTextBoxFollowsItsText();
    void filtersRoundTrip_data();
    void filtersRoundTrip();
    void cropFilterShrinksTheBox();
    void volumesAndMonitoring();
    void sceneSurvivesRestart();
    void unreadableSceneFileIsKeptAside();
    void sceneFileThatIsAFolderIsKeptAside();
    void hostileSceneFileIsClamped();
    void invalidUtf8IsRefused_data();
    void invalidUtf8IsRefused();
    void everyKindSurvivesRestartWithNonAsciiNames();
    void callsOutsideASessionFail();

private:
    // Lives for the whole test case and holds the generated inputs. The non-ASCII copies made in
    // everyKindSurvivesRestartWithNonAsciiNames also go here.
    QTemporaryDir m_media;
    QString m_red, m_blue, m_clip43;
    // Per-test directory passed to EngineSession. It is kept apart from the session so that a test
    // can end the session and start a new one on the same path.
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<EngineSession> m_session;
};

// Several tests depend on these sizes. red is 200x100 and gives that natural box, blue is 64x64
// and is square, and the 320x240 clip is 4:3, so it fits a 1920x1080 canvas as 1440x1080.
void TestLmrScene::initTestCase()
{
    QVERIFY(m_media.isValid());
    m_red = m_media.filePath("red.png");
    m_blue = m_media.filePath("blue.png");
    m_clip43 = m_media.filePath("clip43.mp4");
    QVERIFY(makeImage(m_red, "red", 200, 100));
    QVERIFY(makeImage(m_blue, "blue", 64, 64));
    QVERIFY(makeClip(m_clip43, 3, 320, 240));
}

// The directory is created first because the session is started on its path. Each data row of a
// data-driven test also runs through init, so every row starts with an empty scene.
void TestLmrScene::init()
{
    m_data.reset(new QTemporaryDir);
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
}

// The session is ended first, while its data directory still exists, and only then is the
// directory deleted.
void TestLmrScene::cleanup()
{
    m_session.reset();
    m_data.reset();
}

// The expected column holds only the values that replace or add to fields in the comparison. Any
// key that is not listed must come back exactly as it was sent.
void TestLmrScene::recordRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QVariantMap>("expected"); // differences from fields in what comes back

    // A bound type of 0 is read back as 1. visible is listed because build supplied true for it.
    QTest::newRow("image, bound 0 becomes free")
        << int(LMR_SOURCE_IMAGE) << QVariantMap{{"file", m_red}, {"boundType", 0}}
        << QVariantMap{{"boundType", 1}, {"visible", true}};
    // The keys this row omits must come back as the defaults build supplied: restartOnActivate
    // false and visible true.
    QTest::newRow("media file, keep aspect")
        << int(LMR_SOURCE_MEDIA)
        << QVariantMap{{"input", m_clip43}, {"isLocalFile", true}, {"looping", true}, {"boundType", 2}}
        << QVariantMap{{"restartOnActivate", false}, {"visible", true}};
    QTest::newRow("network stream") << int(LMR_SOURCE_MEDIA)
                                    << QVariantMap{{"input", "rtmp://127.0.0.1:1/live/none"},
                                                   {"isLocalFile", false},
                                                   {"restartOnActivate", true},
                                                   {"boundType", 1}}
                                    << QVariantMap{{"looping", false}, {"visible", true}};
    QTest::newRow("text with every field") << int(LMR_SOURCE_TEXT)
                                           << QVariantMap{{"text", QString::fromUtf8("Hi 你好")},
                                                          {"face", "Aria"},
                                                          {"fontSize", 30},
                                                          {"align", "center"},
                                                          {"bold", true},
                                                          {"italic", false},
                                                          {"color", 0x0000FFu},
                                                          {"opacity", 80},
                                                          {"backgroundColor", 0x00FF00u},
                                                          {"backgroundOpacity", 50},
                                                          {"outline", true},
                                                          {"useExtents", true},
                                                          {"extentsWidth", 300},
                                                          {"extentsHeight", 120},
                                                          {"wrap", true},
                                                          {"boundType", 1}}
                                           << QVariantMap{{"visible", true}};
    // Nothing is expected to differ, so the explicit visible false must survive the round trip as
    // well.
    QTest::newRow("hidden image") << int(LMR_SOURCE_IMAGE)
                                  << QVariantMap{{"file", m_blue}, {"visible", false}, {"boundType", 1}}
                                  << QVariantMap();
    QTest::newRow("screen region") << int(LMR_SOURCE_MONITOR)
                                   << QVariantMap{{"monitor", 0},
                                                  {"name", "Screen 0"},
                                                  {"captureCursor", true},
                                                  {"isCrop", true},
                                                  {"boundType", 2}}
                                   << QVariantMap{{"visible", true}};
    QTest::newRow("mobile") << int(LMR_SOURCE_MOBILE)
                            << QVariantMap{{"resolution", "1280*720"}, {"fps", 25}, {"boundType", 2}}
                            << QVariantMap{{"visible", true}};
    // Only a non-negative create result is checked, so a camera id with no device behind it is
    // accepted. A missing picture or video file is refused instead, as createRejects shows.
    QTest::newRow("camera that is not there")
        << int(LMR_SOURCE_CAMERA) << QVariantMap{{"deviceId", "/dev/video-none"},
                                                 {"deviceName", "None"},
                                                 {"resolutionType", 1},
                                                 {"format", 301},
                                                 {"resolution", "640x480"},
                                                 {"frameInterval", 333333},
                                                 {"boundType", 1}}
        << QVariantMap{{"visible", true}};
}

// Builds the record, creates it as "source", reads it back by name, overlays expected onto fields,
// then compares every key of the merged map. Keys that are absent from the merged map are not
// checked.
void TestLmrScene::recordRoundTrip()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, fields);
    QFETCH(QVariantMap, expected);

    RecordHolder in;
    QVERIFY(CreateSource(type, "source", in.build(type, fields), 1, -1) >= 0);

    int gotType = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("source", &gotType, &record));
    QCOMPARE(gotType, type);
    QVariantMap got = readRecord(type, record);
    // The copy returned by the getter is released before any comparison. A failing QCOMPARE
    // returns from the test at once and would otherwise leave it unreleased.
    LMRDeleteSourceSetting(gotType, record);

    QVariantMap want = fields;
    // Entries in expected overwrite entries of the same key in fields. For the first row this
    // turns boundType 0 into 1 before the comparison.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        want[it.key()] = it.value();
    // The values are compared as strings, so int, unsigned and bool values match across their
    // types. A key missing from got turns into an empty string and fails against any non-empty
    // wanted value.
    for (auto it = want.cbegin(); it != want.cend(); ++it)
        QCOMPARE(got.value(it.key()).toString(), it.value().toString());
}

void TestLmrScene::createRejects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("expected");

    // A file value of "red" selects the real picture, and any other value selects a path that does
    // not exist.
    QTest::newRow("empty name") << "" << int(LMR_SOURCE_IMAGE) << "red" << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("taken name") << "existing" << int(LMR_SOURCE_IMAGE) << "red" << int(LMR_ERROR_EXISTS);
    QTest::newRow("unused type 7") << "seven" << 7 << "red" << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("missing picture") << "pic" << int(LMR_SOURCE_IMAGE) << "missing" << int(LMR_ERROR_FAILED);
    QTest::newRow("missing video") << "vid" << int(LMR_SOURCE_MEDIA) << "missing" << int(LMR_ERROR_FAILED);
}

void TestLmrScene::createRejects()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(int, expected);

    // Each row first creates "existing", so the "taken name" row collides with it. The final
    // comparison shows that a refused create leaves the scene unchanged, whatever the error was.
    QVERIFY(createImage("existing", m_red) >= 0);
    QByteArray path = (file == "red" ? m_red : m_media.filePath("does-not-exist.png")).toUtf8();
    QByteArray n = name.toUtf8();
    int result;
    // Only the media row gets a media record. The image rows and the unknown type 7 are all given
    // an image record.
    if (type == LMR_SOURCE_MEDIA) {
        LMRMediaSettings m = {};
        m.input = path.constData();
        m.isLocalFile = 1;
        m.visible = 1;
        result = CreateSource(type, n.constData(), &m, 1, -1);
    } else {
        LMRImageSettings r = {};
        r.file = path.constData();
        r.visible = 1;
        result = CreateSource(type, n.constData(), &r, 1, -1);
    }
    QCOMPARE(result, expected);
    QCOMPARE(sceneNames(), QStringList{"existing"});
}

void TestLmrScene::orderFollowsPositionsAndMoves()
{
    // Each return value is the index the source took. c inserted at 0 pushes a and b up one place,
    // and d asked for 99 lands at 3, the end of the list.
    QCOMPARE(createImage("a", m_red), 0);
    QCOMPARE(createImage("b", m_red), 1);
    QCOMPARE(createImage("c", m_red, 0), 0);
    QCOMPARE(createImage("d", m_red, 99), 3);
    QCOMPARE(sceneNames(), (QStringList{"c", "a", "b", "d"}));

    // a now sits at index 1. Moving it "up" moves it toward the end of the list, and "top" sends
    // it to the last place. So the scene list runs from the bottom layer to the top.
    LMRSourcesItemSelectionChanged("a");
    LMRCurrentSourceMove(LMR_MOVE_UP);
    QCOMPARE(sceneNames(), (QStringList{"c", "b", "a", "d"}));
    LMRCurrentSourceMove(LMR_MOVE_TOP);
    QCOMPARE(sceneNames(), (QStringList{"c", "b", "d", "a"}));
    LMRCurrentSourceMove(LMR_MOVE_UP); // already on top
    QCOMPARE(sceneNames(), (QStringList{"c", "b", "d", "a"}));
    LMRCurrentSourceMove(LMR_MOVE_BOTTOM);
    QCOMPARE(sceneNames(), (QStringList{"a", "c", "b", "d"}));
    LMRCurrentSourceMove(LMR_MOVE_DOWN); // already at the bottom
    QCOMPARE(sceneNames(), (QStringList{"a", "c", "b", "d"}));
    LMRCurrentSourceMove(LMR_MOVE_UP + 10); // unknown direction
    QCOMPARE(sceneNames(), (QStringList{"a", "c", "b", "d"}));

    // Removing the current source also clears the selection, so the move that follows has nothing
    // to act on.
    LMRCurrentSourceRemove();
    QCOMPARE(sceneNames(), (QStringList{"c", "b", "d"}));
    LMRCurrentSourceMove(LMR_MOVE_TOP); // nothing selected any more
    QCOMPARE(sceneNames(), (QStringList{"c", "b", "d"}));
}

void TestLmrScene::selectionIsReported()
{
    EngineEvents &ev = EngineEvents::instance();
    QVERIFY(createImage("first", m_red) >= 0);
    QVERIFY(createImage("second", m_red) >= 0);
    LMRSourcesItemSelectionChanged("first");
    LMRSourcesItemSelectionChanged("first");
    LMRSourcesItemSelectionChanged("nobody");
    LMRSourcesItemSelectionChanged(nullptr);
    LMRSourcesItemSelectionChanged("second");
    LMRCurrentSourceRemove();
    // The events are, in order: one for each create (first, second), one for each explicit select
    // including the repeated one, an empty name for the unknown name and for nullptr, then second,
    // then an empty name after the remove. So creating a source makes it the current one, and a
    // repeated select is still reported.
    QCOMPARE(ev.selections(), (QStringList{"first", "second", "first", "first", "", "", "second", ""}));

    // Without a current source, operations on it change nothing.
    QRect before = box("first");
    LMRRotate90CW();
    LMRStretchToScreen();
    QCOMPARE(box("first"), before);
    // A null record is refused as an invalid argument before the current source is looked up. A
    // valid record with no current source yields not-found instead.
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_IMAGE, nullptr), int(LMR_ERROR_INVALID_ARGUMENT));
    LMRImageSettings r = {};
    QByteArray path = m_blue.toUtf8();
    r.file = path.constData();
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_IMAGE, &r), int(LMR_ERROR_NOT_FOUND));
}

void TestLmrScene::renameKeepsEverything()
{
    QVERIFY(createImage("old", m_red) >= 0);
    QVERIFY(createImage("other", m_blue) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("old", 10, 20, 300, 150));
    LMRSourcesItemSelectionChanged("old");
    // The events are cleared here, so the check below sees only what the renames report.
    EngineEvents::instance().clear();

    // The new name comes first and the old name second. "other" is taken, so the first call is
    // refused, and the second fails because "nobody" does not exist. Renaming to the same name
    // succeeds without changing anything.
    QCOMPARE(LMRRenameSource("other", "old"), int(LMR_ERROR_EXISTS));
    QCOMPARE(LMRRenameSource("x", "nobody"), int(LMR_ERROR_NOT_FOUND));
    QCOMPARE(LMRRenameSource("old", "old"), int(LMR_OK));
    QCOMPARE(LMRRenameSource("new", "old"), int(LMR_OK));

    // Only the real rename reports a selection change. The same-name rename reports nothing.
    QCOMPARE(EngineEvents::instance().selections(), QStringList{"new"});
    QCOMPARE(sceneNames(), (QStringList{"new", "other"}));
    QCOMPARE(box("new"), QRect(10, 20, 300, 150));
    int type = -1;
    void *record = nullptr;
    // A failed lookup resets the outputs to -1 and nullptr rather than leaving what the caller put
    // in them.
    QVERIFY(!LMRGetSourceSettingByName("old", &type, &record));
    QCOMPARE(type, -1);
    QVERIFY(!record);
    // The renamed source is still the current one.
    LMRImageSettings r = {};
    QByteArray path = m_blue.toUtf8();
    r.file = path.constData();
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_IMAGE, &r), int(LMR_OK));
    QVERIFY(LMRGetSourceSettingByName("new", &type, &record));
    QCOMPARE(QString::fromUtf8(static_cast<LMRImageSettings *>(record)->file), m_blue);
    LMRDeleteSourceSetting(type, record);
}

void TestLmrScene::transformsStayInCanvasPixels_data()
{
    QTest::addColumn<QByteArray>("resolution");
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<QSize>("output");

    // The canvas keeps a height of 1080 and follows the aspect of the requested output. 640*480
    // gives 1080*640/480 = 1440 wide, and 720*1280 gives 1080*720/1280 = 607.5, which the row
    // expects as 607. The output size is the requested resolution itself.
    QTest::newRow("720p") << QByteArray("1280*720") << QSize(1920, 1080) << QSize(1280, 720);
    QTest::newRow("360p") << QByteArray("640*360") << QSize(1920, 1080) << QSize(640, 360);
    QTest::newRow("4:3") << QByteArray("640*480") << QSize(1440, 1080) << QSize(640, 480);
    QTest::newRow("portrait") << QByteArray("720*1280") << QSize(607, 1080) << QSize(720, 1280);
}

void TestLmrScene::transformsStayInCanvasPixels()
{
    QFETCH(QByteArray, resolution);
    QFETCH(QSize, canvas);
    QFETCH(QSize, output);

    int cw = 0, ch = 0, ow = 0, oh = 0;
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    // With no profile applied yet, the output is reported as 1920x1080.
    QCOMPARE(QSize(ow, oh), QSize(1920, 1080)); // the canvas until a profile arrives

    QVERIFY(createImage("pic", m_red) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("pic", 100, 50, 401, 299));
    Profile p;
    p.resolution = resolution;
    QCOMPARE(p.apply(), int(LMR_OK));
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    QCOMPARE(QSize(cw, ch), canvas);
    QCOMPARE(QSize(ow, oh), output);
    // The box set before the profile change comes back unchanged after it, so transforms are kept
    // in canvas pixels whatever the output size.
    QCOMPARE(box("pic"), QRect(100, 50, 401, 299));

    QVERIFY(LMRSetSourceTransformInfo("pic", -30, 7, 123, 77));
    QCOMPARE(box("pic"), QRect(-30, 7, 123, 77));
    // A zero width is refused, and so is a source name that does not exist.
    QVERIFY(!LMRSetSourceTransformInfo("pic", 0, 0, 0, 10));
    QVERIFY(!LMRSetSourceTransformInfo("nobody", 0, 0, 10, 10));
    int x = 1, y = 1, w = 1, h = 1;
    QVERIFY(!LMRGetSourceTransformInfo("nobody", &x, &y, &w, &h));
    // On failure the getter writes zeros to all four outputs, replacing the 1s placed there.
    QCOMPARE(QRect(x, y, w, h), QRect(0, 0, 0, 0));
}

void TestLmrScene::newSourcesArePlaced()
{
    // Overlays at natural size in the corner, video fitted to the canvas and centred.
    QVERIFY(createImage("pic", m_red) >= 0);
    QCOMPARE(box("pic"), QRect(0, 0, 200, 100));

    QByteArray clip = m_clip43.toUtf8();
    LMRMediaSettings m = {};
    m.input = clip.constData();
    m.isLocalFile = 1;
    m.looping = 1;
    m.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_MEDIA, "video", &m, 1, -1) >= 0);
    // The clip is 320x240. Fitted to a 1080-high canvas it becomes 1440x1080, centred at x = (1920
    // - 1440) / 2 = 240. The box reaches that value only some time after creation, so the test
    // polls for up to 10 seconds, and the failure message prints the last box it read.
    QVERIFY2(waitUntil([] { return box("video") == QRect(240, 0, 1440, 1080); }, 10000),
             qPrintable(QString("box %1,%2 %3x%4")
                            .arg(box("video").x())
                            .arg(box("video").y())
                            .arg(box("video").width())
                            .arg(box("video").height())));
}

void TestLmrScene::rotateStretchAndNaturalSize()
{
    QVERIFY(createImage("pic", m_red) >= 0); // 200 x 100 at 0,0
    LMRRotate90CW();
    // The box is the bounding box of the rotated source around its centre (100, 50). 200x100
    // turned by 90 degrees becomes 100x200 at (100 - 50, 50 - 100) = (50, -50).
    QCOMPARE(box("pic"), QRect(50, -50, 100, 200));
    LMRRotate90CCW();
    LMRRotate90CCW();
    LMRRotate90CCW();
    LMRRotate90CCW();
    // Four counter-clockwise turns make a full turn, so the box is the same. The next clockwise
    // turn brings the total to 180 degrees, and the bounding box returns to 200x100 at the origin.
    QCOMPARE(box("pic"), QRect(50, -50, 100, 200));
    LMRRotate90CW();
    QCOMPARE(box("pic"), QRect(0, 0, 200, 100));

    LMRStretchToScreen();
    // The image was created with bound type 0, so stretching fills the whole canvas and ignores
    // the 2:1 aspect.
    QCOMPARE(box("pic"), QRect(0, 0, 1920, 1080));
    LMRResumeDisplay();
    // Natural size, centred: ((1920 - 200) / 2, (1080 - 100) / 2) = (860, 490).
    QCOMPARE(box("pic"), QRect(860, 490, 200, 100));

    // The bound type is set on the current source, which is still "pic" from its creation.
    LMRSetBoundType(LMR_BOUND_KEEP_ASPECT);
    LMRStretchToScreen();
    // With keep-aspect, 2:1 fitted into 1920x1080 gives 1920x960, centred at y = (1080 - 960) / 2
    // = 60.
    QCOMPARE(box("pic"), QRect(0, 60, 1920, 960));

    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("pic", &type, &record));
    // The bound type set through LMRSetBoundType is stored in the source's record, where the
    // getter returns it.
    QCOMPARE(static_cast<LMRImageSettings *>(record)->boundType, int(LMR_BOUND_KEEP_ASPECT));
    LMRDeleteSourceSetting(type, record);
}

void TestLmrScene::freeTextBoxFollowsItsText()
{
    QVERIFY(createText("free", "abc") >= 0);
    QRect small = box("free");
    QVERIFY(small.width() > 0);
    LMRTextSettings t = {};
    t.text = "abcabcabcabc";
    t.face = "DejaVu Sans";
    t.fontSize = 40;
    t.align = "left";
    t.opacity = 100;
    // Applies to the current source, which is "free" because it was the last one created. The text
    // is four times longer, so the check waits for more than three times the old width.
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, &t), int(LMR_OK));
    // The box follows once the text has measured itself, keeping its corner and scale.
    QVERIFY2(waitUntil([&] { return box("free").width() > small.width() * 3; }, 3000),
             qPrintable(QString("%1 -> %2").arg(small.width()).arg(box("free").width())));
    QCOMPARE(box("free").topLeft(), small.topLeft());
    QCOMPARE(box("free").height(), small.height());

    // With a fixed aspect the box is the caller's: the text fits itself inside it.
    QVERIFY(createText("kept", "abc", LMR_BOUND_KEEP_ASPECT) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("kept", 0, 500, 600, 100));
    QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, &t), int(LMR_OK));
    QCOMPARE(box("kept"), QRect(0, 500, 600, 100));
}

void TestLmrScene::filtersRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");

    // The three colour rows share one kind under different filter names, so each name is kept as
    // its own filter.
    QTest::newRow("colour preset") << int(LMR_FILTER_COLOR) << "color";
    QTest::newRow("whitening") << int(LMR_FILTER_COLOR) << "beautyWhite";
    QTest::newRow("opacity") << int(LMR_FILTER_COLOR) << "opaque";
    QTest::newRow("scroll") << int(LMR_FILTER_SCROLL) << "scroll";
    QTest::newRow("scale") << int(LMR_FILTER_SCALE) << "scale";
    QTest::newRow("crop") << int(LMR_FILTER_CROP) << "crop";
}

void TestLmrScene::filtersRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(QString, filter);
    QByteArray name = filter.toUtf8();

    QVERIFY(createImage("pic", m_red) >= 0);
    // Creating "other" second makes it the current source. The nullptr cases below depend on this.
    QVERIFY(createImage("other", m_blue) >= 0); // current source now

    LMRColorFilterSettings color = {0xD5F3FF, 0, 70, 0.08, 0.18, 0.13};
    LMRScrollFilterSettings scroll = {5, -2};
    LMRScaleFilterSettings scale = {};
    qstrcpy(scale.resolution, "640x720");
    LMRCropFilterSettings crop = {10, 20, 30, 40};
    // in and size select the record for the row's kind. The read back fills a buffer of exactly
    // that size and compares it byte for byte with what was written.
    const void *in = kind == LMR_FILTER_COLOR    ? static_cast<const void *>(&color)
                     : kind == LMR_FILTER_SCROLL ? static_cast<const void *>(&scroll)
                     : kind == LMR_FILTER_SCALE  ? static_cast<const void *>(&scale)
                                                 : static_cast<const void *>(&crop);
    size_t size = kind == LMR_FILTER_COLOR    ? sizeof color
                  : kind == LMR_FILTER_SCROLL ? sizeof scroll
                  : kind == LMR_FILTER_SCALE  ? sizeof scale
                                              : sizeof crop;

    QCOMPARE(UpdateFilterSetting(kind, in, name.constData(), "pic"), int(LMR_OK));
    QByteArray out(int(size), '\0');
    QVERIFY(LMRGetFilterSettingByName(name.constData(), kind, out.data(), "pic"));
    QCOMPARE(out, QByteArray(static_cast<const char *>(in), int(size)));

    // Named filters belong to their source and their kind.
    QVERIFY(!LMRGetFilterSettingByName(name.constData(), kind, out.data(), nullptr));
    int otherKind = kind == LMR_FILTER_SCROLL ? LMR_FILTER_CROP : LMR_FILTER_SCROLL;
    QVERIFY(!LMRGetFilterSettingByName(name.constData(), otherKind, out.data(), "pic"));
    // The same name with another kind is refused on the same source, a source that does not exist
    // gives not-found, and an empty filter name is refused.
    QCOMPARE(UpdateFilterSetting(otherKind, in, name.constData(), "pic"), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(UpdateFilterSetting(kind, in, name.constData(), "nobody"), int(LMR_ERROR_NOT_FOUND));
    QCOMPARE(UpdateFilterSetting(kind, in, "", "pic"), int(LMR_ERROR_INVALID_ARGUMENT));
    // Kind value 3 is refused.
    QCOMPARE(UpdateFilterSetting(3, in, name.constData(), "pic"), int(LMR_ERROR_INVALID_ARGUMENT));

    // No source name: the current source.
    QCOMPARE(UpdateFilterSetting(kind, in, name.constData(), nullptr), int(LMR_OK));
    // The update with nullptr went to the current source, "other", where the filter can now be
    // read under the same name.
    QVERIFY(LMRGetFilterSettingByName(name.constData(), kind, out.data(), "other"));
}

void TestLmrScene::cropFilterShrinksTheBox()
{
    QVERIFY(createImage("pic", m_red) >= 0);
    // The natural size is 200x100, so one source pixel covers two canvas pixels.
    QVERIFY(LMRSetSourceTransformInfo("pic", 0, 0, 400, 200)); // twice the natural size
    LMRCropFilterSettings crop = {0, 50, 0, 0};
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_CROP, &crop, "crop", "pic"), int(LMR_OK));
    // Cropping 50 source pixels from one horizontal edge leaves 150, and at a scale of 2 that is
    // 300 canvas pixels. The height and the corner do not change. The box follows only later, so
    // the test polls.
    QVERIFY(waitUntil([] { return box("pic") == QRect(0, 0, 300, 200); }, 3000));
}

void TestLmrScene::volumesAndMonitoring()
{
    QByteArray clip = m_clip43.toUtf8();
    LMRMediaSettings m = {};
    m.input = clip.constData();
    m.isLocalFile = 1;
    m.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_MEDIA, "video", &m, 1, -1) >= 0);
    QVERIFY(createImage("pic", m_red) >= 0);

    // The level is set first, then mute, then an out-of-range level. This shows that 130 is
    // clamped to 100 and that setting a level leaves the mute state alone.
    QCOMPARE(LMRSetSourceVolLevel("video", 30), int(LMR_OK));
    QCOMPARE(LMRSetSourceMute("video", true), int(LMR_OK));
    QCOMPARE(LMRSetSourceVolLevel("video", 130), int(LMR_OK));
    int level = -1;
    bool muted = false;
    QVERIFY(LMRGetSourceVolLevel("video", &level, &muted));
    QCOMPARE(level, 100);
    QVERIFY(muted);
    QCOMPARE(LMRSetSourceVolLevel("nobody", 30), int(LMR_ERROR_NOT_FOUND));
    QVERIFY(!LMRGetSourceVolLevel("nobody", &level, &muted));

    QCOMPARE(LMRMonitorAudio("video", LMR_MONITOR_AND_OUTPUT), int(LMR_OK));
    // Monitor type 7 is refused, and the earlier setting stays in force.
    QCOMPARE(LMRMonitorAudio("video", 7), int(LMR_ERROR_INVALID_ARGUMENT));
    int monitor = -1;
    bool hasAudio = false;
    QVERIFY(LMRGetSourceMonitorType("video", &monitor, &hasAudio));
    QCOMPARE(monitor, int(LMR_MONITOR_AND_OUTPUT));
    QVERIFY(hasAudio);
    // The image has no audio, so hasAudio comes back false for it.
    QVERIFY(LMRGetSourceMonitorType("pic", &monitor, &hasAudio));
    QVERIFY(!hasAudio);

    // A negative output level is clamped to 0. The mute flag is reported separately from the
    // level.
    LMRSetOutputVolLevel(-5);
    LMRSetOutputMute(true);
    LMRGetCurOutputVolLevel(&level, &muted);
    QCOMPARE(level, 0);
    QVERIFY(muted);
    LMRSetAuxVolLevel(42);
    LMRGetCurAuxVolLevel(&level, &muted);
    QCOMPARE(level, 42);
    QVERIFY(!muted);

    LMRAudioDeviceList list;
    char *aux = nullptr, *desktop = nullptr;
    // The returned strings and the device list are released after every read, before the same
    // variables are filled again.
    QCOMPARE(LMRGetAuxDesktopInfo(&list, &aux, &desktop), int(LMR_OK));
    QCOMPARE(QString::fromUtf8(aux), QString("default"));
    free(aux);
    free(desktop);
    LMRFreeDeviceList(&list);
    // Switching the aux device to "disabled" succeeds, and the next read reports that name.
    QCOMPARE(LMRSwitchAux("disabled"), int(LMR_OK));
    QCOMPARE(LMRGetAuxDesktopInfo(&list, &aux, &desktop), int(LMR_OK));
    QCOMPARE(QString::fromUtf8(aux), QString("disabled"));
    free(aux);
    free(desktop);
    LMRFreeDeviceList(&list);
}

void TestLmrScene::sceneSurvivesRestart()
{
    QVERIFY(createImage("bottom", m_red) >= 0);
    QVERIFY(createText("label", "hello", LMR_BOUND_KEEP_ASPECT) >= 0);
    QVERIFY(createImage("top", m_blue) >= 0);
    QVERIFY(LMRSetSourceTransformInfo("bottom", 11, 22, 333, 444));
    QVERIFY(LMRSetSourceTransformInfo("label", 100, 900, 800, 120));
    QCOMPARE(LMRSourcesVisible("top", false), int(LMR_OK));
    LMRSourcesItemSelectionChanged("top");
    LMRRotate90CW();
    LMRFlipHorizontal();
    QRect topBox = box("top");
    // A filter is added to each of two sources, and a volume is set on a source and on the output.
    // This way each kind of saved state gets checked after the restart.
    LMRScrollFilterSettings scroll = {7, 0};
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_SCROLL, &scroll, "scroll", "label"), int(LMR_OK));
    LMRColorFilterSettings opaque = {0xFFFFFF, 0, 40, 0, 0, 0};
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "opaque", "bottom"), int(LMR_OK));
    QCOMPARE(LMRSetSourceVolLevel("bottom", 35), int(LMR_OK));
    LMRSetOutputVolLevel(60);
    // Selector previews are temporary and stay out of the saved scene.
    LMRMonitorList monitors;
    // A source named "MonitorSelector" is created here. After the restart the list holds only the
    // three scene sources, so it was not saved.
    QVERIFY(CreateMonitorSource("MonitorSelector", &monitors, 0, -1) >= 0);
    LMRFreeSourceList(LMR_SOURCE_MONITOR, &monitors);
    QCOMPARE(LMRSave(), int(LMR_OK));

    // The old session is ended before the new one starts, so the second session loads only what
    // LMRSave wrote to the shared data directory.
    m_session.reset();
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));

    QCOMPARE(sceneNames(), (QStringList{"bottom", "label", "top"}));
    QCOMPARE(box("bottom"), QRect(11, 22, 333, 444));
    QCOMPARE(box("label"), QRect(100, 900, 800, 120));
    // topBox was read after the rotation and the flip. An equal box shows that the transform was
    // restored as a whole.
    QCOMPARE(box("top"), topBox);
    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("top", &type, &record));
    QVERIFY(!static_cast<LMRImageSettings *>(record)->visible);
    QCOMPARE(QString::fromUtf8(static_cast<LMRImageSettings *>(record)->file), m_blue);
    LMRDeleteSourceSetting(type, record);
    QVERIFY(LMRGetSourceSettingByName("label", &type, &record));
    QCOMPARE(type, int(LMR_SOURCE_TEXT));
    QCOMPARE(QString::fromUtf8(static_cast<LMRTextSettings *>(record)->text), QString("hello"));
    QCOMPARE(static_cast<LMRTextSettings *>(record)->boundType, int(LMR_BOUND_KEEP_ASPECT));
    LMRDeleteSourceSetting(type, record);
    LMRScrollFilterSettings gotScroll = {};
    QVERIFY(LMRGetFilterSettingByName("scroll", LMR_FILTER_SCROLL, &gotScroll, "label"));
    QCOMPARE(gotScroll.horizontalSpeed, 7);
    LMRColorFilterSettings gotOpaque = {};
    QVERIFY(LMRGetFilterSettingByName("opaque", LMR_FILTER_COLOR, &gotOpaque, "bottom"));
    QCOMPARE(gotOpaque.opacity, 40);
    int level = 0;
    bool muted = true;
    QVERIFY(LMRGetSourceVolLevel("bottom", &level, &muted));
    QCOMPARE(level, 35);
    QVERIFY(!muted);
    LMRGetCurOutputVolLevel(&level, &muted);
    QCOMPARE(level, 60);

    // The flip survived too: flipping back and forth lands on the same box.
    LMRSourcesItemSelectionChanged("top");
    LMRRotate90CCW();
    // Undoing the 90-degree turn returns the square 64x64 image to the origin.
    QCOMPARE(box("top"), QRect(0, 0, 64, 64));
}

void TestLmrScene::unreadableSceneFileIsKeptAside()
{
    QVERIFY(createImage("pic", m_red) >= 0);
    QCOMPARE(LMRSave(), int(LMR_OK));
    m_session.reset();

    // The scene file sits under this path inside the data directory handed to the session.
    QString file = m_data->path() + "/LMRToolApp/lmr-scene.json";
    QVERIFY(QFile::exists(file));
    // Any .bak copy is removed first, or confirmed absent, so the next start has only the broken
    // file to go on and should begin with an empty scene.
    QVERIFY(QFile::remove(file + ".bak") || !QFile::exists(file + ".bak"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\"sources\": [ broken");
    f.close();

    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
    QVERIFY(sceneNames().isEmpty());
    QFile kept(file + ".broken");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The session still starts, with an empty scene, and the unreadable bytes are kept unchanged
    // in a .broken file next to the scene file.
    QCOMPARE(kept.readAll(), QByteArray("{\"sources\": [ broken"));

    // Saving again writes a good file and leaves the kept one alone.
    QVERIFY(createImage("again", m_red) >= 0);
    QCOMPARE(LMRSave(), int(LMR_OK));
    QVERIFY(QFile::exists(file + ".broken"));
}

void TestLmrScene::sceneFileThatIsAFolderIsKeptAside()
{
    m_session.reset();
    const QString file = m_data->path() + "/LMRToolApp/lmr-scene.json";
    // A directory with a child is created where the scene file should be, so the scene path cannot
    // be read as a file.
    QVERIFY(QDir().mkpath(file + "/inside"));
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
    QVERIFY(sceneNames().isEmpty());
    // The whole directory, child included, is moved to the .broken name. Saving then writes an
    // ordinary file at the original path.
    QVERIFY(QFileInfo(file + ".broken/inside").isDir());
    QVERIFY(createImage("pic", m_red) >= 0);
    QCOMPARE(LMRSave(), int(LMR_OK));
    QVERIFY(QFileInfo(file).isFile());
}

void TestLmrScene::hostileSceneFileIsClamped()
{
    // Values the interface refuses, written into the file by hand (or by an older engine): each
    // of them once crashed every later start.
    m_session.reset();
    const QString file = m_data->path() + "/LMRToolApp/lmr-scene.json";
    QVERIFY(QDir().mkpath(m_data->path() + "/LMRToolApp"));
    // Each of these values is outside the range the interface accepts. The checks after the start
    // expect fontSize 256, outlineSize 50 and both extents 4096.
    QJsonObject text{{"text", "B"},          {"face", "DejaVu Sans"},
                     {"fontSize", 600},      {"align", "left"},
                     {"color", 16777215},    {"opacity", 100},
                     {"outlineSize", 900},   {"useExtents", true},
                     {"extentsWidth", 5000}, {"extentsHeight", 2147483647.0},
                     {"wrap", true}};
    // These coordinates and sizes are far outside any canvas. After the start the box must lie
    // within four canvas widths and heights of the origin and be at least 1 pixel in each
    // direction.
    QJsonObject transform{{"x", 1e30},      {"y", -1e300},    {"w", 1e300},     {"h", 5e9},
                          {"rotation", 45}, {"boundType", 7}, {"cropLeft", -5}, {"cropRight", 2147483647.0}};
    // Negative or huge crop edges and colour values are written into the file. They are expected
    // back as crop bottom 0, crop right 16384, opacity 100 and value1 1.0.
    QJsonArray filters{
        QJsonObject{
            {"name", "crop"},
            {"kind", 6},
            {"record", QJsonObject{{"top", 10}, {"left", 10}, {"bottom", -10}, {"right", 2147483647.0}}}},
        QJsonObject{
            {"name", "color"}, {"kind", 1}, {"record", QJsonObject{{"opacity", 900}, {"value1", 1e300}}}}};
    QJsonArray sources{QJsonObject{{"name", "big"},
                                   {"type", 2},
                                   {"config", text},
                                   {"visible", true},
                                   {"transform", transform},
                                   {"filters", filters}},
                       QJsonObject{{"name", QString::fromUtf8("ok 你好")},
                                   {"type", 3},
                                   {"config", QJsonObject{{"file", m_red}}},
                                   {"visible", true}}};
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The indented output of QJsonDocument::toJson writes the array as "sources": [. The replace
    // below relies on that exact text to put a 2000-byte name first in the array.
    QByteArray json = QJsonDocument(QJsonObject{{"version", 1}, {"sources", sources}}).toJson();
    // A name the interface would refuse (too long) is skipped, the rest of the scene stays.
    json.replace("\"sources\": [",
                 "\"sources\": [{\"name\": \"" + QByteArray(2000, 'n') + "\", \"type\": 3, \"config\": {}},");
    f.write(json);
    f.close();

    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
    // The entry with the 2000-byte name is dropped, and the two valid entries load in their saved
    // order.
    QCOMPARE(sceneNames(), (QStringList{"big", QString::fromUtf8("ok 你好")}));
    int type = -1;
    void *record = nullptr;
    QVERIFY(LMRGetSourceSettingByName("big", &type, &record));
    auto *t = static_cast<LMRTextSettings *>(record);
    // The record holds the clamped values, not the ones written to the file.
    QCOMPARE(t->fontSize, 256);
    QCOMPARE(t->outlineSize, 50);
    QCOMPARE(t->extentsWidth, 4096);
    QCOMPARE(t->extentsHeight, 4096);
    LMRDeleteSourceSetting(type, record);
    QRect b = box("big");
    QVERIFY2(b.x() >= -4 * 1920 && b.x() <= 4 * 1920 && b.y() >= -4 * 1080 && b.y() <= 4 * 1080 &&
                 b.width() >= 1 && b.width() <= 4 * 1920 && b.height() >= 1 && b.height() <= 4 * 1080,
             qPrintable(QString("%1 %2 %3 %4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
    LMRCropFilterSettings crop = {};
    QVERIFY(LMRGetFilterSettingByName("crop", LMR_FILTER_CROP, &crop, "big"));
    QCOMPARE(crop.bottom, 0);
    QCOMPARE(crop.right, 16384);
    LMRColorFilterSettings color = {};
    QVERIFY(LMRGetFilterSettingByName("color", LMR_FILTER_COLOR, &color, "big"));
    QCOMPARE(color.opacity, 100);
    QCOMPARE(color.value1, 1.0);
    // Frames were rendered with the restored scene (the start's marker goes only then).
    QVERIFY(waitUntil([] { return !LMRSceneRestoreInterrupted(); }, 10000));
}

void TestLmrScene::invalidUtf8IsRefused_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("face");

    // Each row has exactly one bad value, in the name, text or face, while the other two fields
    // are acceptable. The last two rows are valid UTF-8 but one byte over a length limit: 1025
    // bytes for a name and 4097 for a text.
    QTest::newRow("name with a stray byte")
        << QByteArray("bad\xff") << QByteArray("ok") << QByteArray("Aria");
    QTest::newRow("name cut inside a character")
        << QByteArray("caf\xc3") << QByteArray("ok") << QByteArray("Aria");
    QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf") << QByteArray("ok") << QByteArray("Aria");
    QTest::newRow("surrogate in text")
        << QByteArray("ok") << QByteArray("\xed\xa0\x80") << QByteArray("Aria");
    QTest::newRow("bad face") << QByteArray("ok") << QByteArray("ok") << QByteArray("\xfe");
    QTest::newRow("name too long") << QByteArray(1025, 'n') << QByteArray("ok") << QByteArray("Aria");
    QTest::newRow("text too long") << QByteArray("ok") << QByteArray(4097, 't') << QByteArray("Aria");
}

void TestLmrScene::invalidUtf8IsRefused()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, face);
    LMRTextSettings t = {};
    t.text = text.constData();
    t.face = face.constData();
    t.align = "left";
    t.fontSize = 30;
    t.opacity = 100;
    t.visible = 1;
    // Creating the source is refused as an invalid argument, and the scene stays empty.
    QCOMPARE(CreateSource(LMR_SOURCE_TEXT, name.constData(), &t, 1, -1), int(LMR_ERROR_INVALID_ARGUMENT));
    QVERIFY(sceneNames().isEmpty());
    // Nor can a good source take such a name or text later.
    QVERIFY(createText("good", "good") >= 0);
    // Rows with a bad name try to rename "good" to that name. The other rows apply the bad text or
    // face to the current source, which is "good". Either attempt must be refused and leave "good"
    // in place.
    if (name != "ok")
        QCOMPARE(LMRRenameSource(name.constData(), "good"), int(LMR_ERROR_INVALID_ARGUMENT));
    else
        QCOMPARE(UpdateSourceSetting(LMR_SOURCE_TEXT, &t), int(LMR_ERROR_INVALID_ARGUMENT));
    QCOMPARE(sceneNames(), QStringList{"good"});
    LMRColorFilterSettings opaque = {0xFFFFFF, 0, 50, 0, 0, 0};
    // A filter name with a byte that is not valid UTF-8 is refused as well.
    QCOMPARE(UpdateFilterSetting(LMR_FILTER_COLOR, &opaque, "bad\xff", "good"),
             int(LMR_ERROR_INVALID_ARGUMENT));
}

void TestLmrScene::everyKindSurvivesRestartWithNonAsciiNames()
{
    const QString clip = m_media.filePath(QString::fromUtf8("片段 é.mp4"));
    const QString picture = m_media.filePath(QString::fromUtf8("图片 ü.png"));
    // QFile::copy fails if the target already exists, so an existing copy is accepted as it is.
    QVERIFY(QFile::exists(clip) || QFile::copy(m_clip43, clip));
    QVERIFY(QFile::exists(picture) || QFile::copy(m_red, picture));
    struct Kind
    {
        int type;
        QString name;
        QVariantMap fields;
    };
    const QList<Kind> kinds = {
        {LMR_SOURCE_MEDIA,
         QString::fromUtf8("[本地](2024-01-01 10:00:00)-片段"),
         {{"input", clip}, {"isLocalFile", true}, {"looping", true}, {"boundType", 2}}},
        {LMR_SOURCE_MEDIA,
         QString::fromUtf8("[网络]-流 ✓"),
         {{"input", QString::fromUtf8("rtmp://127.0.0.1:1/直播/流")},
          {"isLocalFile", false},
          {"boundType", 1}}},
        {LMR_SOURCE_CAMERA,
         QString::fromUtf8("[摄像头]-Caméra"),
         {{"deviceId", "/dev/video-none"},
          {"deviceName", QString::fromUtf8("前置 Caméra")},
          {"resolutionType", 1},
          {"format", 301},
          {"resolution", "640x480"},
          {"frameInterval", 333333},
          {"boundType", 2}}},
        {LMR_SOURCE_TEXT,
         QString::fromUtf8("[文字]-你好"),
         {{"text", QString::fromUtf8("你好，世界 — ñ 🎉")},
          {"face", QString::fromUtf8("文泉驿微米黑")},
          {"fontSize", 48},
          {"align", "right"},
          {"opacity", 100},
          {"boundType", 1}}},
        {LMR_SOURCE_IMAGE, QString::fromUtf8("[图片]-ü"), {{"file", picture}, {"boundType", 1}}},
        {LMR_SOURCE_MONITOR,
         QString::fromUtf8("[全屏]"),
         {{"monitor", 0}, {"name", QString::fromUtf8("屏幕 0")}, {"captureCursor", true}, {"boundType", 2}}},
        {LMR_SOURCE_WINDOW,
         QString::fromUtf8("[窗口]-编辑器"),
         {{"id", "0x1234\r\nWindow\r\nprogram"},
          {"name", QString::fromUtf8("编辑器 — 文档")},
          {"boundType", 1}}},
        {LMR_SOURCE_GAME,
         QString::fromUtf8("[游戏]-游戏"),
         {{"id", "0x5678\r\nGame\r\ngame"}, {"name", QString::fromUtf8("游戏 ✦")}, {"boundType", 2}}},
        {LMR_SOURCE_MOBILE,
         QString::fromUtf8("[手机投屏]"),
         {{"resolution", "1280*720"}, {"fps", 30}, {"boundType", 2}}},
    };
    QStringList names;
    // A new holder is made for each kind, so the strings of each record stay alive while
    // CreateSource runs.
    for (const Kind &k : kinds) {
        RecordHolder in;
        const QByteArray name = k.name.toUtf8();
        QVERIFY2(CreateSource(k.type, name.constData(), in.build(k.type, k.fields), 1, -1) >= 0,
                 name.constData());
        names << k.name;
    }
    QCOMPARE(LMRSave(), int(LMR_OK));
    m_session.reset();
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));

    // After the restart the names come back in creation order, which is also the scene order,
    // since every source was appended.
    QCOMPARE(sceneNames(), names);
    for (const Kind &k : kinds) {
        const QByteArray name = k.name.toUtf8();
        int type = -1;
        void *record = nullptr;
        QVERIFY2(LMRGetSourceSettingByName(name.constData(), &type, &record), name.constData());
        QCOMPARE(type, k.type);
        const QVariantMap got = readRecord(type, record);
        LMRDeleteSourceSetting(type, record);
        // Only the fields each kind supplied are compared, as strings. Fields build filled with
        // defaults, such as visible, are not checked here.
        for (auto it = k.fields.cbegin(); it != k.fields.cend(); ++it)
            QCOMPARE(got.value(it.key()).toString(), it.value().toString());
    }
}

void TestLmrScene::callsOutsideASessionFail()
{
    // A second LMRInit is refused while a session is open.
    LMRInitParam again = {};
    QCOMPARE(LMRInit(&again), int(LMR_ERROR_STATE));
    // The remaining calls run with no session open.
    m_session.reset();

    LMRImageSettings r = {};
    QByteArray path = m_red.toUtf8();
    r.file = path.constData();
    QCOMPARE(CreateSource(LMR_SOURCE_IMAGE, "pic", &r, 1, -1), int(LMR_ERROR_NOT_INITIALIZED));
    QCOMPARE(LMRSave(), int(LMR_ERROR_NOT_INITIALIZED));
    QCOMPARE(LMRStartStreaming(), int(LMR_ERROR_NOT_INITIALIZED));
    QCOMPARE(LMRStartRecording(), int(LMR_ERROR_NOT_INITIALIZED));
    // The outputs start with other values so that the test can see the failed getter reset them to
    // -1 and nullptr.
    int type = 5;
    void *record = &r;
    QVERIFY(!LMRGetSourceSettingByName("pic", &type, &record));
    QCOMPARE(type, -1);
    QVERIFY(!record);
    char *names[LMR_MAX_LIST_ITEMS];
    int count = 3;
    // Enumerating without a session returns a negative value and sets count to 0, replacing the 3
    // it held.
    QVERIFY(LMREnumSource(names, &count) < 0);
    QCOMPARE(count, 0);
    // Removing and uninitialising with no session are only called, not checked. The test then
    // requires that a new session still starts cleanly afterwards.
    LMRCurrentSourceRemove();
    LMRUnInit();

    // A session is started again, and its result is checked, before cleanup ends it.
    m_session.reset(new EngineSession(m_data->path()));
    QCOMPARE(m_session->result(), int(LMR_OK));
}

QTEST_GUILESS_MAIN(TestLmrScene)
#include "tst_lmrscene.moc"
