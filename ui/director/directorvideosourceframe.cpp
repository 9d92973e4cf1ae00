/*
 * Shows one director slot on screen and owns the LMRDirectorSlot that does the engine work. Each
 * refresh reads the slot's state and switches between the add prompt and the render area with its
 * sound buttons. Adding goes through the add menu and DirectorSourceOpener, and deleting goes
 * through the delete widget; both emit didChangedVideoSource afterwards. The volume slider is a
 * pop-up made on demand, deleted once hidden, and kept above its button by watching the top-level
 * window's move and resize events. setSlot must run first, because until then the slot index is -1
 * and the opener rejects.
 */
#include "directorvideosourceframe.h"

#include "directorslot.h"
#include "directorsourceopener.h"
#include "directorvideodeletewidget.h"
#include "lmrobsservice.h"
#include "lmrservices.h"
#include "lmrverticalslider.h"
#include "qedialogs.h"
#include "qepopupmenu.h"
#include "ui_directorvideosourceframe.h"

#include <QDir>
#include <QMenu>
#include <QResizeEvent>
#include <QTimer>

DirectorVideoSourceFrame::DirectorVideoSourceFrame(const LMRWindowServices &services, QWidget *parent)
    : QFrame(parent, Qt::FramelessWindowHint), ui(new Ui::DirectorVideoSourceFrame), m_services(services)
{
    ui->setupUi(this);
    setStyleSheet(QEDialogs::readTextFile(QStringLiteral(":/skin/directorvideosourceframe.qss")));

    // The engine draws into the render area's own native window; Qt never paints it.
    ui->widgetRender->setAttribute(Qt::WA_NativeWindow);
    // Together with disabled updates, these attributes stop Qt from drawing a background or
    // repainting over the frames the engine puts into this native window.
    ui->widgetRender->setAttribute(Qt::WA_PaintOnScreen);
    ui->widgetRender->setAttribute(Qt::WA_NoSystemBackground);
    ui->widgetRender->setAttribute(Qt::WA_OpaquePaintEvent);
    ui->widgetRender->setUpdatesEnabled(false);
    ui->widgetRender->installEventFilter(this);

    // The delete icon sits in the volume frame, so it is hidden and shown together with the sound
    // controls.
    m_delete = new DirectorVideoDeleteWidget(ui->frameVolume);
    ui->layoutVolume->addWidget(m_delete);

    // services.context may be null, and the slot then receives a null settings store.
    QSettings *sourceSettings = services.context ? services.context->sourceSettings() : nullptr;
    m_slot = new LMRDirectorSlot(services.engine, sourceSettings, this);
    // The slot emits videoSourceChanged when a refresh cleans up a vanished video; the frame
    // passes it on as its own signal.
    connect(m_slot, &LMRDirectorSlot::videoSourceChanged, this,
            &DirectorVideoSourceFrame::didChangedVideoSource);

    connect(ui->buttonAddSource, &QPushButton::clicked, this, &DirectorVideoSourceFrame::didClickedAddSource);
    connect(ui->buttonGlobal, &QPushButton::clicked, this, &DirectorVideoSourceFrame::didClickedGlobalSound);
    connect(ui->buttonMute, &QPushButton::clicked, this, &DirectorVideoSourceFrame::didClickedMute);
    connect(ui->buttonVolume, &QPushButton::clicked, this, &DirectorVideoSourceFrame::didClickedVolume);
    connect(m_delete, &DirectorVideoDeleteWidget::clickedClose, this,
            &DirectorVideoSourceFrame::didClickedDelSource);
    // The frame starts in the empty view until setSlot refreshes it.
    showEmpty();
}

DirectorVideoSourceFrame::~DirectorVideoSourceFrame()
{
    // The engine lets go of the render window before it goes.
    m_slot->removePreview();
    // The slider is held in a QPointer, so this is a no-op when no pop-up is open or it was
    // already deleted.
    delete m_volumeSlider.data();
    delete ui;
}

QString DirectorVideoSourceFrame::placeholderPicture()
{
    // The path is relative to the working directory, not to the executable's location.
    return QDir::currentPath() + QStringLiteral("/assets/notv.jpg");
}

void DirectorVideoSourceFrame::setSlot(int index)
{
    m_slot->setSlot(index, placeholderPicture());
    // The index is also exposed as a dynamic property, which can be read by name, for example in
    // style sheet selectors.
    setProperty("slotIndex", index);
    refresh();
}

int DirectorVideoSourceFrame::slotIndex() const
{
    return m_slot->slot();
}

QWidget *DirectorVideoSourceFrame::renderWidget() const
{
    return ui->widgetRender;
}

void DirectorVideoSourceFrame::refresh()
{
    // The slot only reads state here. The preview is drawn afterwards, once showVideo has made the
    // render widget visible, so that winId and size describe the shown widget.
    const LMRDirectorSlotState state = m_slot->refresh();
    if (!state.hasVideo) {
        showEmpty();
        return;
    }
    showVideo();
    m_slot->showPreview(static_cast<LMRWindowHandle>(ui->widgetRender->winId()), ui->widgetRender->size());

    // blockSignals returns the previous blocking state, and that state is restored afterwards
    // rather than simply unblocking.
    const bool muteBlocked = ui->buttonMute->blockSignals(true);
    ui->buttonMute->setChecked(state.muted);
    ui->buttonMute->setText(state.muted ? tr("None Mute") : tr("Mute"));
    ui->buttonMute->blockSignals(muteBlocked);

    const bool globalBlocked = ui->buttonGlobal->blockSignals(true);
    // The Global button only appears for sources with locally audible audio; its checked state
    // mirrors monitoring.
    ui->buttonGlobal->setVisible(state.monitorShown);
    ui->buttonGlobal->setChecked(state.monitoring);
    ui->buttonGlobal->setText(state.monitoring ? tr("None Global") : tr("Global"));
    ui->buttonGlobal->setToolTip(state.monitoring ? tr("Stop output") : tr("Output"));
    ui->buttonGlobal->blockSignals(globalBlocked);
}

void DirectorVideoSourceFrame::showEmpty()
{
    ui->widgetRender->hide();
    ui->frameVolume->hide();
    ui->widgetAdd->show();
}

void DirectorVideoSourceFrame::showVideo()
{
    ui->widgetAdd->hide();
    ui->widgetRender->show();
    ui->frameVolume->show();
}

QMenu *DirectorVideoSourceFrame::createAddMenu(QWidget *parent)
{
    auto *menu = new QEPopupMenu(parent);
    const struct
    {
        QString text;
        DirectorSourceOpener::Kind kind;
    } entries[] = {
        {tr("Camera Source"), DirectorSourceOpener::Kind::Camera},
        {tr("File Source"), DirectorSourceOpener::Kind::File},
        {tr("Network Source"), DirectorSourceOpener::Kind::Network},
    };
    for (const auto &entry : entries) {
        QAction *action = menu->addAction(entry.text);
        const int kind = int(entry.kind);
        // The frame is the connection's context, so the lambda is disconnected if the frame goes;
        // kind is captured as an int, copied per action.
        connect(action, &QAction::triggered, this, [this, kind] { addSource(kind); });
    }
    return menu;
}

void DirectorVideoSourceFrame::didClickedAddSource()
{
    QMenu *menu = createAddMenu(this);
    // exec blocks until an entry is chosen or the menu is dismissed, so a triggered addSource runs
    // before the menu is deleted.
    menu->exec(ui->buttonAddSource->mapToGlobal(QPoint(0, ui->buttonAddSource->height())));
    delete menu;
}

void DirectorVideoSourceFrame::addSource(int kind)
{
    // The dialog result is ignored: refresh shows whatever the engine now holds, and the signal is
    // emitted even after a cancel.
    DirectorSourceOpener::open(m_services, window(), static_cast<DirectorSourceOpener::Kind>(kind), m_slot);
    refresh();
    emit didChangedVideoSource();
}

void DirectorVideoSourceFrame::didClickedDelSource()
{
    // An open volume pop-up is closed first because it controls the video being removed.
    delete m_volumeSlider.data();
    m_slot->removeVideo();
    showEmpty();
    emit didChangedVideoSource();
}

void DirectorVideoSourceFrame::didClickedGlobalSound()
{
    // The button is checkable and the click has already toggled it, so isChecked is the requested
    // new state.
    const bool on = ui->buttonGlobal->isChecked();
    m_slot->setMonitoring(on);
    ui->buttonGlobal->setText(on ? tr("None Global") : tr("Global"));
    ui->buttonGlobal->setToolTip(on ? tr("Stop output") : tr("Output"));
}

void DirectorVideoSourceFrame::didClickedMute()
{
    const bool muted = ui->buttonMute->isChecked();
    m_slot->setMuted(muted);
    ui->buttonMute->setText(muted ? tr("None Mute") : tr("Mute"));
}

void DirectorVideoSourceFrame::didClickedVolume()
{
    // A second click on the volume button closes the open pop-up instead of opening another.
    if (m_volumeSlider) {
        delete m_volumeSlider.data();
        return;
    }
    m_volumeSlider = new LMRVerticalSlider(this);
    // The slider starts at the level read by the last refresh, not a fresh engine value.
    m_volumeSlider->setValue(m_slot->state().level);
    // The filter sees the slider's Hide event, which is what deletes it.
    m_volumeSlider->installEventFilter(this);
    connect(m_volumeSlider.data(), &LMRVerticalSlider::valueChanged, this,
            &DirectorVideoSourceFrame::didChangedSourceVolume);
    m_volumeSlider->popupAbove(ui->buttonVolume);
    // A pop-up is a window of its own: it stays above the button only if it moves with the main window.
    m_volumeWindow = window();
    m_volumeWindow->installEventFilter(this);
}

void DirectorVideoSourceFrame::placeVolumeSlider()
{
    // The button rectangle is taken in global coordinates because the pop-up is positioned as a
    // window of its own.
    const QRect button(ui->buttonVolume->mapToGlobal(QPoint(0, 0)), ui->buttonVolume->size());
    m_volumeSlider->setGeometry(LMRVerticalSlider::popupGeometry(button, m_volumeSlider->size()));
}

void DirectorVideoSourceFrame::didChangedSourceVolume(int value)
{
    m_slot->setVolume(value);
    // After any volume change, the mute button is shown unmuted without running its click handler.
    const bool blocked = ui->buttonMute->blockSignals(true);
    ui->buttonMute->setChecked(false);
    ui->buttonMute->setText(tr("Mute"));
    ui->buttonMute->blockSignals(blocked);
}

bool DirectorVideoSourceFrame::eventFilter(QObject *watched, QEvent *event)
{
    // On hide, the frame stops following the window and schedules deletion; deleteLater is used
    // because the slider is still inside its own event dispatch.
    if (watched == m_volumeSlider.data() && event->type() == QEvent::Hide) {
        // The pop-up exists only while it is shown.
        if (m_volumeWindow)
            m_volumeWindow->removeEventFilter(this);
        watched->deleteLater();
    } else if (watched == m_volumeWindow.data() && m_volumeSlider &&
               (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeVolumeSlider();
    }
    // Events are always passed on and never consumed here.
    return QFrame::eventFilter(watched, event);
}

void DirectorVideoSourceFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The zero-delay timer runs after the layout has finished resizing the render widget.
    // hasPreview is checked again inside because the preview may have been removed in between.
    if (m_slot->hasPreview()) {
        // The engine draws at the size it was given: give it the new one once the layout settled.
        QTimer::singleShot(0, this, [this] {
            if (m_slot->hasPreview()) {
                m_slot->showPreview(static_cast<LMRWindowHandle>(ui->widgetRender->winId()),
                                    ui->widgetRender->size());
            }
        });
    }
}
