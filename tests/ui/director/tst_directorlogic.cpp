// Director decisions without a window or an engine: slot names and "SourceX" bits, the drag payload,
// the scene menu by source and bound type, the editor of a source, volume bounds.
#include "directornames.h"
#include "directorpayload.h"
#include "directorsourcemenu.h"
#include "directorvolume.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <lmr/lmr.h>

using LMRDirectorSourceMenu::Editor;
using LMRDirectorSourceMenu::Handler;

// Registers Editor as a metatype so it can be a QTest data column in editorBySourceType_data.
Q_DECLARE_METATYPE(Editor)

class TestDirectorLogic : public QObject
{
    Q_OBJECT

private slots:
    // Bit n of SourceX, counted from 0, marks slot n+1 as holding a video. Such a slot is named
    // LMR_PROGRAM_VIDEO_(n+1); an empty one is named default_image_X(n+1). There are always five
    // names.
    void slotNamesFollowTheBits_data()
    {
        QTest::addColumn<int>("sourceX");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no video") << 0
                                  << QStringList{"default_image_X1", "default_image_X2", "default_image_X3",
                                                 "default_image_X4", "default_image_X5"};
        // 0x12 is bits 1 and 4, which are slots 2 and 5.
        QTest::newRow("slots 2 and 5")
            << 0x12
            << QStringList{"default_image_X1", "LMR_PROGRAM_VIDEO_2", "default_image_X3", "default_image_X4",
                           "LMR_PROGRAM_VIDEO_5"};
        // 0xFF also sets bits 5 to 7, but only five slots exist, so those bits are ignored.
        QTest::newRow("bits above slot 5 ignored")
            << 0xFF
            << QStringList{"LMR_PROGRAM_VIDEO_1", "LMR_PROGRAM_VIDEO_2", "LMR_PROGRAM_VIDEO_3",
                           "LMR_PROGRAM_VIDEO_4", "LMR_PROGRAM_VIDEO_5"};
    }

    void slotNamesFollowTheBits()
    {
        QFETCH(int, sourceX);
        QTEST(LMRDirectorNames::slotNames(sourceX), "names");
    }

    // withSlotBit takes a zero-based slot. Setting slot 1 gives 0x2, then setting slot 4 adds 0x10
    // for 0x12, and clearing slot 1 leaves 0x10.
    void slotBitsSetAndClear()
    {
        int bits = 0;
        bits = LMRDirectorNames::withSlotBit(bits, 1, true);
        QCOMPARE(bits, 0x2);
        bits = LMRDirectorNames::withSlotBit(bits, 4, true);
        QCOMPARE(bits, 0x12);
        bits = LMRDirectorNames::withSlotBit(bits, 1, false);
        QCOMPARE(bits, 0x10);
        // Out of range slots leave the bits alone.
        QCOMPARE(LMRDirectorNames::withSlotBit(bits, 5, true), 0x10);
        QCOMPARE(LMRDirectorNames::withSlotBit(bits, -1, true), 0x10);
        // slotOfVideoSource turns the name's 1-based number into a zero-based index, so 3 gives 2.
        // Number 6 has no slot and gives -1.
        QCOMPARE(LMRDirectorNames::slotOfVideoSource(QStringLiteral("LMR_PROGRAM_VIDEO_3")), 2);
        QCOMPARE(LMRDirectorNames::slotOfVideoSource(QStringLiteral("LMR_PROGRAM_VIDEO_6")), -1);
    }

    // The payload is Qt's binary JSON form holding sourceIndex and sourceName. The test reads it
    // with the deprecated fromBinaryData, so the deprecation warning is silenced just around that
    // line.
    void payloadRoundTrip()
    {
        const QByteArray data = LMRDirectorPayload::encode(3, QStringLiteral("LMR_PROGRAM_VIDEO_4"));
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QJsonObject object = QJsonDocument::fromBinaryData(data).object();
        QT_WARNING_POP
        QCOMPARE(object.value(QStringLiteral("sourceIndex")).toInt(), 3);
        QCOMPARE(object.value(QStringLiteral("sourceName")).toString(),
                 QStringLiteral("LMR_PROGRAM_VIDEO_4"));
        int slot = -1;
        QString name;
        QVERIFY(LMRDirectorPayload::decode(data, &slot, &name));
        QCOMPARE(slot, 3);
        QCOMPARE(name, QStringLiteral("LMR_PROGRAM_VIDEO_4"));
        QCOMPARE(LMRDirectorPayload::mimeType(), QStringLiteral("lumoratool/template-source"));
    }

    // Refused payloads: empty data, JSON as text instead of the binary form, bytes that are not a
    // payload, and slot indexes outside 0 to 4.
    void malformedPayloadIsRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text json") << QByteArray("{\"sourceIndex\":1}");
        QTest::newRow("garbage") << QByteArray("\x01\x02qbjs garbage", 15);
        QTest::newRow("slot out of range") << LMRDirectorPayload::encode(5, QStringLiteral("x"));
        QTest::newRow("negative slot") << LMRDirectorPayload::encode(-1, QStringLiteral("x"));
    }

    // A refused payload leaves the output untouched, so the 42 written beforehand must survive. A
    // null name pointer is allowed.
    void malformedPayloadIsRefused()
    {
        QFETCH(QByteArray, data);
        int slot = 42;
        QVERIFY(!LMRDirectorPayload::decode(data, &slot, nullptr));
        QCOMPARE(slot, 42);
    }

    void menuOnlyForOverlaySources_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("offered");
        QTest::newRow("slot media") << int(LMR_SOURCE_MEDIA) << "LMR_PROGRAM_VIDEO_1" << false;
        QTest::newRow("slot camera") << int(LMR_SOURCE_CAMERA) << "LMR_PROGRAM_VIDEO_2" << false;
        QTest::newRow("stand-in picture") << int(LMR_SOURCE_IMAGE) << "default_image_X3" << false;
        QTest::newRow("no current source") << int(LMR_SOURCE_TEXT) << "" << false;
        QTest::newRow("text") << int(LMR_SOURCE_TEXT) << "[Text](2026-01-01 10:00:00)-hello" << true;
        QTest::newRow("picture") << int(LMR_SOURCE_IMAGE) << "[Image](2026-01-01 10:00:00)-a.png" << true;
        QTest::newRow("screen") << int(LMR_SOURCE_MONITOR) << "[全屏]" << true;
    }

    void menuOnlyForOverlaySources()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QTEST(LMRDirectorSourceMenu::offersMenu(type, name), "offered");
    }

    // The entry list is the same for any bound type except its last entry. That entry switches to
    // the bound type other than the current one, and type 0 is treated like free transform.
    void menuEntriesByBoundType_data()
    {
        QTest::addColumn<int>("boundType");
        QTest::addColumn<QString>("boundText");
        QTest::addColumn<int>("boundData");
        QTest::newRow("free transform offers keep aspect") << int(LMR_BOUND_FREE) << "Keep Aspect" << 2;
        QTest::newRow("unknown offers keep aspect") << 0 << "Keep Aspect" << 2;
        QTest::newRow("keep aspect offers free transform")
            << int(LMR_BOUND_KEEP_ASPECT) << "Free Transform" << 1;
    }

    // Eleven entries in a fixed order. The last entry has Handler::Bounds, and its data is the
    // bound type it sets.
    void menuEntriesByBoundType()
    {
        QFETCH(int, boundType);
        const QVector<LMRDirectorSourceMenu::Entry> entries = LMRDirectorSourceMenu::entries(boundType);
        QStringList texts;
        for (const auto &entry : entries) {
            texts << QString::fromLatin1(entry.text);
        }
        QFETCH(QString, boundText);
        QCOMPARE(texts,
                 (QStringList{"Edit", "Remove", "Move Up", "Move Down", "Move Top", "Move Bottom",
                              "Rotate 90", "Rotate -90", "1:1 Display", "Fullscreen Display", boundText}));
        QCOMPARE(entries.last().handler, Handler::Bounds);
        QTEST(entries.last().data.toInt(), "boundData");
    }

    void menuDataMatchesTheEngineCalls()
    {
        const QVector<LMRDirectorSourceMenu::Entry> entries = LMRDirectorSourceMenu::entries(LMR_BOUND_FREE);
        // When no entry matches, this returns one with a null text and submenu and an empty
        // QVariant. The comparison that follows then fails instead of crashing.
        auto find = [&entries](const char *text) {
            for (const auto &entry : entries) {
                if (qstrcmp(entry.text, text) == 0) {
                    return entry;
                }
            }
            return LMRDirectorSourceMenu::Entry{nullptr, nullptr, QVariant(), Handler::Edit};
        };
        // The rotation's data says "counter-clockwise".
        QCOMPARE(find("Rotate -90").data, QVariant(true));
        // Rotate 90 carries false, so clockwise; Rotate -90 carries true, so counter-clockwise.
        QCOMPARE(find("Rotate 90").data, QVariant(false));
        QCOMPARE(QString::fromLatin1(find("Rotate -90").submenu), QStringLiteral("Rotate"));
        QCOMPARE(find("Move Up").data.toInt(), int(LMR_MOVE_UP));
        QCOMPARE(find("Move Bottom").data.toInt(), int(LMR_MOVE_BOTTOM));
        QCOMPARE(QString::fromLatin1(find("Move Top").submenu), QStringLiteral("Order"));
        // true selects fullscreen display; false selects 1:1 display.
        QCOMPARE(find("Fullscreen Display").data, QVariant(true));
        QCOMPARE(find("1:1 Display").data, QVariant(false));
    }

    void editorBySourceType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("screenRegion");
        QTest::addColumn<Editor>("editor");
        QTest::newRow("text") << int(LMR_SOURCE_TEXT) << "t" << false << Editor::Text;
        QTest::newRow("image") << int(LMR_SOURCE_IMAGE) << "i" << false << Editor::Image;
        QTest::newRow("stand-in picture")
            << int(LMR_SOURCE_IMAGE) << "default_image_X2" << false << Editor::None;
        QTest::newRow("monitor") << int(LMR_SOURCE_MONITOR) << "m" << false << Editor::Monitor;
        QTest::newRow("screen region")
            << int(LMR_SOURCE_MONITOR) << "[自由录屏]" << true << Editor::ScreenRegion;
        QTest::newRow("window") << int(LMR_SOURCE_WINDOW) << "w" << false << Editor::Window;
        QTest::newRow("game") << int(LMR_SOURCE_GAME) << "g" << false << Editor::Game;
        QTest::newRow("slot media") << int(LMR_SOURCE_MEDIA) << "LMR_PROGRAM_VIDEO_1" << false
                                    << Editor::None;
        QTest::newRow("slot camera") << int(LMR_SOURCE_CAMERA) << "LMR_PROGRAM_VIDEO_1" << false
                                     << Editor::None;
        QTest::newRow("mobile") << int(LMR_SOURCE_MOBILE) << "[手机投屏]" << false << Editor::Mobile;
    }

    void editorBySourceType()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(bool, screenRegion);
        QTEST(LMRDirectorSourceMenu::editorFor(type, name, screenRegion), "editor");
    }

    // The step is added and the result clamped to 0 to 100: for example 50 plus 1 gives 51, while
    // 100 plus 1 stays 100.
    void volumeStaysWithinBounds_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("result");
        QTest::newRow("plus at 100") << 100 << 1 << 100;
        QTest::newRow("minus at 0") << 0 << -1 << 0;
        QTest::newRow("plus") << 50 << 1 << 51;
        QTest::newRow("minus") << 50 << -1 << 49;
    }

    void volumeStaysWithinBounds()
    {
        QFETCH(int, level);
        QFETCH(int, delta);
        QTEST(LMRDirectorVolume::step(level, delta), "result");
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, since these decisions need no widgets.
QTEST_GUILESS_MAIN(TestDirectorLogic)
#include "tst_directorlogic.moc"
