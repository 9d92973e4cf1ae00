/*
 * Tests lmrChooseAudioDevices, which picks the microphone (aux) and output (desktop) ids from the
 * stored ids and the engine's reported devices. An unset std::optional means nothing was stored,
 * which is not the same as a stored string. Each row builds the engine state from plain id lists
 * and compares the two chosen ids.
 */
#include "audiodevices.h"

#include <QtTest>

using Stored = std::optional<QString>;
// Registering the optional type lets it serve as a column in QTest data tables.
Q_DECLARE_METATYPE(Stored)

namespace {
// Each id gets a derived display name, so only the ids decide the choice.
QVector<LMRAudioDeviceItem> devices(const QStringList &ids)
{
    QVector<LMRAudioDeviceItem> list;
    for (const QString &id : ids)
        list.append({id, QStringLiteral("name of ") + id});
    return list;
}
} // namespace

class TestAudioDevices : public QObject
{
    Q_OBJECT

private slots:
    void choose_data()
    {
        QTest::addColumn<Stored>("storedAux");
        QTest::addColumn<Stored>("storedDesktop");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QString>("currentInput");
        QTest::addColumn<QString>("currentOutput");
        QTest::addColumn<QString>("aux");
        QTest::addColumn<QString>("desktop");

        // A default-constructed optional means nothing is stored, as on a first run.
        const Stored none;
        QTest::newRow("fresh: engine's current devices")
            << none << none << QStringList{"m1", "m2"} << QStringList{"s1", "s2"} << "m2"
            << "s2"
            << "m2"
            << "s2";
        QTest::newRow("fresh: first devices when nothing is current")
            << none << none << QStringList{"m1", "m2"} << QStringList{"s1", "s2"} << ""
            << ""
            << "m1"
            << "s1";
        // With a single output device, desktop falls back to "default" rather than that device,
        // while a single microphone is still chosen.
        QTest::newRow("fresh: one output device is not chosen")
            << none << none << QStringList{"m1"} << QStringList{"s1"} << ""
            << ""
            << "m1"
            << "default";
        QTest::newRow("fresh: nothing at all") << none << none << QStringList{} << QStringList{} << ""
                                               << ""
                                               << "default"
                                               << "default";
        // With one microphone, a stored id not in the list is replaced by it. The stored desktop
        // id "s9" is kept even though no output has that id.
        QTest::newRow("single microphone replaces a stale id")
            << Stored("old-mic") << Stored("s9") << QStringList{"m1"} << QStringList{"s1", "s2"} << "m1"
            << "s1"
            << "m1"
            << "s9";
        QTest::newRow("stored ids kept with several microphones")
            << Stored("m2") << Stored("disabled") << QStringList{"m1", "m2"} << QStringList{"s1"} << "m1"
            << "s1"
            << "m2"
            << "disabled";
        // Without any microphones, the stored id is kept as it is.
        QTest::newRow("stored id kept without microphones")
            << Stored("m2") << Stored("default") << QStringList{} << QStringList{} << ""
            << ""
            << "m2"
            << "default";
    }

    void choose()
    {
        QFETCH(Stored, storedAux);
        QFETCH(Stored, storedDesktop);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        QFETCH(QString, currentInput);
        QFETCH(QString, currentOutput);

        LMRAudioDeviceState state{devices(inputs), devices(outputs), currentInput, currentOutput};
        const LMRAudioDeviceChoice choice = lmrChooseAudioDevices(storedAux, storedDesktop, state);
        QTEST(choice.auxId, "aux");
        QTEST(choice.desktopId, "desktop");
    }
};

QTEST_APPLESS_MAIN(TestAudioDevices)
#include "tst_audiodevices.moc"
