// The device lists of the settings dialog keep their fixed choices whatever the engine lists.
#include "audiodevicechoices.h"

#include <QtTest>

namespace {
// "id" or "id=name" per entry.
QVector<LMRDeviceChoice> choices(const QStringList &entries)
{
    // Builds choices from "id" or "id=name" entries. parts.value(1) gives an empty name when there
    // is no '=', so a bare "disabled" is that id with no name.
    QVector<LMRDeviceChoice> list;
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('='));
        list.append({parts.at(0), parts.value(1)});
    }
    return list;
}
} // namespace

class TestAudioDeviceChoices : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists what the engine reports and what the dialog must show. "default" is added at
    // the front when missing, and "disabled" goes straight after "default". Entries already
    // present keep their place and name, as the last row shows.
    void fixedChoices_data()
    {
        QTest::addColumn<QStringList>("engine");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no sound server") << QStringList{} << QStringList{"default", "disabled"};
        QTest::newRow("sound server lists its default")
            << QStringList{"default=Default", "mic=USB"}
            << QStringList{"default=Default", "disabled", "mic=USB"};
        QTest::newRow("no default listed")
            << QStringList{"mic=USB"} << QStringList{"default", "disabled", "mic=USB"};
        QTest::newRow("default in the middle") << QStringList{"a=A", "default=Default", "b=B"}
                                               << QStringList{"a=A", "default=Default", "disabled", "b=B"};
        QTest::newRow("both listed, order kept") << QStringList{"disabled=Off", "x=X", "default=Default"}
                                                 << QStringList{"disabled=Off", "x=X", "default=Default"};
    }
    void fixedChoices()
    {
        QFETCH(QStringList, engine);
        QFETCH(QStringList, shown);
        // Whole vectors are compared, so order, ids and names all have to match.
        QCOMPARE(LMRDeviceChoices::withFixedChoices(choices(engine)), choices(shown));
    }
};

QTEST_GUILESS_MAIN(TestAudioDeviceChoices)
#include "tst_audiodevicechoices.moc"
