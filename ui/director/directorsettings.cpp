/*
 * Reads and writes the director's three settings keys and treats a null settings object as absent:
 * reads return the defaults 1, 0 and 0, and writes do nothing.
 */
#include "directorsettings.h"

#include <QSettings>

namespace {
const QString TpltModeKey = QStringLiteral("LMRGeneral/TpltMode");
const QString LiveTpltModeKey = QStringLiteral("LMRGeneral/LiveTpltMode");
const QString SourceXKey = QStringLiteral("LMRGeneral/SourceX");
} // namespace

namespace LMRDirectorSettings {

int tpltMode(QSettings *settings)
{
    // A stored value that is not a number reads as 0, not as the default.
    return settings ? settings->value(TpltModeKey, 1).toInt() : 1;
}

void setTpltMode(QSettings *settings, int id)
{
    if (settings) {
        settings->setValue(TpltModeKey, id);
    }
}

int liveTpltMode(QSettings *settings)
{
    return settings ? settings->value(LiveTpltModeKey, 0).toInt() : 0;
}

void setLiveTpltMode(QSettings *settings, int id)
{
    if (settings) {
        settings->setValue(LiveTpltModeKey, id);
        // Only the program template is flushed at once; the other setters leave the write to
        // QSettings.
        settings->sync();
    }
}

int sourceX(QSettings *settings)
{
    return settings ? settings->value(SourceXKey, 0).toInt() : 0;
}

void setSourceX(QSettings *settings, int bits)
{
    if (settings) {
        settings->setValue(SourceXKey, bits);
    }
}

} // namespace LMRDirectorSettings
