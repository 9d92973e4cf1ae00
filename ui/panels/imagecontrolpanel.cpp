#include "imagecontrolpanel.h"

#include "imagecontrolpanelitemview.h"
#include "lmrobsservice.h"
#include "overlaylistbinder.h"
#include "qedialogs.h"
#include "qelabel.h"
#include "ui_imagecontrolpanel.h"

ImageControlPanel::ImageControlPanel(QWidget *parent) : QFrame(parent), ui(new Ui::ImageControlPanel)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/imagectrlpanel.qss")));
    for (QELabel *label : {ui->labelEdit, ui->labelAdd, ui->labelShowHide}) {
        label->setCursor(Qt::PointingHandCursor);
    }

    m_binder = new OverlayListBinder(
        OverlayListKind::Images, ui->listWidget, [this](int row) { return makeTile(row); }, this);
    connect(m_binder, &OverlayListBinder::currentRowShown, this, &ImageControlPanel::showCurrentRow);
    connect(ui->labelEdit, &QELabel::clicked, this, &ImageControlPanel::didClickedEditLabel);
    connect(ui->labelAdd, &QELabel::clicked, this, &ImageControlPanel::didClickedAddLabel);
    connect(ui->labelShowHide, &QELabel::clicked, this, &ImageControlPanel::didClickedHideLabel);
    connect(LMROBSService::instance(), &LMROBSService::sourceSelectionChanged, this,
            &ImageControlPanel::didSourceSelectionChanged);
    connect(ui->listWidget, &QListWidget::currentRowChanged, this, &ImageControlPanel::didCurrentRowChanged);
    updateList();
}

ImageControlPanel::~ImageControlPanel()
{
    delete ui;
}

void ImageControlPanel::updateList()
{
    m_binder->rebuild();
}

QListWidget *ImageControlPanel::listWidget() const
{
    return ui->listWidget;
}

QStringList ImageControlPanel::sourceNames() const
{
    return m_binder->sources().names();
}

ImageControlPanelItemView *ImageControlPanel::tileAt(int row) const
{
    return qobject_cast<ImageControlPanelItemView *>(m_binder->tileAt(row));
}

QWidget *ImageControlPanel::makeTile(int row)
{
    const OverlaySourceList &sources = m_binder->sources();
    const QString name = sources.nameAt(row);
    auto *tile = new ImageControlPanelItemView(name, overlayImageFile(LMROBSService::instance(), name));
    tile->setSourceShown(sources.isVisible(row));
    connect(tile, &ImageControlPanelItemView::clickedAddButtonOnICPItemView, this,
            &ImageControlPanel::didClickedAddButtonOnICPItemView);
    connect(tile, &ImageControlPanelItemView::clickedVisibleButtonOnICPItemView, this,
            &ImageControlPanel::didClickedVisibleButtonOnICPItemView);
    connect(tile, &ImageControlPanelItemView::clickedEditButtonOnICPItemView, this,
            &ImageControlPanel::didClickedEditButtonOnICPItemView);
    // Removing deletes the tile: not from inside its own signal.
    connect(tile, &ImageControlPanelItemView::clickedRemoveButtonOnICPItemView, this,
            &ImageControlPanel::didClickedRemoveButtonOnICPItemView, Qt::QueuedConnection);
    return tile;
}

void ImageControlPanel::showCurrentRow(int row)
{
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        if (ImageControlPanelItemView *tile = tileAt(i)) {
            tile->setCurrent(i == row);
        }
    }
    ui->labelEdit->setEnabled(m_binder->sources().isSourceRow(row));
}

void ImageControlPanel::didClickedEditLabel()
{
    const QString name = m_binder->sources().nameAt(ui->listWidget->currentRow());
    if (!name.isEmpty()) {
        emit clickedImageOnPanel(this, name);
    }
}

void ImageControlPanel::didClickedAddLabel()
{
    emit clickedImageOnPanel(this, QString());
}

void ImageControlPanel::didClickedHideLabel()
{
    emit clickedHideOnPanel(this);
}

void ImageControlPanel::didSourceSelectionChanged(QString currentSource, QString prevSource)
{
    Q_UNUSED(prevSource)
    m_binder->showEngineSelection(currentSource);
}

void ImageControlPanel::didCurrentRowChanged(int row)
{
    m_binder->selectInEngine(row);
}

void ImageControlPanel::didClickedAddButtonOnICPItemView(ImageControlPanelItemView *view)
{
    Q_UNUSED(view)
    emit clickedImageOnPanel(this, QString());
}

void ImageControlPanel::didClickedVisibleButtonOnICPItemView(ImageControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        view->setSourceShown(m_binder->toggleVisible(row));
    }
}

void ImageControlPanel::didClickedEditButtonOnICPItemView(ImageControlPanelItemView *view)
{
    if (m_binder->rowOfTile(view) < 0 || view->isAddTile()) {
        return;
    }
    LMROBSService::instance()->selectSource(view->sourceName());
    emit clickedImageOnPanel(this, view->sourceName());
}

void ImageControlPanel::didClickedRemoveButtonOnICPItemView(ImageControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0 && !view->isAddTile()) {
        m_binder->remove(row);
    }
}
