/*
 * Draws one fixed-size topic tag, elided to fit, with a check mark that setSelected shows or hides
 * while switching the tag between the normal and selected color styles.
 */
#include "topicitemview.h"

#include <QHBoxLayout>
#include <QLabel>

const char *const TopicItemView::NormalStyle = "color:#666666;border-color:#DDDDDD";
const char *const TopicItemView::SelectedStyle = "color:#F9743A;border-color:#F9743A";

TopicItemView::TopicItemView(const QString &topic, QWidget *parent)
    : QWidget(parent), m_topic(topic), m_labelTag(new QLabel(this)), m_labelSelected(new QLabel(this))
{
    setObjectName(QStringLiteral("TopicItemView"));
    setFixedSize(ItemWidth, ItemHeight);
    m_labelTag->setObjectName(QStringLiteral("labelTag"));
    m_labelSelected->setObjectName(QStringLiteral("labelSelected"));
    // Topics can be long: the tag shows what fits and the whole text as its tip.
    m_labelTag->setText(m_labelTag->fontMetrics().elidedText(topic, Qt::ElideRight, ItemWidth - 40));
    m_labelTag->setToolTip(topic);
    m_labelTag->setAlignment(Qt::AlignCenter);
    m_labelSelected->setPixmap(QPixmap(QStringLiteral(":/assets/item_selected.png")));
    // The mark is scaled into a 16 by 16 box whatever the image size.
    m_labelSelected->setFixedSize(16, 16);
    m_labelSelected->setScaledContents(true);
    m_labelSelected->hide();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    row->addWidget(m_labelTag, 1);
    row->addWidget(m_labelSelected, 0, Qt::AlignRight | Qt::AlignTop);
    // Applies NormalStyle so the first look matches m_selected being false.
    setSelected(false);
}

void TopicItemView::setSelected(bool selected)
{
    m_selected = selected;
    m_labelSelected->setVisible(selected);
    m_labelTag->setStyleSheet(QLatin1String(selected ? SelectedStyle : NormalStyle));
}
