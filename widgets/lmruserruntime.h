#pragma once

#include <QString>
#include <QtGlobal>

// Where this user's running programs meet: their marks and the local socket between them.

// A path in the user's runtime folder, which only the user may enter, or, where there is none, in the
// shared temporary folder with the user's id in the name ("<stem>-<uid><suffix>"), where another user
// could have put something first. On Windows: the name itself.
QString lmrUserRuntimePath(const QString &stem, const QString &suffix = QString());

// Whether the other end of a connected local socket runs as this user.
bool lmrPeerIsThisUser(qintptr socketDescriptor);
