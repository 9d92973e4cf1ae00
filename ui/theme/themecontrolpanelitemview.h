#pragma once

#include <QJsonObject>
#include <QWidget>

class QListWidgetItem;

namespace Ui {
class ThemeControlPanelItemView;
}

// One theme tile of the theme panel: thumbnail, name and one action ("Download" for a theme that
// is not in the cache, "Apply" for one that is), or the progress of its download.
class ThemeControlPanelItemView : public QWidget
{
    Q_OBJECT

public:
    enum State { RemoteState = 0, LocalState = 1 };

    explicit ThemeControlPanelItemView(QWidget *parent = nullptr);
    ~ThemeControlPanelItemView() override;

    void setListItem(QListWidgetItem *item) { m_item = item; }
    QListWidgetItem *listItem() const { return m_item; }
    int state() const { return m_state; }
    QString actionText() const;

    void updateTheme(const QJsonObject &theme);
    void showProgress(int percent);
    void showAction();
    bool isDownloading() const;
    int progress() const;

signals:
    void clickedPreviewButtonOnTCPItemView(ThemeControlPanelItemView *view);
    void clickedDownloadButtonOnTCPItemView(ThemeControlPanelItemView *view);
    void clickedApplyButtonOnTCPItemView(ThemeControlPanelItemView *view);

public slots:
    void didClickedPreviewButton();
    void didClickedDownloadButton();

private:
    Ui::ThemeControlPanelItemView *ui;
    QListWidgetItem *m_item = nullptr;
    int m_state = RemoteState;
};
