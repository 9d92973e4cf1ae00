// The assets panel on the real engine: hiding a source in the panel hides it in the recorded
// output, and its order buttons change which source is on top.
#include "assetscontrolpanel.h"
#include "assetscontrolpanelitemview.h"
#include "lmrobsservice.h"
#include "lmrtestsupport.h"
#include "lmrtestwait.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QtTest>

// Drives the assets panel against the real engine and checks the recorded output, not only the
// panel's own state. Two full-canvas pictures are added, and after each panel click a short clip
// is recorded; its centre pixel tells which picture is on top.
class TestPanelsEngine : public QObject
{
    Q_OBJECT

private:
    // Temporary folder that holds the pictures, the engine's data home and one subfolder per
    // recording; it is removed along with the test object.
    QTemporaryDir m_data;
    // Engine events as (type, code) pairs, appended on the test thread by the queued connection
    // made in initTestCase.
    QList<QPair<int, int>> m_events;
    // Counts recordings so that each clip gets a fresh folder such as rec1, then rec2;
    // recordedCentre relies on that folder holding exactly one file.
    int m_recordings = 0;

    bool makePicture(const QString &path, const QColor &colour)
    {
        // Same size as the 1920x1080 canvas given to initEngine, so the picture fills the output
        // and the centre of the output lands on it.
        QImage image(1920, 1080, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(path);
    }

    bool addPicture(const QString &name, const QString &path)
    {
        LMRImageSettings image{};
        const QByteArray file = path.toUtf8();
        // image.file points into file, which lives until the function returns, so the pointer
        // stays valid through createSource.
        image.file = file.constData();
        image.visible = 1;
        return LMROBSService::instance()->createSource(LMR_SOURCE_IMAGE, name, &image, 1, -1) >= 0;
    }

    bool hasEvent(int type, int code) const { return m_events.contains(qMakePair(type, code)); }

    // Records a short clip of the output and returns the colour at the centre of a frame.
    QColor recordedCentre()
    {
        // Pre-increment, so the first clip goes to rec1.
        const QString folder = m_data.filePath(QStringLiteral("rec%1").arg(++m_recordings));
        if (!QDir().mkpath(folder)) {
            return QColor();
        }
        Profile profile;
        profile.resolution = "640*360";
        profile.recordPath = folder.toUtf8();
        if (profile.apply() != LMR_OK) {
            return QColor();
        }
        // Cleared before starting, so a STOPPED event left over from the previous clip cannot
        // satisfy the wait below.
        m_events.clear();
        if (LMROBSService::instance()->startRecording() != LMR_OK ||
            !lmrWaitFor([this] { return hasEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STARTED); }, 15000)) {
            return QColor();
        }
        // The clip needs some length; the engine reports no frame count to wait for.
        lmrLetItRun(1500);
        LMROBSService::instance()->stopRecording();
        if (!lmrWaitFor([this] { return hasEvent(LMR_EVENT_TYPE_RECORD, LMR_EVENT_STOPPED); }, 15000)) {
            return QColor();
        }
        // Any other count, such as no file written or a stray extra file, gives an invalid colour,
        // which isRed and isBlue both reject.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        if (files.size() != 1) {
            return QColor();
        }
        int width = 0, height = 0;
        const QByteArray frame = grabFrame(QDir(folder).filePath(files.first()), 0.8, &width, &height);
        if (frame.isEmpty()) {
            return QColor();
        }
        // Centre of the grabbed frame: for the 640*360 profile this is pixel (320, 180).
        return pixelAt(frame, width, width / 2, height / 2);
    }

    // Loose thresholds accept a colour that comes back near pure red or blue rather than exactly
    // at full value.
    static bool isRed(const QColor &c) { return c.red() > 180 && c.green() < 70 && c.blue() < 70; }
    static bool isBlue(const QColor &c) { return c.blue() > 180 && c.red() < 70 && c.green() < 70; }

    static void click(AssetsControlPanel &panel, const QString &name, const char *action)
    {
        // Rows follow sourceNames, which lists the topmost source first.
        const int row = panel.sourceNames().indexOf(name);
        QVERIFY(row >= 0);
        // The tile's action is a child widget found by its object name, such as labelShow,
        // labelDown or labelUp.
        QWidget *label = panel.tileAt(row)->findChild<QWidget *>(QLatin1String(action));
        QVERIFY(label);
        QTest::mouseClick(label, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        // Set before initEngine, so anything the engine stores under the data home goes into the
        // temporary folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
        LMROBSService *service = LMROBSService::instance();
        // Engine events come from its threads: collect them on this one.
        connect(
            service, &LMROBSService::obsEventNotify, this,
            [this](int type, int code) { m_events.append(qMakePair(type, code)); }, Qt::QueuedConnection);
        // Canvas of 1920x1080, matching the pictures from makePicture.
        QCOMPARE(service->initEngine(LMR_SCENE_NORMAL, 1920, 1080, 0, 0, 0, 0, QSize(), 1, {}, 0, 0, 1.0f),
                 int(LMR_OK));
    }

    void cleanupTestCase()
    {
        LMROBSService::instance()->uninitEngine();
        LMROBSService::destroyInstance();
    }

    void panelControlsTheOutput()
    {
        const QString red = m_data.filePath(QStringLiteral("red.png"));
        const QString blue = m_data.filePath(QStringLiteral("blue.png"));
        QVERIFY(makePicture(red, Qt::red));
        QVERIFY(makePicture(blue, Qt::blue));
        QVERIFY(addPicture(QStringLiteral("red"), red));
        QVERIFY(addPicture(QStringLiteral("blue"), blue));

        AssetsControlPanel panel(LMROBSService::instance());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // blue was added last and is listed first; the first recording confirms that it is on top.
        QCOMPARE(panel.sourceNames(), QStringList({"blue", "red"}));
        QColor centre = recordedCentre();
        QVERIFY2(isBlue(centre), qPrintable(centre.name()));

        // Hidden in the panel: the picture below shows.
        click(panel, QStringLiteral("blue"), "labelShow");
        // The panel click is applied to the engine at once, with no wait needed.
        QVERIFY(!LMROBSService::instance()->sourceVisible(QStringLiteral("blue")));
        centre = recordedCentre();
        QVERIFY2(isRed(centre), qPrintable(centre.name()));

        // Shown again and moved down: the other picture is on top.
        click(panel, QStringLiteral("blue"), "labelShow");
        // Blue is first shown again; this click then moves it below red.
        click(panel, QStringLiteral("blue"), "labelDown");
        // The reordering is waited for rather than checked at once.
        QVERIFY(lmrWaitFor([&panel] { return panel.sourceNames() == QStringList({"red", "blue"}); }));
        centre = recordedCentre();
        QVERIFY2(isRed(centre), qPrintable(centre.name()));

        // And up again: on top once more.
        click(panel, QStringLiteral("blue"), "labelUp");
        QVERIFY(lmrWaitFor([&panel] { return panel.sourceNames() == QStringList({"blue", "red"}); }));
        centre = recordedCentre();
        QVERIFY2(isBlue(centre), qPrintable(centre.name()));
    }
};

QTEST_MAIN(TestPanelsEngine)
#include "tst_panelsengine.moc"
