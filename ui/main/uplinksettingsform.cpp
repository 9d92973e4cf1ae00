/*
 * Shows the adaptive switch and four fixed rows of destination widgets. setValues fills them,
 * destinations reads back the rows that have an address, and showProblem shows the message the
 * dialog gets from the store. Editing any address hides that message again.
 */
#include "uplinksettingsform.h"

#include "ui_uplinksettingsform.h"

UplinkSettingsForm::UplinkSettingsForm(QWidget *parent) : QWidget(parent), ui(new Ui::UplinkSettingsForm)
{
    ui->setupUi(this);
    for (const Row &row : rows())
        connect(row.address, &QLineEdit::textEdited, this, [this] { showProblem(QString()); });
}

UplinkSettingsForm::~UplinkSettingsForm()
{
    delete ui;
}

// Built anew from the generated widgets on each call; this order is the order in which rows are
// filled and read.
QVector<UplinkSettingsForm::Row> UplinkSettingsForm::rows() const
{
    return {{ui->checkBoxDestination1, ui->lineEditAddress1, ui->lineEditKey1},
            {ui->checkBoxDestination2, ui->lineEditAddress2, ui->lineEditKey2},
            {ui->checkBoxDestination3, ui->lineEditAddress3, ui->lineEditKey3},
            {ui->checkBoxDestination4, ui->lineEditAddress4, ui->lineEditKey4}};
}

void UplinkSettingsForm::setValues(bool adaptiveBitrate, const QVector<LMRDestinationEntry> &destinations)
{
    ui->checkBoxAdaptive->setChecked(adaptiveBitrate);
    const QVector<Row> all = rows();
    for (int i = 0; i < all.size(); ++i) {
        // value(i) gives a default entry past the list's end, so unused rows get empty texts and a
        // checked switch.
        const LMRDestinationEntry d = destinations.value(i);
        all[i].enabled->setChecked(i < destinations.size() ? d.enabled : true);
        all[i].address->setText(d.address);
        all[i].key->setText(d.key);
    }
    showProblem(QString());
}

bool UplinkSettingsForm::adaptiveBitrate() const
{
    return ui->checkBoxAdaptive->isChecked();
}

QVector<LMRDestinationEntry> UplinkSettingsForm::destinations() const
{
    QVector<LMRDestinationEntry> out;
    for (const Row &row : rows()) {
        // A row without an address is dropped even when it has a key. Rows 1 and 3 filled
        // therefore come back as two entries, row 3's second.
        if (row.address->text().trimmed().isEmpty())
            continue;
        LMRDestinationEntry d;
        d.address = row.address->text().trimmed();
        d.key = row.key->text().trimmed();
        d.enabled = row.enabled->isChecked();
        out << d;
    }
    return out;
}

void UplinkSettingsForm::showProblem(const QString &message)
{
    ui->labelProblem->setText(message);
    ui->labelProblem->setVisible(!message.isEmpty());
}

void UplinkSettingsForm::setLocked(bool locked)
{
    ui->checkBoxAdaptive->setEnabled(!locked);
    for (const Row &row : rows())
        for (QWidget *w : {static_cast<QWidget *>(row.enabled), static_cast<QWidget *>(row.address),
                           static_cast<QWidget *>(row.key)})
            w->setEnabled(!locked);
}
