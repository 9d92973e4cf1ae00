/*
 * Builds one text-panel row: an elided source name that stretches across the row, followed by the
 * show/hide, Edit and Remove buttons. Each button click is re-emitted as a signal that carries the
 * tile itself, so the panel can find its row. The show/hide state is kept only in the button's
 * text, and the name is re-elided whenever the tile is resized.
 */
#include "textcontrolpanelitemview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TextControlPanelItemView::TextControlPanelItemView(const QString &sourceName, QWidget *parent)
    : QWidget(parent), m_sourceName(sourceName)
{
    // The object names are the hooks the panel stylesheet uses for this tile and its parts.
    setObjectName(QStringLiteral("textItemView"));
    // Without this attribute a plain QWidget subclass does not paint a stylesheet background.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 8, 4);
    layout->setSpacing(6);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("labelName"));
    // The label shows an elided name, so the tooltip keeps the full one.
    m_name->setToolTip(sourceName);
    // Ignored width keeps a long name from widening the row; the label takes whatever width the
    // layout leaves it.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_visible = new QPushButton(this);
    m_visible->setObjectName(QStringLiteral("buttonVisible"));
    m_edit = new QPushButton(tr("Edit"), this);
    m_edit->setObjectName(QStringLiteral("buttonEdit"));
    m_remove = new QPushButton(tr("Remove"), this);
    m_remove->setObjectName(QStringLiteral("buttonRemove"));
    // Stretch 1 gives the name all the space the three buttons do not use.
    layout->addWidget(m_name, 1);
    for (QPushButton *button : {m_visible, m_edit, m_remove}) {
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
    }

    // The tile passes itself, not a row number, so the receiver can look up its current row even
    // after the list has changed.
    connect(m_visible, &QPushButton::clicked, this, [this] { emit clickedVisibleButtonOnTCPItemView(this); });
    connect(m_edit, &QPushButton::clicked, this, [this] { emit clickedEditButtonOnTCPItemView(this); });
    connect(m_remove, &QPushButton::clicked, this, [this] { emit clickedRemoveButtonOnTCPItemView(this); });
    // A new tile starts as "shown"; makeTile then sets the real state.
    setSourceShown(true);
    elideName();
}

void TextControlPanelItemView::setSourceShown(bool shown)
{
    m_visible->setText(shown ? tr("Hide") : tr("Show"));
}

bool TextControlPanelItemView::isSourceShown() const
{
    // The state is read back from the button text, so it only holds while setSourceShown is the
    // sole writer of that text.
    return m_visible->text() == tr("Hide");
}

void TextControlPanelItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label's width has just changed, so the name is cut again to fit it.
    elideName();
}

void TextControlPanelItemView::elideName()
{
    // The middle of the name is replaced, keeping its start and end; before layout the label may
    // be 0 wide, so at least 40 pixels are allowed, e.g. width 0 elides to 40.
    m_name->setText(
        m_name->fontMetrics().elidedText(m_sourceName, Qt::ElideMiddle, qMax(m_name->width(), 40)));
}
