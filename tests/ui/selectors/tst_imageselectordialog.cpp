// The picture selector on the engine double: adding, editing, Save and Cancel.
#include "imageselectordialog.h"
#include "lmrtestwait.h"
#include "selectortestsupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSlider>

using namespace selectortest;

class TestImageSelectorDialog : public QObject
{
    Q_OBJECT

private:
    // Shared application context. Its services() are handed to each dialog, and its
    // sourceSettings() are the extras store the dialog writes opacity into.
    LMRWindowTestContext m_app;

private:
    // Holds the two generated pictures, made once for the whole run.
    QTemporaryDir m_dir;
    QString m_red;
    QString m_blue;

    QSettings *extras() const { return m_app.sourceSettings(); }

    QSlider *slider(ImageSelectorDialog &dialog) const
    {
        // Found by object name, so the tests move the same slider the form shows.
        return dialog.findChild<QSlider *>(QStringLiteral("sliderOpaque"));
    }

    // An existing picture "pic" showing the red file, selected like a click in the preview.
    void addExisting(const QVariant &storedOpaque)
    {
        // The record is zero-initialised. image.file points into the local QByteArray, which stays
        // alive until createSource has returned.
        LMRImageSettings image{};
        const QByteArray file = m_red.toUtf8();
        image.file = file.constData();
        image.visible = 1;
        // A negative return is a refused source, which fails the test.
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_IMAGE, QStringLiteral("pic"), &image, 1,
                                                        -1) >= 0);
        // An invalid QVariant means no extras are stored, and the dialog must then fall back to
        // 100.
        if (storedOpaque.isValid()) {
            // Stored under "<name>/opaque", the key the dialog reads back as lastOpaque.
            extras()->setValue(QStringLiteral("pic/opaque"), storedOpaque);
            LMROBSService::instance()->setOpacity(storedOpaque.toInt());
        }
        // Clears the recorded calls, so later counts see only what the dialog did.
        lmrfake::clearCalls();
    }

private slots:
    void initTestCase()
    {
        m_red = makePicture(m_dir, QStringLiteral("red.png"), qRgb(255, 0, 0));
        m_blue = makePicture(m_dir, QStringLiteral("blue.png"), qRgb(0, 0, 255));
        QVERIFY(!m_red.isEmpty() && !m_blue.isEmpty());
    }

    void init()
    {
        // Each test gets a fresh engine and an empty extras store. sync() writes the clearing to
        // disk, since some tests read the file through a second QSettings.
        QVERIFY(startEngine());
        extras()->clear();
        extras()->sync();
    }

    void cleanup() { stopEngine(); }

    void addingCreatesTheSourceUnderAGeneratedName()
    {
        // Queues the path the next file choice answers with. Opening with an empty name adds a new
        // picture, so the choice is asked during open().
        answerFileChoice(m_red);
        ImageSelectorDialog dialog(m_app.services());
        // Set up before open(), because the source is created inside it.
        QSignalSpy created(LMROBSService::instance(), &LMROBSService::obsCreatedSource);
        QVERIFY(dialog.open(QString()));
        QCOMPARE(created.count(), 1);
        // The first argument of the first emission is the created source's name.
        const QString name = created.first().first().toString();
        // The name is generated from the kind's label "Image" and the chosen file name.
        QVERIFY2(isGeneratedName(name, QStringLiteral("Image"), QStringLiteral("red.png")), qPrintable(name));
        QCOMPARE(sceneNames(), QStringList{name});
        QCOMPARE(imageFile(name), m_red);
        // Right after creating the source, the dialog edits it rather than adding again.
        QVERIFY(dialog.state().value("editMode").toBool());

        // A slider change reaches the engine at once, before Save.
        slider(dialog)->setValue(55);
        QCOMPARE(opacityOf(name), 55);
        dialog.didClickedOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(sceneNames(), QStringList{name});
        // Save also makes the saved source the current one.
        QCOMPARE(QString::fromStdString(lmrfake::currentSource()), name);
        // A second QSettings on the same file shows the value reached the disk, not only the
        // in-memory object.
        QSettings stored(extras()->fileName(), QSettings::IniFormat);
        QCOMPARE(stored.value(name + "/opaque").toInt(), 55);
    }

    void cancellingTheFirstChoiceShowsNothing()
    {
        // An empty answer is a cancelled choice. run() then reports NotShown and creates nothing.
        answerFileChoice(QString());
        QCOMPARE(ImageSelectorDialog::run(m_app.services(), nullptr, QString()),
                 int(ImageSelectorDialog::NotShown));
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);
        QVERIFY(sceneNames().isEmpty());
    }

    void cancelAfterAddingLeavesNothingBehind()
    {
        answerFileChoice(m_red);
        ImageSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QString()));
        // A second file renames the source in the state only; Cancel still finds the one it created.
        answerFileChoice(m_blue);
        // The generated name now follows blue.png, although the engine still holds the source made
        // for red.png.
        dialog.didClickedExplore();
        QVERIFY(isGeneratedName(dialog.state().value("sourceName").toString(), "Image", "blue.png"));
        slider(dialog)->setValue(30);
        dialog.didClickedCancel();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(sceneNames().isEmpty());
        extras()->sync();
        // No groups means no extras were kept under either name.
        QVERIFY(extras()->childGroups().isEmpty());
    }

    void savingAfterChangingTheFileNamesTheSourceAfterIt()
    {
        answerFileChoice(m_red);
        ImageSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QString()));
        answerFileChoice(m_blue);
        dialog.didClickedExplore();
        const QString finalName = dialog.state().value("sourceName").toString();
        dialog.didClickedOK();
        QCOMPARE(sceneNames(), QStringList{finalName});
        QCOMPARE(imageFile(finalName), m_blue);
        extras()->sync();
        // Extras are kept only under the final name.
        QCOMPARE(extras()->childGroups(), QStringList{finalName});
    }

    void editCancelRestoresTheLastValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("restored");
        QTest::newRow("stored opacity") << QVariant(70) << 70;
        // With nothing stored, the dialog starts from full opacity, 100.
        QTest::newRow("nothing stored") << QVariant() << 100;
    }

    void editCancelRestoresTheLastValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, restored);
        addExisting(stored);
        // Clears the selection, so the next check proves that open() selects "pic" itself.
        LMROBSService::instance()->selectSource(QString());
        ImageSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QStringLiteral("pic")));
        QCOMPARE(QString::fromStdString(lmrfake::currentSource()), QStringLiteral("pic"));
        QCOMPARE(slider(dialog)->value(), restored);
        QCOMPARE(dialog.state().value("lastOpaque").toInt(), restored);
        QCOMPARE(dialog.state().value("lastFilePath").toString(), m_red);

        slider(dialog)->setValue(40);
        QCOMPARE(opacityOf("pic"), 40);
        answerFileChoice(m_blue);
        dialog.didClickedExplore();
        QCOMPARE(imageFile("pic"), m_blue);
        // Editing changes the file of the existing source in place; no new source is made.
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);

        dialog.didClickedCancel();
        QCOMPARE(sceneNames(), QStringList{"pic"});
        QCOMPARE(imageFile("pic"), m_red);
        QCOMPARE(opacityOf("pic"), restored);
        // Cancel restores the file and the opacity without renaming.
        QCOMPARE(lmrfake::callCount("LMRRenameSource"), 0);
    }

    void editSaveRenamesAndMovesTheExtras()
    {
        // Opacity 80 is stored for "pic". It must follow the source to its new name.
        addExisting(QVariant(80));
        ImageSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QStringLiteral("pic")));
        answerFileChoice(m_blue);
        dialog.didClickedExplore();
        const QString finalName = dialog.state().value("sourceName").toString();
        QVERIFY(isGeneratedName(finalName, "Image", "blue.png"));
        dialog.didClickedOK();
        QCOMPARE(sceneNames(), QStringList{finalName});
        extras()->sync();
        QCOMPARE(extras()->childGroups(), QStringList{finalName});
        // The group moved along with the rename, keeping its value of 80.
        QCOMPARE(extras()->value(finalName + "/opaque").toInt(), 80);
    }

    void theSameFileAgainChangesNothing()
    {
        addExisting(QVariant());
        ImageSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QStringLiteral("pic")));
        answerFileChoice(m_red);
        dialog.didClickedExplore();
        // Neither choosing the same file again nor applying a path that does not exist reaches the
        // engine. The source keeps its name.
        dialog.applyFile(m_dir.filePath("missing.png"));
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 0);
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);
        QCOMPARE(dialog.state().value("sourceName").toString(), QStringLiteral("pic"));
    }

    // A name the engine does not know is a new picture, not an edit of whatever is selected.
    void anUnknownNameAddsANewPicture()
    {
        addExisting(QVariant());
        answerFileChoice(m_blue);
        ImageSelectorDialog dialog(m_app.services());
        QVERIFY(dialog.open(QStringLiteral("gone")));
        QCOMPARE(imageFile("pic"), m_red);
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        // "pic" plus the newly added picture.
        QCOMPARE(sceneNames().size(), 2);
    }
};

// A full application object, since the dialogs are widgets.
QTEST_MAIN(TestImageSelectorDialog)

#include "tst_imageselectordialog.moc"
