#include "textcontrolpanel.h"

#include "lmrobsservice.h"
#include "overlaylistbinder.h"
#include "qedialogs.h"
#include "qelabel.h"
#include "textcontrolpanelitemview.h"
#include "ui_textcontrolpanel.h"

#include <QTimer>

TextControlPanel::TextControlPanel(QWidget *parent) : QFrame(parent), ui(new Ui::TextControlPanel)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/textctrlpanel.qss")));
    for (QELabel *label : {ui->labelEdit, ui->labelAdd, ui->labelShowHide}) {
        label->setCursor(Qt::PointingHandCursor);
    }

    m_binder = new OverlayListBinder(
        OverlayListKind::Texts, ui->listWidget, [this](int row) { return makeTile(row); }, this);
    connect(ui->labelEdit, &QELabel::clicked, this, &TextControlPanel::didClickedEditLabel);
    connect(ui->labelAdd, &QELabel::clicked, this, &TextControlPanel::didClickedAddLabel);
    connect(ui->labelShowHide, &QELabel::clicked, this, &TextControlPanel::didClickedHideLabel);
    connect(LMROBSService::instance(), &LMROBSService::sourceSelectionChanged, this,
            &TextControlPanel::didSourceSelectionChanged);
    connect(ui->listWidget, &QListWidget::currentRowChanged, this, &TextControlPanel::didCurrentRowChanged);
    updateList();
}

TextControlPanel::~TextControlPanel()
{
    delete ui;
}

void TextControlPanel::updateList()
{
    m_binder->rebuild();
}

QListWidget *TextControlPanel::listWidget() const
{
    return ui->listWidget;
}

QStringList TextControlPanel::sourceNames() const
{
    return m_binder->sources().names();
}

TextControlPanelItemView *TextControlPanel::tileAt(int row) const
{
    return qobject_cast<TextControlPanelItemView *>(m_binder->tileAt(row));
}

QWidget *TextControlPanel::makeTile(int row)
{
    const OverlaySourceList &sources = m_binder->sources();
    auto *tile = new TextControlPanelItemView(sources.nameAt(row));
    tile->setSourceShown(sources.isVisible(row));
    connect(tile, &TextControlPanelItemView::clickedVisibleButtonOnTCPItemView, this,
            &TextControlPanel::didClickedVisibleButtonOnTCPItemView);
    connect(tile, &TextControlPanelItemView::clickedEditButtonOnTCPItemView, this,
            &TextControlPanel::didClickedEditButtonOnTCPItemView);
    // Removing deletes the tile: not from inside its own signal.
    connect(tile, &TextControlPanelItemView::clickedRemoveButtonOnTCPItemView, this,
            &TextControlPanel::didClickedRemoveButtonOnTCPItemView, Qt::QueuedConnection);
    return tile;
}

void TextControlPanel::didClickedEditLabel()
{
    const QString name = m_binder->sources().nameAt(ui->listWidget->currentRow());
    if (!name.isEmpty()) {
        emit clickedTextOnTCPanel(this, name);
    }
}

void TextControlPanel::didClickedAddLabel()
{
    emit clickedTextOnTCPanel(this, QString());
}

void TextControlPanel::didClickedHideLabel()
{
    emit clickedHideOnTCPanel(this);
}

void TextControlPanel::didSourceSelectionChanged(QString currentSource, QString prevSource)
{
    Q_UNUSED(prevSource)
    m_binder->showEngineSelection(currentSource);
}

void TextControlPanel::didCurrentRowChanged(int row)
{
    m_binder->selectInEngine(row);
}

void TextControlPanel::didClickedVisibleButtonOnTCPItemView(TextControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        view->setSourceShown(m_binder->toggleVisible(row));
    }
}

void TextControlPanel::didClickedEditButtonOnTCPItemView(TextControlPanelItemView *view)
{
    if (m_binder->rowOfTile(view) < 0) {
        return;
    }
    LMROBSService::instance()->selectSource(view->sourceName());
    emit clickedTextOnTCPanel(this, view->sourceName());
}

void TextControlPanel::didClickedRemoveButtonOnTCPItemView(TextControlPanelItemView *view)
{
    const int row = m_binder->rowOfTile(view);
    if (row >= 0) {
        m_binder->remove(row);
    }
}

void TextControlPanel::didAsyncUpdatedTextList()
{
    QTimer::singleShot(0, this, &TextControlPanel::updateList);
}
