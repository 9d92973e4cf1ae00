#pragma once

#include "lmrbroadcast.h"

#include <QString>

class QSettings;

// The custom push form: an RTMP address, an optional stream key and the encoder parameters, kept as
// typed in the "OutputAdv" settings group.
struct AdvancedPushForm
{
    QString rtmpUrl;
    QString streamKey;
    QString videoBitrate;
    QString frameRate;
    QString keyframeDistance; // frames
    QString audioBitrate;
    QString audioSampleRate;
    QString audioChannels;
    int width = 0;
    int height = 0;

    // The stored parameters, each falling back to the one in `defaults` when not stored.
    static AdvancedPushForm load(QSettings &settings, const AdvancedPushForm &defaults);

    // The first problem as a source text of the "AirAdvanceConfigDialog" context; null when valid.
    const char *problem() const;
    // Writes the encoder parameters to "OutputAdv" and syncs (the address and key are not stored).
    void save(QSettings &settings) const;
    // The push the form describes: the typed server and stream key.
    LMRBroadcast broadcast() const;
};
