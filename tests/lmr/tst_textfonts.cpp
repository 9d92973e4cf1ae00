// Which installed face draws a text: the asked one where it exists, else a sans that covers Chinese.
#include "textfonts.h"

#include <QtTest>
#include <fontconfig/fontconfig.h>

namespace {
// Asks fontconfig for the family the way a renderer would, applying config substitution and then
// defaults, so the check is on the face that is really drawn and not on the name given. The result
// is true only when the matched face's charset holds both characters of 直播.
bool coversChinese(const std::string &family)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // The match is a separate pattern from the query. The query is freed right away, and the match
    // is freed below only when it is non-null.
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcCharSet *chars = nullptr;
    const bool covers = match && FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
                        FcCharSetHasChar(chars, 0x76F4) && FcCharSetHasChar(chars, 0x64AD); // 直播
    if (match)
        FcPatternDestroy(match);
    return covers;
}
} // namespace

class TestTextFonts : public QObject
{
    Q_OBJECT

private slots:
    // Each row feeds faceFor a face name and a text. Every row must end on a face covering
    // Chinese, even when the text is Latin.
    void missingFaceFallsBackToAChineseSans_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing face, Latin text") << "No Such Face 9000"
                                                  << "hello";
        QTest::newRow("missing face, Chinese text") << "Microsoft YaHei"
                                                    << "直播中";
        QTest::newRow("installed Latin face, Chinese text") << "DejaVu Sans"
                                                            << "直播";
    }

    void missingFaceFallsBackToAChineseSans()
    {
        QFETCH(QString, face);
        QFETCH(QString, text);
        // An empty name would fail the next check as well. Testing it first gives a clearer
        // failure message.
        const std::string chosen = lmr::fonts::faceFor(face.toStdString(), text.toStdString());
        QVERIFY(!chosen.empty());
        QVERIFY2(coversChinese(chosen), chosen.c_str());
    }

    void installedFaceIsKeptForTextItCovers()
    {
        // When the asked face is installed and covers the text, faceFor must return the name
        // unchanged, with no fallback.
        QCOMPARE(QString::fromStdString(lmr::fonts::faceFor("DejaVu Sans", "hello")),
                 QStringLiteral("DejaVu Sans"));
    }
};

QTEST_APPLESS_MAIN(TestTextFonts)
#include "tst_textfonts.moc"
