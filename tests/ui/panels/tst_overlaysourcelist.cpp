// What the overlay panels list and what their rows do, on the engine double without a window.
#include "overlaysourcelist.h"
#include "paneltestsupport.h"

#include <QSignalSpy>
#include <QtTest>

using namespace paneltest;

// Exercises OverlaySourceList on its own: filtering, row numbering, visibility, selection, moves
// and removal, with no widgets involved.
class TestOverlaySourceList : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(startEngine()); }
    void cleanup() { stopEngine(); }

    void listedSources_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("listed");
        const int images = int(OverlayListKind::Images);
        const int texts = int(OverlayListKind::Texts);
        const int assets = int(OverlayListKind::Assets);
        const int dialog = int(OverlayListKind::AssetsDialog);
        QTest::newRow("image in image panel") << images << "pic" << int(LMR_SOURCE_IMAGE) << true;
        QTest::newRow("text not in image panel") << images << "t" << int(LMR_SOURCE_TEXT) << false;
        QTest::newRow("text in text panel") << texts << "t" << int(LMR_SOURCE_TEXT) << true;
        QTest::newRow("camera not in text panel") << texts << "cam" << int(LMR_SOURCE_CAMERA) << false;
        QTest::newRow("camera in assets") << assets << "cam" << int(LMR_SOURCE_CAMERA) << true;
        // The assets panel lists the director slots; the dialog drops them. The dialog only checks
        // a prefix: "my LMR_PROGRAM_VIDEO_0" does not start with it and is listed.
        QTest::newRow("program slot in assets panel")
            << assets << "LMR_PROGRAM_VIDEO_2" << int(LMR_SOURCE_CAMERA) << true;
        QTest::newRow("slot picture in assets panel")
            << assets << "default_image_X3" << int(LMR_SOURCE_IMAGE) << true;
        QTest::newRow("camera in dialog") << dialog << "cam" << int(LMR_SOURCE_CAMERA) << true;
        QTest::newRow("program slot not in dialog")
            << dialog << "LMR_PROGRAM_VIDEO_0" << int(LMR_SOURCE_CAMERA) << false;
        QTest::newRow("slot picture not in dialog")
            << dialog << "default_image_X1" << int(LMR_SOURCE_IMAGE) << false;
        QTest::newRow("name only containing the prefix")
            << dialog << "my LMR_PROGRAM_VIDEO_0" << int(LMR_SOURCE_CAMERA) << true;
    }

    void listedSources()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(int, type);
        QTEST(OverlaySourceList::isListed(OverlayListKind(kind), name, type), "listed");
    }

    void rowsFollowTheSceneTopFirst()
    {
        // Bottom to top, the scene is "bottom pic", "words", "hidden pic", "LMR_PROGRAM_VIDEO_1".
        // The image list is "hidden pic", "bottom pic" after the add tile, so it has 3 rows.
        // `nameAt(0)` is empty, and `isVisible` takes row numbers.
        QVERIFY(addSource("bottom pic", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("words", LMR_SOURCE_TEXT));
        QVERIFY(addSource("hidden pic", LMR_SOURCE_IMAGE, false));
        QVERIFY(addSource("LMR_PROGRAM_VIDEO_1", LMR_SOURCE_CAMERA));

        OverlaySourceList images(OverlayListKind::Images, LMROBSService::instance());
        images.reload();
        QCOMPARE(images.names(), QStringList({"hidden pic", "bottom pic"}));
        // Row 0 is the add tile.
        QCOMPARE(images.rowCount(), 3);
        QCOMPARE(images.nameAt(0), QString());
        QCOMPARE(images.rowOf("hidden pic"), 1);
        QCOMPARE(images.rowOf("words"), -1);
        QVERIFY(!images.isVisible(1));
        QVERIFY(images.isVisible(2));

        OverlaySourceList assets(OverlayListKind::Assets, LMROBSService::instance());
        assets.reload();
        // The assets list has no add tile and keeps the slot, so the slot on top is row 0 and the
        // names equal the whole scene.
        QCOMPARE(assets.names(), topFirst());
        QCOMPARE(assets.rowOf("LMR_PROGRAM_VIDEO_1"), 0);

        OverlaySourceList dialog(OverlayListKind::AssetsDialog, LMROBSService::instance());
        dialog.reload();
        // The dialog drops the slot but keeps both images and the text.
        QCOMPARE(dialog.names(), QStringList({"hidden pic", "words", "bottom pic"}));
    }

    void emptySceneLeavesOnlyTheAddTile()
    {
        // With an empty scene, the image list still has its add tile, which is not a source row.
        // The text list, having no add tile, has no rows.
        OverlaySourceList images(OverlayListKind::Images, LMROBSService::instance());
        images.reload();
        QCOMPARE(images.rowCount(), 1);
        QVERIFY(!images.isSourceRow(0));
        OverlaySourceList texts(OverlayListKind::Texts, LMROBSService::instance());
        texts.reload();
        QCOMPARE(texts.rowCount(), 0);
    }

    void toggleFlipsTheEngineState()
    {
        QVERIFY(addSource("t", LMR_SOURCE_TEXT));
        OverlaySourceList texts(OverlayListKind::Texts, LMROBSService::instance());
        texts.reload();
        // `toggleVisible` returns the source's visibility after the toggle. The shown source
        // becomes hidden and the call returns false.
        QVERIFY(!texts.toggleVisible(0));
        QVERIFY(!LMROBSService::instance()->sourceVisible("t"));
        QVERIFY(texts.toggleVisible(0));
        QVERIFY(LMROBSService::instance()->sourceVisible("t"));

        // The engine refuses: the row keeps showing what the engine has.
        lmrfake::failNext("LMRSourcesVisible", LMR_ERROR_NOT_FOUND);
        // When the engine refuses the change, the call returns what the engine still has (visible)
        // rather than the state that was asked for.
        QVERIFY(texts.toggleVisible(0));
        QVERIFY(LMROBSService::instance()->sourceVisible("t"));
    }

    void selectingTheAddTileSelectsNothing()
    {
        QVERIFY(addSource("pic", LMR_SOURCE_IMAGE));
        OverlaySourceList images(OverlayListKind::Images, LMROBSService::instance());
        images.reload();
        // Row 1 makes "pic" current in the engine. Row 0, the add tile, clears the selection.
        images.selectRow(1);
        QCOMPARE(LMROBSService::instance()->currentSourceName(), QString("pic"));
        images.selectRow(0);
        QCOMPARE(LMROBSService::instance()->currentSourceName(), QString());
    }

    void moveChangesTheOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("asked");
        // Top first, the order is c, b, a. Moving c up returns true although the order stays the
        // same. Moving a down returns false, and the test then checks that no move or selection
        // call was made.
        QTest::newRow("middle up") << "b" << true << QStringList{"b", "c", "a"} << true;
        QTest::newRow("middle down") << "b" << false << QStringList{"c", "a", "b"} << true;
        QTest::newRow("top up") << "c" << true << QStringList{"c", "b", "a"} << true;
        QTest::newRow("last down does nothing") << "a" << false << QStringList{"c", "b", "a"} << false;
    }

    void moveChangesTheOrder()
    {
        QFETCH(QString, name);
        QFETCH(bool, up);
        for (const char *source : {"a", "b", "c"}) {
            QVERIFY(addSource(source, LMR_SOURCE_CAMERA));
        }
        OverlaySourceList assets(OverlayListKind::Assets, LMROBSService::instance());
        assets.reload();
        lmrfake::clearCalls();
        const int row = assets.rowOf(name);
        const bool asked = up ? assets.moveUp(row) : assets.moveDown(row);
        QTEST(asked, "asked");
        QTEST(topFirst(), "order");
        if (!asked) {
            QCOMPARE(lmrfake::callCount("LMRCurrentSourceMove"), 0);
            QCOMPARE(lmrfake::callCount("LMRSourcesItemSelectionChanged"), 0);
        }
    }

    void dialogMovesPastTheDirectorSlots()
    {
        // A program slot between two listed sources: one press still swaps the listed pair.
        QVERIFY(addSource("under", LMR_SOURCE_CAMERA));
        QVERIFY(addSource("LMR_PROGRAM_VIDEO_0", LMR_SOURCE_CAMERA));
        QVERIFY(addSource("default_image_X0", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("over", LMR_SOURCE_CAMERA));
        // Bottom to top, the scene is "under", the two slots, then "over", so the dialog shows
        // "over", "under". One `moveDown(0)` carries "over" below both slots. `reload` reads the
        // scene again after each move.
        OverlaySourceList dialog(OverlayListKind::AssetsDialog, LMROBSService::instance());
        dialog.reload();
        QCOMPARE(dialog.names(), QStringList({"over", "under"}));
        QVERIFY(dialog.moveDown(0));
        dialog.reload();
        QCOMPARE(dialog.names(), QStringList({"under", "over"}));
        QVERIFY(dialog.moveUp(1));
        dialog.reload();
        QCOMPARE(dialog.names(), QStringList({"over", "under"}));
    }

    void removeTakesTheSourceOut()
    {
        QVERIFY(addSource("a", LMR_SOURCE_TEXT));
        QVERIFY(addSource("b", LMR_SOURCE_TEXT));
        QSignalSpy deleted(LMROBSService::instance(), &LMROBSService::obsDeletedSource);
        OverlaySourceList texts(OverlayListKind::Texts, LMROBSService::instance());
        texts.reload();
        // `remove` takes the row out of the list without a `reload`, deletes the source from the
        // scene and emits `obsDeletedSource` once with its name.
        QVERIFY(texts.remove(texts.rowOf("a")));
        QCOMPARE(texts.names(), QStringList({"b"}));
        QCOMPARE(topFirst(), QStringList({"b"}));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toString(), QString("a"));
    }

    void imageFileOfASource()
    {
        QVERIFY(addSource("pic", LMR_SOURCE_IMAGE));
        QVERIFY(addSource("t", LMR_SOURCE_TEXT));
        // `overlayImageFile` gives the file of an image source. For a text source or an unknown
        // name it returns an empty string.
        QCOMPARE(overlayImageFile(LMROBSService::instance(), "pic"), QString("/nonexistent/picture.png"));
        QCOMPARE(overlayImageFile(LMROBSService::instance(), "t"), QString());
        QCOMPARE(overlayImageFile(LMROBSService::instance(), "missing"), QString());
    }
};

QTEST_GUILESS_MAIN(TestOverlaySourceList)
#include "tst_overlaysourcelist.moc"
