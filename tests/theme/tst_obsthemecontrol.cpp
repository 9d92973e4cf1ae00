// Saving the scene as a theme and recreating a scene from one, against the engine double: what the
// file holds (names, images, colours, filters, frames scaled to the output) and what the engine is
// asked to create (defaults, skipped kinds, scaling back, missing resolutions).
#include "lmr_fake_control.h"
#include "lmrenginehelpers.h"
#include "lmrobsservice.h"
#include "lmrobsthemecontrol.h"
#include "lmrthemedocument.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>
#include <quazip/quazip.h>

namespace {

LMROBSService *service()
{
    return LMROBSService::instance();
}

// Creates the parent folders first, because opening a file in a folder that does not exist fails.
// A failed open is reported through QVERIFY, which returns from this helper only, so the calling
// test goes on to its next check.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A missing or unreadable file gives an empty object, and so does text that is not a JSON object.
// The checks that follow then fail on empty values instead of reading from a null document.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Searches the engine double's record of LMRSetSourceTransformInfo calls and takes the first one
// made for this source name. It returns that call's four integer arguments after the name. A
// source that was never placed gives an empty vector, which is what the tests compare against.
QVector<int> transformOf(const QString &name)
{
    for (const lmrfake::Call &call : lmrfake::calls("LMRSetSourceTransformInfo")) {
        if (call.arg(0) == name.toStdString())
            return {call.intArg(1), call.intArg(2), call.intArg(3), call.intArg(4)};
    }
    return {};
}

using lmrtest::sceneNames;

} // namespace

// Each test starts from a freshly initialised engine and an empty temporary folder (see init), so
// scene names and call counts only reflect what that test did.
class TestOBSThemeControl : public QObject
{
    Q_OBJECT

private:
    // The description goes into its own "theme" subfolder. Picture paths in it are resolved
    // against that folder, as createsWhatTheDescriptionSays checks.
    QString writeTheme(const QJsonObject &root)
    {
        const QString path = m_dir->filePath(QStringLiteral("theme/theme.lthm"));
        writeFile(path, QJsonDocument(root).toJson());
        return path;
    }

    // A scene of a picture (from its own folder) and a red, scrolling text.
    void buildScene()
    {
        // The picture sits in "pics", outside the export folder, so exporting has to copy it into
        // the package; savesTheSceneAsAPackage checks for the copy.
        const QString logo = m_dir->filePath(QStringLiteral("pics/logo.png"));
        writeFile(logo, "png");
        // image.file points into this QByteArray, so the array has to stay alive until
        // createSource has read the record.
        const QByteArray file = logo.toUtf8();
        LMRImageSettings image{};
        image.file = file.constData();
        image.visible = 1;
        QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "[Image]-logo", &image, 1, -1) >= 0);
        // An opacity of 70 on the colour filter, under the name opacityFilterName() gives. Export
        // writes it as {"type": "opacity", "value": 70}.
        LMRColorFilterSettings opacity{};
        opacity.color = 0xFFFFFF;
        opacity.opacity = 70;
        service()->updateFilterSetting(LMR_FILTER_COLOR, LMROBSThemeControl::opacityFilterName(), &opacity,
                                       "[Image]-logo");
        // On the 1920x1080 canvas; export divides by 1.5 for the 1280x720 output: (300, 150, 600,
        // 300) becomes x 200, y 100, width 400, height 200.
        QVERIFY(service()->setSourceRect("[Image]-logo", QRect(300, 150, 600, 300)));

        // Starts from the defaults textRecordFromSetting fills in. Font size 48 and opacity 80 are
        // checked again after the round trip in savedSceneComesBack.
        LMRThemeDocument::TextRecord text;
        LMRThemeDocument::textRecordFromSetting(
            QJsonObject{{"textContent", "Hello"}, {"fontSize", 48}, {"opacity", 80}}, &text);
        text.record.color = 0x0000FF; // the engine's pure red
        QVERIFY(service()->createSource(LMR_SOURCE_TEXT, "[Text]-hello", &text.record, 1, -1) >= 0);
        // Horizontal speed 40. Export writes only {"type": "scroll", "horizontal": 40}.
        LMRScrollFilterSettings scroll{40, 0};
        service()->updateFilterSetting(LMR_FILTER_SCROLL, LMROBSThemeControl::scrollFilterName(), &scroll,
                                       "[Text]-hello");
        // Full width along the bottom. Scaled down to (0, 600, 1280, 120) in the file and back up
        // on import, it has to come back unchanged.
        QVERIFY(service()->setSourceRect("[Text]-hello", QRect(0, 900, 1920, 180)));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LMROBSThemeControl> m_control;

private slots:
    // Resets the double's state and call log before starting the engine, so call counts in a test
    // start at zero. The 1280*720 output is the resolution export writes and scales frames to. The
    // control is made with both creation waits at zero.
    void init()
    {
        lmrfake::reset();
        // The canvas is 1920x1080; the frame tests scale between it and the output or theme
        // resolution.
        QCOMPARE(service()->initEngine(0, 1920, 1080, 1, 800, 450, 0, QSize(), 1, {}, 0, 0, 1.0f),
                 int(LMR_OK));
        LMROutputSettings output{};
        output.resolution = "1280*720";
        output.frameRate = "30";
        service()->setNewSettings(LMR_SETTINGS_OUTPUT, &output);
        m_dir.reset(new QTemporaryDir);
        m_control.reset(new LMROBSThemeControl(service()));
        m_control->setCreationWaits(0, 0);
    }

    // Stopping the engine here lets the next init start it again from nothing.
    void cleanup() { service()->uninitEngine(); }

    // The theme takes its name from the last part of the folder path. Sources are written in
    // creation order, the picture is written as a path relative to the package, and the zip holds
    // exactly the description and the copied picture.
    void savesTheSceneAsAPackage()
    {
        buildScene();
        const QString folder = m_dir->filePath(QStringLiteral("out/My Theme"));
        QVERIFY(m_control->exportTheme(folder));

        const QJsonObject root = readJson(folder + "/theme.lthm");
        QCOMPARE(root.value("name").toString(), QStringLiteral("My Theme"));
        QCOMPARE(root.value("resolution").toString(), QStringLiteral("1280*720"));
        // The uuid is 32 lowercase hex digits.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(root.value("uuid").toString()).hasMatch());
        const QJsonArray sources = root.value("sources").toArray();
        QCOMPARE(sources.size(), 2);

        const QJsonObject image = sources.at(0).toObject();
        QCOMPARE(image.value("id").toString(), QStringLiteral("image_source"));
        QCOMPARE(image.value("name").toString(), QStringLiteral("[Image]-logo"));
        QCOMPARE(image.value("setting").toObject().value("input_file").toString(),
                 QStringLiteral("/logo.png"));
        QCOMPARE(image.value("filter").toArray(),
                 QJsonArray({QJsonObject{{"type", "opacity"}, {"value", 70}}}));
        // 1920x1080 canvas to 1280x720 output.
        QCOMPARE(image.value("frame").toObject(),
                 QJsonObject({{"x", 200}, {"y", 100}, {"width", 400}, {"height", 200}}));
        QVERIFY(QFile::exists(folder + "/logo.png"));

        const QJsonObject text = sources.at(1).toObject();
        QCOMPARE(text.value("id").toString(), QStringLiteral("text_source"));
        // 16711680 is 0xFF0000, red in RGB order, written from the engine's 0x0000FF.
        QCOMPARE(text.value("setting").toObject().value("color").toVariant().toLongLong(), 16711680LL);
        QCOMPARE(text.value("setting").toObject().value("textContent").toString(), QStringLiteral("Hello"));
        QCOMPARE(text.value("filter").toArray(),
                 QJsonArray({QJsonObject{{"type", "scroll"}, {"horizontal", 40}}}));

        // The zip is named after the folder and lies inside it.
        QuaZip zip(folder + "/My Theme.zip");
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QStringList names = zip.getFileNameList();
        names.sort();
        QCOMPARE(names, QStringList({"logo.png", "theme.lthm"}));
    }

    // The window source is not created, and the text source with an empty setting gets the
    // defaults. The picture is found next to the description. Of the two filters, only opacity is
    // applied; the blur entry leads to no call.
    void createsWhatTheDescriptionSays()
    {
        const QString path = writeTheme(QJsonObject{
            {"name", "T"},
            {"resolution", "1920*1080"},
            {"sources",
             QJsonArray{
                 QJsonObject{{"id", "text_source"},
                             {"name", "plain"},
                             {"setting", QJsonObject()},
                             {"frame", QJsonObject{{"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}}},
                 QJsonObject{{"id", "window_source"}, {"name", "window"}, {"setting", QJsonObject()}},
                 QJsonObject{{"id", "image_source"},
                             {"name", "logo"},
                             {"setting", QJsonObject{{"input_file", "/logo.png"}}},
                             {"filter", QJsonArray{QJsonObject{{"type", "opacity"}, {"value", 55}},
                                                   QJsonObject{{"type", "blur"}, {"value", 9}}}}}}}});
        QString error;
        QVERIFY2(m_control->importTheme(path, &error), qPrintable(error));
        // Order follows the file; the window source is left out.
        QCOMPARE(sceneNames(), QStringList({"plain", "logo"}));
        // x 10, y 20, width 100, height 50: the rectangle (10, 20, 109, 69), handed over as x/y/w/h.
        QCOMPARE(transformOf("plain"), QVector<int>({10, 20, 100, 50}));

        int type = -1;
        void *record = nullptr;
        // The record handed out here belongs to the test and goes back through deleteSourceSetting
        // once it has been read.
        QVERIFY(service()->getSourceSettingByName("plain", &type, &record));
        const auto *text = static_cast<const LMRTextSettings *>(record);
        QCOMPARE(QByteArray(text->face), QByteArray("Aria"));
        QCOMPARE(QByteArray(text->align), QByteArray("center"));
        QCOMPARE(text->fontSize, 36);
        QCOMPARE(text->opacity, 100);
        QCOMPARE(int(text->outline), 0);
        service()->deleteSourceSetting(type, record);

        QVERIFY(service()->getSourceSettingByName("logo", &type, &record));
        QCOMPARE(QString::fromUtf8(static_cast<const LMRImageSettings *>(record)->file),
                 QFileInfo(path).absolutePath() + "/logo.png");
        service()->deleteSourceSetting(type, record);
        LMRColorFilterSettings opacity{};
        // The imported opacity filter is found under the name "opaque".
        QVERIFY(service()->getFilterSettingByName(LMR_FILTER_COLOR, "opaque", &opacity, "logo"));
        QCOMPARE(opacity.opacity, 55);
        // One call, for opacity; nothing else since init set a filter, and the blur entry made no
        // call.
        QCOMPARE(lmrfake::callCount("UpdateFilterSetting"), 1);
    }

    // A 1280*720 theme on the 1920x1080 canvas scales by 1.5: x 200, y 100, width 400, height 200
    // become 300, 150, 600, 300.
    void framesAreScaledToTheCanvas()
    {
        const QString path = writeTheme(QJsonObject{
            {"resolution", "1280*720"},
            {"sources",
             QJsonArray{
                 QJsonObject{{"id", "camera_source"}, {"name", "cam"}},
                 QJsonObject{
                     {"id", "text_source"},
                     {"name", "t"},
                     {"frame", QJsonObject{{"x", 200}, {"y", 100}, {"width", 400}, {"height", 200}}}}}}});
        QVERIFY(m_control->importTheme(path));
        QCOMPARE(transformOf("t"), QVector<int>({300, 150, 600, 300}));
    }

    // Each row gives a resolution from which no scale can be derived: absent, both sides zero, one
    // side zero, or words.
    void unusableResolutionLeavesPlacement_data()
    {
        QTest::addColumn<QJsonValue>("resolution");
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("zero") << QJsonValue("0*0");
        QTest::newRow("zero height") << QJsonValue("1280*0");
        QTest::newRow("words") << QJsonValue("wide");
    }

    // The source is still created, but without a usable scale its frame is not applied, so no
    // transform call is made.
    void unusableResolutionLeavesPlacement()
    {
        QFETCH(QJsonValue, resolution);
        QJsonObject root{
            {"sources",
             QJsonArray{QJsonObject{
                 {"id", "text_source"}, {"name", "t"}, {"frame", QJsonObject{{"x", 5}, {"width", 10}}}}}}};
        if (!resolution.isUndefined())
            root.insert("resolution", resolution);
        QVERIFY(m_control->importTheme(writeTheme(root)));
        QCOMPARE(sceneNames(), QStringList({"t"}));
        QCOMPARE(lmrfake::callCount("LMRSetSourceTransformInfo"), 0);
    }

    // A font size given as text fails the import with an error naming the field. A missing file
    // fails as well, and neither attempt adds anything to the scene.
    void malformedFileCreatesNothing()
    {
        const QString path = m_dir->filePath("bad.lthm");
        writeFile(path, "{\"sources\": [{\"id\": \"text_source\", \"name\": \"t\", \"setting\": "
                        "{\"fontSize\": \"big\"}}]}");
        QString error;
        QVERIFY(!m_control->importTheme(path, &error));
        QVERIFY2(error.contains("fontSize"), qPrintable(error));
        QVERIFY(!m_control->importTheme(m_dir->filePath("missing.lthm"), &error));
        QVERIFY(sceneNames().isEmpty());
    }

    // A downloaded description names its pictures; only pictures inside the theme's own folder are used.
    void picturesStayInsideTheTheme_data()
    {
        // An empty result from themeImagePath means the picture is refused.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("used");
        QTest::newRow("saved picture") << "/logo.png" << true;
        QTest::newRow("sub folder") << "/art/badge.png" << true;
        QTest::newRow("parent steps") << "/../secret.png" << false;
        QTest::newRow("deep parent steps") << "/../../../../../../etc/hostname" << false;
        // The link's own name is inside the folder, but its target, secret.png, lies one level up.
        // The check has to go by where the path really leads.
        QTest::newRow("link out of the folder") << "/link.png" << false;
        // A file that does not exist cannot be resolved on disk, so it is judged by its name
        // alone.
        QTest::newRow("missing, inside by its name") << "/none.png" << true;
        QTest::newRow("missing, outside by its name") << "/../none.png" << false;
    }

    // Builds "My Theme" with an "art" subfolder, a secret.png beside the theme folder and a link
    // inside it that points to secret.png.
    void picturesStayInsideTheTheme()
    {
        QFETCH(QString, file);
        QFETCH(bool, used);
        QTemporaryDir root;
        const QString theme = root.filePath(QStringLiteral("My Theme"));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/art")));
        writeFile(theme + QStringLiteral("/logo.png"), "png");
        writeFile(theme + QStringLiteral("/art/badge.png"), "png");
        writeFile(root.filePath(QStringLiteral("secret.png")), "png");
        // QFile::link makes a symbolic link here.
        QVERIFY(
            QFile::link(root.filePath(QStringLiteral("secret.png")), theme + QStringLiteral("/link.png")));
        const QString path = LMROBSThemeControl::themeImagePath(theme, file);
        QCOMPARE(!path.isEmpty(), used);
        if (used)
            QVERIFY(path.startsWith(QFileInfo(theme).canonicalFilePath() + QLatin1Char('/')));
    }

    // Two devices; only the first has a mode, 640 by 480. The import gives the camera source the
    // first device's id and that mode written as "640x480".
    void cameraTakesTheFirstDevice()
    {
        lmrfake::setCameras(
            {{"cam-id-1", "Front camera", {{640, 480, 3, 333333}}}, {"cam-id-2", "Back", {}}});
        QVERIFY(m_control->importTheme(writeTheme(
            QJsonObject{{"resolution", "1920*1080"},
                        {"sources", QJsonArray{QJsonObject{{"id", "camera_source"}, {"name", "cam"}}}}})));
        // The device list's preview source does not stay in the scene.
        QCOMPARE(sceneNames(), QStringList({"cam"}));
        int type = -1;
        void *record = nullptr;
        QVERIFY(service()->getSourceSettingByName("cam", &type, &record));
        const auto *camera = static_cast<const LMRCameraSettings *>(record);
        QCOMPARE(QByteArray(camera->deviceId), QByteArray("cam-id-1"));
        QCOMPARE(QByteArray(camera->resolution), QByteArray("640x480"));
        service()->deleteSourceSetting(type, record);
    }

    // With no device the import still succeeds but leaves the camera source out.
    void noCameraNoSource()
    {
        lmrfake::setCameras({});
        QVERIFY(m_control->importTheme(writeTheme(
            QJsonObject{{"sources", QJsonArray{QJsonObject{{"id", "camera_source"}, {"name", "cam"}}}}})));
        QVERIFY(sceneNames().isEmpty());
    }

    // Export, empty the scene, then import the same package. Names, order, rectangles, the scroll
    // speed and the text fields all have to match what buildScene made.
    void savedSceneComesBack()
    {
        buildScene();
        const QString folder = m_dir->filePath(QStringLiteral("round"));
        QVERIFY(m_control->exportTheme(folder));
        const QStringList before = sceneNames();
        service()->removeAllSources();
        QVERIFY(sceneNames().isEmpty());
        // Drops the calls recorded while building and exporting, so only the import's calls remain
        // in the log.
        lmrfake::clearCalls();
        QVERIFY(m_control->importTheme(folder + "/theme.lthm"));
        QCOMPARE(sceneNames(), before);
        QCOMPARE(service()->sourceRect("[Image]-logo"), QRect(300, 150, 600, 300));
        QCOMPARE(service()->sourceRect("[Text]-hello"), QRect(0, 900, 1920, 180));
        LMRScrollFilterSettings scroll{};
        QVERIFY(service()->getFilterSettingByName(LMR_FILTER_SCROLL, "scroll", &scroll, "[Text]-hello"));
        QCOMPARE(scroll.horizontalSpeed, 40);
        int type = -1;
        void *record = nullptr;
        QVERIFY(service()->getSourceSettingByName("[Text]-hello", &type, &record));
        const auto *text = static_cast<const LMRTextSettings *>(record);
        QCOMPARE(QByteArray(text->text), QByteArray("Hello"));
        // The colour is swapped to RGB on save and swapped back on load, ending at the engine's
        // 0x0000FF again.
        QCOMPARE(text->color, 0x0000FFu);
        QCOMPARE(text->fontSize, 48);
        QCOMPARE(text->opacity, 80);
        service()->deleteSourceSetting(type, record);
    }
};

// No widgets are used, so a core application is enough.
QTEST_GUILESS_MAIN(TestOBSThemeControl)
#include "tst_obsthemecontrol.moc"
