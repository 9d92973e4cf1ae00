/*
 * Checks the compiled resources: the translation catalogues installed the way the program installs
 * them, the images under :/assets, every style sheet under :/skin, and how the application sheet
 * looks on real widgets. initTestCase installs the widget and program translators once, so the
 * translation tests go through QCoreApplication::translate and widget menus. The sheet tests
 * install a message handler that gathers Qt's warnings into g_warnings while widgets are polished.
 * The look tests set the application sheet on qApp and reset it to empty afterwards, so later
 * tests start without it.
 */
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Filled by collect() only while sheetsParse has it installed as the message handler, and cleared
// before each use, so one row's warnings never leak into the next.
QStringList g_warnings;
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Every message except debug output counts, info included, so a sheet that makes Qt print
    // anything above debug fails its row.
    if (type != QtDebugMsg)
        g_warnings.append(message);
}

QString readAll(const QString &path)
{
    QFile file(path);
    // An unreadable path gives an empty string, and each caller checks for emptiness, so a missing
    // sheet fails the test instead of being applied as no style.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogueRows_data();
    void catalogueRows();
    void unknownTextsStayEnglish_data();
    void unknownTextsStayEnglish();
    void lineEditMenuIsTranslated();
    void images_data();
    void images();
    void sheetsParse_data();
    void sheetsParse();
    void windowWithoutItsSheetKeepsTheAppLook();
    void fileChooserKeepsAnOpaqueBackground();

private:
    // Kept as members for the test's lifetime because installTranslator stores only a pointer; a
    // translator destroyed while installed could not be queried.
    QTranslator m_widgets;
    QTranslator m_program;
};

void TestResources::initTestCase()
{
    Q_INIT_RESOURCE(lmrresources);
    // Same order as the program: Qt's widget texts first, then the program's.
    QVERIFY(m_widgets.load(QStringLiteral(":/translation/widgets.qm")));
    QVERIFY(m_program.load(QStringLiteral(":/translation/lumoraassistant_zh.qm")));
    QVERIFY(QCoreApplication::installTranslator(&m_widgets));
    QVERIFY(QCoreApplication::installTranslator(&m_program));
}

void TestResources::catalogueRows_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    // Rows mix program contexts with Qt widget contexts, so each row checks that one of the two
    // installed catalogues answers for exactly that context and source.
    QTest::newRow("alert title") << "LMRAlertDialog"
                                 << "LMRAlertDialog" << QStringLiteral("提示");
    QTest::newRow("alert OK") << "LMRAlertDialog"
                              << "OK" << QStringLiteral("确定");
    QTest::newRow("alert Cancel") << "LMRAlertDialog"
                                  << "Cancel" << QStringLiteral("取消");
    QTest::newRow("new version") << "LumoraAssistantApp"
                                 << "Find new version" << QStringLiteral("发现新版本");
    QTest::newRow("line edit copy") << "QLineEdit"
                                    << "&Copy" << QStringLiteral("复制(&C)");
    QTest::newRow("line edit select all") << "QLineEdit"
                                          << "Select All" << QStringLiteral("全选");
    QTest::newRow("text control link") << "QWidgetTextControl"
                                       << "Copy &Link Location" << QStringLiteral("复制链接地址(&L)");
    QTest::newRow("text control paste") << "QWidgetTextControl"
                                        << "&Paste" << QStringLiteral("粘贴(&P)");
}

void TestResources::catalogueRows()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()),
             translation);
}

void TestResources::unknownTextsStayEnglish_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    // A lookup that misses returns the source unchanged. The rows change one thing each: the text,
    // the context of a known text, or the context of a widget text that the line edit rows find
    // under QLineEdit.
    QTest::newRow("unknown text, known context") << "LMRAlertDialog"
                                                 << "Nothing like this";
    QTest::newRow("known text, other context") << "NoSuchWindow"
                                               << "OK";
    QTest::newRow("widget text, other context") << "QTextEdit"
                                                << "&Copy";
}

void TestResources::unknownTextsStayEnglish()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QCOMPARE(QCoreApplication::translate(context.toUtf8().constData(), source.toUtf8().constData()), source);
}

void TestResources::lineEditMenuIsTranslated()
{
    QLineEdit edit(QStringLiteral("text"));
    // createStandardContextMenu gives the caller a menu with no parent, so the scoped pointer owns
    // it and deletes it at scope end.
    QScopedPointer<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    // Compared as an ordered list, so the menu's entries must come in this order, with separators
    // already dropped.
    const QStringList expected{QStringLiteral("撤销(&U)"), QStringLiteral("恢复(&R)"),
                               QStringLiteral("剪切(&T)"), QStringLiteral("复制(&C)"),
                               QStringLiteral("粘贴(&P)"), QStringLiteral("删除"),
                               QStringLiteral("全选")};
    QCOMPARE(texts, expected);
}

void TestResources::images_data()
{
    QTest::addColumn<QString>("file");
    // Adds one row per state number, e.g. base "close" with {1, 2, 3} gives rows close_1.png,
    // close_2.png and close_3.png.
    auto states = [](const QString &base, const QList<int> &which) {
        for (int s : which) {
            const QString file = QStringLiteral("%1_%2.png").arg(base).arg(s);
            QTest::newRow(qPrintable(file)) << file;
        }
    };
    // Adds the bare name with .png; "icon_live" here is a separate plain image next to
    // icon_live_1, _2 and _4.
    auto plain = [](const QStringList &names) {
        for (const QString &n : names)
            QTest::newRow(qPrintable(n)) << n + QStringLiteral(".png");
    };
    for (const char *base :
         {"close",       "minimum", "maximum",    "setting",     "setting_checked", "popup_close",
          "login_close", "msg",     "sync",       "icon_mobile", "icon_add",        "icon_item_close",
          "add_pic",     "sound",   "microphone", "sound_mute",  "microphone_mute", "tplt1",
          "tplt2",       "tplt3",   "tplt4",      "login_wb"})
        states(QLatin1String(base), {1, 2, 3});
    states(QStringLiteral("icon_live"), {1, 2, 4});
    states(QStringLiteral("icon_director"), {1, 2, 4});
    for (const char *base : {"icon_camera", "icon_pic", "icon_text", "icon_video", "icon_snap",
                             "icon_manager", "director_manager", "director_pic", "director_text"})
        states(QLatin1String(base), {1, 3});
    states(QStringLiteral("icon_theme"), {1});
    states(QStringLiteral("source_sound"), {1, 2, 3, 5});
    states(QStringLiteral("source_mute"), {1, 2, 3, 5});
    plain({"title_logo",
           "title_triangle_down",
           "wnd_triangle",
           "popup_tips",
           "icon_live",
           "add_cover",
           "game",
           "sound_plus",
           "sound_minus",
           "sound_track",
           "slider_track",
           "item_selected",
           "item_radio_checked",
           "item_radio_unchecked",
           "check_checked",
           "check_unchecked",
           "radio_checked",
           "radio_unchecked",
           "member_info_bkg",
           "usercard_bkg"});
}

void TestResources::images()
{
    QFETCH(QString, file);
    const QImage image(QStringLiteral(":/assets/") + file);
    QVERIFY2(!image.isNull(), qPrintable(file));
    // Every image must carry an alpha channel, except names ending in bkg.png, such as
    // member_info_bkg.png and usercard_bkg.png.
    QVERIFY(image.hasAlphaChannel() || file.endsWith(QLatin1String("bkg.png")));
}

void TestResources::sheetsParse_data()
{
    QTest::addColumn<QString>("path");
    // The iterator is not recursive, so only sheets directly in :/skin get rows.
    QDirIterator it(QStringLiteral(":/skin"), {QStringLiteral("*.qss")});
    while (it.hasNext()) {
        const QString path = it.next();
        QTest::newRow(qPrintable(path)) << path;
    }
    // When appskin.qss is absent, this row still names it; readAll then returns an empty string
    // and the row fails instead of the sheet going unchecked.
    if (!QFile::exists(QStringLiteral(":/skin/appskin.qss")))
        QTest::newRow("appskin missing") << QStringLiteral(":/skin/appskin.qss");
}

void TestResources::sheetsParse()
{
    QFETCH(QString, path);
    const QString sheet = readAll(path);
    QVERIFY2(!sheet.trimmed().isEmpty(), qPrintable(path));
    // Every image a sheet names is in the resources.
    QRegularExpression url(QStringLiteral("url\\(\\s*['\"]?([^'\")]+)['\"]?\\s*\\)"));
    auto matches = url.globalMatch(sheet);
    while (matches.hasNext()) {
        const QString image = matches.next().captured(1);
        QVERIFY2(QFile::exists(image), qPrintable(path + QStringLiteral(": ") + image));
    }
    g_warnings.clear();
    // The previous handler is put back right after polishing and before any QVERIFY can return, so
    // a failing row never leaves collect() installed.
    QtMessageHandler previous = qInstallMessageHandler(collect);
    QWidget widget;
    widget.setStyleSheet(sheet);
    // A child named contentFrame gives rules that use that object name a widget to apply to;
    // polishing both widgets makes Qt parse and apply the sheet now, while warnings are being
    // gathered.
    auto *frame = new QFrame(&widget);
    frame->setObjectName(QStringLiteral("contentFrame"));
    widget.ensurePolished();
    frame->ensurePolished();
    qInstallMessageHandler(previous);
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

void TestResources::windowWithoutItsSheetKeepsTheAppLook()
{
    const QString appSheet = readAll(QStringLiteral(":/skin/appskin.qss"));
    QVERIFY(!appSheet.isEmpty());
    // The sheet is set on the application rather than on the dialog, as for a window that has no
    // sheet of its own.
    qApp->setStyleSheet(appSheet);

    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(&dialog);
    auto *content = new QFrame(&dialog);
    content->setObjectName(QStringLiteral("contentFrame"));
    layout->addWidget(content);
    auto *inner = new QVBoxLayout(content);
    auto *label = new QLabel(QStringLiteral("text"), content);
    inner->addWidget(label);
    inner->addStretch();
    dialog.resize(300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The expected font size, family and text colour come from appskin.qss reaching a plain QLabel
    // inside contentFrame through the application sheet.
    QCOMPARE(label->font().pixelSize(), 12);
    QCOMPARE(label->font().family(), QStringLiteral("Segoe UI"));
    const QImage shot = content->grab().toImage();
    // Samples the middle column 10 pixels above the bottom edge, below the label and inside the
    // stretch, so the pixel is contentFrame's own background.
    QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() - 10)), QColor(Qt::white));
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x33, 0x33, 0x33));
    // Resets the application sheet for the next tests; a failed comparison above returns early and
    // skips this reset.
    qApp->setStyleSheet(QString());
}

// The program's frameless dialogs draw their own frame on a see-through window; Qt's file chooser is
// an ordinary window and would show whatever lies under it (black without a compositor).
void TestResources::fileChooserKeepsAnOpaqueBackground()
{
    // The palette's window colour is read before the sheet is set, as the reference the dialog's
    // background must match.
    const QColor window = QApplication::palette().color(QPalette::Window);
    qApp->setStyleSheet(readAll(QStringLiteral(":/skin/appskin.qss")));
    QFileDialog dialog;
    // Uses Qt's widget-based dialog instead of the platform's, so the grab shows what the
    // application sheet does to it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    // Reset before the comparisons, so a failing comparison still leaves no sheet set.
    qApp->setStyleSheet(QString());
    // The corner is the dialog's own background, outside every child.
    QCOMPARE(qAlpha(shot.pixel(1, 1)), 255);
    QCOMPARE(QColor(shot.pixel(1, 1)), window);
}

// QTEST_MAIN creates a full QApplication, which the widget tests need to show, expose and grab
// windows.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
