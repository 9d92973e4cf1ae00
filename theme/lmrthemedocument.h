#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QVector>
#include <lmr/lmr.h>

// One source entry of a theme description.
struct LMRThemeSource
{
    QString id;          // "ffmpeg_source", "camera_source", "image_source", "text_source" or other
    QString name;        // engine source name
    QJsonObject setting; // kind-specific settings (types checked)
    QRect frame;         // inclusive rectangle in the theme's resolution space
    QJsonArray filter;   // filter entries (each an object)
};

// The description file "theme.lthm": read with every value checked (a theme comes from the
// network or from any folder), written with indentation.
class LMRThemeDocument
{
    Q_DECLARE_TR_FUNCTIONS(LMRThemeDocument)

public:
    static const qint64 MaxFileBytes = 1024 * 1024;
    static const int MaxSources = 256;
    static const int MaxCoordinate = 100000; // frame values and resolution parts
    static const int MaxTextBytes = 64 * 1024;

    QString uuid;
    QString name;
    QString resolution;
    // From resolution when it reads as two numbers in 1..MaxCoordinate; 0 otherwise (then frames
    // cannot be scaled and are not applied).
    int width = 0;
    int height = 0;
    QVector<LMRThemeSource> sources;

    // Parses and checks a description. On failure returns false and sets error to a translated,
    // user-readable reason.
    static bool parse(const QByteArray &data, LMRThemeDocument *document, QString *error);
    // Reads the file (refusing files larger than MaxFileBytes) and parses it.
    static bool readFile(const QString &path, LMRThemeDocument *document, QString *error);
    // Width and height of a "W*H" text; false (both 0) unless two numbers in 1..MaxCoordinate.
    static bool parseResolution(const QString &text, int *width, int *height);

    static const QString &mediaId();
    static const QString &cameraId();
    static const QString &imageId();
    static const QString &textId();

    // Text settings <-> engine record. The engine keeps colours as 0x00BBGGRR, the file as 0xRRGGBB.
    // The record's texts point into the byte arrays, which must outlive it.
    struct TextRecord
    {
        LMRTextSettings record{};
        QByteArray text;
        QByteArray face;
        QByteArray align;
    };
    static void textRecordFromSetting(const QJsonObject &setting, TextRecord *out);
    static QJsonObject settingFromTextRecord(const LMRTextSettings &record);
    static quint32 swapRedBlue(quint32 color);

    // "frame" object of a rectangle and back.
    static QJsonObject frameObject(const QRect &rect);
};
