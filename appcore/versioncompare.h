#pragma once

#include <QString>

// True when the server's four-part version counts as newer than the local one. The first, second and
// fourth parts are compared in order and the first difference decides; the build number (third part)
// differs between channels and never triggers an update. Versions that do not have exactly four parts never
// count.
bool lmrIsNewerVersion(const QString &serverVersion, const QString &localVersion);
