/*
 * One tile of the theme panel, which sets its content with updateTheme() and keeps the list item
 * it sits in, so that the panel can find its row. updateTheme() chooses the state, and the state
 * decides whether clicking the action label asks for a download or an apply. showProgress() and
 * showAction() swap the download frame and the action frame.
 */
#include "themecontrolpanelitemview.h"

#include "lmrthemebrowser.h"
#include "ui_themecontrolpanelitemview.h"

ThemeControlPanelItemView::ThemeControlPanelItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::ThemeControlPanelItemView)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->setupUi(this);
    // Matches the panel's TileSize for each list row.
    setFixedSize(200, 174);
    ui->labelThumb->setAspectRatioMode(Qt::KeepAspectRatio);
    ui->labelPreview->hide();
    ui->frameDownload->hide();
    connect(ui->labelDownload, &QELabel::clicked, this, &ThemeControlPanelItemView::didClickedDownloadButton);
    connect(ui->labelPreview, &QELabel::clicked, this, &ThemeControlPanelItemView::didClickedPreviewButton);
}

ThemeControlPanelItemView::~ThemeControlPanelItemView()
{
    delete ui;
}

QString ThemeControlPanelItemView::actionText() const
{
    return ui->labelDownload->text();
}

void ThemeControlPanelItemView::updateTheme(const QJsonObject &theme)
{
    if (LMRThemeBrowser::isRemote(theme)) {
        m_state = RemoteState;
        ui->labelDownload->setText(tr("Download"));
    } else {
        m_state = LocalState;
        ui->labelDownload->setText(tr("Apply"));
    }
    ui->labelThumb->setImageAddress(theme.value(QLatin1String("cover")).toString());
    const QString name = theme.value(QLatin1String("name")).toString();
    ui->labelName->setText(name);
    ui->labelName->setToolTip(name);
}

void ThemeControlPanelItemView::showProgress(int percent)
{
    ui->frameAction->hide();
    ui->frameDownload->show();
    ui->progressBar->setValue(percent);
}

void ThemeControlPanelItemView::showAction()
{
    ui->frameDownload->hide();
    ui->frameAction->show();
}

bool ThemeControlPanelItemView::isDownloading() const
{
    // isHidden() reflects the frame's own flag, so the answer holds even while the tile itself is
    // not on screen.
    return !ui->frameDownload->isHidden();
}

int ThemeControlPanelItemView::progress() const
{
    return ui->progressBar->value();
}

void ThemeControlPanelItemView::didClickedPreviewButton()
{
    emit clickedPreviewButtonOnTCPItemView(this);
}

void ThemeControlPanelItemView::didClickedDownloadButton()
{
    // Any state other than RemoteState emits apply.
    if (m_state == RemoteState)
        emit clickedDownloadButtonOnTCPItemView(this);
    else
        emit clickedApplyButtonOnTCPItemView(this);
}
