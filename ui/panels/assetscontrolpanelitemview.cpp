/*
 * Builds one assets row in code: a stretching name label, elided in the middle to fit, and four
 * clickable labels. Each label's click is re-emitted as a signal carrying this view, so the panel
 * can look up the row it stands in. The show label's text is the only visibility state the row
 * keeps.
 */
#include "assetscontrolpanelitemview.h"

#include "qelabel.h"

#include <QHBoxLayout>

AssetsControlPanelItemView::AssetsControlPanelItemView(const QString &sourceName, QWidget *parent)
    : QWidget(parent), m_sourceName(sourceName)
{
    setObjectName(QStringLiteral("assetsItemView"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(RowHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 8, 0);
    layout->setSpacing(6);

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("labelName"));
    m_name->setToolTip(sourceName);
    // The Ignored policy lets the label shrink below its text width. elideName shortens the text
    // to fit instead.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_name, 1);

    auto *actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actionWidget"));
    auto *actionLayout = new QHBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(8);
    auto addAction = [&](const char *name, const QString &text) {
        auto *label = new QELabel(actions);
        label->setObjectName(QLatin1String(name));
        label->setText(text);
        label->setCursor(Qt::PointingHandCursor);
        actionLayout->addWidget(label);
        return label;
    };
    m_show = addAction("labelShow", QString());
    QELabel *up = addAction("labelUp", tr("Up"));
    QELabel *down = addAction("labelDown", tr("Down"));
    QELabel *remove = addAction("labelRemove", tr("Remove"));
    layout->addWidget(actions);

    connect(m_show, &QELabel::clicked, this, [this] { emit clickedVisibleButtonOnACPItemView(this); });
    connect(up, &QELabel::clicked, this, [this] { emit clickedOrderUpButtonOnACPItemView(this); });
    connect(down, &QELabel::clicked, this, [this] { emit clickedOrderDownButtonOnACPItemView(this); });
    connect(remove, &QELabel::clicked, this, [this] { emit clickedRemoveButtonOnACPItemView(this); });
    // Starts as shown. makeAssetsTile sets the source's real state right after construction.
    setSourceShown(true);
    elideName();
}

void AssetsControlPanelItemView::setSourceShown(bool shown)
{
    m_show->setText(shown ? tr("Hide") : tr("Show"));
}

bool AssetsControlPanelItemView::isSourceShown() const
{
    // Reads the state back from the text that setSourceShown wrote.
    return m_show->text() == tr("Hide");
}

void AssetsControlPanelItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elideName();
}

void AssetsControlPanelItemView::elideName()
{
    // Before the first layout the label's width may be tiny, so the 40-pixel floor still keeps
    // some of the name. resizeEvent redoes the elision at the real width.
    m_name->setText(
        m_name->fontMetrics().elidedText(m_sourceName, Qt::ElideMiddle, qMax(m_name->width(), 40)));
}
