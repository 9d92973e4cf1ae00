#pragma once

#include <QByteArray>
#include <QString>
#include <lmr/lmr.h>

struct LMRBroadcast;

// Where the engine pushes the stream: server address and stream key, as the engine takes them
// (Latin-1 texts).
struct LMRStreamTarget
{
    // What the engine takes; it refuses longer ones.
    static constexpr int MaxServerBytes = LMR_MAX_STREAM_SERVER_BYTES;
    static constexpr int MaxKeyBytes = LMR_MAX_STREAM_KEY_BYTES;

    QByteArray server;
    QByteArray key;

    // Splits a platform push address at its last "/": server before, key after.
    // Without "/" the whole address is the server and the key is empty.
    static LMRStreamTarget fromPushUrl(const QString &pushUrl);
    static LMRStreamTarget fromCustom(const QString &server, const QString &key);
    // A custom push's typed server and key, or the platform's push address.
    static LMRStreamTarget forBroadcast(const LMRBroadcast &broadcast);

    // False when the address is empty, does not fit the engine's record or is not Latin-1:
    // cutting it would silently push to a wrong address.
    bool isValid() const;

private:
    bool m_representable = true;
};
