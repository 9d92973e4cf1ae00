// Output settings without the application object or an engine: what reaches the engine, when the
// output-size change is announced, and the stored values it keeps.
#include "outputconfiguration.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands in for the audio/video engine by appending every call's argument to a list, so a test can
// compare exactly which calls arrived and in what order. outputProfile() hands back the last
// profile set, or a default-constructed one if none was. audioDevices() copies devices out and
// reports hasDevices.
class RecordingEngine : public LMROutputEngine
{
public:
    QStringList auxIds;
    QStringList desktopIds;
    QList<bool> noiseSuppression;
    QList<int> volumes;
    QList<LMROutputProfile> profiles;
    // Left false, so device discovery behaves as if the engine knows no devices.
    bool hasDevices = false;
    LMRAudioDeviceState devices;

    void switchAux(const QString &deviceId) override { auxIds << deviceId; }
    void switchDesktopAudio(const QString &deviceId) override { desktopIds << deviceId; }
    void setAuxNoiseSuppression(bool on) override { noiseSuppression << on; }
    void setOutputVolume(int level) override { volumes << level; }
    void setOutputProfile(const LMROutputProfile &profile) override { profiles << profile; }
    LMROutputProfile outputProfile() const override
    {
        return profiles.isEmpty() ? LMROutputProfile() : profiles.last();
    }
    bool audioDevices(LMRAudioDeviceState *state) override
    {
        *state = devices;
        return hasDevices;
    }
};

} // namespace

// Qt Test runs init() before every test function, so each test starts from an empty settings file,
// a fresh engine record and a new configuration object.
class TestOutputConfiguration : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    RecordingEngine m_engine;
    std::unique_ptr<LMROutputConfiguration> m_output;

private slots:
    void init()
    {
        // The configuration is destroyed first because it was given a raw pointer to the settings
        // object that is reset next.
        m_output.reset();
        m_settings.reset(); // written back when destroyed: remove the file only afterwards
        QFile::remove(m_dir.filePath(QStringLiteral("app.ini")));
        m_settings =
            std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
        // Assigning a fresh engine clears the recorded lists and keeps the same address, so the
        // pointer passed on the next line stays valid.
        m_engine = RecordingEngine();
        m_output = std::make_unique<LMROutputConfiguration>(&m_engine);
        // The label order matters: the first label means the top quality, the last the lowest.
        m_output->setQualityLabels({QStringLiteral("UHD"), QStringLiteral("HD"), QStringLiteral("SD")});
    }

    void applyReachesTheEngine_data()
    {
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("record");
        QTest::addColumn<QVariant>("noiseSuppression"); // stored value, invalid for none
        // No stored noise-suppression value, so the engine is expected to receive false.
        QTest::newRow("everything, recording") << false << true << QVariant();
        QTest::newRow("everything") << false << false << QVariant(true);
        QTest::newRow("audio only") << true << false << QVariant(true);
        QTest::newRow("noise suppression switched off") << true << false << QVariant(false);
    }

    void applyReachesTheEngine()
    {
        QFETCH(bool, audioOnly);
        QFETCH(bool, record);
        QFETCH(QVariant, noiseSuppression);
        m_settings->setValue(QStringLiteral("Output/AuxID"), QStringLiteral("mic-2"));
        if (noiseSuppression.isValid())
            m_settings->setValue(QStringLiteral("Output/NoiseSuppression"), noiseSuppression);
        m_settings->setValue(QStringLiteral("Output/OutputVolume"), 70);
        // Record is written only after setSettings, and recordEnabled() is still false here; the
        // final check shows apply() re-reads the flag from the settings.
        m_output->setSettings(m_settings.get());
        QVERIFY(!m_output->recordEnabled());
        m_settings->setValue(QStringLiteral("Output/Record"), record);
        QSignalSpy changed(m_output.get(), &LMROutputConfiguration::settingChanged);

        m_output->apply(audioOnly);
        QCOMPARE(m_engine.auxIds, QStringList{QStringLiteral("mic-2")});
        // No desktop device is stored, so the engine is expected to get the literal id "default".
        QCOMPARE(m_engine.desktopIds, QStringList{QStringLiteral("default")});
        QCOMPARE(m_engine.volumes, QList<int>{70});
        // Off unless chosen; a running broadcast takes it too (it is sound, not picture).
        QCOMPARE(m_engine.noiseSuppression, QList<bool>{noiseSuppression.toBool()});
        // The profile and the size announcement go together: panels re-fit only when the size may change.
        QCOMPARE(m_engine.profiles.size(), audioOnly ? 0 : 1);
        QCOMPARE(changed.size(), audioOnly ? 0 : 1);
        QCOMPARE(m_output->recordEnabled(), record);
    }

    // The advanced bitrate is stored, but applyAdvanced() sends no profile and emits no signal
    // until setAdvancedEnabled(true) has been called.
    void advancedOutputNeedsTheOption()
    {
        m_output->setSettings(m_settings.get());
        m_settings->setValue(QStringLiteral("OutputAdv/Adv_VBitrate"), QStringLiteral("2500"));
        QSignalSpy changed(m_output.get(), &LMROutputConfiguration::settingChanged);
        m_output->applyAdvanced();
        QVERIFY(m_engine.profiles.isEmpty());
        QCOMPARE(changed.size(), 0);

        m_output->setAdvancedEnabled(true);
        m_output->applyAdvanced();
        QCOMPARE(m_engine.profiles.size(), 1);
        QCOMPARE(changed.size(), 1);
    }

    // -1 only reads; with nothing stored the read gives 50. Values above 100 are clamped, so 250
    // is stored as 100.
    void volumeIsStoredWithinRange_data()
    {
        QTest::addColumn<int>("newValue");
        QTest::addColumn<int>("stored");
        QTest::newRow("read only") << -1 << 50;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("in range") << 35 << 35;
        QTest::newRow("above 100") << 250 << 100;
    }

    void volumeIsStoredWithinRange()
    {
        QFETCH(int, newValue);
        QFETCH(int, stored);
        m_output->setSettings(m_settings.get());
        QCOMPARE(m_output->outputVolume(newValue), stored);
        // A read without an argument must return what the previous call stored.
        QCOMPARE(m_output->outputVolume(), stored);
    }

    // The engine reports no devices (hasDevices is false), so initAudioDevices() must keep the
    // stored aux id and must not write a desktop id.
    void devicesUnknownKeepWhatIsStored()
    {
        m_settings->setValue(QStringLiteral("Output/AuxID"), QStringLiteral("mic-2"));
        m_output->setSettings(m_settings.get());
        m_output->initAudioDevices();
        QCOMPARE(m_settings->value(QStringLiteral("Output/AuxID")).toString(), QStringLiteral("mic-2"));
        QVERIFY(!m_settings->contains(QStringLiteral("Output/DesktopID")));
    }
};

QTEST_GUILESS_MAIN(TestOutputConfiguration)
#include "tst_outputconfiguration.moc"
