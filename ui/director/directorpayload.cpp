/*
 * Packs a slot index and a source name into the binary JSON a drag carries, and unpacks it at the
 * drop. Only the index is validated; the name is passed through as stored.
 */
#include "directorpayload.h"

#include "directornames.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace LMRDirectorPayload {

QString mimeType()
{
    // Drop targets test for this format before decoding, so a drag without it is refused early.
    return QStringLiteral("lumoratool/template-source");
}

// Qt's binary JSON is what the drag carries; Qt 5.15 marks it deprecated but still reads and writes it.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

QByteArray encode(int sourceIndex, const QString &sourceName)
{
    QJsonObject object;
    object.insert(QStringLiteral("sourceIndex"), sourceIndex);
    object.insert(QStringLiteral("sourceName"), sourceName);
    return QJsonDocument(object).toBinaryData();
}

bool decode(const QByteArray &data, int *sourceIndex, QString *sourceName)
{
    // Malformed bytes give a document that is not an object, which is rejected below.
    const QJsonDocument document = QJsonDocument::fromBinaryData(data);
    if (!document.isObject()) {
        return false;
    }
    const QJsonObject object = document.object();
    const QJsonValue index = object.value(QStringLiteral("sourceIndex"));
    if (!index.isDouble()) {
        return false;
    }
    // A fractional number such as 2.5 makes toInt return -1 and is rejected; the range check keeps
    // only 0..4.
    const int slot = index.toInt(-1);
    if (slot < 0 || slot >= LMRDirectorNames::SlotCount) {
        return false;
    }
    if (sourceIndex) {
        *sourceIndex = slot;
    }
    // The name is optional: a missing or non-string value reads as an empty string.
    if (sourceName) {
        *sourceName = object.value(QStringLiteral("sourceName")).toString();
    }
    return true;
}

QT_WARNING_POP

} // namespace LMRDirectorPayload
