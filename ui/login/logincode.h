#pragma once

#include <QString>

// The code a sign-in QR image carries and the platform is polled for.
class LoginCode
{
public:
    static constexpr int Length = 26;

    // A fresh code: the first 26 lower-case hex digits of the MD5 of a new UUID's text form.
    static QString generate();
    static bool isWellFormed(const QString &code);
};
