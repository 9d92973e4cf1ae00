/*
 * Runs the modal camera picker: it lists cameras through a preview source and microphones, creates
 * or updates a camera source live as a device and resolution are picked, and applies face slim,
 * whitening, colour filter and flip to it at once. All choices live in the JSON object m_params.
 * Values read from an edited source are also kept under "last…" keys so Cancel can put the source,
 * its effects and the microphone back. open() must run before exec(); finishSelection runs once
 * when closing, from done() or the destructor, removes the preview source and either keeps and
 * saves the result or undoes it.
 */
#include "cameraselectordialog.h"

#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "qelevelmeter.h"
#include "selectorparams.h"
#include "selectorrecords.h"
#include "ui_cameraselectordialog.h"

#include <QButtonGroup>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalBlocker>

namespace {

const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyEditMode = QStringLiteral("editMode");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");
const QString KeyFirstSourceName = QStringLiteral("firstSourceName");
const QString KeyFixedSourceName = QStringLiteral("fixedSourceName");
const QString KeyFaceSlim = QStringLiteral("faceSlim");
const QString KeyBeautyWhite = QStringLiteral("beautyWhite");
const QString KeyOrientation = QStringLiteral("orientation");
const QString KeyFilterId = QStringLiteral("filterId");
const QString KeyAuxId = QStringLiteral("auxID");

// Gives the m_params key holding the value from before the dialog: "faceSlim" gives "lastFaceSlim"
// and "resWidth" gives "lastResWidth"; finishSelection reads such names directly, e.g.
// "lastCameraId".
QString lastKey(const QString &key)
{
    if (key == KeyAuxId) {
        return QStringLiteral("lastAuxID");
    }
    return QStringLiteral("last") + key.at(0).toUpper() + key.mid(1);
}

QString text(const char *s)
{
    // Engine strings may be null; they become empty text.
    return QString::fromUtf8(s ? s : "");
}

QJsonObject sliderFromText(const QString &json)
{
    // Empty or unparsable text yields an empty object, so the slider comes back at value 0 and
    // switched off; a stored value of 150 is clamped to 100.
    const QJsonObject o = QJsonDocument::fromJson(json.toUtf8()).object();
    return LMRCameraParams::sliderState(qBound(0, o.value(QStringLiteral("value")).toInt(), 100),
                                        o.value(QStringLiteral("enabled")).toBool());
}

QString sliderToText(const QJsonObject &slider)
{
    // Compact JSON of the slider object, the form sliderFromText reads back.
    return QString::fromUtf8(QJsonDocument(slider).toJson(QJsonDocument::Compact));
}

// The effective strength of a slider object: nothing while it is switched off.
int strength(const QJsonObject &slider)
{
    // E.g. {"value":30,"enabled":true} gives 30, and the same value with enabled false gives 0.
    return slider.value(QStringLiteral("enabled")).toBool() ? slider.value(QStringLiteral("value")).toInt()
                                                            : 0;
}

} // namespace

QString CameraSelectorDialog::previewSourceName()
{
    // Name of the temporary source listCameras creates to enumerate cameras; finishSelection
    // removes it.
    return QStringLiteral("CameraSelector");
}

int CameraSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName,
                              int slot, const QString &fixedName)
{
    CameraSelectorDialog dialog(services, parent);
    // A slot of 0 or more puts the dialog in fixed mode, so a new source goes into that slot.
    if (slot >= 0) {
        dialog.setFixedSourceName(slot, fixedName);
    }
    // open() may already create a camera source before the modal loop starts; the result of exec()
    // is returned to the caller.
    dialog.open(sourceName);
    return dialog.exec();
}

CameraSelectorDialog::CameraSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::CameraSelectorDialog)
{
    ui->setupUi(this);
    // The microphone level meter sits in row 2, column 2 of the device grid and follows the aux
    // input's levels.
    auto *meter = new QELevelMeter(ui->widgetSettings);
    meter->setObjectName(QStringLiteral("meterMicrophone"));
    ui->layoutDevices->addWidget(meter, 2, 2);
    services.engine->audioLevels()->watch(meter, LMR_LEVEL_AUX, [meter](const LMRSignalLevel &l) {
        meter->setSignal(l.peak, l.rms, l.inputPeak, l.muted);
    });
    setWindowTitle(tr("Camera"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("cameraselectordialog.qss"), ui->frameTitleBar);
    ui->labelNoCamera->setText(tr("No camera was found. Connect a camera and open this window again."));
    ui->labelNoCamera->hide();

    // Both sliders run 0..100 like the stored strengths and stay disabled until their checkbox is
    // ticked.
    for (QSlider *slider : {ui->sliderFaceSlim, ui->sliderBeatyWhite}) {
        slider->setRange(0, 100);
        slider->setEnabled(false);
    }
    const QList<QAbstractButton *> filters = {ui->radioFilter1, ui->radioFilter2, ui->radioFilter3,
                                              ui->radioFilter4, ui->radioFilter5, ui->radioFilter6,
                                              ui->radioFilter7, ui->radioFilter8};
    // Not exclusive: clicking the chosen filter again takes it off.
    ui->buttonGroup_Filters->setExclusive(false);
    // Ids 1..8 leave 0 for "no filter"; the same numbers are saved under "filter" and clamped to
    // 0..8 when read.
    for (int i = 0; i < filters.size(); ++i) {
        ui->buttonGroup_Filters->setId(filters.at(i), i + 1);
    }

    // Defaults for a new source; readSource overwrites them when an existing source is edited.
    m_params.insert(KeyEditMode, false);
    m_params.insert(KeyOrientation, 0);
    m_params.insert(KeyFilterId, 0);
    m_params.insert(KeyFaceSlim, LMRCameraParams::sliderState(0, false));
    m_params.insert(KeyBeautyWhite, LMRCameraParams::sliderState(0, false));

    connect(ui->buttonOK, &QPushButton::clicked, this, &CameraSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &CameraSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &CameraSelectorDialog::didClickedCancel);
    connect(ui->comboBoxCamera, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSelectorDialog::didCameraSelectionChanged);
    connect(ui->comboBoxResolution, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSelectorDialog::didVideoInfoSelectionChanged);
    connect(ui->comboBoxMicrophone, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CameraSelectorDialog::didAuxSelectionChanged);
    connect(ui->sliderFaceSlim, &QSlider::valueChanged, this, &CameraSelectorDialog::didChangedFaceSlim);
    connect(ui->checkBoxFaceSlim, &QCheckBox::toggled, this, &CameraSelectorDialog::didCheckedFaceSlim);
    connect(ui->sliderBeatyWhite, &QSlider::valueChanged, this, &CameraSelectorDialog::didChangedBeatyWhite);
    connect(ui->checkBoxBeatyWhite, &QCheckBox::toggled, this, &CameraSelectorDialog::didCheckedBeatyWhite);
    connect(ui->buttonGroup_Filters, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CameraSelectorDialog::didCheckedFilter);
    connect(ui->checkBoxHFlip, &QCheckBox::toggled, this, &CameraSelectorDialog::didCheckedFlip);
    connect(ui->checkBoxVFlip, &QCheckBox::toggled, this, &CameraSelectorDialog::didCheckedFlip);
    // Queued, so the alert opens after the handler that failed has returned rather than inside a
    // combo-box change.
    connect(this, &CameraSelectorDialog::failToCreateSource, this,
            &CameraSelectorDialog::didFailedCreateSource, Qt::QueuedConnection);
}

CameraSelectorDialog::~CameraSelectorDialog()
{
    // Destroyed without an answer (the program quit while it was open): as Cancel, so that neither
    // the list's preview source nor a half-made source stays in the scene and its file.
    if (m_opened && !m_closed)
        finishSelection(QDialog::Rejected);
    releaseList();
    delete ui;
}

void CameraSelectorDialog::releaseList()
{
    LMROBSService::freeSourceList(LMR_SOURCE_CAMERA, &m_cameras);
    // The count is reset so loops over m_cameras see no items once the list has been freed.
    m_cameras.count = 0;
}

void CameraSelectorDialog::setFixedSourceName(int slot, const QString &name)
{
    // Fixed mode is set even without a name; the new source then gets a generated name but still
    // goes into the slot.
    m_fixed = true;
    m_slot = slot;
    if (!name.isEmpty()) {
        m_params.insert(KeyFixedSourceName, name);
    }
}

QString CameraSelectorDialog::workingName() const
{
    const QString last = m_params.value(KeyLastSourceName).toString();
    // The edited source's name if there is one, else the source created during this dialog, else
    // empty.
    return last.isEmpty() ? m_params.value(KeyFirstSourceName).toString() : last;
}

void CameraSelectorDialog::readSource(const QString &sourceName)
{
    LMROBSService *service = engine();
    int type = -1;
    void *record = nullptr;
    // When the lookup fails, m_params is left as it was and the dialog behaves as for a new
    // source.
    if (!service->getSourceSettingByName(sourceName, &type, &record)) {
        return;
    }
    if (type == LMR_SOURCE_CAMERA && record) {
        const auto *camera = static_cast<const LMRCameraSettings *>(record);
        // "1280x720" gives 1280 and 720; a missing part gives 0.
        const QStringList size = text(camera->resolution).split(QLatin1Char('x'));
        // Effects are not part of the camera settings; they come from a settings group named after
        // the source.
        QSettings *extras = appContext()->sourceSettings();
        extras->beginGroup(sourceName);
        const QJsonObject last{
            {QStringLiteral("cameraId"), text(camera->deviceId)},
            {QStringLiteral("cameraName"), text(camera->deviceName)},
            {QStringLiteral("resWidth"), size.value(0).toInt()},
            {QStringLiteral("resHeight"), size.value(1).toInt()},
            {QStringLiteral("fps"), int(camera->frameInterval)},
            {QStringLiteral("format"), int(camera->format)},
            {QStringLiteral("boundType"), int(camera->boundType)},
            {KeyOrientation, extras->value(QStringLiteral("orientation"), 0).toInt() & 3},
            {KeyFaceSlim, sliderFromText(extras->value(QStringLiteral("faceslim")).toString())},
            {KeyBeautyWhite, sliderFromText(extras->value(QStringLiteral("beautyWhite")).toString())},
            {KeyFilterId, qBound(0, extras->value(QStringLiteral("filter"), 0).toInt(), 8)},
        };
        extras->endGroup();
        // Each value goes under both its own key and its last-key: the current one is changed by
        // the controls, the last one is what Cancel restores.
        for (auto it = last.constBegin(); it != last.constEnd(); ++it) {
            m_params.insert(lastKey(it.key()), it.value());
            m_params.insert(it.key(), it.value());
        }
        m_params.insert(KeyLastSourceName, sourceName);
        m_params.insert(KeySourceName, sourceName);
        // Edit mode is entered only for a camera source; other source types leave the dialog in
        // create mode.
        m_params.insert(KeyEditMode, true);
    }
    // The record is freed for any type once the lookup has succeeded.
    service->deleteSourceSetting(type, record);
}

void CameraSelectorDialog::open(const QString &sourceName)
{
    // Tells the destructor that finishSelection still has to run if no answer comes.
    m_opened = true;
    LMROBSService *service = engine();
    if (!sourceName.isEmpty()) {
        readSource(sourceName);
    }
    // The saved microphone becomes both the current and the restore value.
    const QString auxId = appContext()->appSettings()->value(QStringLiteral("Output/AuxID")).toString();
    m_params.insert(KeyAuxId, auxId);
    m_params.insert(lastKey(KeyAuxId), auxId);
    // Effects act on the current source: the one being edited, or the slot's.
    if (m_params.value(KeyEditMode).toBool()) {
        service->selectSource(sourceName);
    } else if (!m_params.value(KeyFixedSourceName).toString().isEmpty()) {
        service->selectSource(m_params.value(KeyFixedSourceName).toString());
    }
    listCameras();
    listMicrophones();
    // Without a camera nothing is picked; listCameras has already disabled OK.
    if (!hasCamera()) {
        return;
    }
    if (m_params.value(KeyEditMode).toBool()) {
        int index = -1;
        // A camera counts as the same only when both its id and its name match.
        for (int i = 0; i < m_cameras.count && i < LMR_MAX_LIST_ITEMS; ++i) {
            if (text(m_cameras.items[i].id) == m_params.value(QStringLiteral("cameraId")).toString() &&
                text(m_cameras.items[i].name) == m_params.value(QStringLiteral("cameraName")).toString()) {
                index = i;
                break;
            }
        }
        if (index >= 0) {
            {
                // Blocked so didCameraSelectionChanged does not update the source with the first
                // resolution.
                const QSignalBlocker blocker(ui->comboBoxCamera);
                ui->comboBoxCamera->setCurrentIndex(index);
            }
            fillResolutions(index, true);
            // Effects act at once only when the saved resolution is still offered; otherwise they
            // wait until one is picked.
            m_chosen = ui->comboBoxResolution->currentIndex() >= 0;
            showSavedEffects();
            return;
        }
        // The camera of the source is gone: show what is there without changing the source yet.
        showSavedEffects();
        // The source keeps its settings until the user picks a camera.
        const QSignalBlocker blocker(ui->comboBoxCamera);
        ui->comboBoxCamera->setCurrentIndex(-1);
        return;
    }
    // Going through -1 makes the change to 0 emit currentIndexChanged, which creates a source from
    // the first camera and its first resolution.
    ui->comboBoxCamera->setCurrentIndex(-1);
    ui->comboBoxCamera->setCurrentIndex(0);
}

void CameraSelectorDialog::listCameras()
{
    releaseList();
    // The engine fills m_cameras through the preview source; a negative result is treated as an
    // empty list.
    if (engine()->createCamSourceEx(previewSourceName(), &m_cameras, 1, -1) < 0) {
        m_cameras.count = 0;
    }
    const QSignalBlocker blocker(ui->comboBoxCamera);
    ui->comboBoxCamera->clear();
    // At most LMR_MAX_LIST_ITEMS entries are shown, whatever count the engine reports.
    for (int i = 0; i < m_cameras.count && i < LMR_MAX_LIST_ITEMS; ++i) {
        ui->comboBoxCamera->addItem(text(m_cameras.items[i].name));
    }
    ui->comboBoxCamera->setCurrentIndex(-1);
    // No camera: a clear sentence instead of empty lists (and nothing for OK to create).
    ui->labelNoCamera->setVisible(!hasCamera());
    ui->widgetSettings->setVisible(hasCamera());
    ui->buttonOK->setEnabled(hasCamera());
    adjustSize();
}

void CameraSelectorDialog::listMicrophones()
{
    LMROBSService *service = engine();
    LMRAudioDeviceList devices{};
    QString current;
    // current receives the id of the microphone in use now.
    service->getAuxDesktopInfo(&devices, &current, nullptr);
    // The microphone from m_params wins; without one the device in use is kept.
    const QString wanted =
        m_params.value(KeyAuxId).toString().isEmpty() ? current : m_params.value(KeyAuxId).toString();
    // Cancel goes back to the microphone in use now.
    if (m_params.value(lastKey(KeyAuxId)).toString().isEmpty()) {
        m_params.insert(lastKey(KeyAuxId), wanted);
    }
    int chosen = -1;
    {
        const QSignalBlocker blocker(ui->comboBoxMicrophone);
        ui->comboBoxMicrophone->clear();
        for (int i = 0; i < devices.auxCount && i < LMR_MAX_LIST_ITEMS; ++i) {
            const QString id = text(devices.aux[i].id);
            QString name = text(devices.aux[i].name);
            // The names "disabled" and "default", in any case, are shown translated; their ids are
            // kept as they are.
            if (name.compare(QLatin1String("disabled"), Qt::CaseInsensitive) == 0) {
                name = tr("Disabled");
            } else if (name.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
                name = tr("Default");
            }
            ui->comboBoxMicrophone->addItem(name, id);
            // The first device whose id matches is chosen; its index is set with signals blocked,
            // so no switch happens.
            if (chosen < 0 && id == wanted) {
                chosen = i;
            }
        }
        if (chosen >= 0) {
            ui->comboBoxMicrophone->setCurrentIndex(chosen);
            m_params.insert(KeyAuxId, wanted);
        }
    }
    // The device list is freed after its strings have been copied into the combo box.
    LMROBSService::freeDeviceList(&devices);
    // When the wanted device is missing, e.g. it was unplugged, the -1 then 0 steps emit a change
    // and switch to the first device.
    if (chosen < 0 && ui->comboBoxMicrophone->count() > 0) {
        ui->comboBoxMicrophone->setCurrentIndex(-1);
        ui->comboBoxMicrophone->setCurrentIndex(0);
    }
}

void CameraSelectorDialog::fillResolutions(int cameraIndex, bool matchParameters)
{
    // Blocked so clearing and refilling does not run didVideoInfoSelectionChanged.
    const QSignalBlocker blocker(ui->comboBoxResolution);
    ui->comboBoxResolution->clear();
    // An invalid camera index leaves the list empty.
    if (cameraIndex < 0 || cameraIndex >= m_cameras.count) {
        return;
    }
    const LMRCameraItem &camera = m_cameras.items[cameraIndex];
    int matched = -1;
    for (int i = 0; i < camera.resolutionCount && i < LMR_MAX_CAMERA_RESOLUTIONS; ++i) {
        const LMRCameraResolution &r = camera.resolutions[i];
        ui->comboBoxResolution->addItem(LMRCameraParams::resolutionText(r));
        // A saved resolution matches only when width, height, frame interval and format are all
        // equal; the first such entry wins.
        if (matched < 0 && matchParameters && r.width == m_params.value(QStringLiteral("resWidth")).toInt() &&
            r.height == m_params.value(QStringLiteral("resHeight")).toInt() &&
            r.frameInterval == m_params.value(QStringLiteral("fps")).toInt() &&
            r.format == m_params.value(QStringLiteral("format")).toInt()) {
            matched = i;
        }
    }
    // With no match, or matching off, -1 leaves no resolution chosen.
    ui->comboBoxResolution->setCurrentIndex(matched);
}

void CameraSelectorDialog::showSavedEffects()
{
    const QJsonObject slim = m_params.value(KeyFaceSlim).toObject();
    const QJsonObject white = m_params.value(KeyBeautyWhite).toObject();
    const int orientation = m_params.value(KeyOrientation).toInt();
    const int filter = m_params.value(KeyFilterId).toInt();
    // Signals are blocked so restoring the controls does not run the handlers, which would rewrite
    // m_params or send effects.
    const QSignalBlocker b1(ui->checkBoxFaceSlim), b2(ui->sliderFaceSlim), b3(ui->checkBoxBeatyWhite),
        b4(ui->sliderBeatyWhite), b5(ui->checkBoxHFlip), b6(ui->checkBoxVFlip), b7(ui->buttonGroup_Filters);
    ui->checkBoxFaceSlim->setChecked(slim.value(QStringLiteral("enabled")).toBool());
    ui->sliderFaceSlim->setEnabled(ui->checkBoxFaceSlim->isChecked());
    ui->sliderFaceSlim->setValue(slim.value(QStringLiteral("value")).toInt());
    // Shows the strength as, e.g., "+35".
    ui->labelFaceSlimValue->setText(QStringLiteral("+%1").arg(ui->sliderFaceSlim->value()));
    ui->checkBoxBeatyWhite->setChecked(white.value(QStringLiteral("enabled")).toBool());
    ui->sliderBeatyWhite->setEnabled(ui->checkBoxBeatyWhite->isChecked());
    ui->sliderBeatyWhite->setValue(white.value(QStringLiteral("value")).toInt());
    ui->labelBeautyWhiteValue->setText(QStringLiteral("+%1").arg(ui->sliderBeatyWhite->value()));
    ui->checkBoxHFlip->setChecked(LMRCameraParams::flipsHorizontally(orientation));
    ui->checkBoxVFlip->setChecked(LMRCameraParams::flipsVertically(orientation));
    // Filter id 0 unchecks every button.
    for (QAbstractButton *button : ui->buttonGroup_Filters->buttons()) {
        button->setChecked(ui->buttonGroup_Filters->id(button) == filter);
    }
}

void CameraSelectorDialog::didCameraSelectionChanged()
{
    const int index = ui->comboBoxCamera->currentIndex();
    // The -1 steps of the resets land here and are ignored.
    if (index < 0 || index >= m_cameras.count) {
        return;
    }
    m_params.insert(QStringLiteral("cameraId"), text(m_cameras.items[index].id));
    m_params.insert(QStringLiteral("cameraName"), text(m_cameras.items[index].name));
    // The first resolution is set silently and the handler called directly, so each camera change
    // makes exactly one source update.
    fillResolutions(index, false);
    if (ui->comboBoxResolution->count() > 0) {
        {
            const QSignalBlocker blocker(ui->comboBoxResolution);
            ui->comboBoxResolution->setCurrentIndex(0);
        }
        didVideoInfoSelectionChanged();
    }
}

void CameraSelectorDialog::didVideoInfoSelectionChanged()
{
    const int cameraIndex = ui->comboBoxCamera->currentIndex();
    const int index = ui->comboBoxResolution->currentIndex();
    // Also rejects a resolution index past the camera's list, e.g. during a refill.
    if (cameraIndex < 0 || cameraIndex >= m_cameras.count || index < 0 ||
        index >= m_cameras.items[cameraIndex].resolutionCount) {
        return;
    }
    const LMRCameraItem &camera = m_cameras.items[cameraIndex];
    const LMRCameraResolution &r = camera.resolutions[index];
    m_params.insert(QStringLiteral("resWidth"), int(r.width));
    m_params.insert(QStringLiteral("resHeight"), int(r.height));
    m_params.insert(QStringLiteral("fps"), int(r.frameInterval));
    m_params.insert(QStringLiteral("format"), int(r.format));

    LMROBSService *service = engine();
    const bool editing = m_params.value(KeyEditMode).toBool();
    // The last argument is true only when a new source is being created.
    LMRCameraRecord record(text(camera.id), text(camera.name), r.width, r.height, r.format, r.frameInterval,
                           !editing);
    if (editing) {
        // The source to change is selected first, because updateSourceSetting takes no name.
        service->selectSource(workingName());
        if (service->updateSourceSetting(LMR_SOURCE_CAMERA, record.record()) < 0) {
            emit failToCreateSource();
            return;
        }
    } else {
        const QString fixed = m_params.value(KeyFixedSourceName).toString();
        // Without a fixed name one is generated from the settings and the camera's name.
        const QString name =
            fixed.isEmpty()
                ? LMROBSService::makeSourceName(LMR_SOURCE_CAMERA, record.record(), text(camera.name))
                : fixed;
        if (service->createSource(LMR_SOURCE_CAMERA, name, record.record(), 1, m_fixed ? m_slot : -1) < 0) {
            emit failToCreateSource();
            return;
        }
        // From here on the dialog is in edit mode, so later picks update this same source and it
        // counts as the first source of this session.
        m_params.insert(KeySourceName, name);
        m_params.insert(KeyFirstSourceName, name);
        m_params.insert(KeyEditMode, true);
        m_params.insert(QStringLiteral("boundType"), int(LMR_BOUND_FREE));
        m_chosen = true;
        // A new source has none of the effects chosen so far.
        applyEffects(false);
        return;
    }
    // The first edit-mode pick after open() does not send face slim; later picks do.
    const bool first = !m_chosen;
    m_chosen = true;
    // The face slim size follows the width.
    if (!first) {
        applyFaceSlim();
    }
}

void CameraSelectorDialog::didAuxSelectionChanged()
{
    const QString id = ui->comboBoxMicrophone->currentData().toString();
    if (ui->comboBoxMicrophone->currentIndex() < 0) {
        return;
    }
    engine()->switchAux(id);
    m_params.insert(KeyAuxId, id);
}

void CameraSelectorDialog::applyFaceSlim()
{
    const QJsonObject slim = m_params.value(KeyFaceSlim).toObject();
    LMRScaleFilterSettings scale{};
    // The scale text is derived from the face slim strength, the slider range and the frame size,
    // so it must be sent again when the resolution changes.
    const QByteArray resolution =
        LMRCameraParams::faceSlimResolution(strength(slim), ui->sliderFaceSlim->minimum(),
                                            ui->sliderFaceSlim->maximum(),
                                            m_params.value(QStringLiteral("resWidth")).toInt(),
                                            m_params.value(QStringLiteral("resHeight")).toInt())
            .toLatin1();
    // qstrncpy truncates to the fixed buffer and always ends it with a NUL.
    qstrncpy(scale.resolution, resolution.constData(), sizeof scale.resolution);
    engine()->updateFilterSetting(LMR_FILTER_SCALE, QStringLiteral("scale"), &scale);
}

void CameraSelectorDialog::applyBeautyWhite()
{
    // A switched-off slider sends strength 0.
    engine()->setBeautyWhite(strength(m_params.value(KeyBeautyWhite).toObject()));
}

void CameraSelectorDialog::applyFlip()
{
    LMROBSService *service = engine();
    const int orientation = m_params.value(KeyOrientation).toInt();
    // Flips are applied with the keep-aspect bound, which didCheckedFlip records.
    service->setBoundType(LMR_BOUND_KEEP_ASPECT);
    // Flips are reset first, so unticking a flip removes it.
    service->resetFlip();
    if (LMRCameraParams::flipsHorizontally(orientation)) {
        service->flipHorizontal();
    }
    if (LMRCameraParams::flipsVertically(orientation)) {
        service->flipVertical();
    }
}

void CameraSelectorDialog::applyEffects(bool lastValues)
{
    // When restoring, each effect is read from its last-key instead.
    auto key = [lastValues](const QString &k) { return lastValues ? lastKey(k) : k; };
    const QJsonObject current = m_params;
    if (lastValues) {
        // The senders read the current keys: borrow them for the restore.
        for (const QString &k : {KeyFaceSlim, KeyBeautyWhite, KeyOrientation, KeyFilterId,
                                 QStringLiteral("resWidth"), QStringLiteral("resHeight")}) {
            m_params.insert(k, current.value(key(k)));
        }
    }
    // The colour preset is always sent; id 0 means no filter.
    engine()->applyColorPreset(m_params.value(KeyFilterId).toInt());
    applyBeautyWhite();
    applyFaceSlim();
    // A new unflipped source skips flipping; a restore always runs it, so flips go back to the
    // saved state, even to none.
    if (m_params.value(KeyOrientation).toInt() != 0 || lastValues) {
        applyFlip();
    }
    if (lastValues) {
        // The borrowed values are dropped and the dialog's own choices return.
        m_params = current;
    }
}

void CameraSelectorDialog::didChangedFaceSlim(int value)
{
    ui->labelFaceSlimValue->setText(QStringLiteral("+%1").arg(value));
    // E.g. value 35 with the box ticked stores {"value":35,"enabled":true}.
    m_params.insert(KeyFaceSlim, LMRCameraParams::sliderState(value, ui->checkBoxFaceSlim->isChecked()));
    // Before a source exists only m_params changes; applyEffects sends it when the source is
    // created.
    if (m_chosen) {
        applyFaceSlim();
    }
}

void CameraSelectorDialog::didCheckedFaceSlim(bool checked)
{
    ui->sliderFaceSlim->setEnabled(checked);
    m_params.insert(KeyFaceSlim, LMRCameraParams::sliderState(ui->sliderFaceSlim->value(), checked));
    if (m_chosen) {
        applyFaceSlim();
    }
}

void CameraSelectorDialog::didChangedBeatyWhite(int value)
{
    ui->labelBeautyWhiteValue->setText(QStringLiteral("+%1").arg(value));
    m_params.insert(KeyBeautyWhite, LMRCameraParams::sliderState(value, ui->checkBoxBeatyWhite->isChecked()));
    if (m_chosen) {
        // Sent only once a source exists, like face slim.
        applyBeautyWhite();
    }
}

void CameraSelectorDialog::didCheckedBeatyWhite(bool checked)
{
    ui->sliderBeatyWhite->setEnabled(checked);
    m_params.insert(KeyBeautyWhite, LMRCameraParams::sliderState(ui->sliderBeatyWhite->value(), checked));
    if (m_chosen) {
        applyBeautyWhite();
    }
}

void CameraSelectorDialog::didCheckedFilter(QAbstractButton *button)
{
    if (!m_chosen) {
        // Nothing to filter yet: the click is undone.
        const QSignalBlocker blocker(button);
        button->setChecked(!button->isChecked());
        return;
    }
    // The clicked button's id if it is now checked, else 0: with 3 chosen, clicking 5 gives 5, and
    // clicking 5 again gives 0.
    const int id = button->isChecked() ? ui->buttonGroup_Filters->id(button) : 0;
    // The group is not exclusive, so the other buttons are unchecked by hand, without signals.
    for (QAbstractButton *other : ui->buttonGroup_Filters->buttons()) {
        if (other != button) {
            const QSignalBlocker blocker(other);
            other->setChecked(false);
        }
    }
    engine()->applyColorPreset(id);
    m_params.insert(KeyFilterId, id);
}

void CameraSelectorDialog::didCheckedFlip()
{
    // Both boxes together give one orientation value, the one saved under "orientation".
    m_params.insert(KeyOrientation, LMRCameraParams::orientation(ui->checkBoxHFlip->isChecked(),
                                                                 ui->checkBoxVFlip->isChecked()));
    if (m_chosen) {
        applyFlip();
        // The keep-aspect bound is recorded only when the flip was actually applied.
        m_params.insert(QStringLiteral("boundType"), int(LMR_BOUND_KEEP_ASPECT));
    }
}

void CameraSelectorDialog::didFailedCreateSource()
{
    LMRAlertDialog::alert(this, tr("Tips"), tr("Failed to add camera. Please select another."));
}

void CameraSelectorDialog::saveEffects(const QString &sourceName)
{
    QSettings *extras = appContext()->sourceSettings();
    // The group is named after the source, and these are the keys readSource reads back.
    extras->beginGroup(sourceName);
    extras->setValue(QStringLiteral("orientation"), m_params.value(KeyOrientation).toInt());
    extras->setValue(QStringLiteral("faceslim"), sliderToText(m_params.value(KeyFaceSlim).toObject()));
    extras->setValue(QStringLiteral("beautyWhite"), sliderToText(m_params.value(KeyBeautyWhite).toObject()));
    extras->setValue(QStringLiteral("filter"), m_params.value(KeyFilterId).toInt());
    extras->endGroup();
    // Written to storage at once rather than left in memory.
    extras->sync();
}

void CameraSelectorDialog::didClickedOK()
{
    if (m_params.value(KeySourceName).toString().isEmpty()) {
        // No camera was put into the scene: nothing to keep.
        reject();
        return;
    }
    accept();
}

void CameraSelectorDialog::didClickedCancel()
{
    reject();
}

void CameraSelectorDialog::reject()
{
    QDialog::reject();
}

void CameraSelectorDialog::done(int result)
{
    // Runs finishSelection at most once; the destructor checks the same flag.
    if (!m_closed)
        finishSelection(result);
    QDialog::done(result);
}

void CameraSelectorDialog::finishSelection(int result)
{
    m_closed = true;
    LMROBSService *service = engine();
    // The list's preview source goes first, so what stays selected is the camera source.
    if (service->sourceExists(previewSourceName())) {
        service->selectSource(previewSourceName());
        service->removeCurrentSource();
    }
    // The list points into engine memory, so it is freed once the dialog's answer is known.
    releaseList();

    QSettings *extras = appContext()->sourceSettings();
    const QString name = m_params.value(KeySourceName).toString();
    const QString lastName = m_params.value(KeyLastSourceName).toString();
    const QString working = workingName();
    if (result == QDialog::Accepted) {
        // The working source's old settings group is dropped, and the source is renamed only when
        // its name differs from the one kept.
        if (!working.isEmpty()) {
            extras->remove(working);
            if (working != name) {
                service->renameSource(working, name);
            }
        }
        // The effects are saved under the final name, and the source gets the output volume.
        saveEffects(name);
        service->selectSource(name);
        service->setSourceVolLevel(name, appContext()->outputVolume());
        // The chosen microphone becomes the saved default.
        appContext()->appSettings()->setValue(QStringLiteral("Output/AuxID"),
                                              m_params.value(KeyAuxId).toString());
    } else {
        const QString lastAux = m_params.value(lastKey(KeyAuxId)).toString();
        // The microphone is switched back only if it was changed and an earlier one is known.
        if (m_params.value(KeyAuxId).toString() != lastAux && !lastAux.isEmpty()) {
            service->switchAux(lastAux);
        }
        // An existing source was edited: its camera settings, effects and bound type are put back.
        if (!lastName.isEmpty()) {
            service->selectSource(lastName);
            // Both last camera fields come only from readSource, so without them the settings are
            // not restored.
            if (!m_params.value(QStringLiteral("lastCameraId")).toString().isEmpty() &&
                !m_params.value(QStringLiteral("lastCameraName")).toString().isEmpty()) {
                LMRCameraRecord record(m_params.value(QStringLiteral("lastCameraId")).toString(),
                                       m_params.value(QStringLiteral("lastCameraName")).toString(),
                                       m_params.value(QStringLiteral("lastResWidth")).toInt(),
                                       m_params.value(QStringLiteral("lastResHeight")).toInt(),
                                       m_params.value(QStringLiteral("lastFormat")).toInt(),
                                       m_params.value(QStringLiteral("lastFps")).toInt(), false);
                service->updateSourceSetting(LMR_SOURCE_CAMERA, record.record());
                applyEffects(true);
                const int lastBound = m_params.value(QStringLiteral("lastBoundType")).toInt();
                // A stored bound type of 0 or less is not sent.
                if (lastBound > 0) {
                    service->setBoundType(lastBound);
                }
            }
        } else if (!working.isEmpty()) {
            // A source created in this session is removed, by its slot in fixed mode or as the
            // current source otherwise, together with its settings group.
            if (m_fixed && m_slot >= 0) {
                service->removeSourceX(m_slot);
            } else {
                service->selectSource(working);
                service->removeCurrentSource();
            }
            extras->remove(working);
            extras->sync();
        }
    }
}
