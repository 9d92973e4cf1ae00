/*
 * Tests the alert dialog both through its static alert and confirm calls and as a widget built
 * directly. In the first group an LMRAlertAnswerer is created with a chosen answer, and it records
 * what each dialog it met showed: title, message, whether Cancel was visible and whether the tips
 * icon was on. The tests compare those records and the returned code with what each row expects.
 * The other tests check the form's fixed object names and sizes, Close against OK, the tips icon,
 * how an empty title falls back to the translated default, and how message text is rendered.
 */
#include "lmralertanswerer.h"
#include "lmralertdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

namespace {
// Catalogue with the dialog's own texts, as the program's merged catalogue carries them.
class DialogTexts : public QTranslator
{
public:
    // Gives a non-empty text only in the "LMRAlertDialog" context and only for those two source
    // strings. Every other lookup gets an empty QString, so Qt falls back to the untranslated
    // source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "LMRAlertDialog") != 0)
            return QString();
        if (qstrcmp(source, "LMRAlertDialog") == 0)
            return QStringLiteral("提示");
        if (qstrcmp(source, "OK") == 0)
            return QStringLiteral("确定");
        return QString();
    }
    // The base QTranslator counts a translator with no loaded file as empty. This override reports
    // content even though no file is ever loaded.
    bool isEmpty() const override { return false; }
};
} // namespace

class TestLMRAlertDialog : public QObject
{
    Q_OBJECT

private slots:
    void alertAndConfirm_data();
    void alertAndConfirm();
    void formNamesAndSizes();
    void closeButtonRejects();
    void tipsIcon();
    void emptyTitleKeepsTranslatedTitle();
    void messageRendering_data();
    void messageRendering();
};

// An alert is expected to keep Cancel hidden and a confirm to show it. A Reject answer must come
// back as QDialog::Rejected, and an Accept answer as QDialog::Accepted.
void TestLMRAlertDialog::alertAndConfirm_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("cancelVisible");
    QTest::newRow("alert") << false << int(LMRAlertAnswerer::Accept) << int(QDialog::Accepted) << false;
    QTest::newRow("confirm accepted")
        << true << int(LMRAlertAnswerer::Accept) << int(QDialog::Accepted) << true;
    QTest::newRow("confirm cancelled")
        << true << int(LMRAlertAnswerer::Reject) << int(QDialog::Rejected) << true;
}

void TestLMRAlertDialog::alertAndConfirm()
{
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(bool, cancelVisible);
    // The answerer is built before the static call opens its modal dialog and lives until the
    // function ends, so the records read below are still there.
    LMRAlertAnswerer answerer{LMRAlertAnswerer::Answer(answer)};
    const QString title = QStringLiteral("Tips");
    const QString text = QStringLiteral("Please start to live first.");
    const int got =
        confirm ? LMRAlertDialog::confirm(nullptr, title, text) : LMRAlertDialog::alert(nullptr, title, text);
    QCOMPARE(got, result);
    // Exactly one record, so each static call opened exactly one dialog.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, title);
    QCOMPARE(answerer.seen().first().message, text);
    QCOMPARE(answerer.seen().first().cancelVisible, cancelVisible);
    // Neither alert nor confirm turns the tips icon on.
    QVERIFY(!answerer.seen().first().tipsIcon);
}

void TestLMRAlertDialog::formNamesAndSizes()
{
    LMRAlertDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("LMRAlertDialog"));
    for (const char *name :
         {"contentFrame", "frameMsg", "labelMsg", "labelTitle", "buttonOK", "buttonCancel", "buttonClose"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1String(name)), name);
    // The default size is 460 by 261 and the minimum height is 213. Since the width is capped at
    // 460, the dialog can only grow in height.
    QCOMPARE(dialog.size(), QSize(460, 261));
    QCOMPARE(dialog.minimumSize(), QSize(460, 213));
    QCOMPARE(dialog.maximumWidth(), 460);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
}

void TestLMRAlertDialog::closeButtonRejects()
{
    LMRAlertDialog dialog;
    dialog.setCancelVisible(false);
    // exec() runs its own event loop and blocks. The click is therefore queued on a zero-delay
    // timer that fires once that loop is running. Using the dialog as the context ties the timer
    // to its lifetime.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("buttonClose")), Qt::LeftButton);
    });
    // Close rejects even while Cancel is hidden.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));

    // The same dialog is run a second time. OK now accepts, so the earlier rejection does not
    // carry over.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.buttonOK(), Qt::LeftButton); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestLMRAlertDialog::tipsIcon()
{
    LMRAlertDialog dialog;
    QVERIFY(!dialog.hasTipsIcon());
    dialog.setTipsIcon(true);
    QVERIFY(dialog.hasTipsIcon());
    // Once the tips icon is on, the icon label is 62 by 62 and its style sheet names the resource
    // image.
    QCOMPARE(dialog.labelIcon()->size(), QSize(62, 62));
    QVERIFY(dialog.labelIcon()->styleSheet().contains(QLatin1String(":/assets/popup_tips.png")));
    // A child only reports itself visible once its window is shown.
    dialog.show();
    QVERIFY(dialog.labelIcon()->isVisible());
}

void TestLMRAlertDialog::emptyTitleKeepsTranslatedTitle()
{
    DialogTexts texts;
    // The catalogue is installed before the dialog is built, so the texts it sets up at
    // construction are looked up in it.
    QCoreApplication::installTranslator(&texts);
    {
        LMRAlertDialog dialog;
        // An empty title leaves the translated default in place in both title() and windowTitle().
        dialog.setTitle(QString());
        QCOMPARE(dialog.title(), QStringLiteral("提示"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("提示"));
        QCOMPARE(dialog.buttonOK()->text(), QStringLiteral("确定"));
        // A non-empty title replaces the default.
        dialog.setTitle(QStringLiteral("Error"));
        QCOMPARE(dialog.title(), QStringLiteral("Error"));
    }
    QCoreApplication::removeTranslator(&texts);
}

void TestLMRAlertDialog::messageRendering_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("lines");
    // Each row gives the input, the text the label should hold and the expected rendered line
    // count. The three break spellings `<br/>`, `<br>` and `<BR />` each become a newline, while
    // any other tag or entity is kept exactly as typed.
    QTest::newRow("program text with a break") << QStringLiteral("上次直播尚未结束。<br/>是否继续直播？")
                                               << QStringLiteral("上次直播尚未结束。\n是否继续直播？") << 2;
    QTest::newRow("break variants") << QStringLiteral("a<br>b<BR />c") << QStringLiteral("a\nb\nc") << 3;
    QTest::newRow("platform text with markup stays literal")
        << QStringLiteral("(-3) - <b>bold</b> <img src=x> &amp;")
        << QStringLiteral("(-3) - <b>bold</b> <img src=x> &amp;") << 1;
    QTest::newRow("plain text") << QStringLiteral("Please start to live first.")
                                << QStringLiteral("Please start to live first.") << 1;
}

// What the streamer sees: breaks become lines, any other markup is shown as typed.
void TestLMRAlertDialog::messageRendering()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, lines);
    LMRAlertDialog dialog;
    dialog.setMessage(text);
    QCOMPARE(dialog.message(), text);
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("labelMsg"));
    QVERIFY(label);
    // Plain-text format makes the label draw tags as characters instead of interpreting them.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), shown);
    // The label gets a fixed width to wrap in, so the line count depends only on the text.
    dialog.resize(420, 240);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A literal tag would make the text wider than its break-free lines; count rendered lines instead.
    const int lineHeight = label->fontMetrics().lineSpacing();
    // With word wrap on, boundingRect gives the height the text needs inside the label's contents
    // rectangle.
    const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(),
                                                           Qt::TextWordWrap | Qt::AlignCenter, label->text());
    // Rounds the height to the nearest whole number of lines. For example, with a 17 px line
    // spacing, two lines measuring 34 px give (34 + 8) / 17 = 2.
    QCOMPARE((needed.height() + lineHeight / 2) / lineHeight, lines);
}

QTEST_MAIN(TestLMRAlertDialog)
#include "tst_lmralertdialog.moc"
