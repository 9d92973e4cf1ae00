/*
 * Shows the themes of an LMRThemeBrowser as tiles and applies a chosen one to the scene. The tab
 * buttons pass their id to showTab(), and the browser answers with themesCleared and
 * themesAppended, which drop and build the tiles. Scrolling to the bottom of a platform tab asks
 * for the next page. A tile's Download goes to the browser, whose progress and finish signals come
 * back by row. Apply checks the theme file, clears the scene and, after m_applyDelayMs, imports
 * the theme through a single-shot timer.
 */
#include "themecontrolpanel.h"

#include "lmralertdialog.h"
#include "lmrobsservice.h"
#include "lmrobsthemecontrol.h"
#include "lmrservices.h"
#include "lmrthemebrowser.h"
#include "lmrthemedocument.h"
#include "lmrthemeservice.h"
#include "qedialogs.h"
#include "qetoast.h"
#include "themecontrolpanelitemview.h"
#include "ui_themecontrolpanel.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTimer>

namespace {

// The same size the tile fixes for itself, so each list row fits its tile exactly.
const QSize TileSize(200, 174);

} // namespace

ThemeControlPanel::ThemeControlPanel(const LMRWindowServices &services, QWidget *parent)
    : QWidget(parent), ui(new Ui::ThemeControlPanel), m_services(services),
      m_browser(new LMRThemeBrowser(services.themes, services.api, this))
{
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/themectrlpanel.qss")));

    // Button ids are the browser's tab constants, so id() and checkedId() can go straight to the
    // browser.
    ui->buttonGroupDirection->setId(ui->buttonLocal, LMRThemeBrowser::LocalTab);
    ui->buttonGroupDirection->setId(ui->buttonHorizonal, LMRThemeBrowser::HorizontalTab);
    ui->buttonGroupDirection->setId(ui->buttonVertical, LMRThemeBrowser::VerticalTab);
    ui->buttonGroupDirection->setExclusive(true);

    // A maker value whose integer is below 1, or that is not a number at all, hides the maker
    // labels.
    const bool maker = m_services.context->maker().toInt() >= 1;
    for (QWidget *label : {ui->labelLoad, ui->labelSave, ui->labelClear})
        label->setVisible(maker);

    connect(ui->labelClear, &QELabel::clicked, this, &ThemeControlPanel::didClickedClearLabel);
    connect(ui->labelShowHide, &QELabel::clicked, this, &ThemeControlPanel::didClickedHideLabel);
    connect(ui->labelSave, &QELabel::clicked, this, &ThemeControlPanel::didClickedSaveLabel);
    connect(ui->labelLoad, &QELabel::clicked, this, &ThemeControlPanel::didClickedLoadLabel);
    // buttonToggled fires for the button turned off as well; the handler ignores that one.
    connect(ui->buttonGroupDirection, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled),
            this, &ThemeControlPanel::didClickedThemeGroup);
    connect(ui->listWidget->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ThemeControlPanel::didScrollListWidget);

    connect(m_browser, &LMRThemeBrowser::themesCleared, this, &ThemeControlPanel::didThemesCleared);
    connect(m_browser, &LMRThemeBrowser::themesAppended, this, &ThemeControlPanel::didThemesAppended);
    connect(m_browser, &LMRThemeBrowser::loadingChanged, this, &ThemeControlPanel::didLoadingChanged);
    connect(m_browser, &LMRThemeBrowser::downloadProgressChanged, this,
            &ThemeControlPanel::didThemeDownloadProgress);
    connect(m_browser, &LMRThemeBrowser::downloadFinished, this,
            &ThemeControlPanel::didThemeDownloadFinished);

    // Opens on the first page of landscape themes.
    ui->buttonHorizonal->setChecked(true);
}

ThemeControlPanel::~ThemeControlPanel()
{
    delete ui;
}

// Null for a row out of range or a row without a tile widget.
ThemeControlPanelItemView *ThemeControlPanel::itemView(int row) const
{
    QListWidgetItem *item = ui->listWidget->item(row);
    return item ? qobject_cast<ThemeControlPanelItemView *>(ui->listWidget->itemWidget(item)) : nullptr;
}

void ThemeControlPanel::didClickedThemeGroup(QAbstractButton *button, bool isChecked)
{
    if (!isChecked)
        return;
    m_browser->showTab(ui->buttonGroupDirection->id(button));
}

void ThemeControlPanel::didThemesCleared()
{
    // Counted before clear(), so each tile widget is deleted while its item still exists.
    for (int row = 0; row < ui->listWidget->count(); ++row)
        delete itemView(row);
    ui->listWidget->clear();
}

void ThemeControlPanel::didThemesAppended(int firstRow, int count)
{
    // Blocks only the list widget's own signals while tiles are added.
    const QSignalBlocker blocker(ui->listWidget);
    for (int row = firstRow; row < firstRow + count; ++row) {
        auto *item = new QListWidgetItem(ui->listWidget);
        item->setSizeHint(TileSize);
        auto *view = new ThemeControlPanelItemView(ui->listWidget);
        connect(view, &ThemeControlPanelItemView::clickedPreviewButtonOnTCPItemView, this,
                &ThemeControlPanel::didClickedPreviewButtonOnTHMCPItemView);
        connect(view, &ThemeControlPanelItemView::clickedDownloadButtonOnTCPItemView, this,
                &ThemeControlPanel::didClickedDownloadButtonOnTHMCPItemView);
        connect(view, &ThemeControlPanelItemView::clickedApplyButtonOnTCPItemView, this,
                &ThemeControlPanel::didClickedApplyButtonOnTHMCPItemView);
        ui->listWidget->setItemWidget(item, view);
        view->setListItem(item);
        // The tile's row is the browser's row; itemView(row) in the download handlers relies on
        // this.
        view->updateTheme(m_browser->theme(row));
    }
}

void ThemeControlPanel::didLoadingChanged(bool loading)
{
    // No tab change while a page is on its way: its reply would land in the wrong list.
    for (QAbstractButton *button : ui->buttonGroupDirection->buttons())
        button->setEnabled(!loading);
}

void ThemeControlPanel::didScrollListWidget()
{
    QScrollBar *bar = ui->listWidget->verticalScrollBar();
    // Only the platform tabs are paged; the local tab has nothing more to fetch.
    if (bar->value() == bar->maximum() && ui->buttonGroupDirection->checkedId() != LMRThemeBrowser::LocalTab)
        m_browser->requestNextPage();
}

void ThemeControlPanel::didClickedPreviewButtonOnTHMCPItemView(ThemeControlPanelItemView *)
{
    // Tiles have no preview.
}

void ThemeControlPanel::didClickedDownloadButtonOnTHMCPItemView(ThemeControlPanelItemView *view)
{
    // -1 if the tile's item is no longer in the list.
    const int row = ui->listWidget->row(view->listItem());
    if (row < 0)
        return;
    view->showProgress(0);
    // A refusal at once puts the action back; otherwise progress and the result arrive through the
    // browser signals.
    if (!m_browser->download(row)) {
        view->showAction();
        LMRAlertDialog::alert(this, tr("Tips"), tr("Download failed or theme broken."));
    }
}

void ThemeControlPanel::didThemeDownloadProgress(int row, int percent)
{
    // If the list was cleared since, the row has no tile and the update is dropped.
    if (ThemeControlPanelItemView *view = itemView(row))
        view->showProgress(percent);
}

void ThemeControlPanel::didThemeDownloadFinished(int row, bool isSucceed)
{
    ThemeControlPanelItemView *view = itemView(row);
    if (!view)
        return;
    view->showAction();
    // updateTheme() reads the theme again, so the tile shows whatever action the browser now gives
    // it.
    if (isSucceed)
        view->updateTheme(m_browser->theme(row));
    else
        LMRAlertDialog::alert(this, tr("Tips"), tr("Download failed or theme broken."));
}

void ThemeControlPanel::didClickedApplyButtonOnTHMCPItemView(ThemeControlPanelItemView *view)
{
    const int row = ui->listWidget->row(view->listItem());
    if (row < 0 || !themeUsable(m_browser->descriptionPath(row)))
        return;
    clearScene();
    // The row travels on the timer as a property, because delayApply() only gets the timer back as
    // sender().
    QEToast::showToast(tr("Applying theme..."), this, 3000);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setProperty("themeIndex", row);
    connect(timer, &QTimer::timeout, this, &ThemeControlPanel::delayApply);
    timer->start(m_applyDelayMs);
}

void ThemeControlPanel::delayApply()
{
    QObject *timer = sender();
    // Called directly and not by a signal, there is no sender and nothing happens.
    if (!timer)
        return;
    timer->deleteLater();
    applyTheme(m_browser->descriptionPath(timer->property("themeIndex").toInt()));
}

bool ThemeControlPanel::themeUsable(const QString &path)
{
    // Checked before the scene is cleared: a broken theme must not cost the user their scene.
    LMRThemeDocument document;
    QString error;
    if (LMRThemeDocument::readFile(path, &document, &error))
        return true;
    LMRAlertDialog::alert(this, tr("Tips"),
                          tr("The theme cannot be applied.<br/>%1").arg(error.toHtmlEscaped()));
    return false;
}

void ThemeControlPanel::applyTheme(const QString &path)
{
    QString error;
    // On failure the scene stays as clearScene() left it.
    if (!m_services.themes->themeControl()->importTheme(path, &error))
        LMRAlertDialog::alert(this, tr("Tips"),
                              tr("The theme cannot be applied.<br/>%1").arg(error.toHtmlEscaped()));
}

void ThemeControlPanel::didClickedClearLabel()
{
    // Unlike clearScene(), no events are processed here, because nothing follows.
    m_services.engine->removeAllSources();
}

void ThemeControlPanel::clearScene()
{
    m_services.engine->removeAllSources();
    // Let the removal notices reach the windows before the new sources come.
    QCoreApplication::processEvents();
}

void ThemeControlPanel::didClickedHideLabel()
{
    emit clickedHideOnPanel(this);
}

void ThemeControlPanel::didClickedSaveLabel()
{
    QString directory;
    // Cancelling or choosing no directory does nothing; a failed export shows nothing either.
    if (QEDialogs::openDirectory(tr("Save Theme"), directory) != QDialog::Accepted || directory.isEmpty())
        return;
    if (m_services.themes->themeControl()->exportTheme(directory))
        QEToast::showToast(tr("Save successfully!"), this, 500);
}

void ThemeControlPanel::didClickedLoadLabel()
{
    QString path;
    // Checked before clearing, and unlike a tile's Apply it is applied at once, without the delay.
    if (QEDialogs::openFile(tr("Select Theme File"), {QStringLiteral("application/x-lthm")}, path) !=
            QDialog::Accepted ||
        path.isEmpty() || !themeUsable(path)) {
        return;
    }
    clearScene();
    applyTheme(path);
}
