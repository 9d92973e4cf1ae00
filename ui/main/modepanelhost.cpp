#include "modepanelhost.h"

#include "lmralertdialog.h"
#include "lmrobsservice.h"

#include <QBoxLayout>

ModePanelHost::ModePanelHost(const LMRWindowServices &services, QWidget *window, QWidget *area,
                             QBoxLayout *layout)
    : QObject(window), m_services(services), m_window(window), m_area(area), m_layout(layout),
      m_engineLauncher(services)
{
}

void ModePanelHost::showDirector()
{
    m_director = true;
    if (!m_previewDisplay) {
        m_previewDisplay = newDisplay(0);
    }
    if (!m_directorCtrlPanel) {
        m_directorCtrlPanel = new DirectorCtrlPanel(m_services, m_area);
        m_layout->addWidget(m_directorCtrlPanel);
        connect(m_directorCtrlPanel.data(), &DirectorCtrlPanel::clickedStartStop, this,
                &ModePanelHost::startStopClicked);
    }
    if (!m_programDisplay) {
        m_programDisplay = newDisplay(1);
    }
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setDisplay(nullptr);
        m_liveCtrlPanel->setMode(LiveCtrlPanel::DirectorMode);
        m_liveCtrlPanel->hide();
    }
    m_directorCtrlPanel->setDisplays(m_previewDisplay, m_programDisplay);
    m_directorCtrlPanel->show();
}

void ModePanelHost::showLive()
{
    m_director = false;
    const bool displayExisted = !m_previewDisplay.isNull();
    if (!m_liveCtrlPanel) {
        m_liveCtrlPanel = new LiveCtrlPanel(m_services, m_area);
        if (m_window->isVisible()) {
            // Made native after the window is shown (leaving director mode), a translucent panel
            // gets a 32-bit X window that nothing draws without a compositor: keep it opaque.
            m_liveCtrlPanel->setAttribute(Qt::WA_TranslucentBackground, false);
        }
        m_layout->addWidget(m_liveCtrlPanel);
        connect(m_liveCtrlPanel.data(), &LiveCtrlPanel::clickedStartStop, this,
                &ModePanelHost::startStopClicked);
    }
    if (!m_previewDisplay) {
        m_previewDisplay = newDisplay(0);
    }
    m_liveCtrlPanel->setDisplay(m_previewDisplay);
    if (m_directorCtrlPanel) {
        // The engine lets go of the program window (back to the normal scene) before it goes.
        m_directorCtrlPanel->setDisplays(nullptr, nullptr);
        delete m_programDisplay.data();
        m_layout->removeWidget(m_directorCtrlPanel);
        delete m_directorCtrlPanel.data();
    }
    m_liveCtrlPanel->show();
    if (displayExisted) {
        // The display will not announce itself again: let the engine follow the mode now.
        QMetaObject::invokeMethod(
            this, [this] { didCreateDisplay(nullptr); }, Qt::QueuedConnection);
    }
}

LMRDisplay *ModePanelHost::newDisplay(int index)
{
    auto *display = new LMRDisplay(nullptr, Qt::FramelessWindowHint);
    display->setIndex(index);
    display->setBaseSize(400, 300);
    QPointer<LMRDisplay> announced(display);
    connect(
        display, &LMRDisplay::DisplayCreated, this,
        [this, announced] {
            // A display deleted before its announcement arrives has nothing left to show.
            if (announced) {
                didCreateDisplay(announced);
            }
        },
        Qt::QueuedConnection);
    return display;
}

void ModePanelHost::didCreateDisplay(LMRDisplay *display)
{
    LMREngineLauncher::Result result = LMREngineLauncher::Result::Failed;
    if (m_director) {
        // Only the program display's creation counts in director mode.
        if (!display || display != m_programDisplay || !m_directorCtrlPanel) {
            return;
        }
        result = m_engineLauncher.showDirector(m_previewDisplay, m_programDisplay);
    } else {
        // A display that comes while the engine already draws on it changes nothing; without a
        // display (back from director mode) only a started engine follows the mode.
        const bool started = m_services.engine->isInitialized();
        if (display ? started : !started) {
            return;
        }
        if (display) {
            offerEmptyScene();
        }
        result = m_engineLauncher.showLive(display);
    }
    if (result == LMREngineLauncher::Result::Failed) {
        LMRAlertDialog::alert(m_window, tr("Error"), tr("The streaming engine could not be started."));
        return;
    }
    if (m_director) {
        m_directorCtrlPanel->setActive(1);
    }
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setMode(m_director ? LiveCtrlPanel::DirectorMode : LiveCtrlPanel::LiveMode);
    }
    if (result == LMREngineLauncher::Result::Started) {
        m_engineStarted = true;
        emit engineStarted();
    }
}

void ModePanelHost::offerEmptyScene()
{
    // The previous start died while the engine restored its scene: starting with it again would
    // likely die again. The old scene stays beside the new one as a backup.
    LMROBSService *engine = m_services.engine;
    if (engine->sceneRestoreInterrupted() &&
        LMRAlertDialog::confirm(m_window, tr("Tips"),
                                tr("The last start stopped while the scene was being restored. Start with an "
                                   "empty scene? The old scene is kept as a backup.")) == QDialog::Accepted) {
        engine->setSceneAside();
    }
}

void ModePanelHost::setLiving(bool living)
{
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setLiving(living);
    }
    if (m_directorCtrlPanel) {
        m_directorCtrlPanel->setLiving(living);
    }
}

void ModePanelHost::setStartEnabled(bool enabled)
{
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->setStartEnabled(enabled);
    }
    if (m_directorCtrlPanel) {
        m_directorCtrlPanel->setStartEnabled(enabled);
    }
}

void ModePanelHost::updatePosition()
{
    if (m_liveCtrlPanel) {
        m_liveCtrlPanel->updatePosition();
    }
}
