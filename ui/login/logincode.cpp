/*
 * Makes and checks sign-in codes. generate() hashes a new UUID's braced text with MD5 and keeps
 * the first Length hex digits; isWellFormed() accepts exactly that shape, 26 lower-case hex
 * digits.
 */
#include "logincode.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

QString LoginCode::generate()
{
    const QByteArray uuidText = QUuid::createUuid().toByteArray(QUuid::WithBraces);
    const QByteArray digest = QCryptographicHash::hash(uuidText, QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(digest.left(Length));
}

bool LoginCode::isWellFormed(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{26}$"));
    return pattern.match(code).hasMatch();
}
