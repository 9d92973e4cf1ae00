// The settings dialog on the engine double: what it shows from the stored settings, trying devices
// and taking them back, what Save stores and applies, and the lock while a broadcast runs.
#include "lmr_fake_control.h"
#include "lmrobsservice.h"
#include "lmroutputtestcontext.h"
#include "lmrprivatehome.h"
#include "settingdialog.h"
#include "uplinksettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <memory>

namespace {

// Finds a widget by type and object name. A missing one ends the whole run through `qFatal`, so
// callers dereference the result without checks.
template <class T> T *child(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Gives the first argument of the latest recorded call to the named engine function as a QString.
// With the switch functions this is the device id passed.
QString lastSwitch(const char *function)
{
    return QString::fromStdString(lmrfake::lastCall(function).arg(0));
}

} // namespace

class TestSettingDialog : public QObject
{
    Q_OBJECT

private:
    LMROutputTestContext m_app;

    QSettings *settings() const { return m_app.appSettings(); }
    // Syncs before reading so values saved by the dialog are seen, then reads the key inside the
    // Output group.
    QVariant stored(const char *key) const
    {
        settings()->sync();
        return settings()->value(QLatin1String("Output/") + QLatin1String(key));
    }

private slots:
    // Resets the engine double and drops the service singleton, so each test starts a new engine
    // on a clean double.
    void init()
    {
        lmrfake::reset();
        LMROBSService::destroyInstance();
        // The double answers device questions only once started; a fake window is enough.
        QCOMPARE(LMROBSService::instance()->initEngine(0, 1920, 1080, 0x1234, 640, 360, 0, QSize(), 1, {}, 0,
                                                       0, 1.0f),
                 0);
        // The microphone list has no "disabled" entry while the desktop list does. The current
        // devices are mic-usb and spk-1.
        lmrfake::setAudioDevices(
            {{"default", "Default"}, {"mic-usb", "USB microphone"}, {"mic-hdmi", "HDMI input"}},
            {{"default", "Default"}, {"disabled", "Disabled"}, {"spk-1", "Speakers"}}, "mic-usb", "spk-1");
        // Baseline settings for every test: HD, no recording, a save path, mic-usb and spk-1,
        // sharing on. The Uplink group is removed so no destinations are stored.
        QSettings *s = settings();
        s->remove(QStringLiteral("Output"));
        s->setValue(QStringLiteral("Output/Quality"), QStringLiteral("HD"));
        s->setValue(QStringLiteral("Output/Record"), false);
        s->setValue(QStringLiteral("Output/SavePath"), QStringLiteral("/home/user/Videos"));
        s->setValue(QStringLiteral("Output/AuxID"), QStringLiteral("mic-usb"));
        s->setValue(QStringLiteral("Output/DesktopID"), QStringLiteral("spk-1"));
        s->setValue(QStringLiteral("Output/ShareSNS"), 1);
        s->remove(QStringLiteral("Uplink"));
        s->sync();
        // Clearing last keeps calls made during setup out of the tests' `callCount` and
        // `lastSwitch` checks.
        lmrfake::clearCalls();
    }

    // Rows map stored Quality, Orientation and Aspect to the quality and shape buttons expected
    // checked.
    void showsTheStoredValues_data()
    {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<QString>("qualityButton");
        QTest::addColumn<QString>("shapeButton");
        QTest::newRow("HD 16:9") << "HD" << false << 0 << "buttonHD"
                                 << "buttonLandscape169";
        QTest::newRow("UHD 4:3") << "UHD" << false << 1 << "buttonUHD"
                                 << "buttonLandscape43";
        QTest::newRow("SD portrait") << "SD" << true << 0 << "buttonSD"
                                     << "buttonPortrait916";
        // A Quality text that names no known level shows the SD button.
        QTest::newRow("unknown quality") << "a profile name" << false << 0 << "buttonSD"
                                         << "buttonLandscape169";
    }
    // Rows override the baseline before the dialog is built; `false` opens it as if no broadcast
    // were running.
    void showsTheStoredValues()
    {
        QFETCH(QString, quality);
        QFETCH(bool, portrait);
        QFETCH(int, aspect);
        QFETCH(QString, qualityButton);
        QFETCH(QString, shapeButton);
        settings()->setValue(QStringLiteral("Output/Quality"), quality);
        settings()->setValue(QStringLiteral("Output/Orientation"), portrait);
        settings()->setValue(QStringLiteral("Output/Aspect"), aspect);
        SettingDialog dialog(m_app.services(), false);
        QVERIFY(child<QPushButton>(&dialog, qPrintable(qualityButton))->isChecked());
        QVERIFY(child<QPushButton>(&dialog, qPrintable(shapeButton))->isChecked());
        // Stored Record false shows the do-not-save choice, and ShareSNS 1 checks the share box.
        QVERIFY(child<QRadioButton>(&dialog, "radioButtonNotSave")->isChecked());
        QCOMPARE(child<QLineEdit>(&dialog, "lineEdit")->text(), QStringLiteral("/home/user/Videos"));
        QVERIFY(child<QCheckBox>(&dialog, "checkBoxShareWB")->isChecked());
        // Showing the stored devices switches nothing.
        QCOMPARE(lmrfake::callCount("LMRSwitchAux"), 0);
    }

    // Rows map a stored AuxID to the microphone index expected selected.
    void devicesAreListedAndSelected_data()
    {
        QTest::addColumn<QString>("storedAux");
        QTest::addColumn<int>("selected");
        QTest::newRow("listed") << "mic-usb" << 2;
        QTest::newRow("no longer listed") << "mic-gone" << 3;
        QTest::newRow("default") << "default" << 0;
        QTest::newRow("disabled") << "disabled" << 1;
    }
    // The engine's three microphones give four rows. The engine's own "default" does not add a row
    // next to the fixed one, and "disabled" is added after it. The desktop list already contains
    // both, so it keeps three rows.
    void devicesAreListedAndSelected()
    {
        QFETCH(QString, storedAux);
        QFETCH(int, selected);
        settings()->setValue(QStringLiteral("Output/AuxID"), storedAux);
        SettingDialog dialog(m_app.services(), false);
        auto *aux = child<QComboBox>(&dialog, "comboBoxAux");
        // The engine lists no "disabled" microphone: the fixed choice follows "default".
        QCOMPARE(aux->count(), 4);
        QCOMPARE(aux->itemText(0), dialog.tr("default"));
        QCOMPARE(aux->itemData(1).toString(), QStringLiteral("disabled"));
        QCOMPARE(aux->itemText(1), dialog.tr("disabled"));
        QCOMPARE(aux->itemText(2), QStringLiteral("USB microphone"));
        QCOMPARE(aux->currentIndex(), selected);
        auto *desktop = child<QComboBox>(&dialog, "comboBoxDesktop");
        QCOMPARE(desktop->itemText(1), dialog.tr("disabled"));
        QCOMPARE(desktop->count(), 3);
        QCOMPARE(desktop->currentData().toString(), QStringLiteral("spk-1"));
        // The no-devices line stays hidden while both lists have devices.
        QVERIFY(child<QLabel>(&dialog, "labelNoDevices")->isHidden());
    }

    // Picking a device switches the engine at once, so it can be tried. Cancel must switch both
    // back to the stored devices, store nothing and apply no output settings.
    void cancelTakesBackTheTriedMicrophone()
    {
        SettingDialog dialog(m_app.services(), false);
        auto *aux = child<QComboBox>(&dialog, "comboBoxAux");
        aux->setCurrentIndex(3);
        QCOMPARE(lastSwitch("LMRSwitchAux"), QStringLiteral("mic-hdmi"));
        child<QComboBox>(&dialog, "comboBoxDesktop")->setCurrentIndex(0);
        QCOMPARE(lastSwitch("LMRSwitchDesktopAudio"), QStringLiteral("default"));

        QTest::mouseClick(child<QPushButton>(&dialog, "buttonCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(lastSwitch("LMRSwitchAux"), QStringLiteral("mic-usb"));
        QCOMPARE(lastSwitch("LMRSwitchDesktopAudio"), QStringLiteral("spk-1"));
        QCOMPARE(stored("AuxID").toString(), QStringLiteral("mic-usb"));
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
    }

    // Every kind of control is changed, then OK stores the values and applies the output profile
    // once.
    void saveStoresEverythingAndApplies()
    {
        SettingDialog dialog(m_app.services(), false);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonSD"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonLandscape43"), Qt::LeftButton);
        QTest::mouseClick(child<QRadioButton>(&dialog, "radioButtonSave"), Qt::LeftButton);
        child<QLineEdit>(&dialog, "lineEdit")->setText(QStringLiteral("C:\\Users\\me\\Videos\\live"));
        QTest::mouseClick(child<QCheckBox>(&dialog, "checkBoxShareWB"), Qt::LeftButton);
        child<QComboBox>(&dialog, "comboBoxAux")->setCurrentIndex(3);

        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Quality is stored as the translated button text, so the comparison uses `tr("SD")`.
        QCOMPARE(stored("Quality").toString(), dialog.tr("SD"));
        QCOMPARE(stored("Aspect").toInt(), 1);
        QCOMPARE(stored("Orientation").toBool(), false);
        QCOMPARE(stored("Record").toBool(), true);
        // The typed backslashes come back as forward slashes in the stored path and in the
        // engine's record path alike.
        QCOMPARE(stored("SavePath").toString(), QStringLiteral("C:/Users/me/Videos/live"));
        // Unchecking the share box from the baseline stores 0.
        QCOMPARE(stored("ShareSNS").toInt(), 0);
        QCOMPARE(stored("AuxID").toString(), QStringLiteral("mic-hdmi"));
        QCOMPARE(stored("DesktopID").toString(), QStringLiteral("spk-1"));
        // The whole output profile reached the engine, recording into the chosen folder.
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 1);
        // The one settings call carries the chosen folder as its record path.
        QCOMPARE(QString::fromStdString(lmrfake::outputSettings().recordPath),
                 QStringLiteral("C:/Users/me/Videos/live"));
        QCOMPARE(lastSwitch("LMRSwitchAux"), QStringLiteral("mic-hdmi"));
    }

    // `given` lists the stored values for the three keys in the commented order; an empty list
    // stores nothing. `shown` gives the check states expected.
    void microphoneChoices_data()
    {
        QTest::addColumn<QVariantList>("given"); // stored NoiseSuppression, MutedMicHint, SilentMicHint
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("nothing stored: suppression off, hints on")
            << QVariantList{} << QList<bool>{false, true, true};
        QTest::newRow("all switched") << QVariantList{true, false, false} << QList<bool>{true, false, false};
    }
    // Opened as living, all three boxes must still be enabled. Each is clicked once near its left
    // edge, at x 8 and half its height, to toggle it. After OK every key must hold the inverse of
    // what was shown, and the engine must get the new suppression state.
    void microphoneChoices()
    {
        QFETCH(QVariantList, given);
        QFETCH(QList<bool>, shown);
        const QStringList keys{"NoiseSuppression", "MutedMicHint", "SilentMicHint"};
        const QStringList boxes{"checkBoxNoiseSuppression", "checkBoxMutedMicHint", "checkBoxSilentMicHint"};
        // Only the given entries are stored, so the empty row shows the defaults: suppression off,
        // both hints on.
        for (int i = 0; i < given.size(); ++i)
            settings()->setValue("Output/" + keys[i], given[i]);
        SettingDialog dialog(m_app.services(), true); // sound may change while living
        for (int i = 0; i < boxes.size(); ++i) {
            QCheckBox *box = child<QCheckBox>(&dialog, boxes[i].toLatin1().constData());
            QCOMPARE(box->isChecked(), shown[i]);
            QVERIFY(box->isEnabled());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        }
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(stored(keys[i].toLatin1().constData()).toBool(), !shown[i]);
        QCOMPARE(lmrfake::auxNoiseSuppression(), !shown[0]);
    }

    // Portrait is saved as Orientation true, with Aspect left at 0.
    void portraitIsStoredAsOrientation()
    {
        SettingDialog dialog(m_app.services(), false);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonPortrait916"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(stored("Orientation").toBool(), true);
        QCOMPARE(stored("Aspect").toInt(), 0);
    }

    // Without a sound server the engine lists nothing: the fixed choices stay, and a line says why.
    void emptyDeviceListsKeepTheFixedChoices_data()
    {
        // Each row states which engine lists have devices, the stored microphone, the microphone
        // expected after Save, and the reason line shown.
        QTest::addColumn<bool>("microphones");
        QTest::addColumn<bool>("desktopDevices");
        QTest::addColumn<QString>("storedAux");
        QTest::addColumn<QString>("savedAux");
        QTest::addColumn<QString>("reason");
        // With no microphones listed, the stored mic-usb is saved as "disabled", while a stored
        // "default" stays.
        QTest::newRow("no sound server, stored device gone")
            << false << false << "mic-usb"
            << "disabled"
            << "No sound devices found. Is the sound server (PulseAudio or PipeWire) running?";
        QTest::newRow("no sound server, default kept")
            << false << false << "default"
            << "default"
            << "No sound devices found. Is the sound server (PulseAudio or PipeWire) running?";
        QTest::newRow("no microphone") << false << true << "default"
                                       << "default"
                                       << "No microphone found.";
        // Only the desktop list is empty here, so the listed mic-usb is kept.
        QTest::newRow("no desktop device") << true << false << "mic-usb"
                                           << "mic-usb"
                                           << "No desktop audio device found.";
    }
    void emptyDeviceListsKeepTheFixedChoices()
    {
        QFETCH(bool, microphones);
        QFETCH(bool, desktopDevices);
        QFETCH(QString, storedAux);
        QFETCH(QString, savedAux);
        QFETCH(QString, reason);
        using Devices = std::vector<std::pair<std::string, std::string>>;
        lmrfake::setAudioDevices(
            microphones ? Devices{{"default", "Default"}, {"mic-usb", "USB microphone"}} : Devices{},
            desktopDevices ? Devices{{"default", "Default"}, {"spk-1", "Speakers"}} : Devices{}, "", "");
        settings()->setValue(QStringLiteral("Output/AuxID"), storedAux);
        SettingDialog dialog(m_app.services(), false);
        for (const char *name : {"comboBoxAux", "comboBoxDesktop"}) {
            auto *box = child<QComboBox>(&dialog, name);
            // Even with an empty engine list, every combo keeps "default" and "disabled" at
            // indexes 0 and 1, with those ids as item data.
            QVERIFY(box->count() >= 2);
            QCOMPARE(box->itemText(0), dialog.tr("default"));
            QCOMPARE(box->itemData(0).toString(), QStringLiteral("default"));
            QCOMPARE(box->itemText(1), dialog.tr("disabled"));
            QCOMPARE(box->itemData(1).toString(), QStringLiteral("disabled"));
        }
        auto *label = child<QLabel>(&dialog, "labelNoDevices");
        QVERIFY(!label->isHidden());
        QCOMPARE(label->text(), dialog.tr(qPrintable(reason)));
        // Opening the dialog switches no microphone, even when the stored one is no longer listed.
        QCOMPARE(lmrfake::callCount("LMRSwitchAux"), 0);

        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(stored("AuxID").toString(), savedAux);
    }

    void uplinkShownAndStored()
    {
        // `store` returns an empty string when it accepts the entries. The third field of an entry
        // follows the destination's check box.
        LMRUplinkSettings uplink(settings());
        QCOMPARE(uplink.store(false, {{"rtmp://a.example/live", "key-a", true}}), QString());
        SettingDialog dialog(m_app.services(), false);
        dialog.show(); // laid out: the clicks land on the boxes
        QVERIFY(!child<QCheckBox>(&dialog, "checkBoxAdaptive")->isChecked());
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditAddress1")->text(),
                 QStringLiteral("rtmp://a.example/live"));
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditKey1")->text(), QStringLiteral("key-a"));
        // The key field masks its text.
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditKey1")->echoMode(), QLineEdit::Password);
        QVERIFY(child<QLineEdit>(&dialog, "lineEditAddress2")->text().isEmpty());

        // Adaptive is turned on and destination 1 unchecked. Only row 3 is filled, with row 2 left
        // empty, so the stored list must hold two entries and the new one enabled with an empty
        // key.
        QTest::mouseClick(child<QCheckBox>(&dialog, "checkBoxAdaptive"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(&dialog, "checkBoxDestination1"), Qt::LeftButton);
        // A row left between filled ones is skipped, not stored empty.
        QTest::keyClicks(child<QLineEdit>(&dialog, "lineEditAddress3"), "rtmps://b.example/app");
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QVector<LMRDestinationEntry> expected{{"rtmp://a.example/live", "key-a", false},
                                                    {"rtmps://b.example/app", "", true}};
        QCOMPARE(uplink.destinations(), expected);
        QVERIFY(uplink.adaptiveBitrate());
    }

    // The second row differs from destination 1 only in letter case and a trailing slash, and must
    // still count as the same address.
    void badDestinationKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("address2");
        QTest::addColumn<QString>("problem");
        QTest::newRow("http") << "http://b.example/live"
                              << "Destination 2: the address must start with rtmp:// or rtmps://.";
        QTest::newRow("the first one again") << "RTMP://A.example/live/"
                                             << "Destination 2 is the same as destination 1.";
    }

    // SD is chosen first so the check on Quality shows OK stored nothing. The dialog stays open
    // with a `Rejected` result, the problem line shown and the typed address kept.
    void badDestinationKeepsTheDialogOpen()
    {
        QFETCH(QString, address2);
        QFETCH(QString, problem);
        SettingDialog dialog(m_app.services(), false);
        dialog.show();
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonSD"), Qt::LeftButton);
        child<QLineEdit>(&dialog, "lineEditAddress1")->setText("rtmp://a.example/live");
        child<QLineEdit>(&dialog, "lineEditAddress2")->setText(address2);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QLabel *message = child<QLabel>(&dialog, "labelProblem");
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), problem);
        // Nothing stored, nothing typed lost.
        QCOMPARE(stored("Quality").toString(), QStringLiteral("HD"));
        QVERIFY(LMRUplinkSettings(settings()).destinations().isEmpty());
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
        QCOMPARE(child<QLineEdit>(&dialog, "lineEditAddress2")->text(), address2);

        // Corrected, it saves; typing hides the message.
        QTest::keyClick(child<QLineEdit>(&dialog, "lineEditAddress2"), Qt::Key_Backspace);
        // Any edit to the address hides the message, even one that leaves the address still bad.
        QVERIFY(!message->isVisible());
        child<QLineEdit>(&dialog, "lineEditAddress2")->setText("rtmp://c.example/live");
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // After the fix, OK accepts and stores both destinations.
        QCOMPARE(LMRUplinkSettings(settings()).destinations().size(), 2);
    }

    // Opened as living, every video, recording, sharing and destination control is locked while
    // the microphone choice stays open. HD remains shown. OK stores and switches the new
    // microphone, leaves Quality as HD and applies no output settings.
    void livingLocksTheVideoAndAppliesOnlyAudio()
    {
        SettingDialog dialog(m_app.services(), true);
        for (const char *name :
             {"buttonUHD", "buttonHD", "buttonSD", "buttonPortrait916", "buttonLandscape169",
              "buttonLandscape43", "buttonExplore", "buttonAutoCheck"})
            QVERIFY2(!child<QPushButton>(&dialog, name)->isEnabled(), name);
        QVERIFY(!child<QRadioButton>(&dialog, "radioButtonSave")->isEnabled());
        QVERIFY(!child<QCheckBox>(&dialog, "checkBoxShareWB")->isEnabled());
        QVERIFY(!child<QLineEdit>(&dialog, "lineEdit")->isEnabled());
        QVERIFY(!child<QCheckBox>(&dialog, "checkBoxAdaptive")->isEnabled());
        QVERIFY(!child<QLineEdit>(&dialog, "lineEditAddress1")->isEnabled());
        QVERIFY(child<QComboBox>(&dialog, "comboBoxAux")->isEnabled());
        QVERIFY(child<QPushButton>(&dialog, "buttonHD")->isChecked());

        child<QComboBox>(&dialog, "comboBoxAux")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(&dialog, "buttonOK"), Qt::LeftButton);
        QCOMPARE(stored("AuxID").toString(), QStringLiteral("default"));
        QCOMPARE(stored("Quality").toString(), QStringLiteral("HD"));
        QCOMPARE(lastSwitch("LMRSwitchAux"), QStringLiteral("default"));
        QCOMPARE(lmrfake::callCount("LMRSetNewSettings"), 0);
    }
};

LMR_WINDOW_TEST_MAIN(TestSettingDialog)

#include "tst_settingdialog.moc"
