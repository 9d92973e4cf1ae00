#pragma once

#include <QByteArray>
#include <QString>

// What a slot's video carries while it is dragged onto the preview or the live scene: a binary
// JSON document {"sourceIndex", "sourceName"} under its own mime type.
namespace LMRDirectorPayload {

QString mimeType(); // "lumoratool/template-source"

QByteArray encode(int sourceIndex, const QString &sourceName);
// False for data that is not such a document or names no slot 0..4.
bool decode(const QByteArray &data, int *sourceIndex, QString *sourceName);

} // namespace LMRDirectorPayload
