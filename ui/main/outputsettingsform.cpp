/*
 * Maps the dialog's form to and from the "Output" group of QSettings. load reads each key with a
 * default for a missing one, store writes every key back and syncs, and deviceIndex picks the list
 * entry for a stored device id. Quality is kept as the translated label text, so load and store
 * must be given the same labels. A stored label that matches neither the HD nor the UHD label
 * reads back as SD.
 */
#include "outputsettingsform.h"

#include <QDir>
#include <QSettings>

LMROutputSettingsForm LMROutputSettingsForm::load(const QSettings &settings, const QualityLabels &labels)
{
    LMROutputSettingsForm form;
    const QString quality = settings.value(QStringLiteral("Output/Quality"), labels.hd).toString();
    // A missing key falls back to the HD label, so a fresh setup reads HD.
    form.quality = quality == labels.hd ? HD : quality == labels.uhd ? UHD : SD;
    form.savePath = settings.value(QStringLiteral("Output/SavePath")).toString();
    form.record = settings.value(QStringLiteral("Output/Record"), true).toBool();
    const bool portrait = settings.value(QStringLiteral("Output/Orientation"), false).toBool();
    const int aspect = settings.value(QStringLiteral("Output/Aspect"), 0).toInt();
    // Portrait takes precedence over the landscape shape, as it does for the output profile.
    form.shape = portrait ? Portrait916 : aspect == 1 ? Landscape43 : Landscape169;
    // ShareSNS is kept as an int: a missing key or any non-zero value means share.
    form.share = settings.value(QStringLiteral("Output/ShareSNS"), 1).toInt() != 0;
    form.noiseSuppression = settings.value(QStringLiteral("Output/NoiseSuppression"), false).toBool();
    form.mutedMicHint = settings.value(QStringLiteral("Output/MutedMicHint"), true).toBool();
    form.silentMicHint = settings.value(QStringLiteral("Output/SilentMicHint"), true).toBool();
    return form;
}

void LMROutputSettingsForm::store(QSettings &settings, const QualityLabels &labels, const QString &auxId,
                                  const QString &desktopId) const
{
    QString path = savePath;
    // Backslashes become forward slashes, so C:\rec is stored as C:/rec.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    settings.setValue(QStringLiteral("Output/SavePath"), path);
    settings.setValue(QStringLiteral("Output/Quality"), quality == HD    ? labels.hd
                                                        : quality == UHD ? labels.uhd
                                                                         : labels.sd);
    settings.setValue(QStringLiteral("Output/Record"), record);
    // Portrait is written as Orientation true with Aspect 0, the pair that load reads back as
    // Portrait916.
    settings.setValue(QStringLiteral("Output/Orientation"), shape == Portrait916);
    settings.setValue(QStringLiteral("Output/Aspect"), shape == Landscape43 ? 1 : 0);
    settings.setValue(QStringLiteral("Output/ShareSNS"), share ? 1 : 0);
    settings.setValue(QStringLiteral("Output/NoiseSuppression"), noiseSuppression);
    settings.setValue(QStringLiteral("Output/MutedMicHint"), mutedMicHint);
    settings.setValue(QStringLiteral("Output/SilentMicHint"), silentMicHint);
    settings.setValue(QStringLiteral("Output/AuxID"), auxId.isEmpty() ? QStringLiteral("disabled") : auxId);
    settings.setValue(QStringLiteral("Output/DesktopID"),
                      desktopId.isEmpty() ? QStringLiteral("disabled") : desktopId);
    settings.sync();
}

int LMROutputSettingsForm::deviceIndex(const QStringList &ids, const QString &storedId)
{
    const int index = ids.indexOf(storedId);
    // A stored id that is not in the list, an empty one included, selects the last item; for an
    // empty list indexOf gives -1 and size() - 1 is also -1.
    return index >= 0 ? index : ids.size() - 1;
}
