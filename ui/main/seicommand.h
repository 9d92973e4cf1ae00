#pragma once

#include <QByteArray>
#include <QUrl>

// A command from the message viewer asking to embed timed data in the stream:
// a URL with path "/action" and the query items name=push_sei, data and expiredin.
struct LMRSeiCommand
{
    // Larger payloads are refused: SEI data rides in every keyframe of the stream.
    static constexpr int MaxDataBytes = 4096;

    QByteArray data; // UTF-8
    int expiredIn = 0;

    // True when `url` is a well-formed push_sei command; anything else is not one.
    static bool parse(const QUrl &url, LMRSeiCommand *command);
};
