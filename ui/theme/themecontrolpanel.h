#pragma once

#include "lmrservices.h"

#include <QWidget>

class LMRThemeBrowser;
class QAbstractButton;
class ThemeControlPanelItemView;

namespace Ui {
class ThemeControlPanel;
}

// Side panel of the live work area in which the streamer browses themes (landscape and portrait
// themes of the platform, paged; themes in the local cache) and applies one to the scene. In maker
// mode it also loads a theme file, saves the scene as a theme and clears the scene.
class ThemeControlPanel : public QWidget
{
    Q_OBJECT

public:
    // Uses the engine (clearing and filling the scene) and the context (maker mode).
    explicit ThemeControlPanel(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~ThemeControlPanel() override;

    LMRThemeBrowser *browser() const { return m_browser; }
    ThemeControlPanelItemView *itemView(int row) const;
    // Delay between the scene being cleared and the theme being created (ms).
    void setApplyDelay(int ms) { m_applyDelayMs = ms; }

signals:
    void clickedHideOnPanel(ThemeControlPanel *panel);

public slots:
    void didClickedThemeGroup(QAbstractButton *button, bool isChecked);
    void didClickedClearLabel();
    void didClickedHideLabel();
    void didClickedSaveLabel();
    void didClickedLoadLabel();
    void didScrollListWidget();
    void didClickedPreviewButtonOnTHMCPItemView(ThemeControlPanelItemView *view);
    void didClickedDownloadButtonOnTHMCPItemView(ThemeControlPanelItemView *view);
    void didClickedApplyButtonOnTHMCPItemView(ThemeControlPanelItemView *view);
    void delayApply();
    void didThemeDownloadProgress(int row, int percent);
    void didThemeDownloadFinished(int row, bool isSucceed);

private slots:
    void didThemesCleared();
    void didThemesAppended(int firstRow, int count);
    void didLoadingChanged(bool loading);

private:
    void clearScene();
    bool themeUsable(const QString &path);
    void applyTheme(const QString &path);

    Ui::ThemeControlPanel *ui;
    LMRWindowServices m_services;
    LMRThemeBrowser *m_browser;
    int m_applyDelayMs = 100;
};
