/*
 * Edits an AdvancedPushForm. Construction fills the fields from the stored "OutputAdv" values,
 * falling back to the engine's current output profile. OK checks the form, shows the first problem
 * in the tips label and stays open, or else saves, builds the broadcast, asks the app context to
 * apply the advanced output and accepts. Mouse press, move and release are forwarded to the
 * helpers configured with setTarget and setDragArea before the base handlers run.
 */
#include "airadvanceconfigdialog.h"

#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrusercontext.h"
#include "qedialogs.h"
#include "ui_airadvanceconfigdialog.h"

#include <QSettings>

AirAdvanceConfigDialog::AirAdvanceConfigDialog(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), ui(new Ui::AirAdvanceConfigDialog), m_services(services)
{
    // The window has no frame and a translucent background, so the loaded style sheet supplies the
    // whole visible window.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/airadvanceconfigdialog.qss")));
    ui->setupUi(this);
    // This runs after setupUi, because the title bar passed to setDragArea only exists once the
    // form is built.
    setTarget(this);
    setDragArea(ui->frameTitleBar);
    // The tips label stays hidden until didClickedOK finds a problem.
    ui->labelTips->hide();

    // These are string-based connections, so didClickedOK and didClickedCancel must be declared as
    // slots or the connection fails at run time.
    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(didClickedOK()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));

    LMRAppContext *app = m_services.context;
    // Without a context or app settings, the engine's profile alone fills the form.
    if (app && app->appSettings())
        setForm(AdvancedPushForm::load(*app->appSettings(), engineDefaults()));
    else
        setForm(engineDefaults());
}

AirAdvanceConfigDialog::~AirAdvanceConfigDialog()
{
    delete ui;
}

AdvancedPushForm AirAdvanceConfigDialog::engineDefaults() const
{
    const LMROutputProfileCopy &output = m_services.engine->outputProfile();
    // Before the engine got a profile there is nothing to offer: the fields stay empty.
    auto number = [](int value) { return value > 0 ? QString::number(value) : QString(); };
    AdvancedPushForm form;
    form.videoBitrate = number(output.videoBitrate);
    form.frameRate = QString::fromLatin1(output.frameRate);
    // An interval of 0 is the engine's automatic one: show the frames it really puts between
    // keyframes, so that the form saves as it opens.
    const int keyframeSeconds =
        output.keyframeInterval > 0 ? output.keyframeInterval : LMR_AUTO_KEYFRAME_SECONDS;
    // For example, frame rate "30" with an interval of 2 seconds gives 60 frames, and "29.97"
    // gives 59.94, rounded to 60. A non-numeric frame rate reads as 0 and leaves the field empty.
    form.keyframeDistance = number(qRound(keyframeSeconds * form.frameRate.toDouble()));
    form.audioBitrate = number(output.audioBitrate);
    form.audioSampleRate = number(output.audioSampleRate);
    form.audioChannels = number(output.audioChannels);
    // A resolution such as "1920*1080" gives 1920 and 1080; a missing part becomes 0.
    const QList<QByteArray> size = output.resolution.split('*');
    form.width = size.value(0).toInt();
    form.height = size.value(1).toInt();
    return form;
}

AdvancedPushForm AirAdvanceConfigDialog::form() const
{
    AdvancedPushForm form;
    form.rtmpUrl = ui->plainTextEditRTMP->toPlainText();
    form.streamKey = ui->lineEditStreamKey->text();
    form.videoBitrate = ui->lineEditVB->text();
    form.frameRate = ui->lineEditFPS->text();
    form.keyframeDistance = ui->lineEditGOP->text();
    form.audioBitrate = ui->lineEditAB->text();
    form.audioSampleRate = ui->lineEditSampleRate->text();
    form.audioChannels = ui->lineEditChannel->text();
    form.width = ui->spinBoxSizeWidth->value();
    form.height = ui->spinBoxSizeHeight->value();
    return form;
}

void AirAdvanceConfigDialog::setForm(const AdvancedPushForm &form)
{
    ui->plainTextEditRTMP->setPlainText(form.rtmpUrl);
    ui->lineEditStreamKey->setText(form.streamKey);
    ui->lineEditVB->setText(form.videoBitrate);
    ui->lineEditFPS->setText(form.frameRate);
    ui->lineEditGOP->setText(form.keyframeDistance);
    ui->lineEditAB->setText(form.audioBitrate);
    ui->lineEditSampleRate->setText(form.audioSampleRate);
    ui->lineEditChannel->setText(form.audioChannels);
    ui->spinBoxSizeWidth->setValue(form.width);
    ui->spinBoxSizeHeight->setValue(form.height);
}

QString AirAdvanceConfigDialog::tipsText() const
{
    // isVisibleTo checks the label relative to this dialog, so it works even while the dialog
    // itself is not shown; a hidden label yields an empty string.
    return ui->labelTips->isVisibleTo(this) ? ui->labelTips->text() : QString();
}

void AirAdvanceConfigDialog::didClickedOK()
{
    const AdvancedPushForm values = form();
    if (const char *problem = values.problem()) {
        // tr translates in this class's context, which matches the "AirAdvanceConfigDialog"
        // context the form marked its texts with.
        ui->labelTips->setText(tr(problem));
        ui->labelTips->show();
        return;
    }
    ui->labelTips->hide();
    LMRAppContext *app = m_services.context;
    // Only the encoder parameters are saved; the address and stream key live on only in
    // m_broadcast.
    if (app && app->appSettings())
        values.save(*app->appSettings());
    m_broadcast = values.broadcast();
    // applyAdvancedOutput runs after the save, so the new values are already in the settings when
    // it runs.
    if (app)
        app->applyAdvancedOutput();
    accept();
}

void AirAdvanceConfigDialog::didClickedCancel()
{
    reject();
}

void AirAdvanceConfigDialog::mousePressEvent(QMouseEvent *event)
{
    // The helper sees each press before QDialog's own handling; the move and release handlers
    // below follow the same order.
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void AirAdvanceConfigDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void AirAdvanceConfigDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
