#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Generated pictures, pages and theme packages of the simulated platform.
namespace SimContent {

// A picture drawn from a seed (same seed, same picture): "png" or "jpg".
QByteArray picture(const QString &seed, int width, int height, const char *format = "png");
// A frame overlay with a transparent middle (PNG with alpha).
QByteArray framePicture(const QString &seed, int width, int height);
// A square QR-style picture for a login code (finder patterns and code-dependent modules).
QByteArray qrPicture(const QString &code);

struct ThemeInfo
{
    int id = 0;
    QString name;
    bool portrait = false;
    int scrollSpeed = 0;
    bool withCamera = false;
};
// The description file of a theme ("theme.lthm").
QJsonObject themeDescription(const ThemeInfo &theme);
// Writes the theme package (theme.lthm, thumb.jpg and its pictures) to zipPath; false on failure.
bool writeThemePackage(const ThemeInfo &theme, const QString &zipPath);

QString page(const QString &title, const QString &bodyHtml);
QString escape(const QString &text);

} // namespace SimContent
