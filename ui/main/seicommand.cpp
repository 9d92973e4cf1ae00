/*
 * Checks a URL step by step: the path, the name, a data item that is present, non-empty and at
 * most MaxDataBytes in UTF-8, then a non-negative decimal expiredin. command is filled only after
 * every check passes.
 */
#include "seicommand.h"

#include <QUrlQuery>

bool LMRSeiCommand::parse(const QUrl &url, LMRSeiCommand *command)
{
    if (!url.isValid() || url.path() != QLatin1String("/action")) {
        return false;
    }
    const QUrlQuery query(url);
    if (query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded) != QLatin1String("push_sei")) {
        return false;
    }
    if (!query.hasQueryItem(QStringLiteral("data"))) {
        return false;
    }
    const QByteArray data = query.queryItemValue(QStringLiteral("data"), QUrl::FullyDecoded).toUtf8();
    if (data.isEmpty() || data.size() > MaxDataBytes) {
        return false;
    }
    bool ok = false;
    // A missing expiredin reads as an empty string, which fails toInt and refuses the command;
    // surrounding spaces are trimmed first.
    const int expiredIn =
        query.queryItemValue(QStringLiteral("expiredin"), QUrl::FullyDecoded).trimmed().toInt(&ok, 10);
    if (!ok || expiredIn < 0) {
        return false;
    }
    if (command) {
        command->data = data;
        command->expiredIn = expiredIn;
    }
    return true;
}
