/*
 * Builds a frameless top-level window from the Ui form, with a title label, a close button and a
 * web view. openPage can retitle it for console mode, then loads the address. Mouse events go to
 * the QENCHandler base, targeted at this window, before default handling.
 */
#include "lumessage.h"

#include "luwebview.h"
#include "ui_lumessage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

LuMessage::LuMessage(QWidget *parent) : QWidget(parent), ui(new Ui::LuMessage)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    ui->setupUi(this);
    // Copies the label text set by the form into the window title.
    setWindowTitle(ui->labelTitle->text());
    setTarget(this);
    connect(ui->buttonClose, SIGNAL(clicked()), this, SLOT(didClickedButtonClose()));
}

LuMessage::~LuMessage()
{
    delete ui;
}

void LuMessage::openPage(const QUrl &address, bool console)
{
    if (console) {
        ui->labelTitle->setText(tr("控制面板"));
        setWindowTitle(ui->labelTitle->text());
        // primaryScreen can return null, so the size cap applies only when a screen exists.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setMaximumSize(screen->availableSize());
    }
    ui->webEngineView->load(address);
}

LuWebView *LuMessage::webView() const
{
    return ui->webEngineView;
}

QString LuMessage::title() const
{
    return ui->labelTitle->text();
}

void LuMessage::didClickedButtonClose()
{
    // Closes the web view first, then the window.
    ui->webEngineView->close();
    close();
}

void LuMessage::mousePressEvent(QMouseEvent *event)
{
    mousePress(event);
    QWidget::mousePressEvent(event);
}

void LuMessage::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QWidget::mouseMoveEvent(event);
}

void LuMessage::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QWidget::mouseReleaseEvent(event);
}
