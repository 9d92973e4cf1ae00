#pragma once

#include <QByteArray>
#include <QVector>

// One extra destination as the engine takes it (Latin-1, like the stream target).
struct LMRUplinkTarget
{
    QByteArray server;
    QByteArray key;
    bool enabled = true;
};

// Hands the adaptive-bitrate switch and the extra destinations to the engine before a stream
// starts. Kept apart from the engine service: it is all a stream start needs of them.
class LMRUplinkControl
{
public:
    // False when the engine refused the destinations (none is then streamed to); the switch is
    // applied either way.
    bool apply(bool adaptiveBitrate, const QVector<LMRUplinkTarget> &destinations) const;
};
