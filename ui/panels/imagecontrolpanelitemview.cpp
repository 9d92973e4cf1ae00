/*
 * Builds one image tile in code, in one of two shapes chosen by whether the source name is empty.
 * The add tile is a single tool button. A source tile is a thumbnail with a visibility button
 * above Edit and delete. Every click is re-emitted carrying this view. Members of the shape not
 * built stay null, so setSourceShown, isSourceShown and setCurrent check the shape before touching
 * buttons.
 */
#include "imagecontrolpanelitemview.h"

#include "qelabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

ImageControlPanelItemView::ImageControlPanelItemView(const QString &sourceName, const QString &imageFile,
                                                     QWidget *parent)
    : QWidget(parent), m_sourceName(sourceName)
{
    setObjectName(QStringLiteral("imageItemView"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(TileHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(8);

    // The add tile returns early: m_thumb, m_visible, m_edit and m_delete stay null, and none of
    // the later signals are connected.
    if (isAddTile()) {
        m_add = new QToolButton(this);
        m_add->setObjectName(QStringLiteral("toolButtonAdd"));
        m_add->setText(tr("Add Image"));
        m_add->setIcon(QIcon(QStringLiteral(":/assets/add_pic_1.png")));
        // The picture is the dashed tile itself: shown at its own size so it stays sharp.
        m_add->setIconSize(QSize(80, 60));
        m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_add->setCursor(Qt::PointingHandCursor);
        m_add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(m_add);
        connect(m_add, &QToolButton::clicked, this, [this] { emit clickedAddButtonOnICPItemView(this); });
        return;
    }

    m_thumb = new QELabel(this);
    m_thumb->setObjectName(QStringLiteral("labelThumb"));
    m_thumb->setFixedSize(96, 54);
    m_thumb->setAlignment(Qt::AlignCenter);
    m_thumb->setAspectRatioMode(Qt::KeepAspectRatio);
    m_thumb->setToolTip(sourceName);
    // An empty or missing path leaves the thumbnail blank.
    if (QFileInfo::exists(imageFile)) {
        m_thumb->setImageAddress(imageFile);
    }
    layout->addWidget(m_thumb);

    auto *actions = new QVBoxLayout;
    actions->setSpacing(4);
    m_visible = new QPushButton(this);
    m_visible->setObjectName(QStringLiteral("buttonVisible"));
    m_edit = new QPushButton(tr("Edit"), this);
    m_edit->setObjectName(QStringLiteral("buttonEdit"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("buttonDelete"));
    m_delete->setToolTip(tr("Remove"));
    for (QPushButton *button : {m_visible, m_edit, m_delete}) {
        button->setCursor(Qt::PointingHandCursor);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
    row->addStretch();
    // The visibility button sits alone on top, aligned left. Edit and delete share the row beneath
    // it, pushed left by the stretch.
    actions->addWidget(m_visible, 0, Qt::AlignLeft);
    actions->addLayout(row);
    layout->addLayout(actions);
    layout->addStretch();

    connect(m_visible, &QPushButton::clicked, this, [this] { emit clickedVisibleButtonOnICPItemView(this); });
    connect(m_edit, &QPushButton::clicked, this, [this] { emit clickedEditButtonOnICPItemView(this); });
    connect(m_delete, &QPushButton::clicked, this, [this] { emit clickedRemoveButtonOnICPItemView(this); });
    // Starts shown and not current, so Edit and delete stay hidden until showCurrentRow marks this
    // tile. makeTile then sets the real visibility.
    setSourceShown(true);
    setCurrent(false);
}

void ImageControlPanelItemView::setSourceShown(bool shown)
{
    if (m_visible) {
        m_visible->setText(shown ? tr("Hide") : tr("Show"));
    }
}

bool ImageControlPanelItemView::isSourceShown() const
{
    // False on the add tile, which has no visibility button.
    return m_visible && m_visible->text() == tr("Hide");
}

void ImageControlPanelItemView::setCurrent(bool current)
{
    if (isAddTile()) {
        return;
    }
    m_edit->setVisible(current);
    m_delete->setVisible(current);
}
