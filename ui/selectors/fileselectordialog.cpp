/*
 * Runs the video file selector. open() either loads an existing source into m_state through
 * LMRMediaState or asks for a file straight away. Every accepted file goes through applyFile,
 * which puts it into the scene at once. m_state is handed to every LMRMediaState call:
 * openExisting fills it, apply updates it, finish keeps it on Save, and cancel works from it on
 * every other way of closing. In fixed mode each apply and cancel call gets the slot index,
 * otherwise -1.
 */
#include "fileselectordialog.h"

#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "mediasourcestate.h"
#include "selectorchoosers.h"
#include "selectorrecords.h"
#include "ui_fileselectordialog.h"

#include <QFileInfo>

namespace {

const QString KeyFilePath = QStringLiteral("filePath");
const QString KeyLastFilePath = QStringLiteral("lastFilePath");

} // namespace

int FileSelectorDialog::run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName,
                            int slot, const QString &fixedName)
{
    // The slot must be set before open(), because open() already creates the source when a new
    // file is chosen.
    FileSelectorDialog dialog(services, parent);
    if (slot >= 0) {
        dialog.setFixedSourceName(slot, fixedName);
    }
    // exec() only runs when open() succeeded, so a cancelled first choice shows nothing at all.
    if (!dialog.open(sourceName)) {
        return NotShown;
    }
    return dialog.exec();
}

FileSelectorDialog::FileSelectorDialog(const LMRWindowServices &services, QWidget *parent)
    : LMRSelectorFrame(services, parent), ui(new Ui::FileSelectorDialog)
{
    ui->setupUi(this);
    setWindowTitle(tr("Select Video File"));
    ui->labelTitle->setText(windowTitle());
    setUpFrame(QStringLiteral("fileselectordialog.qss"), ui->frameTitleBar);
    m_state.insert(LMRMediaState::KeyEditMode, false);

    connect(ui->buttonOK, &QPushButton::clicked, this, &FileSelectorDialog::didClickedOK);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &FileSelectorDialog::didClickedCancel);
    connect(ui->buttonClose, &QPushButton::clicked, this, &FileSelectorDialog::didClickedCancel);
    connect(ui->buttonExplore, &QPushButton::clicked, this, &FileSelectorDialog::didClickedExplore);
    // Queued: the alert must not open inside the engine call that failed.
    connect(this, &FileSelectorDialog::failToCreateSource, this, &FileSelectorDialog::didFailedCreateSource,
            Qt::QueuedConnection);
}

FileSelectorDialog::~FileSelectorDialog()
{
    delete ui;
}

void FileSelectorDialog::setFixedSourceName(int slot, const QString &name)
{
    m_fixed = true;
    m_slot = slot;
    // An empty name keeps the slot but leaves the fixed-name key out of m_state, rather than
    // storing an empty value.
    if (!name.isEmpty()) {
        m_state.insert(LMRMediaState::KeyFixedSourceName, name);
    }
}

bool FileSelectorDialog::open(const QString &sourceName)
{
    // If sourceName is a source that openExisting can read, the dialog shows its current file and
    // opens no chooser. For an empty name or an unreadable source, a file must be picked before
    // the dialog appears.
    if (LMRMediaState::openExisting(engine(), m_state, sourceName, true)) {
        ui->lineEditFilePath->setText(m_state.value(KeyFilePath).toString());
        return true;
    }
    QString path;
    if (!chooseFile(path)) {
        return false;
    }
    // The dialog is shown even if applying fails. The queued alert appears once exec() runs the
    // event loop, and the user can then pick another file with Explore.
    applyFile(path);
    return true;
}

bool FileSelectorDialog::chooseFile(QString &path)
{
    return LMRSelectorChoosers::chooseFileOfKind(LMRFileChoice::Media, tr("Select Video File"),
                                                 appContext() ? appContext()->appSettings() : nullptr, path);
}

bool FileSelectorDialog::applyFile(const QString &path)
{
    // This check runs before any engine call, so an empty path, a folder or a missing file never
    // reaches LMRMediaState.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        emit failToCreateSource();
        return false;
    }
    const LMRMediaState::Apply result = LMRMediaState::apply(
        engine(), m_state, path, true, QFileInfo(path).fileName(), m_fixed ? m_slot : -1);
    // Only Failed counts as an error; any other result updates the path shown.
    if (result == LMRMediaState::Failed) {
        emit failToCreateSource();
        return false;
    }
    ui->lineEditFilePath->setText(path);
    return true;
}

void FileSelectorDialog::didClickedExplore()
{
    QString path;
    if (chooseFile(path)) {
        // The result is not needed here: a failure has already raised the alert, and the field
        // keeps showing the previous path.
        applyFile(path);
    }
}

void FileSelectorDialog::didFailedCreateSource()
{
    LMRAlertDialog::alert(this, tr("Tips"), tr("Failed to add file. Please select another."));
}

void FileSelectorDialog::didClickedOK()
{
    // QDialog::reject is called directly so that this class's reject, and with it
    // LMRMediaState::cancel, is skipped.
    if (sourceName().isEmpty()) {
        // No file was put into the scene: nothing to keep.
        QDialog::reject();
        return;
    }
    // finish runs first because the volume is set on sourceName(), which is only the final name
    // once finish has run.
    LMRMediaState::finish(engine(), m_state);
    engine()->setSourceVolLevel(sourceName(), appContext()->outputVolume());
    accept();
}

void FileSelectorDialog::didClickedCancel()
{
    reject();
}

void FileSelectorDialog::reject()
{
    // Cancel, the close button and Escape all end here, so every way of closing without Save
    // restores or removes the source.
    LMRMediaState::cancel(engine(), m_state, true, m_fixed ? m_slot : -1);
    QDialog::reject();
}
