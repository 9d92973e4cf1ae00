/*
 * Frameless dialog for the automatic configuration test. LMRAutoConfig's progress fills the bar,
 * and finishedTest switches to the result panel or the failure panel. Choosing an orientation
 * passes it on and accepts the dialog. Any closing cancels the test.
 */
#include "autoconfigdialog.h"

#include "lmrautoconfig.h"
#include "qedialogs.h"
#include "qedropshadow.h"
#include "ui_autoconfigdialog.h"

#include <QMouseEvent>

AutoConfigDialog::AutoConfigDialog(QWidget *parent, LMRAutoConfig *autoConfig)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::AutoConfigDialog),
      m_autoConfig(autoConfig ? autoConfig : new LMRAutoConfig(nullptr, nullptr, this))
{
    // Reparenting makes the dialog own the object in both cases, so even a caller's LMRAutoConfig
    // is deleted with the dialog.
    m_autoConfig->setParent(this);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/autoconfigdialog.qss")));
    qeApplyDropShadow(this);
    setTarget(this);
    // The mouse handlers at the end forward to mousePress, mouseMove and mouseRelease, which drag
    // this dialog by its title bar.
    setDragArea(ui->frameTitleBar);
    // Both result panels start hidden, so only the checking panel shows while the test runs.
    ui->widgetFail->hide();
    ui->widgetOK->hide();

    connect(ui->buttonClose, &QPushButton::clicked, this, &AutoConfigDialog::didClickedCloseButton);
    connect(ui->buttonRetry, &QPushButton::clicked, this, &AutoConfigDialog::didClickedRetryButton);
    connect(ui->buttonLandscape, &QPushButton::clicked, this, &AutoConfigDialog::didClickedLandscape);
    connect(ui->buttonPortrait, &QPushButton::clicked, this, &AutoConfigDialog::didClickedPortrait);
    connect(m_autoConfig, &LMRAutoConfig::testProgressChanged, this,
            &AutoConfigDialog::didChangedTestProgress);
    connect(m_autoConfig, &LMRAutoConfig::finishedTest, this, &AutoConfigDialog::didFinishedTest);
}

AutoConfigDialog::~AutoConfigDialog()
{
    delete ui;
}

LMRCDNChecker *AutoConfigDialog::checker() const
{
    return m_autoConfig->checker();
}

void AutoConfigDialog::didChangedTestProgress(int progress)
{
    ui->progressBar->setValue(progress);
}

void AutoConfigDialog::didFinishedTest(bool succeed, const QString &qualityLabel)
{
    ui->widgetChecking->hide();
    if (!succeed) {
        showFailure();
        return;
    }
    ui->labelStepName->setText(tr("Check finished"));
    // qualityLabel is the mode the test chose; it is placed in the text as given.
    ui->labelStepDesc->setText(tr("Auto config %1 mode, please select orientation").arg(qualityLabel));
    ui->widgetOK->show();
    ui->widgetFail->hide();
}

void AutoConfigDialog::didErrorTest()
{
    showFailure();
}

void AutoConfigDialog::showFailure()
{
    ui->widgetChecking->hide();
    ui->widgetOK->hide();
    ui->labelStepName->setText(tr("Check failed"));
    ui->labelStepDesc->setText(tr("Please check network connection and try again."));
    ui->widgetFail->show();
}

void AutoConfigDialog::didClickedRetryButton()
{
    // The new run's progress shows under the failure text until it ends.
    ui->progressBar->setValue(0);
    // The checking panel shows again, with the bar reset to 0 so the new run does not start from
    // the old figure.
    ui->widgetChecking->show();
    m_autoConfig->retry();
}

void AutoConfigDialog::didClickedCloseButton()
{
    reject();
}

void AutoConfigDialog::reject()
{
    // Escape, the close button and any other rejection come here, so the test is cancelled before
    // the dialog closes.
    m_autoConfig->cancel();
    QDialog::reject();
}

void AutoConfigDialog::didClickedLandscape()
{
    chooseOrientation(false);
}

void AutoConfigDialog::didClickedPortrait()
{
    chooseOrientation(true);
}

void AutoConfigDialog::chooseOrientation(bool portrait)
{
    // The orientation reaches LMRAutoConfig before accept, so it is set by the time the dialog's
    // result is seen.
    m_autoConfig->chooseOrientation(portrait);
    accept();
}

void AutoConfigDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    // The drag helper sees the event first; the base class still gets it afterwards.
    QDialog::mousePressEvent(event);
}

void AutoConfigDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void AutoConfigDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
