#pragma once

#include "lmrservices.h"

#include <QFrame>
#include <QPointer>

class DirectorVideoDeleteWidget;
class LMRDirectorSlot;
#include "lmrverticalslider.h"
class QMenu;

namespace Ui {
class DirectorVideoSourceFrame;
}

// One of the director's five video slots: its small engine preview, the sound buttons, the add
// menu (camera, media file, network stream) and the delete icon. The engine work is the slot's
// LMRDirectorSlot; this frame shows it.
class DirectorVideoSourceFrame : public QFrame
{
    Q_OBJECT

public:
    DirectorVideoSourceFrame(const LMRWindowServices &services, QWidget *parent = nullptr);
    ~DirectorVideoSourceFrame() override;

    void setSlot(int index);
    int slotIndex() const;
    LMRDirectorSlot *slotControl() const { return m_slot; }
    QWidget *renderWidget() const;
    DirectorVideoDeleteWidget *deleteWidget() const { return m_delete; }
    LMRVerticalSlider *volumeSlider() const { return m_volumeSlider; }
    // The add menu as the button opens it.
    QMenu *createAddMenu(QWidget *parent);

    // The picture an empty slot's engine source shows.
    static QString placeholderPicture();

signals:
    void didChangedVideoSource();

public slots:
    void refresh();
    void didClickedDelSource();
    void didClickedAddSource();
    void didClickedGlobalSound();
    void didClickedMute();
    void didClickedVolume();
    void didChangedSourceVolume(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addSource(int kind);
    void showEmpty();
    void showVideo();
    void placeVolumeSlider();

    Ui::DirectorVideoSourceFrame *ui;
    LMRWindowServices m_services;
    LMRDirectorSlot *m_slot = nullptr;
    DirectorVideoDeleteWidget *m_delete = nullptr;
    QPointer<LMRVerticalSlider> m_volumeSlider;
    // The window the open pop-up follows.
    QPointer<QWidget> m_volumeWindow;
};
