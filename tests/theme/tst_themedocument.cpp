// The description reader takes files from the network and from any folder: every value is checked,
// and what it hands to the engine follows the file format (colours, defaults, resolution).
#include "lmrthemedocument.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Indented JSON text of the object, as a description file would hold.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// Wraps one source in an otherwise valid description, so any failure comes from that source.
QByteArray withSource(const QJsonObject &source)
{
    return json(QJsonObject{{"name", "t"}, {"resolution", "1920*1080"}, {"sources", QJsonArray{source}}});
}

// A text source named "caption" with the given setting.
QJsonObject text(const QJsonObject &setting)
{
    return QJsonObject{{"id", "text_source"}, {"name", "caption"}, {"setting", setting}};
}

} // namespace

class TestThemeDocument : public QObject
{
    Q_OBJECT
private slots:
    void readsAValidDescription()
    {
        const QByteArray data = json(QJsonObject{
            {"uuid", "0123456789abcdef0123456789abcdef"},
            {"name", "Demo"},
            {"resolution", "1280*720"},
            {"sources",
             QJsonArray{
                 QJsonObject{{"id", "image_source"},
                             {"name", "logo"},
                             {"setting", QJsonObject{{"input_file", "/logo.png"}}},
                             {"frame", QJsonObject{{"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}},
                             {"filter", QJsonArray{QJsonObject{{"type", "opacity"}, {"value", 80}}}}},
                 QJsonObject{{"id", "window_source"}, {"name", 5}}}}});
        LMRThemeDocument document;
        QString error;
        // The error text is printed if parsing fails.
        QVERIFY2(LMRThemeDocument::parse(data, &document, &error), qPrintable(error));
        QCOMPARE(document.name, QStringLiteral("Demo"));
        QCOMPARE(document.width, 1280);
        QCOMPARE(document.height, 720);
        QCOMPARE(document.sources.size(), 2);
        // x 10, y 20, width 100, height 50 is the inclusive rectangle (10, 20, 109, 69).
        const QRect frame = document.sources.at(0).frame;
        QCOMPARE(QVector<int>({frame.left(), frame.top(), frame.right(), frame.bottom()}),
                 QVector<int>({10, 20, 109, 69}));
        // A kind themes do not carry is kept aside unread, whatever it holds.
        QCOMPARE(document.sources.at(1).id, QStringLiteral("window_source"));
    }

    void rejectsMalformedDescriptions_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("reason");
        // Five thousand open brackets that are never closed. They must be reported as a JSON
        // error, whatever the depth.
        QByteArray deep;
        for (int i = 0; i < 5000; ++i)
            deep += '[';
        QTest::newRow("not json") << QByteArray("{\"name\": ") << "not valid JSON";
        QTest::newRow("array root") << QByteArray("[1, 2]") << "holds no theme";
        QTest::newRow("empty object") << QByteArray("{}") << "holds no theme";
        QTest::newRow("deep nesting") << QByteArray("{\"sources\": " + deep) << "not valid JSON";
        QTest::newRow("sources not an array") << json(QJsonObject{{"sources", "x"}}) << "wrong type";
        QTest::newRow("name not a string") << json(QJsonObject{{"name", 3}}) << "wrong type";
        QTest::newRow("source not an object")
            << json(QJsonObject{{"sources", QJsonArray{1}}}) << "wrong type";
        QTest::newRow("id not a string") << withSource(QJsonObject{{"id", 2}, {"name", "a"}}) << "wrong type";
        QTest::newRow("missing name") << withSource(QJsonObject{{"id", "text_source"}}) << "wrong type";
        QTest::newRow("setting not an object")
            << withSource(QJsonObject{{"id", "text_source"}, {"name", "a"}, {"setting", QJsonArray()}})
            << "wrong type";
        QTest::newRow("font size as text")
            << withSource(text(QJsonObject{{"fontSize", "36"}})) << "wrong type";
        QTest::newRow("huge font size")
            << withSource(text(QJsonObject{{"fontSize", 1e12}})) << "out of range";
        QTest::newRow("negative colour") << withSource(text(QJsonObject{{"color", -1}})) << "out of range";
        QTest::newRow("bold as number") << withSource(text(QJsonObject{{"bold", 1}})) << "wrong type";
        QTest::newRow("huge frame") << withSource(
                                           QJsonObject{{"id", "camera_source"},
                                                       {"name", "c"},
                                                       {"frame", QJsonObject{{"x", 0}, {"width", 1e15}}}})
                                    << "out of range";
        QTest::newRow("negative width")
            << withSource(
                   QJsonObject{{"id", "camera_source"}, {"name", "c"}, {"frame", QJsonObject{{"width", -5}}}})
            << "out of range";
        QTest::newRow("filter not an object")
            << withSource(
                   QJsonObject{{"id", "image_source"}, {"name", "i"}, {"filter", QJsonArray{"opacity"}}})
            << "wrong type";
        QTest::newRow("huge scroll speed")
            << withSource(
                   QJsonObject{{"id", "text_source"},
                               {"name", "t"},
                               {"filter", QJsonArray{QJsonObject{{"type", "scroll"}, {"horizontal", 1e10}}}}})
            << "out of range";
        // MaxSources + 1 entries, one more than allowed.
        QJsonArray many;
        for (int i = 0; i <= LMRThemeDocument::MaxSources; ++i)
            many.append(QJsonObject{{"id", "camera_source"}, {"name", QString::number(i)}});
        QTest::newRow("too many sources") << json(QJsonObject{{"sources", many}}) << "too many sources";
        // The 10 bytes before the name and the 2 after it make the data MaxFileBytes + 12 bytes
        // long.
        QByteArray oversized = "{\"name\": \"" + QByteArray(int(LMRThemeDocument::MaxFileBytes), 'a') + "\"}";
        QTest::newRow("oversized") << oversized << "larger than";
    }

    void rejectsMalformedDescriptions()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, reason);
        LMRThemeDocument document;
        QString error;
        QVERIFY(!LMRThemeDocument::parse(data, &document, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A rejected file leaves the document without any sources.
        QVERIFY(document.sources.isEmpty());
    }

    // Each unusable text gives 0 for both sides, even when one side alone would be valid.
    void readsResolutions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("landscape") << "1280*720" << 1280 << 720;
        QTest::newRow("missing") << "" << 0 << 0;
        QTest::newRow("zero width") << "0*720" << 0 << 0;
        QTest::newRow("zero height") << "1280*0" << 0 << 0;
        QTest::newRow("words") << "wide*tall" << 0 << 0;
        QTest::newRow("huge") << "99999999*1" << 0 << 0;
        QTest::newRow("x instead of star") << "1280x720" << 0 << 0;
    }

    void readsResolutions()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(int, height);
        // Starting at -1 shows that both values are written even when the text is rejected.
        int w = -1, h = -1;
        LMRThemeDocument::parseResolution(text, &w, &h);
        QCOMPARE(w, width);
        QCOMPARE(h, height);
    }

    // Saving swaps red and blue, so the engine's 0x0000FF becomes 16711680 (0xFF0000). Green sits
    // in the middle byte, so 0x00FF00 is unchanged by the swap. Loading swaps back: 0x123456
    // becomes 0x563412.
    void textColoursAreWrittenAsRgb()
    {
        // The engine keeps red and blue swapped: its pure red is 0x0000FF.
        LMRTextSettings record{};
        record.color = 0x000000FF;
        record.backgroundColor = 0xFF00FF00; // a top byte is dropped
        const QJsonObject setting = LMRThemeDocument::settingFromTextRecord(record);
        QCOMPARE(setting.value("color").toVariant().toLongLong(), 16711680LL);
        QCOMPARE(setting.value("backgroundColor").toVariant().toLongLong(), qint64(0x00FF00));
        // The text setting always holds 20 keys.
        QCOMPARE(setting.size(), 20);

        LMRThemeDocument::TextRecord back;
        LMRThemeDocument::textRecordFromSetting(QJsonObject{{"color", 16711680}, {"outlineColor", 0x123456}},
                                                &back);
        QCOMPARE(back.record.color, quint32(0x0000FF));
        QCOMPARE(back.record.outlineColor, quint32(0x563412));
    }

    // An empty setting gives the full set of defaults: face "Aria", centred, size 36, all
    // opacities 100, no outline with an outline size of 1, extents of 100 and a colour of 0.
    void emptyTextSettingGivesTheDefaults()
    {
        LMRThemeDocument::TextRecord text;
        LMRThemeDocument::textRecordFromSetting(QJsonObject(), &text);
        const LMRTextSettings &r = text.record;
        QCOMPARE(QByteArray(r.face), QByteArray("Aria"));
        QCOMPARE(QByteArray(r.align), QByteArray("center"));
        QCOMPARE(QByteArray(r.text), QByteArray());
        QCOMPARE(r.fontSize, 36);
        QCOMPARE(r.opacity, 100);
        QCOMPARE(r.backgroundOpacity, 100);
        QCOMPARE(r.outlineOpacity, 100);
        QCOMPARE(int(r.outline), 0);
        QCOMPARE(r.outlineSize, 1);
        QCOMPARE(r.extentsWidth, 100);
        QCOMPARE(r.extentsHeight, 100);
        QCOMPARE(r.color, 0u);
    }
};

// Only parsing is tested, so no widgets are needed.
QTEST_GUILESS_MAIN(TestThemeDocument)
#include "tst_themedocument.moc"
