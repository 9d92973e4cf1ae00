// Themes on the real engine: a scene saved as a theme, cleared and applied again comes back the
// same; a theme downloaded from the simulated platform and applied is what the stream shows.
#include "lmrobsservice.h"
#include "lmrobsthemecontrol.h"
#include "lmrplatformsimulator.h"
#include "lmrtestsupport.h"
#include "lmrthemedocument.h"
#include "lmrthemeservice.h"

#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each helper and slot reaches the same singleton, so the engine state and profile set up in
// initTestCase carry over into every later slot.
LMROBSService *service()
{
    return LMROBSService::instance();
}

// Snapshot of one source that is compared before and after the theme round trip; opacity and
// scroll stay -1 when the source has no such filter, so a filter lost on import makes the lists
// differ.
struct SourceState
{
    QString name;
    QRect rect;
    QString text;
    int opacity = -1;
    int scroll = -1;
    // Field-by-field equality, which QCOMPARE needs to compare two QList<SourceState> values
    // element by element.
    bool operator==(const SourceState &o) const
    {
        return name == o.name && rect == o.rect && text == o.text && opacity == o.opacity &&
               scroll == o.scroll;
    }
};

// What the engine reports of every source, bottom to top.
QList<SourceState> scene()
{
    // enumSources fills names by reference; the loop below walks it from the end, so the returned
    // list is in the reverse of the order enumSources reports.
    QStringList names;
    service()->enumSources(names);
    QList<SourceState> states;
    for (int i = names.size() - 1; i >= 0; --i) {
        SourceState s;
        s.name = names.at(i);
        s.rect = service()->sourceRect(s.name);
        // type and record are out-parameters; the record is read as text settings only when the
        // type says text, and deleteSourceSetting releases it for every type but only when the
        // getter succeeded.
        int type = -1;
        void *record = nullptr;
        if (service()->getSourceSettingByName(s.name, &type, &record)) {
            if (type == LMR_SOURCE_TEXT)
                s.text = QString::fromUtf8(static_cast<const LMRTextSettings *>(record)->text);
            service()->deleteSourceSetting(type, record);
        }
        // Zero-initialised so nothing stale is read; opacity is copied only when a color filter
        // named "opaque" exists on this source.
        LMRColorFilterSettings opacity{};
        if (service()->getFilterSettingByName(LMR_FILTER_COLOR, "opaque", &opacity, s.name))
            s.opacity = opacity.opacity;
        // Only horizontalSpeed is kept, so the round trip checks the horizontal scroll speed and
        // nothing else of the scroll filter.
        LMRScrollFilterSettings scroll{};
        if (service()->getFilterSettingByName(LMR_FILTER_SCROLL, "scroll", &scroll, s.name))
            s.scroll = scroll.horizontalSpeed;
        states.append(s);
    }
    return states;
}

// Compares red, green and blue separately and ignores alpha; for example (100,100,100) against
// (130,80,100) with tolerance 40 passes, since the differences are 30, 20 and 0.
bool closeTo(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestThemeEngine : public QObject
{
    Q_OBJECT

private:
    // Holds the XDG data folder, the TMPDIR folder and the saved theme; it is removed with the
    // test object, taking everything the engine wrote along with it.
    QTemporaryDir m_home;
    LMRPlatformSimulator m_sim;
    RtmpServer m_rtmp;
    LMROBSThemeControl *control() { return LMRThemeService::instance()->themeControl(); }

private slots:
    void initTestCase()
    {
        // The environment is set before the engine and theme service are set up, so anything that
        // reads these variables later sees the temporary home.
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("TMPDIR", m_home.path().toUtf8());
        QCOMPARE(service()->initEngine(0, 1920, 1080, 0, 640, 360, 0, QSize(), 1, {}, 0, 0, 1.0f),
                 int(LMR_OK));
        // The stream check in downloadedThemeIsInTheStream expects 1280x720 output, which ties it
        // to this profile and not to the sizes given to initEngine.
        Profile profile; // 1280*720
        QCOMPARE(profile.apply(), int(LMR_OK));
        LMRThemeService::instance()->setEngine(service());
        control()->setCreationWaits(0, 0);
        // The cache sits under the XDG data path set above, so downloaded themes are unpacked
        // inside m_home.
        LMRThemeService::instance()->setCacheDirectory(m_home.filePath("data/LMRToolApp/lmr-theme"));
        LMRThemeService::instance()->setNetworkManager(QSharedPointer<QNetworkAccessManager>::create());
        QVERIFY(m_sim.start());
        // Streaming needs the local RTMP server; the message names the script so a failure here is
        // not mistaken for an engine fault.
        QVERIFY2(m_rtmp.start(), "the local RTMP server (scripts/rtmp-server.sh) did not start");
    }

    // Builds a two-source scene, exports it as a theme, clears the engine, deletes the original
    // picture and imports the theme, then expects the same snapshot.
    void savedSceneComesBack()
    {
        const QString picture = m_home.filePath("pics/logo.png");
        QVERIFY(QDir().mkpath(m_home.filePath("pics")));
        QVERIFY(makeImage(picture, "0x3366CC", 240, 120));
        const QByteArray file = picture.toUtf8();
        LMRImageSettings image{};
        image.file = file.constData();
        image.visible = 1;
        QVERIFY(service()->createSource(LMR_SOURCE_IMAGE, "[Image](2024-05-01 20:00:00)-logo.png", &image, 1,
                                        -1) >= 0);
        // setOpacity takes no source name; the later check that before.at(0).opacity is 60 shows
        // it lands on the image source just created.
        QCOMPARE(service()->setOpacity(60), int(LMR_OK));
        QVERIFY(service()->setSourceRect("[Image](2024-05-01 20:00:00)-logo.png", QRect(300, 150, 480, 240)));

        // The TextRecord stays in scope across createSource, which receives a pointer to its
        // record member.
        LMRThemeDocument::TextRecord text;
        LMRThemeDocument::textRecordFromSetting(
            QJsonObject{{"textContent", "Round trip"}, {"fontSize", 48}, {"color", 0xFF0000}}, &text);
        QVERIFY(service()->createSource(LMR_SOURCE_TEXT, "[Text](2024-05-01 20:00:00)-Round trip",
                                        &text.record, 1, -1) >= 0);
        // updateFilterSetting names no source either; before.at(1).scroll being 30 shows the value
        // 30 lands in horizontalSpeed of the text source.
        LMRScrollFilterSettings scroll{30, 0};
        QCOMPARE(service()->updateFilterSetting(LMR_FILTER_SCROLL, "scroll", &scroll), int(LMR_OK));
        QVERIFY(
            service()->setSourceRect("[Text](2024-05-01 20:00:00)-Round trip", QRect(600, 900, 720, 120)));

        const QList<SourceState> before = scene();
        // Exactly two sources, with the image first and the text second in scene() order.
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.at(0).opacity, 60);
        QCOMPARE(before.at(1).scroll, 30);

        const QString folder = m_home.filePath("saved/Round Trip");
        // The export is expected to place a zip named after the folder's last part, "Round
        // Trip.zip", inside the folder.
        QVERIFY(control()->exportTheme(folder));
        QVERIFY(QFile::exists(folder + "/Round Trip.zip"));
        service()->removeAllSources();
        QVERIFY(scene().isEmpty());
        // The picture is taken from the theme's own folder now.
        QVERIFY(QFile::remove(picture));
        // Imports from the theme description file; the comparison then covers names, rectangles,
        // text, opacity and scroll of both sources.
        QVERIFY(control()->importTheme(folder + "/theme.lthm"));
        QCOMPARE(scene(), before);
        // Leaves the engine empty, because the next slot expects exactly the three sources of the
        // downloaded theme.
        service()->removeAllSources();
    }

    void downloadedThemeIsInTheStream()
    {
        LMRThemeService *themes = LMRThemeService::instance();
        // The spy exists before downloadTheme is called, so a finish that comes quickly is still
        // recorded.
        QSignalSpy finished(themes, &LMRThemeService::themeDownloadFinished);
        QVERIFY(themes->downloadTheme(104, QUrl(m_sim.baseUrl() + "/themes/104.zip")));
        QVERIFY(finished.wait(20000));
        // Argument 1 of the finished signal is the success flag; on failure the service's last
        // error is printed.
        QVERIFY2(finished.first().at(1).toBool(), qPrintable(themes->lastError()));
        const QJsonObject local = themes->localTheme(104);
        QVERIFY(!local.isEmpty());
        // file_url is the path of the cached theme description, the same kind of path that
        // importTheme took in the round trip.
        QVERIFY(control()->importTheme(local.value("file_url").toString()));
        QCOMPARE(scene().size(), 3);

        // Connected before startStreaming so the started event cannot be missed.
        QSignalSpy events(service(), &LMROBSService::obsEventNotify);
        QCOMPARE(setStreamTarget(m_rtmp.url(), "theme"), int(LMR_OK));
        QCOMPARE(service()->startStreaming(), int(LMR_OK));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return events.contains({LMR_EVENT_TYPE_STREAM, LMR_EVENT_STARTED});
            },
            20000));
        const QString recording = m_rtmp.recordingOf("theme");
        // A few seconds of stream to look at.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(recording).size() > 150 * 1024; }, 30000));
        // The stream is stopped and the stopped event awaited before the recording is probed, so
        // the file is complete when it is read.
        service()->stopStreaming();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return events.contains({LMR_EVENT_TYPE_STREAM, LMR_EVENT_STOPPED});
            },
            20000));

        const Probe info = probe(recording);
        QVERIFY2(info.ok, qPrintable(info.error));
        // The recording has the profile's 1280x720 size, which is why the theme's coordinates
        // below can be used as frame coordinates.
        QCOMPARE(info.width, 1280);
        QCOMPARE(info.height, 720);
        int w = 0, h = 0;
        // One frame is taken at one second into the recording; w and h receive its size for
        // pixelAt.
        const QByteArray frame = grabFrame(recording, 1.0, &w, &h);
        QVERIFY(!frame.isEmpty());

        // The badge: 160x160 at (1080, 40) of the 1280x720 theme, 90 % opaque over black.
        const QImage badge(
            QDir(QFileInfo(local.value("file_url").toString()).absolutePath()).filePath("badge.png"));
        QVERIFY(!badge.isNull());
        const QColor source = badge.pixelColor(80, 80);
        // Ninety percent over black scales each channel by 9/10 with integer truncation, so a
        // channel of 200 becomes 180; the tolerance of 40 leaves room for encoding loss.
        const QColor expected(source.red() * 9 / 10, source.green() * 9 / 10, source.blue() * 9 / 10);
        // Pixel (80,80) is the centre of the 160x160 badge; placed at (1080,40), it is frame pixel
        // (1160,120).
        const QColor got = pixelAt(frame, w, 1080 + 80, 40 + 80);
        QVERIFY2(
            closeTo(got, expected, 40),
            qPrintable(QStringLiteral("badge pixel %1, expected about %2").arg(got.name(), expected.name())));
        // The frame picture's border at the left edge.
        QVERIFY(pixelAt(frame, w, 4, 360) != QColor(Qt::black));
        // Where the theme has nothing, the stream stays black.
        QVERIFY(closeTo(pixelAt(frame, w, 640, 300), QColor(Qt::black), 24));
    }

    // Sources are removed and the theme service is shut down before the engine is uninitialised.
    void cleanupTestCase()
    {
        service()->removeAllSources();
        LMRThemeService::shutdown();
        service()->uninitEngine();
    }
};

QTEST_MAIN(TestThemeEngine)
#include "tst_themeengine.moc"
