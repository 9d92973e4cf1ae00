/*
 * Builds one row of the course list: the title and start time stacked on the left and a checkable
 * round button on the right. A click on the button is forwarded as a signal that carries the row
 * itself, so the list's owner can find the row's position. setCourse fills the labels, and
 * setSelected and isSelected read or set the button's check.
 */
#include "courseitemview.h"

#include "livecreateparams.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CourseItemView::CourseItemView(QWidget *parent)
    : QWidget(parent), m_labelTitle(new QLabel(this)), m_labelTime(new QLabel(this)),
      m_buttonSelected(new QPushButton(this))
{
    setObjectName(QStringLiteral("CourseItemView"));
    // The object names are what the style sheet selects on; WA_StyledBackground lets its
    // background rule paint this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    m_labelTitle->setObjectName(QStringLiteral("labelCourseTitle"));
    m_labelTime->setObjectName(QStringLiteral("labelCourseTime"));
    m_buttonSelected->setObjectName(QStringLiteral("buttonSelected"));
    m_buttonSelected->setCheckable(true);
    m_buttonSelected->setFixedSize(18, 18);
    m_buttonSelected->setCursor(Qt::PointingHandCursor);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(m_labelTitle);
    texts->addWidget(m_labelTime);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->addLayout(texts, 1);
    row->addWidget(m_buttonSelected);
    // The height is fixed at RowHeight, the same height the owner gives the list item's size hint.
    setFixedHeight(RowHeight);

    connect(m_buttonSelected, &QPushButton::clicked, this, &CourseItemView::didClickedSelectedButton);
}

void CourseItemView::setCourse(const QJsonObject &course)
{
    m_course = course;
    m_labelTitle->setText(course.value(QStringLiteral("title")).toString());
    m_labelTime->setText(tr("Start datetime:") +
                         LiveCreateParams::valueText(course.value(QStringLiteral("period_start_time"))));
}

void CourseItemView::setSelected(bool selected)
{
    // setChecked does not emit clicked, so marking a row here never triggers a selection.
    m_buttonSelected->setChecked(selected);
}

bool CourseItemView::isSelected() const
{
    return m_buttonSelected->isChecked();
}

void CourseItemView::didClickedSelectedButton()
{
    // Emitted whether the click checked or unchecked the button; the receiver decides what the
    // click means.
    emit clickedSelectedButtonOnCItemView(this);
}
