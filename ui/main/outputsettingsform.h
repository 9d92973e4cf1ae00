#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The "Output" settings as the settings dialog edits them. Quality labels are the translated words,
// compared and stored as the dialog translates them.
struct LMROutputSettingsForm
{
    enum Quality { UHD, HD, SD };
    enum Shape { Portrait916, Landscape169, Landscape43 };

    struct QualityLabels
    {
        QString uhd;
        QString hd;
        QString sd;
    };

    Quality quality = HD;
    Shape shape = Landscape169;
    bool record = true;
    QString savePath;
    bool share = true;
    // The microphone: noise suppression (off unless chosen) and the two hints while live.
    bool noiseSuppression = false;
    bool mutedMicHint = true;
    bool silentMicHint = true;

    static LMROutputSettingsForm load(const QSettings &settings, const QualityLabels &labels);
    // Also stores the device ids (an empty id is stored as "disabled"). Syncs.
    void store(QSettings &settings, const QualityLabels &labels, const QString &auxId,
               const QString &desktopId) const;

    // The item to select for a stored device id: its index, else the last item; -1 for an empty list.
    static int deviceIndex(const QStringList &ids, const QString &storedId);
};
