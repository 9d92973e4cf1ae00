/*
 * Frameless modal message box with OK and an optional Cancel. run() builds one on the stack, sets
 * title, message and Cancel, and returns exec()'s result; alert() hides Cancel and confirm() shows
 * it. Mouse events go to the drag handlers, with the title bar as drag area, before QDialog sees
 * them.
 */
#include "lmralertdialog.h"

#include "qedropshadow.h"
#include "ui_lmralertdialog.h"

#include <QMouseEvent>
#include <QRegularExpression>

LMRAlertDialog::LMRAlertDialog(QWidget *parent) : QDialog(parent), ui(new Ui::LMRAlertDialog)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    setTarget(this);
    setDragArea(ui->frameTitleBar);
    connect(ui->buttonOK, SIGNAL(clicked()), this, SLOT(didClickedOK()));
    connect(ui->buttonCancel, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedCancel()));
}

LMRAlertDialog::~LMRAlertDialog()
{
    delete ui;
}

// OK returns Accepted; Cancel and the close button return Rejected, and the close button stays
// even when Cancel is hidden.
int LMRAlertDialog::run(QWidget *parent, const QString &title, const QString &text, bool withCancel)
{
    LMRAlertDialog dialog(parent);
    dialog.setTitle(title);
    dialog.setMessage(text);
    dialog.setCancelVisible(withCancel);
    return dialog.exec();
}

int LMRAlertDialog::alert(QWidget *parent, const QString &title, const QString &text)
{
    return run(parent, title, text, false);
}

int LMRAlertDialog::confirm(QWidget *parent, const QString &title, const QString &text)
{
    return run(parent, title, text, true);
}

void LMRAlertDialog::setTitle(const QString &title)
{
    // No title keeps the form's own (translated) one.
    if (!title.isEmpty())
        ui->labelTitle->setText(title);
}

QString LMRAlertDialog::title() const
{
    return ui->labelTitle->text();
}

void LMRAlertDialog::setMessage(const QString &text)
{
    // The program's texts mark line breaks as "<br/>"; everything else is shown as it stands, so a
    // platform message holding markup cannot restyle the dialog or pull in links and images.
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);
    // message() returns this original, with its "<br/>" marks still in it.
    m_message = text;
    QString shown = text;
    // Example: "a<BR />b" is shown as "a", a line break and "b", since the match ignores case and
    // allows spaces.
    shown.replace(lineBreak, QStringLiteral("\n"));
    ui->labelMsg->setText(shown);
}

QString LMRAlertDialog::message() const
{
    return m_message;
}

void LMRAlertDialog::setTipsIcon(bool shown)
{
    // Only showing sets the size and the image; hiding leaves both as they were.
    if (shown) {
        ui->labelIcon->setFixedSize(62, 62);
        ui->labelIcon->setStyleSheet(
            QStringLiteral("background: transparent; image:url(':/assets/popup_tips.png');"));
    }
    ui->labelIcon->setVisible(shown);
}

bool LMRAlertDialog::hasTipsIcon() const
{
    return !ui->labelIcon->isHidden();
}

void LMRAlertDialog::setCancelVisible(bool visible)
{
    // Kept apart from the button, whose isVisible() is false while the dialog itself is not shown.
    m_cancelVisible = visible;
    ui->buttonCancel->setVisible(visible);
}

bool LMRAlertDialog::isCancelVisible() const
{
    return m_cancelVisible;
}

QPushButton *LMRAlertDialog::buttonOK() const
{
    return ui->buttonOK;
}

QPushButton *LMRAlertDialog::buttonCancel() const
{
    return ui->buttonCancel;
}

QLabel *LMRAlertDialog::labelIcon() const
{
    return ui->labelIcon;
}

void LMRAlertDialog::didClickedOK()
{
    accept();
}

void LMRAlertDialog::didClickedCancel()
{
    reject();
}

void LMRAlertDialog::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void LMRAlertDialog::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void LMRAlertDialog::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
