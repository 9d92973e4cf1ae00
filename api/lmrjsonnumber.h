#pragma once

#include <QJsonValue>
#include <QtGlobal>

// Whole numbers in the platform's JSON (ids, times, sizes). JSON numbers arrive as doubles; one that
// no 64-bit integer holds (or that is not finite) names nothing, and converting it would be
// undefined, so it is refused.
namespace LMRJsonNumber {

// The integral part of a JSON number; false (and `out` untouched) for anything else or when it is
// out of range.
bool toInt64(const QJsonValue &value, qint64 *out);

} // namespace LMRJsonNumber
