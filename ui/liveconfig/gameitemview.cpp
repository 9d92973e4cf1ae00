/*
 * Builds one fixed-height picker row from a game's JSON: the "icon" address feeds a 36-pixel icon
 * label and the "title" a stretching text label, and the whole row passes mouse events through to
 * the list item beneath it.
 */
#include "gameitemview.h"

#include "qelabel.h"

#include <QHBoxLayout>
#include <QLabel>

GameItemView::GameItemView(const QJsonObject &game, QWidget *parent)
    : QWidget(parent), m_labelIcon(new QELabel(this)), m_labelTitle(new QLabel(this))
{
    setObjectName(QStringLiteral("GameItemView"));
    m_labelIcon->setObjectName(QStringLiteral("labelIcon"));
    m_labelTitle->setObjectName(QStringLiteral("labelTitle"));
    m_labelIcon->setFixedSize(36, 36);
    m_labelIcon->setAspectRatioMode(Qt::KeepAspectRatio);
    m_labelIcon->setImageAddress(game.value(QStringLiteral("icon")).toString());
    m_labelTitle->setText(game.value(QStringLiteral("title")).toString());
    // Clicks select the row underneath.
    m_labelIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    row->addWidget(m_labelIcon);
    row->addWidget(m_labelTitle, 1);
    // Equals the height the selector gives each list item; the 36-pixel icon plus the 6-pixel top
    // and bottom margins fills these 48 pixels exactly.
    setFixedHeight(RowHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
