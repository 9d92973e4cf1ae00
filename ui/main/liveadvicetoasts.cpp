/*
 * Turns engine signals into toasts over the panel's window. The stream health's lower-quality
 * suggestion shows a toast directly. During a broadcast, microphone levels are fed to
 * LMRMicrophoneHints, whose hint changes become toasts. setLiving switches that level feed on and
 * off and rereads which hints are enabled.
 */
#include "liveadvicetoasts.h"

#include "lmrobsservice.h"
#include "microphonehints.h"
#include "qetoast.h"

#include <QSettings>
#include <QWidget>

LiveAdviceToasts::LiveAdviceToasts(const LMRWindowServices &services, QWidget *panel,
                                   std::function<qint64()> now)
    : QObject(panel), m_services(services), m_panel(panel), m_now(std::move(now))
{
    connect(services.engine->streamHealth(), &LMRStreamHealth::lowerQualitySuggested, this,
            &LiveAdviceToasts::suggestLowerQuality);
    m_micHints = new LMRMicrophoneHints(this);
    connect(m_micHints, &LMRMicrophoneHints::hintChanged, this,
            [this](LMRMicrophoneHints::Hint hint) { showMicrophoneHint(hint); });
}

void LiveAdviceToasts::setLiving(bool living)
{
    m_micHints->setLive(living);
    // The previous level connection is always dropped first, so repeated setLiving(true) calls
    // never feed a reading twice. With false, nothing is reconnected.
    disconnect(m_micLevels);
    if (!living)
        return;
    // Without an app context, the hints keep their earlier enabled state. With one, each hint
    // defaults to on when its setting is absent.
    if (LMRAppContext *app = m_services.context) {
        QSettings *settings = app->appSettings();
        m_micHints->setHintEnabled(LMRMicrophoneHints::MutedWhileTalking,
                                   settings->value(QStringLiteral("Output/MutedMicHint"), true).toBool());
        m_micHints->setHintEnabled(LMRMicrophoneHints::SilentMicrophone,
                                   settings->value(QStringLiteral("Output/SilentMicHint"), true).toBool());
    }
    LMRAudioLevels *levels = m_services.engine->audioLevels();
    m_micLevels = connect(levels, &LMRAudioLevels::levelsChanged, this, [this, levels] {
        const LMRSignalLevel mic = levels->level(LMR_LEVEL_AUX);
        // A reading is added only when the auxiliary level reports a device as present; it is
        // stamped with the injected clock.
        if (mic.present)
            m_micHints->addReading(m_now(), mic.inputPeak, mic.muted);
    });
}

void LiveAdviceToasts::showMicrophoneHint(int hint)
{
    // Any hint other than MutedWhileTalking gets the silent-microphone text.
    const bool muted = hint == LMRMicrophoneHints::MutedWhileTalking;
    const QString text = muted ? tr("Your microphone is muted, but it hears you.")
                               : tr("Your microphone has heard nothing for a minute. Check in Settings that "
                                    "the right device is chosen and that it is plugged in.");
    QEToast *toast = QEToast::showToast(text, m_panel->window(), 500);
    // Each kind of toast gets its own object name, so it can be found by name.
    toast->setObjectName(muted ? QStringLiteral("toastMutedMicrophone")
                               : QStringLiteral("toastSilentMicrophone"));
}

void LiveAdviceToasts::suggestLowerQuality()
{
    QEToast *toast = QEToast::showToast(tr("The stream keeps losing frames. Lower the quality in Settings, "
                                           "or let Auto Configuration choose it."),
                                        m_panel->window(), 500);
    toast->setObjectName(QStringLiteral("toastLowerQuality"));
}
