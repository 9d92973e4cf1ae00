/*
 * Reads the "Output" and "OutputAdv" settings groups and pushes what they hold to the output
 * engine. Without settings, reads give defaults and the apply calls do nothing, so setSettings
 * comes first. apply sends devices and volume, then, unless audio only, a profile built from the
 * live config and labels, writing back any quality the builder adopted. applyAdvanced layers typed
 * overrides on whatever profile the engine already holds.
 */
#include "outputconfiguration.h"

#include <QSettings>

LMROutputConfiguration::LMROutputConfiguration(LMROutputEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

void LMROutputConfiguration::setSettings(QSettings *settings)
{
    m_settings = settings;
    // Caches the stored Record flag; apply refreshes it on each call.
    m_record = choice().record;
}

LMROutputChoice LMROutputConfiguration::choice() const
{
    LMROutputChoice choice;
    if (!m_settings)
        return choice;
    QSettings *s = m_settings;
    s->beginGroup(QStringLiteral("Output"));
    choice.quality = s->value(QStringLiteral("Quality")).toString();
    choice.orientation = s->value(QStringLiteral("Orientation"), false).toBool();
    choice.aspect = s->value(QStringLiteral("Aspect"), 0).toInt();
    choice.record = s->value(QStringLiteral("Record"), false).toBool();
    choice.savePath = s->value(QStringLiteral("SavePath")).toString();
    s->endGroup();
    return choice;
}

QSize LMROutputConfiguration::outputResolution(bool *portrait, int *frameRate) const
{
    const LMROutputChoice current = choice();
    if (portrait)
        *portrait = current.orientation;
    // The orientation goes out directly; size and frame rate are resolved by LMROutputProfiles
    // from the same choice.
    return LMROutputProfiles::resolution(m_liveConfig, current, m_labels, frameRate);
}

void LMROutputConfiguration::apply(bool audioOnly)
{
    if (!m_settings)
        return;
    const LMROutputChoice current = choice();
    m_record = current.record;
    QSettings *s = m_settings;
    s->beginGroup(QStringLiteral("Output"));
    const QString aux = s->value(QStringLiteral("AuxID"), QStringLiteral("default")).toString();
    const QString desktop = s->value(QStringLiteral("DesktopID"), QStringLiteral("default")).toString();
    const bool noiseSuppression = s->value(QStringLiteral("NoiseSuppression"), false).toBool();
    s->endGroup();

    m_engine->switchAux(aux);
    m_engine->switchDesktopAudio(desktop);
    m_engine->setAuxNoiseSuppression(noiseSuppression);
    // Called without an argument, outputVolume only reads the stored value, 50 when absent.
    m_engine->setOutputVolume(outputVolume());
    if (audioOnly)
        return;

    QString adopted;
    // adopted starts null; any value the builder sets, even an empty one, is written back to
    // Output/Quality and synced.
    const LMROutputProfile profile = LMROutputProfiles::profile(m_liveConfig, current, m_labels, &adopted);
    if (!adopted.isNull()) {
        s->setValue(QStringLiteral("Output/Quality"), adopted);
        s->sync();
    }
    m_engine->setOutputProfile(profile);
    emit settingChanged();
}

void LMROutputConfiguration::applyAdvanced()
{
    if (!m_advancedEnabled || !m_settings)
        return;
    QSettings *s = m_settings;
    s->beginGroup(QStringLiteral("OutputAdv"));
    auto text = [s](const char *key) {
        const QVariant v = s->value(QLatin1String(key));
        return v.isValid() ? v.toString() : QString();
    };
    LMRAdvancedOutput adv;
    adv.videoBitrate = text("Adv_VBitrate");
    adv.frameRate = text("Adv_VFPS");
    adv.keyframeDistance = text("Adv_VGOP");
    adv.audioBitrate = text("Adv_ABitrate");
    adv.audioSampleRate = text("Adv_ASamplerate");
    adv.audioChannels = text("Adv_AChannel");
    adv.outputSize = text("Adv_OutputSize");
    s->endGroup();

    // Overrides go on top of the engine's current profile, not a freshly built one.
    m_engine->setOutputProfile(LMROutputProfiles::advanced(m_engine->outputProfile(), adv));
    emit settingChanged();
}

int LMROutputConfiguration::outputVolume(int newValue)
{
    const QString key = QStringLiteral("Output/OutputVolume");
    // Without settings nothing is stored: -1 gives 50 and 130 gives 100.
    if (!m_settings)
        return newValue < 0 ? 50 : qMin(newValue, 100);
    if (newValue < 0)
        return m_settings->value(key, 50).toInt();
    // Only the upper bound is clamped; any value from 0 to 100 is stored as given.
    newValue = qMin(newValue, 100);
    m_settings->setValue(key, newValue);
    m_settings->sync();
    return newValue;
}

void LMROutputConfiguration::setDesktopAudioEnabled(bool enabled)
{
    // The same id is stored and sent to the engine; the engine is switched even without settings.
    const QString id = enabled ? QStringLiteral("default") : QStringLiteral("disabled");
    if (m_settings) {
        m_settings->setValue(QStringLiteral("Output/DesktopID"), id);
        m_settings->sync();
    }
    m_engine->switchDesktopAudio(id);
}

void LMROutputConfiguration::initAudioDevices()
{
    LMRAudioDeviceState devices;
    // Nothing changes unless the engine reports its devices.
    if (!m_settings || !m_engine->audioDevices(&devices))
        return; // nothing known yet: keep what is stored
    QSettings *s = m_settings;
    s->beginGroup(QStringLiteral("Output"));
    // Tells an absent key (nullopt) from a stored empty string, which counts as stored.
    auto stored = [s](const QString &key) -> std::optional<QString> {
        if (!s->contains(key))
            return std::nullopt;
        return s->value(key).toString();
    };
    const LMRAudioDeviceChoice choice =
        lmrChooseAudioDevices(stored(QStringLiteral("AuxID")), stored(QStringLiteral("DesktopID")), devices);
    // Both ids are written every time, so absent keys become present after the first successful
    // call.
    s->setValue(QStringLiteral("AuxID"), choice.auxId);
    s->setValue(QStringLiteral("DesktopID"), choice.desktopId);
    s->endGroup();
    s->sync();
}
