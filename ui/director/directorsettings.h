#pragma once

class QSettings;

// The director's values in the "LMRGeneral" group of the application settings: the preview's
// template ("TpltMode"), the program's template stored on Sync ("LiveTpltMode") and the slots that
// hold a video ("SourceX", bit n-1 for slot n).
namespace LMRDirectorSettings {

int tpltMode(QSettings *settings);
void setTpltMode(QSettings *settings, int id);
int liveTpltMode(QSettings *settings);
// Stored and written at once.
void setLiveTpltMode(QSettings *settings, int id);
int sourceX(QSettings *settings);
void setSourceX(QSettings *settings, int bits);

} // namespace LMRDirectorSettings
