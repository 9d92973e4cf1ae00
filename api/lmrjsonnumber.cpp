#include "lmrjsonnumber.h"

#include <cmath>

bool LMRJsonNumber::toInt64(const QJsonValue &value, qint64 *out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // -2^63 and 2^63 are exact doubles: everything in [-2^63, 2^63) truncates to a valid qint64.
    const double limit = std::ldexp(1.0, 63);
    if (!std::isfinite(number) || number < -limit || number >= limit)
        return false;
    *out = static_cast<qint64>(number);
    return true;
}
