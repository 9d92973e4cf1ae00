#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Everything the program prints (debug lines, logs) goes through here first: the values of secret
// fields ("code", "accesstoken", "_accesstoken", "token", "sign") are replaced by "***" in page
// addresses, form bodies and JSON texts.
namespace LMRSecretMask {

bool isSecretKey(const QString &key);
QString url(const QUrl &url);
// A form body ("a=1&code=x") or a JSON text; anything else is returned with secret-looking
// key/value pairs masked where they can be recognised.
QString text(const QString &text);

} // namespace LMRSecretMask
