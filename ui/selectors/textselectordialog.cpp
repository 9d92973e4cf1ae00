/*
 * Lets the user create or change a text source live: every form change lands in m_state, and
 * applyText builds an LMRTextRecord from it. That call creates the source on the first change and
 * updates it after that. When opened on an existing text, open() copies the engine's record into
 * both the "last" keys and the current keys, and saves the source name, bound type and scroll
 * speed so that reject() can put them back. If the dialog created the source itself, reject()
 * deletes it instead. OK renames the source to the name built from its text and stores its scroll
 * speed in the per-source settings. loadForm fills the widgets with their signals blocked, so
 * filling the form never reaches the engine.
 */
#include "textselectordialog.h"

#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "qedialogs.h"
#include "selectorchoosers.h"
#include "selectorrecords.h"
#include "ui_textselectordialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSettings>
#include <QSignalBlocker>

namespace {

// A new text starts in a face this system has: the usual one where it exists, else a sans that
// also covers Chinese, so the first text typed shows glyphs rather than boxes.
QString installedDefaultFace(const QString &preferred)
{
    // Faces are matched case-insensitively, and the candidate's own spelling is returned, not the
    // spelling the system lists.
    const QStringList families = QFontDatabase().families();
    const QStringList candidates = {preferred, QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("WenQuanYi Micro Hei"),
                                    QStringLiteral("Droid Sans Fallback")};
    for (const QString &face : candidates) {
        if (families.contains(face, Qt::CaseInsensitive))
            return face;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// These bookkeeping keys sit in m_state next to the text values. lastSourceName is set only when
// the dialog opens an existing text, and firstSourceName only when the dialog created the source
// itself.
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyFirstSourceName = QStringLiteral("firstSourceName");
const QString KeyLastBoundType = QStringLiteral("lastBoundType");
const QString KeyLastFilterScroll = QStringLiteral("lastFilterScroll");
const QString KeyScroll = QStringLiteral("scroll");
const QString KeyMarquee = QStringLiteral("marquee");

// For example, "Text1" gives "Text1/scroll". QSettings treats the slash as a group, so removing
// the source name also removes its scroll entry.
QString scrollKey(const QString &sourceName)
{
    return sourceName + QStringLiteral("/scroll");
}

} // namespace

// open() runs before exec() so that the form already shows the source's values when the modal loop
// starts.
int TextSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName)
{
    TextSelectorDialog dialog(services, parent);
    dialog.open(sourceName);
    return dialog.exec();
}

TextSelectorDialog::TextSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::TextSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Text"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("textselectordialog.qss"), ui->frameTitleBar);

    // Each text size is added as plain text; didChangedFontSize parses it back and skips anything
    // that is not a positive number.
    const QFontDatabase fonts;
    ui->comboBoxFont->addItems(fonts.families());
    for (int size : QFontDatabase::standardSizes()) {
        ui->comboBoxFontSize->addItem(QString::number(size));
    }
    // The item data holds the engine word, so alignment works from the data and not from the
    // translated label.
    ui->comboBoxAlignment->addItem(tr("Left"), QStringLiteral("left"));
    ui->comboBoxAlignment->addItem(tr("Center"), QStringLiteral("center"));
    ui->comboBoxAlignment->addItem(tr("Right"), QStringLiteral("right"));

    connect(ui->buttonOK, &QPushButton::clicked, this, &TextSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &TextSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &TextSelectorDialog::didClickedCancel);
    connect(ui->textEdit, &QPlainTextEdit::textChanged, this, &TextSelectorDialog::didChangedText);
    connect(ui->buttonForgeColor, &QPushButton::clicked, this, &TextSelectorDialog::didClickedForgeColor);
    connect(ui->buttonBackColor, &QPushButton::clicked, this, &TextSelectorDialog::didClickedBackColor);
    connect(ui->buttonBorderColor, &QPushButton::clicked, this, &TextSelectorDialog::didClickedBorderColor);
    // QOverload picks the int valueChanged signal from the spin box's overloads.
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(ui->spinBoxForgeOpacity, spinChanged, this, &TextSelectorDialog::didChangedFontOpacity);
    connect(ui->spinBoxBackOpacity, spinChanged, this, &TextSelectorDialog::didChangedBackgroundOpactiy);
    connect(ui->spinBoxScrollSpeed, spinChanged, this, &TextSelectorDialog::didChangedScrollSpeed);
    connect(ui->comboBoxFont, &QComboBox::currentTextChanged, this, &TextSelectorDialog::didChangedFontFace);
    connect(ui->comboBoxFontSize, &QComboBox::currentTextChanged, this,
            &TextSelectorDialog::didChangedFontSize);
    for (QCheckBox *style :
         {ui->checkBoxBold, ui->checkBoxItalic, ui->checkBoxUnderline, ui->checkBoxVertical}) {
        connect(style, &QCheckBox::toggled, this, &TextSelectorDialog::didChangedFontStyle);
    }
    connect(ui->comboBoxAlignment, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TextSelectorDialog::didChangedFontAlign);
    connect(ui->checkBoxBorder, &QCheckBox::toggled, this, &TextSelectorDialog::didChangedBorderStatus);
    connect(ui->spinBoxBorderSize, spinChanged, this, &TextSelectorDialog::didChangedBorderSize);
    connect(ui->spinBoxBorderOpacity, spinChanged, this, &TextSelectorDialog::onChangeBorderOpacity);
    connect(ui->checkBoxExtraSize, &QCheckBox::toggled, this, &TextSelectorDialog::didChangedExtraSizeStatus);
    connect(ui->spinBoxExtraWidth, spinChanged, this, &TextSelectorDialog::didChangedExtraSize);
    connect(ui->spinBoxExtraHeight, spinChanged, this, &TextSelectorDialog::didChangedExtraSize);
    connect(ui->checkBoxMarquee, &QCheckBox::toggled, this, &TextSelectorDialog::didChangedMarqueeStatus);
    connect(ui->checkBoxAutoWrap, &QCheckBox::toggled, this, &TextSelectorDialog::didChangedAutoWrapStatus);

    // editMode starts false, so the first user change creates a source instead of updating one.
    // loadForm runs with signals blocked, so no source is created here.
    m_state = LMRTextState::newTextState();
    m_state.insert(QStringLiteral("face"),
                   installedDefaultFace(m_state.value(QStringLiteral("face")).toString()));
    m_state.insert(KeyEditMode, false);
    loadForm();
}

TextSelectorDialog::~TextSelectorDialog()
{
    delete ui;
}

void TextSelectorDialog::open(const QString &sourceName)
{
    // An empty name, or a name the engine cannot look up, leaves the dialog as a new text.
    if (sourceName.isEmpty()) {
        return;
    }
    LMROBSService *service = engine();
    int type = -1;
    void *record = nullptr;
    if (!service->getSourceSettingByName(sourceName, &type, &record)) {
        return;
    }
    // A name that is not a text opens a new text instead of changing that source.
    const bool isText = type == LMR_SOURCE_TEXT && record;
    if (isText) {
        const QJsonObject last =
            LMRTextState::lastValuesFromRecord(*static_cast<const LMRTextSettings *>(record));
        for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
            m_state.insert(it.key(), it.value());
        }
    }
    // The record is returned whatever its type, and this happens before the non-text early return.
    service->deleteSourceSetting(type, record);
    if (!isText) {
        return;
    }
    // After the last keys are filled from the engine, the current keys are made equal to them. The
    // last keys stay unchanged, so reject() can restore them.
    LMRTextState::copyLastToCurrent(m_state);
    service->selectSource(sourceName);
    // A source with no stored speed gets 0, which is also the value saved as the speed to restore
    // on cancel.
    const int scroll = appContext()->sourceSettings()->value(scrollKey(sourceName), 0).toInt();
    m_state.insert(KeyLastSourceName, sourceName);
    m_state.insert(KeySourceName, sourceName);
    // The engine's current bound type is kept so reject() can restore it after edits that may have
    // changed it.
    m_state.insert(KeyLastBoundType, service->currentBoundType());
    m_state.insert(KeyLastFilterScroll, scroll);
    m_state.insert(KeyScroll, scroll);
    m_state.insert(KeyMarquee, false);
    // From here on, applyText updates this source instead of creating one.
    m_state.insert(KeyEditMode, true);
    loadForm();
}

void TextSelectorDialog::loadForm()
{
    // Filling the form is no user change: nothing may reach the engine.
    const QList<QWidget *> controls = findChildren<QWidget *>();
    QList<bool> blocked;
    for (QWidget *control : controls) {
        blocked.append(control->blockSignals(true));
    }
    auto value = [this](const char *key) { return LMRTextState::value(m_state, QString::fromLatin1(key)); };

    ui->textEdit->setPlainText(value("textContent").toString());
    // A face this system lacks stays the text's face: the list shows it rather than another one.
    const QString face = value("face").toString();
    // An empty face is never inserted. A face missing from the list goes to the top of the list,
    // so setCurrentText can select it.
    if (!face.isEmpty() && ui->comboBoxFont->findText(face) < 0) {
        ui->comboBoxFont->insertItem(0, face);
    }
    ui->comboBoxFont->setCurrentText(face);
    ui->comboBoxFontSize->setCurrentText(QString::number(value("fontSize").toInt()));
    ui->checkBoxBold->setChecked(value("bold").toBool());
    ui->checkBoxItalic->setChecked(value("italic").toBool());
    ui->checkBoxUnderline->setChecked(value("underline").toBool());
    ui->checkBoxVertical->setChecked(value("vertical").toBool());
    showColor(ui->buttonForgeColor, value("color").toInt());
    showColor(ui->buttonBackColor, value("backgroundColor").toInt());
    showColor(ui->buttonBorderColor, value("outlineColor").toInt());
    ui->spinBoxForgeOpacity->setValue(value("opacity").toInt());
    ui->spinBoxBackOpacity->setValue(value("backgroundOpacity").toInt());
    ui->spinBoxScrollSpeed->setValue(value("scroll").toInt());
    ui->checkBoxBorder->setChecked(value("outline").toBool());
    ui->spinBoxBorderOpacity->setValue(value("outlineOpacity").toInt());
    ui->spinBoxBorderSize->setValue(value("outlineSize").toInt());
    ui->checkBoxExtraSize->setChecked(value("useExtents").toBool());
    ui->spinBoxExtraWidth->setValue(value("extentsWidth").toInt());
    ui->spinBoxExtraHeight->setValue(value("extentsHeight").toInt());
    ui->checkBoxAutoWrap->setChecked(value("wrap").toBool());
    ui->checkBoxMarquee->setChecked(value("marquee").toBool());
    // Converting to a word and back clamps any number outside 1 and 2 to 0. For example, 5 gives
    // "left" and then index 0.
    const int align = LMRTextState::alignValue(LMRTextState::alignWord(value("align").toInt()));
    ui->comboBoxAlignment->setCurrentIndex(align);
    // This runs while signals are still blocked, and it also writes the marquee flag back into
    // m_state.
    updateEnabled();
    for (int i = 0; i < controls.size(); ++i) {
        controls.at(i)->blockSignals(blocked.at(i));
    }
}

// Width, height and wrap follow the extents box, and marquee is allowed only when wrap is both
// enabled and checked. For example, turning extents off disables wrap and unchecks and disables
// marquee, with its signal blocked so no applyText is triggered, and m_state's marquee then
// becomes false.
void TextSelectorDialog::updateEnabled()
{
    const bool extents = ui->checkBoxExtraSize->isChecked();
    ui->spinBoxExtraWidth->setEnabled(extents);
    ui->spinBoxExtraHeight->setEnabled(extents);
    ui->checkBoxAutoWrap->setEnabled(extents);
    const bool marquee = ui->checkBoxAutoWrap->isEnabled() && ui->checkBoxAutoWrap->isChecked();
    if (!marquee && ui->checkBoxMarquee->isChecked()) {
        const QSignalBlocker blocker(ui->checkBoxMarquee);
        ui->checkBoxMarquee->setChecked(false);
    }
    ui->checkBoxMarquee->setEnabled(marquee);
    m_state.insert(KeyMarquee, ui->checkBoxMarquee->isChecked());
}

void TextSelectorDialog::showColor(QPushButton *button, int rgb)
{
    // Only the low 24 bits are shown. For example, 0xFFFFFF gives "background-color: #ffffff".
    button->setStyleSheet(QString::asprintf("background-color: #%06x", unsigned(rgb) & 0xFFFFFFu));
}

// The engine knows the source by the name it was opened with or, failing that, by the name it was
// created with. The result is empty when neither exists.
QString TextSelectorDialog::engineName() const
{
    const QString last = m_state.value(KeyLastSourceName).toString();
    return last.isEmpty() ? m_state.value(KeyFirstSourceName).toString() : last;
}

// Every single-key change goes through this path, so each one reaches the engine at once.
void TextSelectorDialog::set(const QString &key, const QJsonValue &value)
{
    m_state.insert(key, value);
    applyText();
}

void TextSelectorDialog::applyText()
{
    LMROBSService *service = engine();
    const bool editing = m_state.value(KeyEditMode).toBool();
    // The record is built from the current keys. While not editing it is flagged as new, so it
    // comes out visible with a free bound type.
    LMRTextRecord text(m_state, false, !editing);
    const QString item =
        LMRTextState::nameItem(LMRTextState::value(m_state, QStringLiteral("textContent")).toString());
    // The name is rebuilt from the record and the text's first 16 characters on every change.
    // While editing, it is only stored here, and the engine source is renamed at OK.
    const QString name = LMROBSService::makeSourceName(LMR_SOURCE_TEXT, text.record(), item);
    if (editing) {
        m_state.insert(KeySourceName, name);
        service->updateSourceSetting(LMR_SOURCE_TEXT, text.record());
        return;
    }
    // If creation fails, editMode stays false, so the next change tries to create the source
    // again.
    if (service->createSource(LMR_SOURCE_TEXT, name, text.record(), 1, -1) < 0) {
        return;
    }
    m_state.insert(KeySourceName, name);
    m_state.insert(KeyFirstSourceName, name);
    m_state.insert(KeyEditMode, true);
    // A speed chosen before the source existed had nothing to act on yet.
    const int scroll = m_state.value(KeyScroll).toInt();
    if (scroll != 0) {
        applyScroll(scroll);
    }
}

// The horizontal speed goes to the filter named "scroll", and vertical speed is always 0.
void TextSelectorDialog::applyScroll(int speed)
{
    // Only the dialog's own source gets the filter, never whatever else is selected.
    if (!m_state.value(KeyEditMode).toBool()) {
        return;
    }
    LMRScrollFilterSettings scroll{};
    scroll.horizontalSpeed = speed;
    scroll.verticalSpeed = 0;
    engine()->updateFilterSetting(LMR_FILTER_SCROLL, QStringLiteral("scroll"), &scroll);
}

void TextSelectorDialog::didChangedText()
{
    set(QStringLiteral("textContent"), ui->textEdit->toPlainText());
}

void TextSelectorDialog::pickColor(const QString &key, const QString &title, QPushButton *button,
                                   const QColor &fallback)
{
    const QJsonValue current = m_state.value(key);
    // The chooser starts from the stored colour, or from the fallback when the key is absent.
    const QColor initial = current.isUndefined() ? fallback : QColor(QRgb(current.toInt()));
    const QColor chosen = LMRSelectorChoosers::chooseColor(initial, title);
    // Alpha is dropped, so the state keeps 0xRRGGBB, the same form showColor and LMRTextRecord
    // expect.
    const int rgb = int(chosen.rgb() & 0xFFFFFFu);
    showColor(button, rgb);
    set(key, rgb);
}

void TextSelectorDialog::didClickedForgeColor()
{
    pickColor(QStringLiteral("color"), tr("Font color"), ui->buttonForgeColor, Qt::white);
}

void TextSelectorDialog::didClickedBackColor()
{
    pickColor(QStringLiteral("backgroundColor"), tr("Background color"), ui->buttonBackColor, Qt::black);
}

void TextSelectorDialog::didClickedBorderColor()
{
    pickColor(QStringLiteral("outlineColor"), tr("Border color"), ui->buttonBorderColor, Qt::black);
}

void TextSelectorDialog::didChangedFontOpacity(int value)
{
    set(QStringLiteral("opacity"), value);
}

void TextSelectorDialog::didChangedBackgroundOpactiy(int value)
{
    set(QStringLiteral("backgroundOpacity"), value);
}

void TextSelectorDialog::didChangedScrollSpeed(int value)
{
    // The speed is not a field of the text record, so it goes to the scroll filter instead of
    // through applyText.
    m_state.insert(KeyScroll, value);
    applyScroll(value);
}

void TextSelectorDialog::didChangedFontFace(const QString &face)
{
    set(QStringLiteral("face"), face);
}

void TextSelectorDialog::didChangedFontSize(const QString &size)
{
    bool ok = false;
    // Text that is empty, not a number, or 0 or below is ignored, so typing "" or "0" sends
    // nothing to the engine.
    const int points = size.toInt(&ok);
    if (ok && points > 0) {
        set(QStringLiteral("fontSize"), points);
    }
}

// The four style boxes share this slot, so all four are re-read whichever one toggled.
void TextSelectorDialog::didChangedFontStyle()
{
    m_state.insert(QStringLiteral("bold"), ui->checkBoxBold->isChecked());
    m_state.insert(QStringLiteral("italic"), ui->checkBoxItalic->isChecked());
    m_state.insert(QStringLiteral("underline"), ui->checkBoxUnderline->isChecked());
    m_state.insert(QStringLiteral("vertical"), ui->checkBoxVertical->isChecked());
    applyText();
}

void TextSelectorDialog::didChangedFontAlign(int index)
{
    set(QStringLiteral("align"), LMRTextState::alignValue(ui->comboBoxAlignment->itemData(index).toString()));
}

void TextSelectorDialog::didChangedBorderStatus(bool checked)
{
    set(QStringLiteral("outline"), checked);
}

void TextSelectorDialog::didChangedBorderSize(int value)
{
    set(QStringLiteral("outlineSize"), value);
}

void TextSelectorDialog::onChangeBorderOpacity(int value)
{
    set(QStringLiteral("outlineOpacity"), value);
}

void TextSelectorDialog::didChangedExtraSizeStatus(bool checked)
{
    // updateEnabled reads the checkbox itself, so it can run before the state is written.
    updateEnabled();
    m_state.insert(QStringLiteral("useExtents"), checked);
    // A new box size must not undo how the user fitted the source.
    LMROBSService *service = engine();
    const bool existed = m_state.value(KeyEditMode).toBool();
    // The bound type is read before applyText and set again after it, but only for a source that
    // already existed. A new source keeps the free bound type it was created with.
    const int bound = service->currentBoundType();
    applyText();
    if (existed) {
        service->setBoundType(bound);
    }
}

// Both spin boxes share this slot, so both sizes are re-read on either change.
void TextSelectorDialog::didChangedExtraSize()
{
    m_state.insert(QStringLiteral("extentsWidth"), ui->spinBoxExtraWidth->value());
    m_state.insert(QStringLiteral("extentsHeight"), ui->spinBoxExtraHeight->value());
    applyText();
}

void TextSelectorDialog::didChangedMarqueeStatus(bool checked)
{
    set(KeyMarquee, checked);
}

void TextSelectorDialog::didChangedAutoWrapStatus(bool checked)
{
    // The wrap value is stored first; updateEnabled may then clear marquee in the state before
    // applyText sends the record.
    m_state.insert(QStringLiteral("wrap"), checked);
    updateEnabled();
    applyText();
}

void TextSelectorDialog::didClickedOK()
{
    // With empty text, the dialog stays open after the alert.
    if (ui->textEdit->toPlainText().isEmpty()) {
        LMRAlertDialog::alert(QApplication::activeWindow(), tr("Tips"), tr("Please input text content!"));
        return;
    }
    const QString name = m_state.value(KeySourceName).toString();
    // With no source ever created, the dialog closes through QDialog::reject directly, which skips
    // this class's restore and delete steps.
    if (name.isEmpty()) {
        QDialog::reject();
        return;
    }
    LMROBSService *service = engine();
    QSettings *extras = appContext()->sourceSettings();
    const QString current = engineName();
    if (!current.isEmpty()) {
        // The old name's settings group is dropped; the scroll speed is then stored under the
        // final name, which is renamed in the engine when it differs.
        extras->remove(current);
        if (current != name) {
            service->renameSource(current, name);
        }
    }
    extras->setValue(scrollKey(name), m_state.value(KeyScroll).toInt());
    extras->sync();
    service->selectSource(name);
    accept();
}

void TextSelectorDialog::didClickedCancel()
{
    reject();
}

// An opened text is restored from its last keys with the engine's bound type kept. The scroll
// filter works here because editMode is already true. A source created by this dialog is deleted
// together with its settings. In any other case the dialog just closes.
void TextSelectorDialog::reject()
{
    LMROBSService *service = engine();
    const QString lastName = m_state.value(KeyLastSourceName).toString();
    const QString created = m_state.value(KeyFirstSourceName).toString();
    if (!lastName.isEmpty()) {
        // The source is selected first, because the restore calls that follow take no source name.
        service->selectSource(lastName);
        LMRTextRecord text(m_state, true, false);
        service->updateSourceSetting(LMR_SOURCE_TEXT, text.record());
        applyScroll(m_state.value(KeyLastFilterScroll).toInt());
        service->setBoundType(m_state.value(KeyLastBoundType).toInt());
    } else if (!created.isEmpty()) {
        service->selectSource(created);
        service->removeCurrentSource();
        QSettings *extras = appContext()->sourceSettings();
        extras->remove(created);
        extras->sync();
    }
    QDialog::reject();
}
