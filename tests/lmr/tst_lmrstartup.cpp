// The engine's start: where libobs' plugins keep their files, and the guard against a scene that
// kills every start (a start killed while restoring is reported, and its scene can be set aside).
#include "lmrtestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>
#include <lmr/lmr.h>
#include <sched.h>

class TestLmrStartup : public QObject
{
    Q_OBJECT

private slots:
    void pluginsWriteIntoTheDataFolder();
    void startKilledWhileRestoringIsReported();
    void normalStartLeavesNoMarker();
    void decodersFitFewCores();

private:
    int runChild(const QString &folder, const QStringList &extra, bool dieInRestore);
};

int TestLmrStartup::runChild(const QString &folder, const QStringList &extra, bool dieInRestore)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (dieInRestore)
        env.insert("LMR_TEST_DIE_IN_RESTORE", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(LMR_START_CHILD, QStringList{folder} + extra);
    if (!child.waitForFinished(120000))
        return -1000;
    return child.exitStatus() == QProcess::CrashExit ? -999 : child.exitCode();
}

// Must run first: libobs reads the plugin folder at the first start of the process.
void TestLmrStartup::pluginsWriteIntoTheDataFolder()
{
    QTemporaryDir cwd, data;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(cwd.path()));
    QCOMPARE(LMRSetDataFolder(QFile::encodeName(data.path()).constData()), int(LMR_OK));
    LMRInitParam p = {};
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    // Started: the data folder cannot change under the engine.
    QCOMPARE(LMRSetDataFolder("/tmp"), int(LMR_ERROR_STATE));
    LMRTextSettings t = {};
    t.text = "text";
    t.face = "DejaVu Sans";
    t.align = "left";
    t.fontSize = 40;
    t.opacity = 100;
    t.visible = 1;
    QVERIFY(CreateSource(LMR_SOURCE_TEXT, "text", &t, 1, -1) >= 0);
    QCOMPARE(LMRSave(), int(LMR_OK));
    LMRUnInit();
    QDir::setCurrent(before);
    QCOMPARE(QDir(cwd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QVERIFY(QFile::exists(data.filePath("lmr-scene.json")));
    // The text plugin's font cache went where it belongs.
    QVERIFY(QDir(data.filePath("module-config/text-freetype2")).exists());
}

void TestLmrStartup::startKilledWhileRestoringIsReported()
{
    QTemporaryDir data;
    const QString scene = data.filePath("lmr-scene.json");
    QCOMPARE(runChild(data.path(), {"save"}, false), 0);
    QFile saved(scene);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray contents = saved.readAll();
    saved.close();

    // The start that dies while restoring leaves its marker.
    QVERIFY(runChild(data.path(), {}, true) != 0);
    const QByteArray folder = QFile::encodeName(data.path());
    QCOMPARE(LMRSetDataFolder(folder.constData()), int(LMR_OK));
    QVERIFY(LMRSceneRestoreInterrupted());
    // Asked again (the user said no), it is still reported: nothing was decided.
    QVERIFY(LMRSceneRestoreInterrupted());

    // The user takes the empty scene: the old one is kept beside it.
    QCOMPARE(LMRSetSceneAside(), int(LMR_OK));
    QVERIFY(!LMRSceneRestoreInterrupted());
    QVERIFY(!QFile::exists(scene));
    QFile kept(scene + ".crashed");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), contents);
    LMRInitParam p = {};
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    char *names[LMR_MAX_LIST_ITEMS];
    int count = -1;
    QCOMPARE(LMREnumSource(names, &count), 0);
    QCOMPARE(count, 0);
    // While running, setting the scene aside is refused.
    QCOMPARE(LMRSetSceneAside(), int(LMR_ERROR_STATE));
    LMRUnInit();
}

void TestLmrStartup::normalStartLeavesNoMarker()
{
    QTemporaryDir data;
    QCOMPARE(runChild(data.path(), {"save"}, false), 0);
    QCOMPARE(runChild(data.path(), {}, false), 0);
    QCOMPARE(LMRSetDataFolder(QFile::encodeName(data.path()).constData()), int(LMR_OK));
    QVERIFY(!LMRSceneRestoreInterrupted());
    // A restored scene that renders clears the marker while the engine runs.
    LMRInitParam p = {};
    p.canvasWidth = 1920;
    p.canvasHeight = 1080;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    QVERIFY(waitUntil([] { return !LMRSceneRestoreInterrupted(); }, 10000));
    QVERIFY(LMRGetSourceSettingByName("label", nullptr, nullptr));
    LMRUnInit();
}

// On two cores a clip's decoder threads only compete with the render thread and x264 and hold frames:
// the engine tells FFmpeg, which libobs brought into the process, to give each decoder one thread.
void TestLmrStartup::decodersFitFewCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    QCOMPARE(sched_getaffinity(0, sizeof set, &set), 0);
    const int cores = CPU_COUNT(&set);

    LMRInitParam p = {};
    p.canvasWidth = 1280;
    p.canvasHeight = 720;
    QCOMPARE(LMRInit(&p), int(LMR_OK));
    const auto cpuCount = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "av_cpu_count"));
    QVERIFY2(cpuCount, "FFmpeg is not in the process");
    const int seen = cpuCount();
    LMRUnInit();
    QCOMPARE(seen, cores <= 2 ? 1 : cores);
}

QTEST_GUILESS_MAIN(TestLmrStartup)
#include "tst_lmrstartup.moc"
