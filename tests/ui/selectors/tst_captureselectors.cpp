// The window, game and screen-region selectors on the engine double.
#include "freeclipselectordialog.h"
#include "monitorselectordialog.h"
#include "selectortestsupport.h"
#include "windowselectordialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <memory>

using namespace selectortest;

namespace {

// Reads the captured window id of a window or game source. Returns an empty string for any other
// type and "<missing>" when the name is unknown; antiCheat, when given, is written only for a game
// source.
QString windowOf(const QString &name, bool *antiCheat = nullptr)
{
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    if (!service->getSourceSettingByName(name, &type, &record)) {
        return QStringLiteral("<missing>");
    }
    QString id;
    if (type == LMR_SOURCE_WINDOW) {
        id = QString::fromUtf8(static_cast<LMRWindowSettings *>(record)->id);
    } else if (type == LMR_SOURCE_GAME) {
        id = QString::fromUtf8(static_cast<LMRGameSettings *>(record)->id);
        if (antiCheat) {
            *antiCheat = static_cast<LMRGameSettings *>(record)->antiCheatHook != 0;
        }
    }
    // The record is freed only after its fields have been copied out.
    service->deleteSourceSetting(type, record);
    return id;
}

QString cropOf(const QString &name)
{
    LMRCropFilterSettings crop{};
    if (!LMROBSService::instance()->getFilterSettingByName(LMR_FILTER_CROP, QStringLiteral("crop"), &crop,
                                                           name)) {
        return QStringLiteral("<none>");
    }
    return LMRCropMargin::fromCrop(crop);
}

// Name of the source that the region selector adds.
const QString Region = QStringLiteral("[自由录屏]");

// What a capture source shows: the window id, or the monitor number.
QString capturedBy(const QString &name)
{
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    // A monitor's number is read from this record. Any other type is freed here and read again
    // through windowOf.
    if (!service->getSourceSettingByName(name, &type, &record))
        return QStringLiteral("<missing>");
    QString monitor;
    if (type == LMR_SOURCE_MONITOR && record)
        monitor = QString::number(static_cast<LMRMonitorSettings *>(record)->monitor);
    service->deleteSourceSetting(type, record);
    return type == LMR_SOURCE_MONITOR ? monitor : windowOf(name);
}

// The monitor selector has a single preview source name, while the window selector's name depends
// on the kind.
QString previewSourceOf(int type)
{
    return type == LMR_SOURCE_MONITOR ? MonitorSelectorDialog::previewSourceName()
                                      : WindowSelectorDialog::previewSourceName(type);
}

// Returns the dialog already opened on sourceName, where an empty name means a new capture.
// Destroying the returned pointer without accept or reject leaves the dialog unanswered.
std::unique_ptr<QDialog> openSelector(const LMRWindowServices &services, int type, const QString &sourceName)
{
    if (type == LMR_SOURCE_MONITOR) {
        auto dialog = std::make_unique<MonitorSelectorDialog>(services);
        dialog->open(sourceName);
        return dialog;
    }
    auto dialog = std::make_unique<WindowSelectorDialog>(services, type);
    dialog->open(sourceName);
    return dialog;
}

} // namespace

class TestCaptureSelectors : public QObject
{
    Q_OBJECT

private:
    LMRWindowTestContext m_app;

private slots:
    void init()
    {
        QVERIFY(startEngine());
        // Two windows and two games give each list a second row to switch to; there is one
        // monitor, raised to two where a test needs a second.
        lmrfake::setWindows({{"0x1", "Editor"}, {"0x2", "Browser"}});
        lmrfake::setGames({{"0x7", "Racer"}, {"0x8", "Chess"}});
        lmrfake::setMonitors({{0, "Screen 0"}});
    }

    void cleanup() { stopEngine(); }

    void aWindowIsAddedAndRenamedOnSave()
    {
        WindowSelectorDialog dialog(m_app.services(), LMR_SOURCE_WINDOW);
        dialog.open(QString());
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidgetWindow"));
        QCOMPARE(list->count(), 2);
        // On open, the source is created on the first window and named after it.
        const QString first = dialog.parameters().value("sourceName").toString();
        QVERIFY2(isGeneratedName(first, QStringLiteral("Window"), QStringLiteral("Editor")),
                 qPrintable(first));
        QCOMPARE(windowOf(first), QStringLiteral("0x1"));
        // Switching row updates the same source, so CreateSource is still called once.
        list->setCurrentRow(1);
        QCOMPARE(windowOf(first), QStringLiteral("0x2"));
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        dialog.didClickedOK();
        // Save renames the source after the chosen window, Browser, and it keeps capturing 0x2.
        const QString name = dialog.parameters().value("sourceName").toString();
        QVERIFY2(isGeneratedName(name, QStringLiteral("Window"), QStringLiteral("Browser")),
                 qPrintable(name));
        QCOMPARE(sceneNames(), QStringList{name});
        QCOMPARE(windowOf(name), QStringLiteral("0x2"));
    }

    void refreshKeepsTheChosenWindow()
    {
        WindowSelectorDialog dialog(m_app.services(), LMR_SOURCE_WINDOW);
        dialog.open(QString());
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidgetWindow"));
        list->setCurrentRow(1);
        // The refreshed list holds three windows, with Browser still among them.
        lmrfake::setWindows({{"0x9", "Terminal"}, {"0x2", "Browser"}, {"0x1", "Editor"}});
        // Cleared so the count below covers only the refresh.
        lmrfake::clearCalls();
        dialog.didClickedRefresh();
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Browser"));
        // Refresh keeps the selection and writes nothing to the source.
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 0);
        dialog.didClickedCancel();
        QVERIFY(sceneNames().isEmpty());
    }

    void anEmptyListSaysWhy_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("window") << int(LMR_SOURCE_WINDOW);
        QTest::newRow("game") << int(LMR_SOURCE_GAME);
    }

    void anEmptyListSaysWhy()
    {
        QFETCH(int, type);
        // Both lists are emptied, so either data row finds nothing.
        lmrfake::setWindows({});
        lmrfake::setGames({});
        WindowSelectorDialog dialog(m_app.services(), type);
        dialog.open(QString());
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidgetWindow"));
        auto *reason = dialog.findChild<QLabel *>(QStringLiteral("labelEmpty"));
        QVERIFY(reason);
        QCOMPARE(list->count(), 0);
        QVERIFY(reason->isVisibleTo(&dialog));
        // The same reason text is shown for windows and for games.
        QVERIFY(reason->text().contains(QStringLiteral("window manager")));
        // Once there is something to choose, the reason goes.
        lmrfake::setWindows({{"0x1", "Editor"}});
        lmrfake::setGames({{"0x7", "Racer"}});
        // The label's visibility is decided again on refresh.
        dialog.didClickedRefresh();
        QCOMPARE(list->count(), 1);
        QVERIFY(!reason->isVisibleTo(&dialog));
        dialog.didClickedCancel();
    }

    void eachKindListsAndAddsItsOwnCapture_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("chosenId");
        QTest::addColumn<bool>("antiCheatOffered");
        // Row 1 of each list is chosen below: Browser (0x2) for windows, Chess (0x8) for games.
        // Only the game kind offers the anti-cheat checkbox.
        QTest::newRow("window") << int(LMR_SOURCE_WINDOW) << "WinCapSelector"
                                << QStringList{"Editor", "Browser"} << "0x2" << false;
        QTest::newRow("game") << int(LMR_SOURCE_GAME) << "GameCapSelector" << QStringList{"Racer", "Chess"}
                              << "0x8" << true;
    }

    void eachKindListsAndAddsItsOwnCapture()
    {
        QFETCH(int, type);
        QFETCH(QString, preview);
        QFETCH(QStringList, listed);
        QFETCH(QString, chosenId);
        QFETCH(bool, antiCheatOffered);
        WindowSelectorDialog dialog(m_app.services(), type);
        QCOMPARE(dialog.sourceType(), type);
        QCOMPARE(WindowSelectorDialog::previewSourceName(type), preview);
        dialog.open(QString());
        // Opening adds the kind's own preview source to the engine double.
        QVERIFY(lmrfake::hasSource(preview.toStdString()));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidgetWindow"));
        QStringList shown;
        for (int row = 0; row < list->count(); ++row)
            shown << list->item(row)->text();
        QCOMPARE(shown, listed);
        QCOMPARE(dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxAntiCheat"))->isVisibleTo(&dialog),
                 antiCheatOffered);
        list->setCurrentRow(1);
        dialog.didClickedOK();
        const QString name = dialog.parameters().value("sourceName").toString();
        // Only the chosen capture stays, of the dialog's kind, on the chosen window.
        QCOMPARE(sceneNames(), QStringList{name});
        int createdType = -1;
        void *record = nullptr;
        // Reads the record back only to learn the created type, and frees it straight away.
        QVERIFY(LMROBSService::instance()->getSourceSettingByName(name, &createdType, &record));
        LMROBSService::instance()->deleteSourceSetting(createdType, record);
        QCOMPARE(createdType, type);
        QCOMPARE(windowOf(name), chosenId);
    }

    void cancellingAGameEditPutsItBack()
    {
        // An existing game capture on Racer (0x7), with the anti-cheat hook left at zero.
        LMRGameSettings game{};
        game.id = "0x7";
        game.name = "Racer";
        game.visible = 1;
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_GAME, QStringLiteral("game"), &game, 1,
                                                        -1) >= 0);
        WindowSelectorDialog dialog(m_app.services(), LMR_SOURCE_GAME);
        dialog.open(QStringLiteral("game"));
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidgetWindow"));
        // Editing selects the row of the stored id without writing to the source.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 0);
        list->setCurrentRow(1);
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxAntiCheat"))->setChecked(true);
        bool antiCheat = false;
        // Row 1 and the ticked checkbox are applied to the live source at once.
        QCOMPARE(windowOf(QStringLiteral("game"), &antiCheat), QStringLiteral("0x8"));
        QVERIFY(antiCheat);
        dialog.didClickedCancel();
        QCOMPARE(sceneNames(), QStringList{QStringLiteral("game")});
        // Cancel restores both the id and the unset hook.
        QCOMPARE(windowOf(QStringLiteral("game"), &antiCheat), QStringLiteral("0x7"));
        QVERIFY(!antiCheat);
    }

    // A selector destroyed without an answer (the program quit with it open) ends as Cancel: its list's
    // preview source goes, an added capture goes, an edited one gets its window back. Nothing of it is
    // left running in the engine or saved with the scene.
    void anUnansweredSelectorLeavesTheSceneAsItWas_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("editing");
        // Screens, windows and games are covered when adding; editing is covered only for screens
        // and windows.
        QTest::newRow("screen, adding") << int(LMR_SOURCE_MONITOR) << false;
        QTest::newRow("screen, editing") << int(LMR_SOURCE_MONITOR) << true;
        QTest::newRow("window, adding") << int(LMR_SOURCE_WINDOW) << false;
        QTest::newRow("window, editing") << int(LMR_SOURCE_WINDOW) << true;
        QTest::newRow("game, adding") << int(LMR_SOURCE_GAME) << false;
    }

    void anUnansweredSelectorLeavesTheSceneAsItWas()
    {
        QFETCH(int, type);
        QFETCH(bool, editing);
        // Two monitors, so row 1 exists in the screen list too.
        lmrfake::setMonitors({{0, "Screen 0"}, {1, "Screen 1"}});
        QString edited;
        if (editing) {
            // A first selector, accepted, leaves one capture to edit.
            auto first = openSelector(m_app.services(), type, QString());
            first->accept();
            QCOMPARE(sceneNames().size(), 1);
            edited = sceneNames().first();
        }
        const QStringList before = sceneNames();
        // For a new capture there is nothing to compare against.
        const QString capturedBefore = editing ? capturedBy(edited) : QString();
        {
            // The block ends by destroying the dialog unanswered.
            auto dialog = openSelector(m_app.services(), type, edited);
            QVERIFY(lmrfake::hasSource(previewSourceOf(type).toStdString()));
            // findChild without a name takes the dialog's list; row 1 is the second window, game
            // or screen.
            dialog->findChild<QListWidget *>()->setCurrentRow(1);
            if (editing)
                QVERIFY(capturedBy(edited) != capturedBefore);
            else
                QCOMPARE(sceneNames().size(), before.size() + 2); // the preview source and the capture
        }
        // After destruction the scene matches the snapshot, the preview source is gone, and an
        // edited capture shows what it showed before.
        QCOMPARE(sceneNames(), before);
        QVERIFY(!lmrfake::hasSource(previewSourceOf(type).toStdString()));
        if (editing)
            QCOMPARE(capturedBy(edited), capturedBefore);
    }

    void aConfirmedRegionBecomesTheCrop()
    {
        // The region dialog covers the primary screen.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        FreeClipSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        QCOMPARE(dialog.geometry(), screen);
        // An empty rectangle is refused, and the dialog stays unanswered.
        QVERIFY(!dialog.confirmRegion(QRect()));
        QCOMPARE(dialog.result(), 0);
        // Margins are measured from the screen edges: left 10 and top 20. QRect right and bottom
        // are inclusive, so screen.right() minus region.right() gives 30, and the bottom margin is
        // likewise 40.
        const QRect region(QPoint(screen.left() + 10, screen.top() + 20),
                           QPoint(screen.right() - 30, screen.bottom() - 40));
        QVERIFY(dialog.confirmRegion(region));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Only the region source remains, with no preview source left.
        QCOMPARE(sceneNames(), QStringList{Region});
        QCOMPARE(cropOf(Region), QStringLiteral("top:20,left:10,bottom:40,right:30"));
        int type = -1;
        void *record = nullptr;
        QVERIFY(LMROBSService::instance()->getSourceSettingByName(Region, &type, &record));
        // The region is a monitor source flagged as cropped.
        QCOMPARE(int(static_cast<LMRMonitorSettings *>(record)->isCrop), 1);
        LMROBSService::instance()->deleteSourceSetting(type, record);

        // Editing reads the margins back; Esc leaves them.
        FreeClipSelectorDialog edit(m_app.services());
        // Opening on an existing region reads its crop margins back into the parameters and the
        // band.
        edit.open(Region);
        QCOMPARE(edit.parameters().value("lastCropMargin").toString(),
                 QStringLiteral("top:20,left:10,bottom:40,right:30"));
        QCOMPARE(edit.band(), region);
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(edit.result(), int(QDialog::Rejected));
        QCOMPARE(cropOf(Region), QStringLiteral("top:20,left:10,bottom:40,right:30"));
        // Esc rejects without changing the crop or creating anything, leaving only the one
        // CreateSource from the first dialog.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
    }

    void aDoubleClickWithoutABandConfirmsNothing()
    {
        FreeClipSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        // Shown and exposed so that the mouse event reaches a visible window.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Without a band a double click confirms nothing.
        QTest::mouseDClick(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The dialog stays open.
        QVERIFY(dialog.isVisible());
        dialog.close();
    }

    void aPressPlacesTheBand()
    {
        FreeClipSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The press position is widget-local. The band is placed at the screen origin plus that
        // offset, with a 200x200 size.
        QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        QCOMPARE(dialog.band(), QRect(screen.topLeft() + QPoint(40, 30), QSize(200, 200)));
        QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        QVERIFY(sceneNames().isEmpty()); // nothing before the confirmation
    }
};

QTEST_MAIN(TestCaptureSelectors)

#include "tst_captureselectors.moc"
