/*
 * Sets up the frameless, translucent dialog shared by the selectors and forwards its mouse events
 * to QENCHandler, whose drag area is the title bar.
 */
#include "selectorframe.h"

#include "lmrservices.h"
#include "qedialogs.h"
#include "qedropshadow.h"

LMRSelectorFrame::LMRSelectorFrame(const LMRWindowServices &services, QWidget *parent)
    : QDialog(parent), m_services(services)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    setTarget(this);
}

void LMRSelectorFrame::setUpFrame(const QString &sheetName, QWidget *titleBar)
{
    // The style sheet text comes from the ":/skin/" resource folder.
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/") + sheetName));
    setDragArea(titleBar);
}

void LMRSelectorFrame::mousePressEvent(QMouseEvent *event)
{
    // The handler sees each event first; QDialog still gets it afterwards.
    mousePress(event);
    QDialog::mousePressEvent(event);
}

void LMRSelectorFrame::mouseMoveEvent(QMouseEvent *event)
{
    mouseMove(event);
    QDialog::mouseMoveEvent(event);
}

void LMRSelectorFrame::mouseReleaseEvent(QMouseEvent *event)
{
    mouseRelease(event);
    QDialog::mouseReleaseEvent(event);
}
