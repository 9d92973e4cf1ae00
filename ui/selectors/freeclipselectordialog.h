#pragma once

#include "lmrservices.h"
#include "selectorparams.h"

#include <QDialog>
#include <QJsonObject>
#include <QPixmap>

namespace Ui {
class FreeClipSelectorDialog;
}

// Captures a region of the primary screen. The dialog covers that screen with a dimmed picture of
// the desktop; the user places a band (first press), moves or resizes it, and confirms it with a
// double click (Esc cancels). The region becomes the crop filter of the one screen-region source
// "[自由录屏]", added or updated when the region is confirmed.
class FreeClipSelectorDialog : public QDialog
{
    Q_OBJECT

public:
    static QString fixedSourceName();   // "[自由录屏]"
    static QString previewSourceName(); // "FreeClipMonitorSelector"

    // Empty sourceName: add the region source; else edit it. Returns the dialog result.
    static int run(const LMRWindowServices &services, QWidget *parent, const QString &sourceName);

    FreeClipSelectorDialog(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~FreeClipSelectorDialog() override;

    // Reads the source being edited and covers the primary screen.
    void open(const QString &sourceName);
    QJsonObject parameters() const { return m_params; }
    // The band in screen coordinates (empty before the first press).
    QRect band() const { return m_band.band(); }
    // As a double click on a band: stores the margins of region and accepts; false for an empty
    // region.
    bool confirmRegion(const QRect &region);

public slots:
    // Puts the confirmed region into the scene.
    void didFreeClipSelectionChanged();
    void done(int result) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint toScreen(const QPoint &local) const;
    void showBand();
    // The primary screen's entry of the engine's monitor list: number and name.
    bool primaryMonitor(int *number, QString *name);
    void applyMargin(const QString &margin);
    LMROBSService *engine() const { return m_engine; }

    Ui::FreeClipSelectorDialog *ui;
    QRect m_screen;
    QPixmap m_desktop;
    LMRRegionBand m_band;
    QWidget *m_rubberBand = nullptr; // the band's yellow frame
    QJsonObject m_params;
    bool m_closed = false;
    LMROBSService *m_engine = nullptr;
};
