/*
 * Builds a margin-free horizontal layout that holds one close button with a pointing-hand cursor
 * and a "Delete" tooltip. Each click of the button is re-emitted as this widget's clickedClose
 * signal.
 */
#include "directorvideodeletewidget.h"

#include <QHBoxLayout>
#include <QPushButton>

DirectorVideoDeleteWidget::DirectorVideoDeleteWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DirectorVideoDeleteWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("buttonClose"));
    m_close->setToolTip(tr("Delete"));
    m_close->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &DirectorVideoDeleteWidget::clickedClose);
}
