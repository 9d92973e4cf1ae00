// The camera selector on the engine double: its lists, live effects, Save and Cancel, and the
// machine without a camera.
#include "cameraselectordialog.h"
#include "lmrservices.h"
#include "selectortestsupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QSettings>
#include <QSlider>

using namespace selectortest;

namespace {

// What the engine holds for a camera source, as read back by cameraOf. Format -1 and an empty id
// mean that no camera source was found.
struct CameraState
{
    QString id;
    QString resolution;
    int format = -1;
    int interval = 0;
};

// Looks the source up by name and copies its camera fields out before deleteSourceSetting frees
// the record. A missing source, or one of another type, gives the default state.
CameraState cameraOf(const QString &name)
{
    CameraState state;
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    if (!service->getSourceSettingByName(name, &type, &record)) {
        return state;
    }
    if (type == LMR_SOURCE_CAMERA) {
        const auto *camera = static_cast<LMRCameraSettings *>(record);
        state = {QString::fromUtf8(camera->deviceId), QString::fromUtf8(camera->resolution), camera->format,
                 camera->frameInterval};
    }
    service->deleteSourceSetting(type, record);
    return state;
}

QString scaleOf(const QString &name)
{
    LMRScaleFilterSettings scale{};
    if (!LMROBSService::instance()->getFilterSettingByName(LMR_FILTER_SCALE, QStringLiteral("scale"), &scale,
                                                           name)) {
        return QStringLiteral("<none>");
    }
    return QString::fromLatin1(scale.resolution);
}

// value1 of the "color" filter, which the tests compare with the value1 of a colour preset; -1
// when the source has no such filter.
double colourContrastOf(const QString &name)
{
    LMRColorFilterSettings colour{};
    if (!LMROBSService::instance()->getFilterSettingByName(LMR_FILTER_COLOR, QStringLiteral("color"), &colour,
                                                           name)) {
        return -1;
    }
    return colour.value1;
}

// Fixed name that the director slot case gives the dialog through setFixedSourceName.
const QString Slot1 = QStringLiteral("LMR_PROGRAM_VIDEO_1");

} // namespace

class TestCameraSelectorDialog : public QObject
{
    Q_OBJECT

private:
    // Window test context that supplies the services, the application settings and the per-source
    // settings the dialog works with.
    LMRWindowTestContext m_app;

private:
    template <class T> static T *child(CameraSelectorDialog &dialog, const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }

    // Two cameras: the first has two modes and the second has one, so switching camera must
    // rebuild the resolution list.
    static void giveCameras()
    {
        lmrfake::setCameras({
            {"/dev/video0", "Desk Cam", {{1280, 720, 400, 333333}, {640, 480, 301, 400000}}},
            {"/dev/video2", "Doc Cam", {{1920, 1080, 401, 166833}}},
        });
    }

private slots:
    void init()
    {
        QVERIFY(startEngine());
        // Two microphones; the tests later expect usb-mic to be the current one when the dialog
        // opens.
        lmrfake::setAudioDevices({{"default", "Default"}, {"usb-mic", "USB Mic"}}, {}, "usb-mic", "default");
        // Removed so that each test starts without a saved Output/AuxID value.
        m_app.appSettings()->remove(QStringLiteral("Output/AuxID"));
    }

    void cleanup() { stopEngine(); }

    void withoutACameraTheDialogSaysSo()
    {
        // No cameras at all.
        lmrfake::setCameras({});
        CameraSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        QVERIFY(!dialog.hasCamera());
        auto *message = child<QLabel>(dialog, "labelNoCamera");
        QVERIFY(message->isVisibleTo(&dialog));
        QVERIFY(message->text().contains(QStringLiteral("No camera")));
        QVERIFY(!child<QWidget>(dialog, "widgetSettings")->isVisibleTo(&dialog));
        QVERIFY(!child<QWidget>(dialog, "buttonOK")->isEnabled());
        // OK does nothing here: no source is created.
        dialog.didClickedOK();
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);
        QVERIFY(sceneNames().isEmpty()); // the list's preview source is gone too
    }

    void choosingACameraAddsItAtOnce()
    {
        giveCameras();
        CameraSelectorDialog dialog(m_app.services());
        // Opening for a new camera (empty name) already creates the source for the first camera
        // and its first mode.
        dialog.open(QString());
        auto *cameras = child<QComboBox>(dialog, "comboBoxCamera");
        auto *resolutions = child<QComboBox>(dialog, "comboBoxResolution");
        QCOMPARE(cameras->count(), 2);
        QCOMPARE(resolutions->count(), 2);
        // The items come from the first camera's modes, in the order setCameras gave them.
        QCOMPARE(resolutions->itemText(0), QStringLiteral("1280x720-(30fps)-MJPEG"));
        QCOMPARE(resolutions->itemText(1), QStringLiteral("640x480-(25fps)-YUY2"));
        const QString name = dialog.parameters().value("sourceName").toString();
        QVERIFY2(isGeneratedName(name, QStringLiteral("Camera"), QStringLiteral("Desk Cam")),
                 qPrintable(name));
        QCOMPARE(cameraOf(name).resolution, QStringLiteral("1280x720"));
        QCOMPARE(cameraOf(name).interval, 333333);

        // Changing the mode or the camera updates the same source in place, so CreateSource is
        // still called only once below.
        resolutions->setCurrentIndex(1);
        QCOMPARE(cameraOf(name).resolution, QStringLiteral("640x480"));
        QCOMPARE(cameraOf(name).format, 301);
        cameras->setCurrentIndex(1);
        QCOMPARE(cameraOf(name).id, QStringLiteral("/dev/video2"));
        // Doc Cam has a single mode, so its item now heads the list.
        QCOMPARE(resolutions->itemText(0), QStringLiteral("1920x1080-(59fps)-H264"));
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        // The list's preview source comes first, then the camera.
        QCOMPARE(sceneNames(), (QStringList{CameraSelectorDialog::previewSourceName(), name}));
    }

    // Destroyed without an answer (the program quit with it open): as Cancel, the list's preview source
    // and the camera it added leave the engine, and the microphone it switched to goes back.
    void anUnansweredSelectorLeavesTheSceneAsItWas()
    {
        giveCameras();
        {
            CameraSelectorDialog dialog(m_app.services());
            dialog.open(QString());
            // The preview source plus the new camera.
            QCOMPARE(sceneNames().size(), 2);
        }
        // Leaving the block destroyed the dialog without OK or Cancel.
        QVERIFY(sceneNames().isEmpty());
    }

    void effectsActOnTheCamera()
    {
        giveCameras();
        CameraSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        const QString name = dialog.parameters().value("sourceName").toString();
        auto *slim = child<QSlider>(dialog, "sliderFaceSlim");
        // The slider stays disabled until its checkbox is ticked.
        QVERIFY(!slim->isEnabled());
        child<QCheckBox>(dialog, "checkBoxFaceSlim")->setChecked(true);
        QVERIFY(slim->isEnabled());
        slim->setValue(100);
        QCOMPARE(scaleOf(name), QStringLiteral("640x720"));
        QCOMPARE(child<QLabel>(dialog, "labelFaceSlimValue")->text(), QStringLiteral("+100"));
        slim->setValue(0);
        QCOMPARE(scaleOf(name), QStringLiteral("None"));

        child<QCheckBox>(dialog, "checkBoxHFlip")->setChecked(true);
        child<QCheckBox>(dialog, "checkBoxVFlip")->setChecked(true);
        // Both flips together give 3; the edit test below pairs orientation 1 with a ticked
        // horizontal flip.
        QCOMPARE(dialog.parameters().value("orientation").toInt(), 3);
        QCOMPARE(LMROBSService::instance()->currentBoundType(), int(LMR_BOUND_KEEP_ASPECT));
        QCOMPARE(lmrfake::callCount("LMRFlipHorizontal"), 2);
        QCOMPARE(lmrfake::callCount("LMRFlipVertical"), 1);

        auto *group = dialog.findChild<QButtonGroup *>(QStringLiteral("buttonGroup_Filters"));
        QVERIFY(group);
        // Presets are picked by button id. Clicking 3 applies that preset to the source's colour
        // filter at once, and clicking 5 then unchecks 3.
        group->button(3)->click();
        QCOMPARE(colourContrastOf(name), LMROBSService::colorPreset(3).value1);
        group->button(5)->click();
        QVERIFY(!group->button(3)->isChecked());
        QCOMPARE(dialog.parameters().value("filterId").toInt(), 5);

        // On OK the preview source leaves and only the camera stays. Its orientation, filter id
        // and face slim state are written to the per-source settings, with face slim stored as
        // JSON text.
        dialog.didClickedOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(sceneNames(), QStringList{name});
        QSettings *extras = m_app.sourceSettings();
        QCOMPARE(extras->value(name + "/orientation").toInt(), 3);
        QCOMPARE(extras->value(name + "/filter").toInt(), 5);
        const QJsonObject slimState =
            QJsonDocument::fromJson(extras->value(name + "/faceslim").toString().toUtf8()).object();
        QCOMPARE(slimState.value("enabled").toBool(), true);
        // Stored as value 0 with enabled true, the slider's last state.
        QCOMPARE(slimState.value("value").toInt(), 0);
        // The first argument of the last volume call names the camera source.
        QCOMPARE(QString::fromStdString(lmrfake::lastCall("LMRSetSourceVolLevel").arg(0)), name);
    }

    void cancellingANewCameraRemovesIt_data()
    {
        QTest::addColumn<int>("slot");
        // -1 means no fixed slot; 0 passes Slot1 as the fixed name.
        QTest::newRow("live scene") << -1;
        QTest::newRow("director slot") << 0;
    }

    void cancellingANewCameraRemovesIt()
    {
        QFETCH(int, slot);
        giveCameras();
        CameraSelectorDialog dialog(m_app.services());
        if (slot >= 0) {
            dialog.setFixedSourceName(slot, Slot1);
        }
        dialog.open(QString());
        const QString name = dialog.parameters().value("sourceName").toString();
        if (slot >= 0) {
            QCOMPARE(name, Slot1);
        }
        QVERIFY(sceneNames().contains(name));
        dialog.didClickedCancel();
        QVERIFY(sceneNames().isEmpty());
        // Only the slot case goes through LMRRemoveSourceX; the live-scene case removes its camera
        // without it.
        QCOMPARE(lmrfake::callCount("LMRRemoveSourceX"), slot >= 0 ? 1 : 0);
        // Cancel also leaves no settings group under the name.
        QVERIFY(!m_app.sourceSettings()->childGroups().contains(name));
    }

    void cancellingAnEditPutsTheCameraBack()
    {
        giveCameras();
        // An existing camera on Desk Cam's second mode, 640x480, to be edited.
        LMRCameraSettings camera{};
        camera.deviceId = "/dev/video0";
        camera.deviceName = "Desk Cam";
        camera.resolutionType = 1;
        camera.format = 301;
        camera.resolution = "640x480";
        camera.frameInterval = 400000;
        camera.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_CAMERA, QStringLiteral("cam"), &camera, 1,
                                                        -1) >= 0);
        QSettings *extras = m_app.sourceSettings();
        // Stored extras that the dialog reads when editing: filter 2, orientation 1 and face slim
        // 40.
        extras->setValue(QStringLiteral("cam/filter"), 2);
        extras->setValue(QStringLiteral("cam/orientation"), 1);
        extras->setValue(QStringLiteral("cam/faceslim"), QStringLiteral("{\"value\":40,\"enabled\":true}"));
        // Applies preset 2 so the source's colour filter matches its stored filter before the
        // dialog opens.
        LMROBSService::instance()->applyColorPreset(2);

        CameraSelectorDialog dialog(m_app.services());
        dialog.open(QStringLiteral("cam"));
        // Editing selects the stored mode; index 1 is 640x480.
        QCOMPARE(dialog.parameters().value("lastResWidth").toInt(), 640);
        QCOMPARE(child<QComboBox>(dialog, "comboBoxResolution")->currentIndex(), 1);
        QVERIFY(child<QCheckBox>(dialog, "checkBoxHFlip")->isChecked());
        QCOMPARE(child<QSlider>(dialog, "sliderFaceSlim")->value(), 40);
        // Still only the one call made above for "cam".
        QCOMPARE(lmrfake::callCount("CreateSource"), 1); // opening changes nothing

        // These edits act on the live source before any answer is given.
        child<QComboBox>(dialog, "comboBoxResolution")->setCurrentIndex(0);
        dialog.findChild<QButtonGroup *>(QStringLiteral("buttonGroup_Filters"))->button(7)->click();
        QCOMPARE(cameraOf(QStringLiteral("cam")).resolution, QStringLiteral("1280x720"));
        QCOMPARE(colourContrastOf(QStringLiteral("cam")), LMROBSService::colorPreset(7).value1);

        // Cancel restores the 640x480 mode and preset 2, and leaves the stored filter id at 2.
        dialog.didClickedCancel();
        QCOMPARE(sceneNames(), QStringList{QStringLiteral("cam")});
        QCOMPARE(cameraOf(QStringLiteral("cam")).resolution, QStringLiteral("640x480"));
        QCOMPARE(colourContrastOf(QStringLiteral("cam")), LMROBSService::colorPreset(2).value1);
        // Face slim 40 on the 640-wide mode gives 512x480, just as 100 on the 1280-wide mode gave
        // 640.
        QCOMPARE(scaleOf(QStringLiteral("cam")), QStringLiteral("512x480"));
        QCOMPARE(extras->value(QStringLiteral("cam/filter")).toInt(), 2);
    }

    void theMicrophoneChoiceIsUndoneByCancel()
    {
        giveCameras();
        CameraSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        auto *microphones = child<QComboBox>(dialog, "comboBoxMicrophone");
        QCOMPARE(microphones->count(), 2);
        // The dialog starts on usb-mic, the default given in init.
        QCOMPARE(microphones->currentData().toString(), QStringLiteral("usb-mic"));
        microphones->setCurrentIndex(0);
        // Choosing a microphone switches the engine's input at once; Cancel then switches it back
        // to usb-mic.
        QCOMPARE(QString::fromStdString(lmrfake::lastCall("LMRSwitchAux").arg(0)), QStringLiteral("default"));
        dialog.didClickedCancel();
        QCOMPARE(QString::fromStdString(lmrfake::lastCall("LMRSwitchAux").arg(0)), QStringLiteral("usb-mic"));
    }

    void aRefusedCameraIsReported()
    {
        giveCameras();
        // Only the next CreateSource fails, so the camera the dialog creates on open is refused.
        lmrfake::failNext("CreateSource", LMR_ERROR_FAILED);
        CameraSelectorDialog dialog(m_app.services());
        // Created before open, because the failure is signalled during open.
        QSignalSpy failures(&dialog, &CameraSelectorDialog::failToCreateSource);
        dialog.open(QString());
        QCOMPARE(failures.count(), 1);
        // No source name is kept after the refusal, and OK then adds nothing.
        QVERIFY(dialog.parameters().value("sourceName").toString().isEmpty());
        dialog.didClickedOK();
        QVERIFY(sceneNames().isEmpty());
    }
};

QTEST_MAIN(TestCameraSelectorDialog)

#include "tst_cameraselectordialog.moc"
