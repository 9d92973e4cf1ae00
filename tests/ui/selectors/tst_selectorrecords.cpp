// Selector state <-> engine records, without a window.
#include "selectorrecords.h"

#include <QJsonDocument>
#include <QtTest>

class TestSelectorRecords : public QObject
{
    Q_OBJECT

private slots:
    // When a key is missing, the fallbacks are face "Aria", font size 36, align left, colour 0,
    // opacity 100, outline size 1 and extents width 100.
    void textRecordFields_data()
    {
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<bool>("fromLast");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<QString>("align");
        QTest::addColumn<uint>("color");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<int>("outlineSize");
        QTest::addColumn<int>("extentsWidth");

        QTest::newRow("missing values take the defaults")
            << QJsonObject{} << false << "Aria" << 36 << "left" << 0u << 100 << 1 << 100;
        // Align 1 maps to center and 2 to right. Any other value, 7 here, falls back to left.
        QTest::newRow("unknown align is left") << QJsonObject{{"align", 7}, {"face", "Serif"}} << false
                                               << "Serif" << 36 << "left" << 0u << 100 << 1 << 100;
        QTest::newRow("align 1 is center")
            << QJsonObject{{"align", 1}} << false << "Aria" << 36 << "center" << 0u << 100 << 1 << 100;
        // The colour's red and blue bytes swap: 0x112233 is stored as 0x332211. Opacity is copied
        // as given.
        QTest::newRow("align 2 is right, colours swap red and blue")
            << QJsonObject{{"align", 2}, {"color", 0x112233}, {"opacity", 40}} << false << "Aria" << 36
            << "right" << 0x332211u << 40 << 1 << 100;
        // With fromLast set, values come only from the last-prefixed keys, so the plain fontSize
        // of 10 is ignored in favour of 72. lastColor 0xFF0000 is stored as 0x0000FF.
        QTest::newRow("last keys when restoring")
            << QJsonObject{{"fontSize", 10},        {"lastFontSize", 72},   {"lastFace", "Mono"},
                           {"lastColor", 0xFF0000}, {"lastOutlineSize", 4}, {"lastExtentsWidth", 640}}
            << true << "Mono" << 72 << "left" << 0x0000FFu << 100 << 4 << 640;
        // A null value takes the same default as an absent key, so the font size stays 36.
        QTest::newRow("a null value is missing") << QJsonObject{{"fontSize", QJsonValue::Null}} << false
                                                 << "Aria" << 36 << "left" << 0u << 100 << 1 << 100;
    }

    void textRecordFields()
    {
        QFETCH(QJsonObject, state);
        QFETCH(bool, fromLast);
        // The third argument false gives bound type 0; newTextIsFreeTransform passes true to get
        // LMR_BOUND_FREE.
        LMRTextRecord text(state, fromLast, false);
        const LMRTextSettings *r = text.record();
        QTEST(QString::fromUtf8(r->face), "face");
        QTEST(int(r->fontSize), "fontSize");
        QTEST(QString::fromLatin1(r->align), "align");
        QTEST(uint(r->color), "color");
        QTEST(int(r->opacity), "opacity");
        QTEST(int(r->outlineSize), "outlineSize");
        QTEST(int(r->extentsWidth), "extentsWidth");
        // These four fields come out the same whatever the state holds.
        QCOMPARE(int(r->backgroundOpacity), 0);
        QCOMPARE(int(r->outlineOpacity), 100);
        QCOMPARE(int(r->visible), 1);
        QCOMPARE(int(r->boundType), 0);
    }

    void newTextIsFreeTransform()
    {
        // A new text state names the face "Arial", unlike the "Aria" used when the face key is
        // missing. Its colours are symmetric in red and blue, so the swap leaves them unchanged.
        LMRTextRecord text(LMRTextState::newTextState(), false, true);
        QCOMPARE(int(text.record()->boundType), int(LMR_BOUND_FREE));
        QCOMPARE(QString::fromUtf8(text.record()->face), QStringLiteral("Arial"));
        // White text, light gray background in the engine's byte order.
        QCOMPARE(uint(text.record()->color), 0xFFFFFFu);
        QCOMPARE(uint(text.record()->backgroundColor), 0xC0C0C0u);
    }

    // What the dialog reads back from the engine restores exactly what it had written.
    void recordRoundTripsThroughLastKeys()
    {
        QJsonObject state = LMRTextState::newTextState();
        state.insert("textContent", QStringLiteral("直播 tonight"));
        state.insert("face", "DejaVu Sans");
        state.insert("fontSize", 48);
        state.insert("align", 2);
        state.insert("bold", true);
        state.insert("underline", true);
        state.insert("color", 0x123456);
        state.insert("backgroundColor", 0xABCDEF);
        state.insert("outline", true);
        state.insert("outlineColor", 0x00FF80);
        state.insert("outlineSize", 3);
        state.insert("useExtents", true);
        state.insert("extentsWidth", 300);
        state.insert("extentsHeight", 80);
        state.insert("wrap", true);
        LMRTextRecord text(state, false, false);

        // The record is read back into last-prefixed keys, and copyLastToCurrent then copies them
        // onto the plain keys. Only after that can every key in valueKeys be compared with the
        // state that was written. On a mismatch, the message prints that key's restored value as
        // JSON.
        QJsonObject restored = LMRTextState::lastValuesFromRecord(*text.record());
        LMRTextState::copyLastToCurrent(restored);
        for (const QString &key : LMRTextState::valueKeys()) {
            QVERIFY2(
                restored.value(key) == state.value(key),
                qPrintable(key + ": " + QJsonDocument(QJsonObject{{key, restored.value(key)}}).toJson()));
        }
    }

    // Swapping red and blue is its own inverse, which the second comparison below checks in the
    // reverse direction.
    void swapRedBlue_data()
    {
        QTest::addColumn<uint>("in");
        QTest::addColumn<uint>("out");
        QTest::newRow("red") << 0xFF0000u << 0x0000FFu;
        QTest::newRow("green stays") << 0x00FF00u << 0x00FF00u;
        QTest::newRow("mixed") << 0x123456u << 0x563412u;
    }

    void swapRedBlue()
    {
        QFETCH(uint, in);
        QFETCH(uint, out);
        QCOMPARE(uint(LMRTextState::swapRedBlue(in)), out);
        QCOMPARE(uint(LMRTextState::swapRedBlue(out)), in);
    }

    // An item name keeps at most the first 16 characters. Each Chinese character here is a single
    // QChar, so it counts once and the cut falls after the 16th character.
    void nameItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("item");
        QTest::newRow("short") << "Hello"
                               << "Hello";
        QTest::newRow("exactly 16") << "0123456789abcdef"
                                    << "0123456789abcdef";
        QTest::newRow("longer keeps the first 16") << "Welcome to the evening show"
                                                   << "Welcome to the e";
        QTest::newRow("wide characters count once")
            << QStringLiteral("欢迎来到今晚的直播间，大家一起聊聊天吧")
            << QStringLiteral("欢迎来到今晚的直播间，大家一起聊");
    }

    void nameItem()
    {
        QFETCH(QString, text);
        QTEST(LMRTextState::nameItem(text), "item");
    }

    // The last key is "last" followed by the key with its first letter capitalised.
    void lastKeys()
    {
        QCOMPARE(LMRTextState::lastKey("fontSize"), QStringLiteral("lastFontSize"));
        QCOMPARE(LMRTextState::lastKey("textContent"), QStringLiteral("lastTextContent"));
    }

    // The file path comes back intact through UTF-8, including its non-ASCII name. The flag true
    // gives visible 1 and LMR_BOUND_FREE, and false gives bound type 0.
    void imageRecord()
    {
        LMRImageRecord added(QStringLiteral("/tmp/图片.png"), true);
        QCOMPARE(QString::fromUtf8(added.record()->file), QStringLiteral("/tmp/图片.png"));
        QCOMPARE(int(added.record()->visible), 1);
        QCOMPARE(int(added.record()->boundType), int(LMR_BOUND_FREE));
        LMRImageRecord updated(QStringLiteral("/tmp/a.png"), false);
        QCOMPARE(int(updated.record()->boundType), 0);
    }
};

QTEST_GUILESS_MAIN(TestSelectorRecords)
#include "tst_selectorrecords.moc"
