/*
 * Shows the scene's text sources as a frameless tool panel of row tiles and turns the panel's
 * clicks into engine calls or requests to its owner. Row contents come from the shared overlay
 * list of kind Texts, so every row is a source row with no add tile. Each tile reports its own
 * clicks with a pointer to itself. The panel maps that pointer back to a row before acting, and
 * asks its owner, through clickedTextOnTCPanel, to open the text selector for a new text (empty
 * name) or an existing one.
 */
#include "textcontrolpanel.h"

#include "lmrobsservice.h"
#include "qedropshadow.h"
#include "qelabel.h"
#include "textcontrolpanelitemview.h"
#include "ui_textcontrolpanel.h"

#include <QTimer>

TextControlPanel::TextControlPanel(LMROBSService *engine, QWidget *parent)
    : QFrame(parent), OverlayPanel(engine), ui(new Ui::TextControlPanel)
{
    // A floating tool window without a system frame; the translucent call lets the stylesheet draw
    // the panel's own edges.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    qeTranslucentWindow(this);
    ui->setupUi(this);
    for (QELabel *label : {ui->labelEdit, ui->labelAdd, ui->labelShowHide}) {
        label->setCursor(Qt::PointingHandCursor);
    }
    connect(ui->labelEdit, &QELabel::clicked, this, &TextControlPanel::didClickedEditLabel);
    connect(ui->labelAdd, &QELabel::clicked, this, &TextControlPanel::didClickedAddLabel);
    connect(ui->labelShowHide, &QELabel::clicked, this, &TextControlPanel::didClickedHideLabel);
    // Hands the stylesheet, list kind, list widget and tile factory to the shared panel code;
    // every row's widget is built by makeTile.
    setUpPanel(this, QStringLiteral("textctrlpanel.qss"), OverlayListKind::Texts, ui->listWidget,
               [this](int row) { return makeTile(row); });
    // Fills the rows at once, so the panel is not empty before the first rebuild request.
    updateList();
}

TextControlPanel::~TextControlPanel()
{
    delete ui;
}

TextControlPanelItemView *TextControlPanel::tileAt(int row) const
{
    // Yields nullptr when the row has no widget or its widget is not a text tile.
    return qobject_cast<TextControlPanelItemView *>(tileWidget(row));
}

QWidget *TextControlPanel::makeTile(int row)
{
    // With a Texts list the row offset is 0, so row n is names()[n] and the tile is named and
    // marked shown or hidden from the same row.
    auto *tile = new TextControlPanelItemView(sources().nameAt(row));
    tile->setSourceShown(sources().isVisible(row));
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
    // With no current row (-1) nameAt gives an empty name and nothing is emitted.
    const QString name = sources().nameAt(ui->listWidget->currentRow());
    if (!name.isEmpty()) {
        emit clickedTextOnTCPanel(this, name);
    }
}

void TextControlPanel::didClickedAddLabel()
{
    // An empty name asks the owner for a new text rather than an existing one.
    emit clickedTextOnTCPanel(this, QString());
}

void TextControlPanel::didClickedHideLabel()
{
    emit clickedHideOnTCPanel(this);
}

void TextControlPanel::didClickedVisibleButtonOnTCPItemView(TextControlPanelItemView *view)
{
    toggleVisibleOf(view);
}

void TextControlPanel::didClickedEditButtonOnTCPItemView(TextControlPanelItemView *view)
{
    // A tile that no longer maps to a row is ignored.
    if (rowOfTile(view) < 0) {
        return;
    }
    // The engine's current source is set to this text before the owner is asked to open it.
    engine()->selectSource(view->sourceName());
    emit clickedTextOnTCPanel(this, view->sourceName());
}

void TextControlPanel::didClickedRemoveButtonOnTCPItemView(TextControlPanelItemView *view)
{
    removeOf(view);
}

void TextControlPanel::didAsyncUpdatedTextList()
{
    // A zero-delay single shot runs after control returns to the event loop, so a rebuild never
    // deletes a tile whose click is still being handled.
    QTimer::singleShot(0, this, [this] { updateList(); });
}
