/*
 * Builds the frameless settings dialog from its form, adds the uplink sub-form and a level meter
 * for each audio kind, and loads the stored output settings into the controls. Picking a device
 * switches the engine to it at once. OK checks the uplink, stores the form and device ids and has
 * the context apply them. Cancel, Close and any other reject switch the engine back to the stored
 * devices. While living, the video controls and the uplink form are locked, and only the devices
 * and microphone options can change.
 */
#include "settingdialog.h"

#include "audiodevicechoices.h"
#include "autoconfigdialog.h"
#include "lmrautoconfig.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "qedialogs.h"
#include "qedropshadow.h"
#include "qelevelmeter.h"
#include "ui_settingdialog.h"
#include "uplinksettings.h"
#include "uplinksettingsform.h"

#include <QMouseEvent>
#include <QSettings>

SettingDialog::SettingDialog(const LMRWindowServices &services, bool living, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::SettingDialog), m_services(services),
      m_living(living)
{
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    m_uplink = new UplinkSettingsForm(ui->frameForm);
    ui->layoutForm->addWidget(m_uplink);
    setWindowTitle(tr("Settings"));
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/settingdialog.qss")));
    // A chosen device shows that it hears something before going live.
    for (auto [layout, kind] :
         {std::pair{ui->layoutAux, int(LMR_LEVEL_AUX)}, {ui->layoutDesktop, int(LMR_LEVEL_DESKTOP)}}) {
        auto *meter = new QELevelMeter(ui->frameForm);
        meter->setObjectName(kind == LMR_LEVEL_AUX ? QStringLiteral("meterAux")
                                                   : QStringLiteral("meterDesktop"));
        layout->addWidget(meter);
        // The callback captures only the meter and shows each level it is given, including the
        // device's input peak and the mute state.
        m_services.engine->audioLevels()->watch(meter, kind, [meter](const LMRSignalLevel &l) {
            meter->setSignal(l.peak, l.rms, l.inputPeak, l.muted);
        });
    }
    qeApplyDropShadow(this);
    setTarget(this);
    setDragArea(ui->frameTitleBar);

    connect(ui->buttonOK, &QPushButton::clicked, this, &SettingDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &SettingDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &SettingDialog::didClickedCancel);
    connect(ui->buttonAutoCheck, &QPushButton::clicked, this, &SettingDialog::didClickedAutoCheckButton);
    connect(ui->buttonExplore, &QPushButton::clicked, this, &SettingDialog::didClickedExporeButton);
    // Index changes switch the engine's device at once; fillDeviceBox blocks these signals while
    // it fills, so only the user's picks reach the engine.
    connect(ui->comboBoxAux, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SettingDialog::didAuxSelectionChanged);
    connect(ui->comboBoxDesktop, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SettingDialog::didDesktopSelectionChanged);

    loadSettings();
}

SettingDialog::~SettingDialog()
{
    delete ui;
}

LMROutputSettingsForm::QualityLabels SettingDialog::qualityLabels() const
{
    // The same translated words are compared by load and written by store, so a stored quality is
    // recognised only under the same translation.
    return {tr("UHD"), tr("HD"), tr("SD")};
}

void SettingDialog::loadSettings()
{
    QSettings *settings = m_services.context->appSettings();
    // Without app settings the controls keep their form defaults and the device boxes stay
    // unfilled.
    if (!settings)
        return;
    const LMROutputSettingsForm form = LMROutputSettingsForm::load(*settings, qualityLabels());
    (form.quality == LMROutputSettingsForm::HD    ? ui->buttonHD
     : form.quality == LMROutputSettingsForm::UHD ? ui->buttonUHD
                                                  : ui->buttonSD)
        ->setChecked(true);
    ui->lineEdit->setText(form.savePath);
    (form.record ? ui->radioButtonSave : ui->radioButtonNotSave)->setChecked(true);
    (form.shape == LMROutputSettingsForm::Portrait916   ? ui->buttonPortrait916
     : form.shape == LMROutputSettingsForm::Landscape43 ? ui->buttonLandscape43
                                                        : ui->buttonLandscape169)
        ->setChecked(true);
    ui->checkBoxShareWB->setChecked(form.share);
    ui->checkBoxNoiseSuppression->setChecked(form.noiseSuppression);
    ui->checkBoxMutedMicHint->setChecked(form.mutedMicHint);
    ui->checkBoxSilentMicHint->setChecked(form.silentMicHint);
    const LMRUplinkSettings uplink(settings);
    m_uplink->setValues(uplink.adaptiveBitrate(), uplink.destinations());
    m_uplink->setLocked(m_living);

    // A running broadcast keeps its picture: only the devices may change.
    const QList<QWidget *> videoControls{ui->buttonUHD,         ui->buttonHD,           ui->buttonSD,
                                         ui->buttonPortrait916, ui->buttonLandscape169, ui->buttonLandscape43,
                                         ui->radioButtonSave,   ui->radioButtonNotSave, ui->lineEdit,
                                         ui->buttonExplore,     ui->buttonAutoCheck,    ui->checkBoxShareWB};
    // Auto check calls loadSettings again, which applies the same lock state as on opening.
    for (QWidget *control : videoControls)
        control->setEnabled(!m_living);

    fillDevices();
}

QString SettingDialog::storedDevice(const char *key) const
{
    return m_services.context->appSettings()->value(QLatin1String("Output/") + QLatin1String(key)).toString();
}

void SettingDialog::fillDevices()
{
    LMRAudioDeviceList list{};
    QString currentAux, currentDesktop;
    QVector<LMRDeviceChoice> aux, desktop;
    // A negative result leaves both lists empty, so each box gets only what withFixedChoices gives
    // for an empty list, and the no-devices label gives the reason.
    if (m_services.engine->getAuxDesktopInfo(&list, &currentAux, &currentDesktop) >= 0) {
        // The engine's counts are clamped to 0..LMR_MAX_LIST_ITEMS before indexing the arrays.
        for (int i = 0; i < qBound(0, int(list.auxCount), LMR_MAX_LIST_ITEMS); ++i)
            aux.append({QString::fromUtf8(list.aux[i].id), QString::fromUtf8(list.aux[i].name)});
        for (int i = 0; i < qBound(0, int(list.desktopCount), LMR_MAX_LIST_ITEMS); ++i)
            desktop.append({QString::fromUtf8(list.desktop[i].id), QString::fromUtf8(list.desktop[i].name)});
    }
    // Called whether or not the query succeeded; the list starts zeroed.
    LMROBSService::freeDeviceList(&list);
    const char *reason = LMRDeviceChoices::emptyReason(aux.isEmpty(), desktop.isEmpty());
    ui->labelNoDevices->setText(reason ? tr(reason) : QString());
    ui->labelNoDevices->setVisible(reason != nullptr);
    fillDeviceBox(ui->comboBoxAux, LMRDeviceChoices::withFixedChoices(aux), storedDevice("AuxID"));
    fillDeviceBox(ui->comboBoxDesktop, LMRDeviceChoices::withFixedChoices(desktop),
                  storedDevice("DesktopID"));
}

void SettingDialog::fillDeviceBox(QComboBox *box, const QVector<LMRDeviceChoice> &choices,
                                  const QString &storedId)
{
    // Filling is not a choice of the user: the engine keeps its device.
    const QSignalBlocker blocker(box);
    box->clear();
    QStringList ids;
    for (const LMRDeviceChoice &choice : choices) {
        box->addItem(deviceName(choice.id, choice.name), choice.id);
        ids << choice.id;
    }
    // Example: ids [a, b, c] with stored b select index 1; a stored z selects 2, the last item.
    box->setCurrentIndex(LMROutputSettingsForm::deviceIndex(ids, storedId));
}

QString SettingDialog::deviceName(const QString &id, const QString &name) const
{
    // The fixed ids disabled and default show translated words; a real device shows its own name.
    if (id == QLatin1String("disabled"))
        return tr("disabled");
    if (id == QLatin1String("default"))
        return tr("default");
    return name;
}

QString SettingDialog::selectedId(const QComboBox *box)
{
    // Empty when nothing is selected, and store then writes "disabled".
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

void SettingDialog::didAuxSelectionChanged(int index)
{
    // Index -1 (a cleared box) switches nothing.
    if (index >= 0)
        m_services.engine->switchAux(selectedId(ui->comboBoxAux));
}

void SettingDialog::didDesktopSelectionChanged(int index)
{
    if (index >= 0)
        m_services.engine->switchDesktopAudio(selectedId(ui->comboBoxDesktop));
}

void SettingDialog::didClickedOK()
{
    LMRAppContext *context = m_services.context;
    if (QSettings *settings = context->appSettings()) {
        // A destination that cannot be taken keeps the dialog open with everything as typed.
        if (!m_living) {
            const QString problem =
                LMRUplinkSettings(settings).store(m_uplink->adaptiveBitrate(), m_uplink->destinations());
            if (!problem.isEmpty()) {
                m_uplink->showProblem(problem);
                return;
            }
        }
        LMROutputSettingsForm form;
        form.quality = ui->buttonHD->isChecked()    ? LMROutputSettingsForm::HD
                       : ui->buttonUHD->isChecked() ? LMROutputSettingsForm::UHD
                                                    : LMROutputSettingsForm::SD;
        form.shape = ui->buttonPortrait916->isChecked()   ? LMROutputSettingsForm::Portrait916
                     : ui->buttonLandscape43->isChecked() ? LMROutputSettingsForm::Landscape43
                                                          : LMROutputSettingsForm::Landscape169;
        form.record = ui->radioButtonSave->isChecked();
        form.savePath = ui->lineEdit->text();
        form.share = ui->checkBoxShareWB->isChecked();
        form.noiseSuppression = ui->checkBoxNoiseSuppression->isChecked();
        form.mutedMicHint = ui->checkBoxMutedMicHint->isChecked();
        form.silentMicHint = ui->checkBoxSilentMicHint->isChecked();
        // The boxes' current picks are stored, so the devices tried in the dialog become the kept
        // ones and reject is not reached.
        form.store(*settings, qualityLabels(), selectedId(ui->comboBoxAux), selectedId(ui->comboBoxDesktop));
        context->applyOutputSettings(m_living);
    }
    // With no settings object nothing is stored, yet the dialog still closes as accepted.
    accept();
}

void SettingDialog::didClickedCancel()
{
    reject();
}

void SettingDialog::reject()
{
    // Undo the devices tried while the dialog was open.
    const QString aux = storedDevice("AuxID"), desktop = storedDevice("DesktopID");
    if (!aux.isEmpty())
        m_services.engine->switchAux(aux);
    if (!desktop.isEmpty())
        m_services.engine->switchDesktopAudio(desktop);
    QDialog::reject();
}

void SettingDialog::didClickedAutoCheckButton()
{
    {
        // The inner block destroys the AutoConfigDialog before loadSettings runs, so the reload
        // reads whatever the auto check stored.
        AutoConfigDialog dialog(new LMRAutoConfig(m_services.context, m_services.api), this);
        dialog.autoConfig()->start();
        dialog.exec();
    }
    // Reloading also refills both device boxes and reapplies the lock for a running broadcast.
    loadSettings();
}

void SettingDialog::didClickedExporeButton()
{
    QString path = ui->lineEdit->text();
    // The line edit changes only when the folder dialog is accepted.
    if (QEDialogs::openDirectory(tr("Choose the folder of recordings"), path) == QDialog::Accepted)
        ui->lineEdit->setText(path);
}

void SettingDialog::mousePressEvent(QMouseEvent *event)
{
    // Each mouse handler first feeds the drag helper that setTarget and setDragArea set up, then
    // lets QDialog handle the event.
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void SettingDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void SettingDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
