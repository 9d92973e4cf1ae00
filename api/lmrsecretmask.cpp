#include "lmrsecretmask.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
const QString Masked = QStringLiteral("***");
const QStringList SecretKeys = {QStringLiteral("code"), QStringLiteral("accesstoken"),
                                QStringLiteral("_accesstoken"), QStringLiteral("token"),
                                QStringLiteral("sign")};
} // namespace

bool LMRSecretMask::isSecretKey(const QString &key)
{
    return SecretKeys.contains(key.trimmed().toLower());
}

QString LMRSecretMask::url(const QUrl &url)
{
    // The whole address is masked as text: secrets can sit in the query or in the fragment.
    return text(url.toString(QUrl::FullyEncoded));
}

QString LMRSecretMask::text(const QString &text)
{
    // key=value pairs of queries, fragments and form bodies (also percent-encoded keys are plain ASCII here).
    static const QRegularExpression pair(QStringLiteral("(^|[?&#;\\s])([A-Za-z_]+)=([^&#;\\s]*)"));
    // "key": "value" and "key": 123 in JSON texts.
    static const QRegularExpression json(
        QStringLiteral("\"([A-Za-z_]+)\"(\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9.eE+-]+)"));
    QString out;
    out.reserve(text.size());
    int last = 0;
    auto it = pair.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!isSecretKey(m.captured(2)) || m.capturedLength(3) == 0)
            continue;
        out += text.midRef(last, m.capturedStart(3) - last);
        out += Masked;
        last = m.capturedEnd(3);
    }
    out += text.midRef(last);

    QString result;
    result.reserve(out.size());
    last = 0;
    auto jt = json.globalMatch(out);
    while (jt.hasNext()) {
        const QRegularExpressionMatch m = jt.next();
        if (!isSecretKey(m.captured(1)))
            continue;
        result += out.midRef(last, m.capturedStart(3) - last);
        result += QLatin1Char('"') + Masked + QLatin1Char('"');
        last = m.capturedEnd(3);
    }
    result += out.midRef(last);
    return result;
}
