#pragma once

#include "lmrservices.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QVector>

class DirectorLiveFrame;
class DirectorPreviewFrame;
class DirectorVideoSourceFrame;
#include "lmrdisplay.h"
class QMenu;
class QMimeData;
class QSettings;

namespace Ui {
class DirectorCtrlPanel;
}

// The main window's work area in director mode: the preview and live scenes, Sync between them,
// the five video slots whose videos are dragged onto either scene, and the preview's source menu.
class DirectorCtrlPanel : public QFrame
{
    Q_OBJECT

public:
    DirectorCtrlPanel(const LMRWindowServices &services, QWidget *parent);
    ~DirectorCtrlPanel() override;

    void setDisplays(LMRDisplay *preview, LMRDisplay *program);
    // 1: entering director mode (frames load their state, slots refresh, then a Sync).
    void setActive(int active);
    void setLiving(bool living);
    void setStartEnabled(bool enabled);

    DirectorPreviewFrame *previewFrame() const { return m_preview; }
    DirectorLiveFrame *liveFrame() const { return m_live; }
    DirectorVideoSourceFrame *sourceFrame(int slot) const;

    // The first slot frame whose screen rectangle holds the point, or -1.
    int slotAt(const QPoint &globalPos) const;
    // The drag payload of a slot and its drag image ("Window <n>").
    QMimeData *createPayload(int slot) const;
    static QPixmap dragPixmap(int slot);
    // Starts dragging the video of the slot under the point; false when there is none.
    bool startDragAt(const QPoint &globalPos);
    // The source menu of the preview (null when the current source gets none).
    QMenu *createSourceMenu(QWidget *parent);

signals:
    void clickedStartStop();

protected slots:
    void didAppSettingChanged();
    void didVideoSourceChanged();
    void didClickedSync();
    void didDragAction();
    void didSourceEdited();
    void didSourceRemoved();
    void didSourceOrderChanged();
    void didSourceRotationChanged();
    void didSourceDisplayChanged();
    void didSourceBoundsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSourceMenu(const QPoint &globalPos);
    QSettings *appSettings() const;

    Ui::DirectorCtrlPanel *ui;
    LMRWindowServices m_services;
    DirectorPreviewFrame *m_preview = nullptr;
    DirectorLiveFrame *m_live = nullptr;
    QVector<DirectorVideoSourceFrame *> m_sources;
    QPointer<LMRDisplay> m_previewDisplay;
    QPointer<LMRDisplay> m_programDisplay;
    QPoint m_pressPos;
    bool m_pressed = false;
};
