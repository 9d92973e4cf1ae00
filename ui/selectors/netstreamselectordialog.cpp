/*
 * Lets the user type a network stream address and puts it into the scene through LMRMediaState,
 * which keeps the dialog's source in m_state. open() loads an existing source's address. accept()
 * checks the address with LMRStreamUrl, applies it, finishes the state and closes; reject() hands
 * the state to LMRMediaState::cancel. In fixed mode the slot goes to apply and cancel instead of
 * -1. A failed apply is reported through a queued signal, so the alert comes after accept() has
 * returned and the dialog stays open.
 */
#include "netstreamselectordialog.h"

#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "mediasourcestate.h"
#include "qetoast.h"
#include "selectorparams.h"
#include "ui_netstreamselectordialog.h"

int NetStreamSelectorDialog::run(const LMRWindowServices &services, QWidget *parent,
                                 const QString &sourceName, int slot, const QString &fixedName)
{
    NetStreamSelectorDialog dialog(services, parent);
    // Without a slot fixedName is ignored; with one, an empty fixedName still turns fixed mode on.
    if (slot >= 0) {
        dialog.setFixedSourceName(slot, fixedName);
    }
    dialog.open(sourceName);
    return dialog.exec();
}

NetStreamSelectorDialog::NetStreamSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::NetStreamSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Network Source"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("netstreamselectordialog.qss"), ui->frameTitleBar);
    ui->labelError->hide();
    m_state.insert(LMRMediaState::KeyEditMode, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &NetStreamSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &NetStreamSelectorDialog::didClickedCancel);
    // The title bar's close button goes through reject() as Cancel does, so closing the window
    // also undoes.
    connect(ui->buttonClose, &QPushButton::clicked, this, &NetStreamSelectorDialog::didClickedCancel);
    // Any edit hides the error left by a failed check.
    connect(ui->plainTextEditUrl, &QPlainTextEdit::textChanged, ui->labelError, &QWidget::hide);
    connect(this, &NetStreamSelectorDialog::failToCreateSource, this,
            &NetStreamSelectorDialog::didFailedCreateSource, Qt::QueuedConnection);
}

NetStreamSelectorDialog::~NetStreamSelectorDialog()
{
    delete ui;
}

void NetStreamSelectorDialog::setFixedSourceName(int slot, const QString &name)
{
    m_fixed = true;
    m_slot = slot;
    if (!name.isEmpty()) {
        m_state.insert(LMRMediaState::KeyFixedSourceName, name);
    }
}

void NetStreamSelectorDialog::open(const QString &sourceName)
{
    // The text box is filled only when openExisting reports the named source; otherwise it stays
    // empty.
    if (LMRMediaState::openExisting(engine(), m_state, sourceName, false)) {
        ui->plainTextEditUrl->setPlainText(m_state.value(LMRMediaState::inputKey(false)).toString());
    }
}

QString NetStreamSelectorDialog::errorText() const
{
    return ui->labelError->isHidden() ? QString() : ui->labelError->text();
}

void NetStreamSelectorDialog::showError(const QString &text)
{
    ui->labelError->setText(text);
    ui->labelError->show();
}

void NetStreamSelectorDialog::didClickedOK()
{
    accept();
}

void NetStreamSelectorDialog::accept()
{
    const QString typed = ui->plainTextEditUrl->toPlainText();
    if (!LMRStreamUrl::isValid(typed)) {
        showError(tr("Please input valid stream url."));
        return;
    }
    const QString url = LMRStreamUrl::forEngine(typed);
    // A failed apply keeps the dialog open with the address as typed.
    if (LMRMediaState::apply(engine(), m_state, url, false, url, m_fixed ? m_slot : -1) ==
        LMRMediaState::Failed) {
        emit failToCreateSource();
        return;
    }
    LMRMediaState::finish(engine(), m_state);
    // The new source plays at the application's output volume.
    engine()->setSourceVolLevel(sourceName(), appContext()->outputVolume());
    QEToast::showToast(
        QStringLiteral("正在导入...<br/>若长时间无直播画面显示，<br/>请检查源流是否正常或流地址是否正确"),
        parentWidget(), 500);
    QDialog::accept();
}

void NetStreamSelectorDialog::didClickedCancel()
{
    reject();
}

void NetStreamSelectorDialog::reject()
{
    LMRMediaState::cancel(engine(), m_state, false, m_fixed ? m_slot : -1);
    QDialog::reject();
}

void NetStreamSelectorDialog::didFailedCreateSource()
{
    LMRAlertDialog::alert(this, tr("Tips"), tr("Failed to add netstream. Please select another."));
}
