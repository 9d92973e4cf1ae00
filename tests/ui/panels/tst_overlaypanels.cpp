// The overlay panels and the assets dialog on the engine double: their rows, the selection in both
// directions, and the actions of their tiles and labels.
#include "assetscontroldialog.h"
#include "assetscontrolpanel.h"
#include "assetscontrolpanelitemview.h"
#include "imagecontrolpanel.h"
#include "imagecontrolpanelitemview.h"
#include "lmrtestwait.h"
#include "paneltestsupport.h"
#include "qelabel.h"
#include "textcontrolpanel.h"
#include "textcontrolpanelitemview.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace paneltest;

namespace {

template <class Tile> QString tileText(Tile *tile, const char *child)
{
    if (auto *button = tile->template findChild<QAbstractButton *>(QLatin1String(child))) {
        return button->text();
    }
    auto *label = tile->template findChild<QLabel *>(QLatin1String(child));
    return label ? label->text() : QStringLiteral("<none>");
}

// If the child is missing, QVERIFY2 records the failure and returns from this helper before the
// click.
void click(QWidget *parent, const char *child)
{
    QWidget *widget = parent->findChild<QWidget *>(QLatin1String(child));
    QVERIFY2(widget, child);
    QTest::mouseClick(widget, Qt::LeftButton);
}

// This checks the widget's own hidden flag rather than `isVisible()`, so it gives a meaningful
// answer even for a panel that was never shown.
bool childVisible(QWidget *parent, const char *child)
{
    QWidget *widget = parent->findChild<QWidget *>(QLatin1String(child));
    return widget && !widget->isHidden();
}

} // namespace

class TestOverlayPanels : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts with a reset engine double and a new service instance, so sources added in
    // one test are gone in the next.
    void init() { QVERIFY(startEngine()); }
    void cleanup() { stopEngine(); }

    // With only a text source, the image panel has a single row, the add tile, and nothing is
    // current, so Edit is disabled.
    void imagePanelWithoutPicturesShowsTheAddTile()
    {
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        ImageControlPanel panel(LMROBSService::instance());
        QCOMPARE(panel.listWidget()->count(), 1);
        ImageControlPanelItemView *add = panel.tileAt(0);
        QVERIFY(add && add->isAddTile());
        QCOMPARE(tileText(add, "toolButtonAdd"), QString("Add Image"));
        QVERIFY(!panel.findChild<QLabel *>("labelEdit")->isEnabled());

        // The tile and the Add label ask for a new picture.
        QSignalSpy spy(&panel, &ImageControlPanel::clickedImageOnPanel);
        // Both the add tile's button and the panel's Add label emit `clickedImageOnPanel` with the
        // panel and an empty name. An empty name asks for a new picture.
        click(add, "toolButtonAdd");
        click(&panel, "labelAdd");
        QCOMPARE(spy.count(), 2);
        for (const QList<QVariant> &call : qAsConst(spy)) {
            QCOMPARE(call.at(0).value<ImageControlPanel *>(), &panel);
            QCOMPARE(call.at(1).toString(), QString());
        }
    }

    void imagePanelOffersEditOnTheCurrentRow()
    {
        QVERIFY(addSource("pic a", LMR_SOURCE_IMAGE));
        // "pic b" is added second, so it is on top and hidden. Rows are the add tile at 0, "pic b"
        // at 1 and "pic a" at 2. A hidden source's button offers Show.
        QVERIFY(addSource("pic b", LMR_SOURCE_IMAGE, false));
        // Clearing the engine's selection first means no row starts out current.
        lmrfake::clickSelect("");
        ImageControlPanel panel(LMROBSService::instance());
        panel.show();
        QCOMPARE(panel.sourceNames(), QStringList({"pic b", "pic a"}));
        QCOMPARE(tileText(panel.tileAt(1), "buttonVisible"), QString("Show"));
        QCOMPARE(tileText(panel.tileAt(2), "buttonVisible"), QString("Hide"));
        QVERIFY(!childVisible(panel.tileAt(1), "buttonEdit"));

        // Setting row 2 makes "pic a" the engine's current source. Only the current tile shows
        // Edit and Delete.
        panel.listWidget()->setCurrentRow(2);
        QCOMPARE(LMROBSService::instance()->currentSourceName(), QString("pic a"));
        QVERIFY(childVisible(panel.tileAt(2), "buttonEdit"));
        QVERIFY(childVisible(panel.tileAt(2), "buttonDelete"));
        QVERIFY(!childVisible(panel.tileAt(1), "buttonEdit"));
        QVERIFY(panel.findChild<QLabel *>("labelEdit")->isEnabled());

        QSignalSpy spy(&panel, &ImageControlPanel::clickedImageOnPanel);
        // The panel's Edit label sends the name of the current row's source.
        click(&panel, "labelEdit");
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(1).toString(), QString("pic a"));

        // Moving to the add tile selects nothing; Edit has nothing to edit.
        panel.listWidget()->setCurrentRow(0);
        // Row 0 is the add tile, so making it current clears the engine's selection.
        QCOMPARE(LMROBSService::instance()->currentSourceName(), QString());
        QVERIFY(!panel.findChild<QLabel *>("labelEdit")->isEnabled());
        QVERIFY(!childVisible(panel.tileAt(2), "buttonEdit"));
        // With Edit disabled, the click emits nothing and the count stays at 1.
        click(&panel, "labelEdit");
        QCOMPARE(spy.count(), 1);
    }

    void tileEditSelectsAndAsks()
    {
        QVERIFY(addSource("pic", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        ImageControlPanel images(LMROBSService::instance());
        QSignalSpy imageSpy(&images, &ImageControlPanel::clickedImageOnPanel);
        // In the image panel, row 0 is the add tile, so "pic" is at row 1. A tile's Edit button
        // both selects the source in the engine and emits its name.
        click(images.tileAt(1), "buttonEdit");
        QCOMPARE(imageSpy.count(), 1);
        QCOMPARE(imageSpy.at(0).at(1).toString(), QString("pic"));
        QCOMPARE(LMROBSService::instance()->currentSourceName(), QString("pic"));

        TextControlPanel texts(LMROBSService::instance());
        QSignalSpy textSpy(&texts, &TextControlPanel::clickedTextOnTCPanel);
        // The text panel has no add tile, so "words" is at row 0.
        click(texts.tileAt(0), "buttonEdit");
        QCOMPARE(textSpy.count(), 1);
        QCOMPARE(textSpy.at(0).at(0).value<TextControlPanel *>(), &texts);
        QCOMPARE(textSpy.at(0).at(1).toString(), QString("words"));
        QCOMPARE(LMROBSService::instance()->currentSourceName(), QString("words"));

        // Add asks for a new text; Edit without a current row asks nothing.
        texts.listWidget()->setCurrentRow(-1);
        // With no current row, Edit emits nothing. Add emits once with an empty name.
        click(&texts, "labelEdit");
        QCOMPARE(textSpy.count(), 1);
        click(&texts, "labelAdd");
        QCOMPARE(textSpy.count(), 2);
        QCOMPARE(textSpy.at(1).at(1).toString(), QString());
    }

    // Choosing in the preview selects the row of every open form, and no form sends the selection
    // back to the engine.
    void previewSelectionSelectsTheRow()
    {
        QVERIFY(addSource("pic", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        QVERIFY(addSource("cam", LMR_SOURCE_CAMERA));
        ImageControlPanel images(LMROBSService::instance());
        TextControlPanel texts(LMROBSService::instance());
        AssetsControlPanel assets(LMROBSService::instance());
        AssetsControlDialog dialog(LMROBSService::instance());
        // Clearing the call log here means the count checked at the end only sees calls made after
        // the forms were built.
        lmrfake::clearCalls();

        // Top first, the scene is cam, words, pic. "words" is row 0 in the text panel and row 1 in
        // the assets panel and the dialog. The image panel has no such row, so it has no current
        // row.
        lmrfake::clickSelect("words");
        QCOMPARE(texts.listWidget()->currentRow(), 0);
        QCOMPARE(assets.listWidget()->currentRow(), 1);
        QCOMPARE(dialog.listWidget()->currentRow(), 1);
        QCOMPARE(images.listWidget()->currentRow(), -1);

        lmrfake::clickSelect("pic");
        // "pic" is row 1 in the image panel (after the add tile) and row 2 in the assets panel.
        // The text panel loses its current row.
        QCOMPARE(images.listWidget()->currentRow(), 1);
        QVERIFY(childVisible(images.tileAt(1), "buttonEdit"));
        QCOMPARE(texts.listWidget()->currentRow(), -1);
        QCOMPARE(assets.listWidget()->currentRow(), 2);

        lmrfake::clickSelect("");
        QCOMPARE(images.listWidget()->currentRow(), -1);
        QCOMPARE(assets.listWidget()->currentRow(), -1);
        // No form echoes a selection that came from the engine back as a selection call.
        QCOMPARE(lmrfake::callCount("LMRSourcesItemSelectionChanged"), 0);
    }

    void showHideFollowsTheTile()
    {
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        TextControlPanel texts(LMROBSService::instance());
        AssetsControlPanel assets(LMROBSService::instance());
        // Clicking the tile's visibility button hides "words" in the engine and relabels the
        // button Show.
        click(texts.tileAt(0), "buttonVisible");
        QVERIFY(!LMROBSService::instance()->sourceVisible("words"));
        QCOMPARE(tileText(texts.tileAt(0), "buttonVisible"), QString("Show"));
        QVERIFY(!texts.tileAt(0)->isSourceShown());

        // A form opened now reads the engine's state; its own toggle shows the source again.
        assets.updateList();
        // The assets panel was built before the source was hidden. Only after `updateList` does
        // its "labelShow" read Show.
        QCOMPARE(tileText(assets.tileAt(0), "labelShow"), QString("Show"));
        click(assets.tileAt(0), "labelShow");
        QVERIFY(LMROBSService::instance()->sourceVisible("words"));
        QCOMPARE(tileText(assets.tileAt(0), "labelShow"), QString("Hide"));
    }

    void assetsOrderButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("order");
        // Sources a, b, c are added in that order, so top first they are c, b, a. Up on b gives b,
        // c, a. Down on b gives c, a, b. Down on a, the last row, changes nothing.
        QTest::newRow("up") << "b"
                            << "labelUp" << QStringList{"b", "c", "a"};
        QTest::newRow("down") << "b"
                              << "labelDown" << QStringList{"c", "a", "b"};
        QTest::newRow("down on the last row") << "a"
                                              << "labelDown" << QStringList{"c", "b", "a"};
    }

    void assetsOrderButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);
        for (const char *source : {"a", "b", "c"}) {
            QVERIFY(addSource(source, LMR_SOURCE_CAMERA));
        }
        AssetsControlPanel assets(LMROBSService::instance());
        const int row = assets.sourceNames().indexOf(name);
        lmrfake::clearCalls();
        click(assets.tileAt(row), button.toLatin1().constData());
        // Order changes come back through the event loop (the tile goes with the rebuild).
        QFETCH(QStringList, order);
        // QTRY_COMPARE keeps running the event loop until the order matches or its timeout passes.
        // This lets the queued rebuild land.
        QTRY_COMPARE(assets.sourceNames(), order);
        QCOMPARE(topFirst(), order);
        QCOMPARE(assets.listWidget()->count(), 3);
        if (QTest::currentDataTag() == QByteArray("down on the last row")) {
            // Moving the last row down sends no move call to the engine.
            QCOMPARE(lmrfake::callCount("LMRCurrentSourceMove"), 0);
        } else {
            // The moved source stays the current row.
            QCOMPARE(assets.sourceNames().at(assets.listWidget()->currentRow()), name);
            // After the rebuild, tiles still have the fixed row height.
            QCOMPARE(assets.tileAt(0)->height(), AssetsControlPanelItemView::RowHeight);
        }
    }

    void removeTakesTheRowAndTheSource()
    {
        QVERIFY(addSource("pic", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        QVERIFY(addSource("cam", LMR_SOURCE_CAMERA));
        ImageControlPanel images(LMROBSService::instance());
        TextControlPanel texts(LMROBSService::instance());
        AssetsControlPanel assets(LMROBSService::instance());

        // Each form removes one source. The image panel removes "pic" from row 1 once that row is
        // current, which shows its Delete button. The text panel removes "words" from row 0. The
        // assets panel removes its top row, "cam". The scene ends up empty.
        images.listWidget()->setCurrentRow(1);
        click(images.tileAt(1), "buttonDelete");
        click(texts.tileAt(0), "buttonRemove");
        click(assets.tileAt(0), "labelRemove");
        QTRY_COMPARE(texts.listWidget()->count(), 0);
        QTRY_COMPARE(images.listWidget()->count(), 1);
        QCOMPARE(topFirst(), QStringList());
        QCOMPARE(assets.listWidget()->count(), 2); // the other forms' removals arrive by a rebuild
        assets.updateList();
        QCOMPARE(assets.listWidget()->count(), 0);
    }

    void dialogLeavesOutTheDirectorSlots()
    {
        // The dialog leaves out names starting with the two slot prefixes, while the assets panel
        // lists all three sources top first.
        QVERIFY(addSource("LMR_PROGRAM_VIDEO_0", LMR_SOURCE_CAMERA));
        QVERIFY(addSource("default_image_X0", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("cam", LMR_SOURCE_CAMERA));
        AssetsControlDialog dialog(LMROBSService::instance());
        AssetsControlPanel panel(LMROBSService::instance());
        QCOMPARE(dialog.sourceNames(), QStringList({"cam"}));
        QCOMPARE(panel.sourceNames(), QStringList({"cam", "default_image_X0", "LMR_PROGRAM_VIDEO_0"}));

        // Choosing a slot in the preview leaves the dialog without a current row.
        lmrfake::clickSelect("LMR_PROGRAM_VIDEO_0");
        // The slot is the bottom source, so it is row 2 in the panel. The dialog has no row for it
        // and ends with no current row.
        QCOMPARE(dialog.listWidget()->currentRow(), -1);
        QCOMPARE(panel.listWidget()->currentRow(), 2);
    }

    void hideLabelsAskToHide()
    {
        // No sources are needed. Each panel's "labelShowHide" emits that panel's own hide signal
        // exactly once.
        ImageControlPanel images(LMROBSService::instance());
        TextControlPanel texts(LMROBSService::instance());
        AssetsControlPanel assets(LMROBSService::instance());
        QSignalSpy imageSpy(&images, &ImageControlPanel::clickedHideOnPanel);
        QSignalSpy textSpy(&texts, &TextControlPanel::clickedHideOnTCPanel);
        QSignalSpy assetsSpy(&assets, &AssetsControlPanel::clickedHideOnACPanel);
        click(&images, "labelShowHide");
        click(&texts, "labelShowHide");
        click(&assets, "labelShowHide");
        QCOMPARE(imageSpy.count(), 1);
        QCOMPARE(imageSpy.at(0).at(0).value<ImageControlPanel *>(), &images);
        QCOMPARE(textSpy.count(), 1);
        QCOMPARE(assetsSpy.count(), 1);
    }

    void dialogCancelCloses()
    {
        AssetsControlDialog dialog(LMROBSService::instance());
        // A zero-delay single shot runs only once the dialog's event loop is running. The click on
        // Cancel must end `exec` with Rejected.
        QTimer::singleShot(0, &dialog, [&dialog] { click(&dialog, "buttonCancel"); });
        QCOMPARE(lmrExecWithin(dialog, 5000), int(QDialog::Rejected));
    }

    void textListRebuildsLater()
    {
        TextControlPanel texts(LMROBSService::instance());
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        // The asynchronous update does not rebuild at once: right after the call the list is still
        // empty. The new row appears only once the event loop has run.
        texts.didAsyncUpdatedTextList();
        QCOMPARE(texts.listWidget()->count(), 0);
        QVERIFY(lmrWaitFor([&texts] { return texts.listWidget()->count() == 1; }, 2000));
    }
};

QTEST_MAIN(TestOverlayPanels)
#include "tst_overlaypanels.moc"
