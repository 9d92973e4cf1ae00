/*
 * Adds or keeps the one phone mirroring source, always named "[手机投屏]". The dialog shows the host
 * name and the push address built from the current LAN address. open only looks up an existing
 * mobile source and selects it; nothing is created or changed in the engine until OK. accept then
 * updates that source or creates it with the output frame rate. reject only closes.
 */
#include "mobileselectordialog.h"

#include "lmrobsservice.h"
#include "lmrservices.h"
#include "selectorparams.h"
#include "selectorrecords.h"
#include "ui_mobileselectordialog.h"

#include <QHostInfo>
#include <QPixmap>

namespace {

const QString KeyEditMode = QStringLiteral("editMode");
const QString KeySourceName = QStringLiteral("sourceName");
const QString KeyLastSourceName = QStringLiteral("lastSourceName");

} // namespace

QString MobileSelectorDialog::fixedSourceName()
{
    // Used as is, without translation, in both create and select.
    return QStringLiteral("[手机投屏]");
}

int MobileSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName)
{
    MobileSelectorDialog dialog(services, parent);
    // open has no failure case, so the dialog is always shown.
    dialog.open(sourceName);
    return dialog.exec();
}

MobileSelectorDialog::MobileSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::MobileSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Select Mobile Device"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("mobileselectordialog.qss"), ui->frameTitleBar);
    const QPixmap icon(QStringLiteral(":/assets/icon_mobile.png"));
    // The icon is small: a whole-number enlargement without smoothing keeps its edges sharp.
    const int factor = qMax(1, ui->labelMobileIcon->minimumWidth() / qMax(1, icon.width()));
    ui->labelMobileIcon->setPixmap(
        icon.scaled(icon.size() * factor, Qt::KeepAspectRatio, Qt::FastTransformation));
    ui->labelDeviceName->setText(tr("Current device name: ") + QHostInfo::localHostName());
    // Without a LAN address the field shows a message instead, and pushAddress returns that
    // message.
    const QString lan = LMRMobileReceiver::currentLanAddress();
    ui->lineEditPushUrl->setText(lan.isEmpty() ? tr("No network connection found.")
                                               : LMRMobileReceiver::pushUrl(lan));
    m_state.insert(KeyEditMode, false);
    // Sized after the texts are set, so their lengths are counted.
    adjustSize();

    connect(ui->buttonOK, &QPushButton::clicked, this, &MobileSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &MobileSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &MobileSelectorDialog::didClickedCancel);
}

MobileSelectorDialog::~MobileSelectorDialog()
{
    delete ui;
}

QString MobileSelectorDialog::pushAddress() const
{
    return ui->lineEditPushUrl->text();
}

void MobileSelectorDialog::open(const QString &sourceName)
{
    // No name means add mode, which was set in the constructor.
    if (sourceName.isEmpty()) {
        return;
    }
    LMROBSService *service = engine();
    int type = -1;
    void *record = nullptr;
    if (service->getSourceSettingByName(sourceName, &type, &record)) {
        // Only a mobile source turns on edit mode, but the record is freed whatever its type.
        if (type == LMR_SOURCE_MOBILE) {
            m_state.insert(KeyLastSourceName, sourceName);
            m_state.insert(KeySourceName, sourceName);
            m_state.insert(KeyEditMode, true);
        }
        service->deleteSourceSetting(type, record);
    }
    if (m_state.value(KeyEditMode).toBool()) {
        service->selectSource(sourceName);
    }
}

void MobileSelectorDialog::didClickedOK()
{
    accept();
}

void MobileSelectorDialog::accept()
{
    LMROBSService *service = engine();
    int fps = 0;
    // fps starts at 0; that is the value the record gets if outputResolution does not set it.
    appContext()->outputResolution(nullptr, &fps);
    const bool editing = m_state.value(KeyEditMode).toBool();
    LMRMobileRecord mobile(fps, !editing);
    // The name is always the fixed one, so an edited source is selected by that name, not by the
    // name passed to open.
    const QString name = fixedSourceName();
    m_state.insert(KeySourceName, name);
    if (editing) {
        service->selectSource(name);
        service->updateSourceSetting(LMR_SOURCE_MOBILE, mobile.record());
    } else {
        // Edit mode records whether creation succeeded; the dialog is accepted either way.
        m_state.insert(KeyEditMode,
                       service->createSource(LMR_SOURCE_MOBILE, name, mobile.record(), 1, -1) >= 0);
    }
    QDialog::accept();
}

void MobileSelectorDialog::didClickedCancel()
{
    reject();
}

void MobileSelectorDialog::reject()
{
    // Nothing reaches the engine before Save.
    QDialog::reject();
}
