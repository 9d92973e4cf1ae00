#pragma once

#include <QString>

// True when the server's four-part version counts as newer than the local one. Only the first, second
// and fourth parts are compared, each on its own: the build number (third part) differs between
// channels and never triggers an update. Versions that do not have exactly four parts never count.
bool lmrIsNewerVersion(const QString &serverVersion, const QString &localVersion);
