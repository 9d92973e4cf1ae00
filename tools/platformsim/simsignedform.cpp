/*
 * Reads and verifies the simulated platform's signed requests. splitForm breaks a form body into
 * still-encoded pairs. checkFields decodes everything up to the first "sign", demands "time"
 * first, rejects repeated keys and matches "sdkid" against the application id. It then recomputes
 * the md5 signature, first over all parameters and, failing that, without an unsigned trailing
 * "sdkid". parseMultipart cuts multipart bodies into parts whose text fields go through
 * checkFields the same way.
 */
#include "simsignedform.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

namespace SimSigning {

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Escapes become raw bytes, and only the finished byte array is read as UTF-8, so "%C3%A9" yields
// one "é". A "%" not followed by two hex digits is copied as is, so "50%" stays "50%".
QString decodeValue(const QByteArray &encoded)
{
    QByteArray out;
    out.reserve(encoded.size());
    for (int i = 0; i < encoded.size(); ++i) {
        const char c = encoded.at(i);
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded.at(i + 1)) >= 0 &&
                   hexValue(encoded.at(i + 2)) >= 0) {
            out.append(char(hexValue(encoded.at(i + 1)) * 16 + hexValue(encoded.at(i + 2))));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

QList<QPair<QByteArray, QByteArray>> splitForm(const QByteArray &body)
{
    QList<QPair<QByteArray, QByteArray>> fields;
    const QList<QByteArray> pieces = body.split('&');
    for (const QByteArray &piece : pieces) {
        if (piece.isEmpty())
            continue;
        // Only the first "=" splits, so "a=b=c" gives key "a" and value "b=c"; a piece with no "="
        // gets an empty value.
        const int eq = piece.indexOf('=');
        if (eq < 0)
            fields.append({piece, QByteArray()});
        else
            fields.append({piece.left(eq), piece.mid(eq + 1)});
    }
    return fields;
}

QString signature(const QMap<QString, QString> &params, const QString &time, const QString &secret)
{
    QStringList pairs;
    // QMap walks keys in ascending order, so body order does not matter: {b:2, a:1} with secret
    // "s" and time "100" hashes "a=1&b=2&s&100". toHex gives lowercase digits, and the caller
    // compares exactly.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    QString text = pairs.join(QLatin1Char('&'));
    if (!text.isEmpty())
        text += QLatin1Char('&');
    text += secret + QLatin1Char('&') + time;
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

static SimSignCheck refuse(SimSignCheck check, int code, const QString &message)
{
    check.valid = false;
    check.errorCode = code;
    check.error = message;
    return check;
}

static bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

SimSignCheck checkFields(const QList<QPair<QByteArray, QByteArray>> &fields, const QString &appId,
                         const QString &secret)
{
    SimSignCheck check;
    int signIndex = -1;
    // Fields up to and including the first "sign" are decoded into fields; everything after it,
    // even a second "sign", goes to rawFields undecoded.
    for (int i = 0; i < fields.size(); ++i) {
        if (signIndex < 0) {
            check.fields.append({QString::fromUtf8(fields.at(i).first), decodeValue(fields.at(i).second)});
            if (fields.at(i).first == "sign")
                signIndex = i;
        } else {
            check.rawFields.append(
                {QString::fromUtf8(fields.at(i).first), QString::fromUtf8(fields.at(i).second)});
        }
    }
    if (signIndex >= 0)
        check.fields.removeLast();

    // The time check comes before the sign check, so a body without a leading decimal "time" is
    // refused for that even when it is also unsigned.
    if (check.fields.isEmpty() || check.fields.first().first != QLatin1String("time") ||
        !isDecimal(check.fields.first().second))
        return refuse(check, resultBadRequest, QStringLiteral("The request has no valid \"time\" field."));
    check.time = check.fields.first().second;
    if (signIndex < 0)
        return refuse(check, resultBadRequest, QStringLiteral("The request is not signed."));
    check.sign = decodeValue(fields.at(signIndex).second);

    QMap<QString, QString> params;
    QSet<QString> seen;
    // Starts after "time"; a later "time" or any key seen twice is refused with 400.
    for (int i = 1; i < check.fields.size(); ++i) {
        const QString &key = check.fields.at(i).first;
        if (seen.contains(key) || key == QLatin1String("time"))
            return refuse(check, resultBadRequest,
                          QStringLiteral("The field \"%1\" is sent twice.").arg(key));
        seen.insert(key);
        params.insert(key, check.fields.at(i).second);
    }

    if (!params.contains(QStringLiteral("sdkid")))
        return refuse(check, resultBadSdkid, QStringLiteral("The request has no \"sdkid\"."));
    check.sdkid = params.value(QStringLiteral("sdkid"));
    if (check.sdkid != appId)
        return refuse(check, resultBadSdkid, QStringLiteral("Unknown application \"%1\".").arg(check.sdkid));

    // The application id is either a signed parameter or appended unsigned right before "sign".
    if (signature(params, check.time, secret) == check.sign) {
        check.sdkidSigned = true;
        check.signedParams = params;
    } else if (check.fields.last().first == QLatin1String("sdkid")) {
        QMap<QString, QString> withoutId = params;
        withoutId.remove(QStringLiteral("sdkid"));
        if (signature(withoutId, check.time, secret) != check.sign)
            return refuse(check, resultBadSign, QStringLiteral("Signature mismatch."));
        check.sdkidSigned = false;
        check.signedParams = withoutId;
    } else {
        return refuse(check, resultBadSign, QStringLiteral("Signature mismatch."));
    }
    check.valid = true;
    return check;
}

SimSignCheck checkForm(const QByteArray &body, const QString &appId, const QString &secret)
{
    return checkFields(splitForm(body), appId, secret);
}

QString pageSignature(const QString &memberId, const QString &scid, const QString &token, const QString &time,
                      const QString &secret)
{
    // The multi-argument arg fills all placeholders in one pass, so a "%1" inside a value is not
    // substituted again; the field order is fixed, not sorted.
    const QString text =
        QStringLiteral("memberid=%1&scid=%2&token=%3&%4&%5").arg(memberId, scid, token, secret, time);
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

static QByteArray boundaryOf(const QByteArray &contentType)
{
    // The search is case-insensitive, but the value is cut from the original text, so its case
    // survives; 9 is the length of "boundary=". 'multipart/form-data; Boundary="ab"; x=1' gives
    // ab.
    const int at = contentType.toLower().indexOf("boundary=");
    if (at < 0)
        return {};
    QByteArray boundary = contentType.mid(at + 9);
    const int semicolon = boundary.indexOf(';');
    if (semicolon >= 0)
        boundary.truncate(semicolon);
    boundary = boundary.trimmed();
    if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    return boundary;
}

bool parseMultipart(const QByteArray &contentType, const QByteArray &body, QList<SimMultipartPart> &parts)
{
    parts.clear();
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    int pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    // The \b keeps nameRe from matching inside "filename=", since "e" and "n" are both word
    // characters.
    static const QRegularExpression nameRe(QStringLiteral("\\bname=\"([^\"]*)\""));
    static const QRegularExpression fileRe(QStringLiteral("\\bfilename=\"([^\"]*)\""));
    for (;;) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return true;
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const int headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            return false;
        SimMultipartPart part;
        // Lines are split on LF and trimmed, which drops the CR. A header line without a colon, or
        // starting with one, fails the whole parse, and the parts read so far stay in the list.
        const QList<QByteArray> lines = body.mid(pos, headerEnd - pos).split('\n');
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const int colon = line.indexOf(':');
            if (colon <= 0)
                return false;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            part.headers.append({name, value});
            if (name.compare("content-disposition", Qt::CaseInsensitive) == 0) {
                const QString text = QString::fromUtf8(value);
                part.name = nameRe.match(text).captured(1);
                part.fileName = fileRe.match(text).captured(1);
            }
        }
        const int bodyStart = headerEnd + 4;
        // The CRLF before the next delimiter belongs to the delimiter, not to the part body; pos
        // then lands on the delimiter's "--" for the next round.
        const int next = body.indexOf("\r\n" + delimiter, bodyStart);
        if (next < 0)
            return false;
        part.body = body.mid(bodyStart, next - bodyStart);
        parts.append(part);
        pos = next + 2;
    }
}

} // namespace SimSigning
