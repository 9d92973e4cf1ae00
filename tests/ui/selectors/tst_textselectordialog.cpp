// The text selector on the engine double: live changes, Save, Cancel and the form's rules.
#include "lmralertanswerer.h"
#include "selectorrecords.h"
#include "selectortestsupport.h"
#include "textselectordialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

using namespace selectortest;

namespace {

// The engine's text record of a source, as dialog state "last" keys.
QJsonObject textOf(const QString &name)
{
    // The service fills `type` and `record` through the pointers. When the name is not found, an
    // empty object is returned, so later `value()` lookups on it read as 0, false or an empty
    // string, and the test fails on a compare instead of crashing.
    int type = -1;
    void *record = nullptr;
    LMROBSService *service = LMROBSService::instance();
    if (!service->getSourceSettingByName(name, &type, &record)) {
        return {};
    }
    QJsonObject values;
    // Only text sources are turned into values. Any other type gives an empty object, but its
    // record still goes back to the service below.
    if (type == LMR_SOURCE_TEXT) {
        values = LMRTextState::lastValuesFromRecord(*static_cast<LMRTextSettings *>(record));
        LMRTextState::copyLastToCurrent(values);
    }
    // The record from the lookup is handed back to the service for every type found. The caller
    // only ever holds the copied JSON.
    service->deleteSourceSetting(type, record);
    return values;
}

// Gives the horizontal speed of the filter named scroll on the source, or -1 when the lookup
// fails. No speed the tests set (3, 5, 9) equals -1.
int scrollOf(const QString &name)
{
    LMRScrollFilterSettings scroll{};
    if (!LMROBSService::instance()->getFilterSettingByName(LMR_FILTER_SCROLL, QStringLiteral("scroll"),
                                                           &scroll, name)) {
        return -1;
    }
    return scroll.horizontalSpeed;
}

} // namespace

// Drives `TextSelectorDialog` against the engine started in `init()`. Each test opens the dialog
// on a new source (empty name) or on an existing one, edits its child widgets found by object
// name, and checks the engine records, the scene list and the extras settings file.
class TestTextSelectorDialog : public QObject
{
    Q_OBJECT

private:
    // Supplies the services handed to each dialog and the `QSettings` file where per-source extras
    // such as the scroll speed are kept.
    LMRWindowTestContext m_app;

private:
    QSettings *extras() const { return m_app.sourceSettings(); }

    // `qFatal` ends the whole run when the object name is not found, so a renamed widget in the
    // form fails loudly rather than being dereferenced as null.
    template <class T> static T *child(TextSelectorDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        if (!widget) {
            qFatal("no %s", name);
        }
        return widget;
    }

    // An existing text "caption": "Old words", 20 px, red, centred, scroll speed 3 stored.
    void addCaption()
    {
        // Built from `newTextState`, so keys not set here keep that state's defaults.
        QJsonObject state = LMRTextState::newTextState();
        state.insert("textContent", "Old words");
        state.insert("fontSize", 20);
        state.insert("color", 0xFF0000);
        state.insert("align", 1);
        LMRTextRecord text(state, false, true);
        QVERIFY(LMROBSService::instance()->createSource(LMR_SOURCE_TEXT, "caption", text.record(), 1, -1) >=
                0);
        // The speed 3 is stored twice, in the engine's scroll filter and in the extras file under
        // `caption/scroll`. The edit tests read both back.
        LMRScrollFilterSettings scroll{3, 0};
        LMROBSService::instance()->updateFilterSetting(LMR_FILTER_SCROLL, "scroll", &scroll);
        extras()->setValue("caption/scroll", 3);
        // Clearing the recorded calls makes later call counts cover only what the dialog does, not
        // this setup.
        lmrfake::clearCalls();
    }

private slots:
    void init()
    {
        // Each test gets a fresh engine and an empty extras file. `sync` writes the clear to disk,
        // so a test that reopens the file by name sees no groups from earlier tests.
        QVERIFY(startEngine());
        extras()->clear();
        extras()->sync();
    }

    void cleanup() { stopEngine(); }

    void newTextIsCreatedAndChangedLive()
    {
        TextSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        // Opening with an empty name creates nothing yet. The form starts at size 36 and left
        // alignment.
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);
        QCOMPARE(child<QComboBox>(dialog, "comboBoxFontSize")->currentText(), QStringLiteral("36"));
        QCOMPARE(child<QComboBox>(dialog, "comboBoxAlignment")->currentData().toString(),
                 QStringLiteral("left"));

        child<QPlainTextEdit>(dialog, "textEdit")->setPlainText("Welcome to the evening show");
        // Typing the first text creates the source at once, with exactly one CreateSource call.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);
        const QString first = dialog.state().value("sourceName").toString();
        // The name is checked against the prefix Text and the text's first 16 characters, "Welcome
        // to the e".
        QVERIFY2(isGeneratedName(first, "Text", "Welcome to the e"), qPrintable(first));
        QCOMPARE(sceneNames(), QStringList{first});
        QCOMPARE(textOf(first).value("textContent").toString(),
                 QStringLiteral("Welcome to the evening show"));
        // A new text is white (0xFFFFFF) until a colour is chosen.
        QCOMPARE(textOf(first).value("color").toInt(), 0xFFFFFF);

        child<QComboBox>(dialog, "comboBoxFontSize")->setCurrentText("72");
        child<QCheckBox>(dialog, "checkBoxBold")->setChecked(true);
        child<QComboBox>(dialog, "comboBoxAlignment")->setCurrentIndex(2);
        // The chooser is swapped for a lambda returning 0x102030, so clicking the button applies
        // that colour without showing a real colour dialog.
        LMRSelectorChoosers::setColorChooser(
            [](const QColor &, const QString &) { return QColor(0x10, 0x20, 0x30); });
        child<QPushButton>(dialog, "buttonForgeColor")->click();
        const QJsonObject live = textOf(first);
        QCOMPARE(live.value("fontSize").toInt(), 72);
        QVERIFY(live.value("bold").toBool());
        QCOMPARE(live.value("align").toInt(), 2);
        QCOMPARE(live.value("color").toInt(), 0x102030);
        // The button shows the chosen colour as its background in `#rrggbb` form.
        QCOMPARE(child<QPushButton>(dialog, "buttonForgeColor")->styleSheet(),
                 QStringLiteral("background-color: #102030"));
        // All the live edits above updated the one source, and none created another.
        QCOMPARE(lmrfake::callCount("CreateSource"), 1);

        child<QSpinBox>(dialog, "spinBoxScrollSpeed")->setValue(5);
        // The scroll speed reaches the engine's filter before Save.
        QCOMPARE(scrollOf(first), 5);
        // After Save the source may carry a new name, so it is read back from the dialog state.
        dialog.didClickedOK();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QString finalName = dialog.state().value("sourceName").toString();
        QCOMPARE(sceneNames(), QStringList{finalName});
        // The file is reopened from disk to check it holds only the final name's group, with speed
        // 5.
        QSettings stored(extras()->fileName(), QSettings::IniFormat);
        QCOMPARE(stored.childGroups(), QStringList{finalName});
        QCOMPARE(stored.value(finalName + "/scroll").toInt(), 5);
    }

    void cancelRemovesANewText()
    {
        TextSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        child<QPlainTextEdit>(dialog, "textEdit")->setPlainText("Short");
        QCOMPARE(sceneNames().size(), 1);
        // Cancel on a new text removes the source created live and leaves no extras group. The
        // extras are synced first so the check reads the file as it now is.
        dialog.didClickedCancel();
        QVERIFY(sceneNames().isEmpty());
        extras()->sync();
        QVERIFY(extras()->childGroups().isEmpty());
    }

    void editCancelRestoresTheLastValues()
    {
        addCaption();
        TextSelectorDialog dialog(m_app.services());
        // The form is filled from caption's record and its stored speed 3, and the colour button
        // shows red as `#ff0000`.
        dialog.open("caption");
        QCOMPARE(child<QPlainTextEdit>(dialog, "textEdit")->toPlainText(), QStringLiteral("Old words"));
        QCOMPARE(child<QComboBox>(dialog, "comboBoxAlignment")->currentIndex(), 1);
        QCOMPARE(child<QSpinBox>(dialog, "spinBoxScrollSpeed")->value(), 3);
        QCOMPARE(child<QPushButton>(dialog, "buttonForgeColor")->styleSheet(),
                 QStringLiteral("background-color: #ff0000"));
        // Loading the form changes nothing in the engine.
        QCOMPARE(lmrfake::callCount("UpdateSourceSetting"), 0);

        // Edits on an existing source update it live under the same name, without creating a new
        // source.
        child<QPlainTextEdit>(dialog, "textEdit")->setPlainText("New words");
        child<QComboBox>(dialog, "comboBoxFontSize")->setCurrentText("48");
        child<QSpinBox>(dialog, "spinBoxScrollSpeed")->setValue(9);
        QCOMPARE(textOf("caption").value("textContent").toString(), QStringLiteral("New words"));
        QCOMPARE(textOf("caption").value("fontSize").toInt(), 48);
        QCOMPARE(scrollOf("caption"), 9);
        QCOMPARE(lmrfake::callCount("CreateSource"), 0);

        // Cancel writes back the text, size, colour, alignment and speed held when the dialog
        // opened, and keeps the name caption.
        dialog.didClickedCancel();
        const QJsonObject restored = textOf("caption");
        QCOMPARE(restored.value("textContent").toString(), QStringLiteral("Old words"));
        QCOMPARE(restored.value("fontSize").toInt(), 20);
        QCOMPARE(restored.value("color").toInt(), 0xFF0000);
        QCOMPARE(restored.value("align").toInt(), 1);
        QCOMPARE(scrollOf("caption"), 3);
        QCOMPARE(sceneNames(), QStringList{"caption"});
    }

    void editSaveRenamesAfterTheText()
    {
        addCaption();
        TextSelectorDialog dialog(m_app.services());
        dialog.open("caption");
        child<QPlainTextEdit>(dialog, "textEdit")->setPlainText("Renamed");
        // Saving an edited text renames the source after the new text, and the stored scroll speed
        // 3 moves to the new name's group.
        dialog.didClickedOK();
        const QString finalName = dialog.state().value("sourceName").toString();
        QVERIFY(isGeneratedName(finalName, "Text", "Renamed"));
        QCOMPARE(sceneNames(), QStringList{finalName});
        extras()->sync();
        QCOMPARE(extras()->childGroups(), QStringList{finalName});
        QCOMPARE(extras()->value(finalName + "/scroll").toInt(), 3);
    }

    void anEmptyTextCannotBeSaved()
    {
        addCaption();
        TextSelectorDialog dialog(m_app.services());
        dialog.open("caption");
        // The dialog is shown so that `isVisible()` after the failed Save proves the dialog stayed
        // open.
        dialog.show();
        // The answerer accepts each alert raised while it lives and records its title and message.
        LMRAlertAnswerer answerer(LMRAlertAnswerer::Accept);
        child<QPlainTextEdit>(dialog, "textEdit")->setPlainText(QString());
        // With empty text, Save raises one alert and stops before any rename.
        dialog.didClickedOK();
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(answerer.seen().first().message, QStringLiteral("Please input text content!"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(lmrfake::callCount("LMRRenameSource"), 0);
        dialog.didClickedCancel();
        // Cancel after the refused Save still restores the old text.
        QCOMPARE(textOf("caption").value("textContent").toString(), QStringLiteral("Old words"));
    }

    void marqueeFollowsAutoWrap()
    {
        TextSelectorDialog dialog(m_app.services());
        dialog.open(QString());
        auto *extra = child<QCheckBox>(dialog, "checkBoxExtraSize");
        auto *wrap = child<QCheckBox>(dialog, "checkBoxAutoWrap");
        auto *marquee = child<QCheckBox>(dialog, "checkBoxMarquee");
        // On a new text, auto wrap, marquee and extra width all start disabled. The fixed-size box
        // enables wrap and width, and wrap in turn enables the marquee.
        QVERIFY(!wrap->isEnabled());
        QVERIFY(!marquee->isEnabled());
        QVERIFY(!child<QSpinBox>(dialog, "spinBoxExtraWidth")->isEnabled());
        extra->setChecked(true);
        QVERIFY(wrap->isEnabled());
        QVERIFY(child<QSpinBox>(dialog, "spinBoxExtraWidth")->isEnabled());
        QVERIFY(!marquee->isEnabled());
        wrap->setChecked(true);
        QVERIFY(marquee->isEnabled());
        marquee->setChecked(true);
        QVERIFY(dialog.state().value("marquee").toBool());
        // Unchecking wrap disables and unchecks the marquee and clears it from the dialog state as
        // well.
        wrap->setChecked(false);
        QVERIFY(!marquee->isEnabled());
        QVERIFY(!marquee->isChecked());
        QVERIFY(!dialog.state().value("marquee").toBool());
        wrap->setChecked(true);
        marquee->setChecked(true);
        // Turning the box off disables wrap and with it the marquee.
        extra->setChecked(false);
        QVERIFY(!marquee->isEnabled());
        QVERIFY(!marquee->isChecked());
    }

    void fixedSizeKeepsTheBoundType()
    {
        addCaption();
        // The bound type is set before opening, so the dialog records keep-aspect as
        // `lastBoundType`.
        LMROBSService::instance()->setBoundType(LMR_BOUND_KEEP_ASPECT);
        TextSelectorDialog dialog(m_app.services());
        dialog.open("caption");
        QCOMPARE(dialog.state().value("lastBoundType").toInt(), int(LMR_BOUND_KEEP_ASPECT));
        // Calls are cleared so `lastCall` sees only what turning on the fixed size sent. The test
        // expects `useExtents` set and the same keep-aspect bound type sent back.
        lmrfake::clearCalls();
        child<QCheckBox>(dialog, "checkBoxExtraSize")->setChecked(true);
        QVERIFY(textOf("caption").value("useExtents").toBool());
        QCOMPARE(lmrfake::lastCall("LMRSetBoundType").intArg(0), int(LMR_BOUND_KEEP_ASPECT));
    }
};

QTEST_MAIN(TestTextSelectorDialog)

#include "tst_textselectordialog.moc"
