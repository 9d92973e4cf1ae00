/*
 * Builds the file dialog's filters and start folder for one kind of file, media or image.
 * nameFilters turns the extension list for the kind into one "*.ext" pattern group, followed by
 * "All files (*)". startFolder prefers the folder that remember() stored under the kind's settings
 * key, then the standard Movies or Pictures location, then the home folder. Both kinds can share
 * one settings object but use separate keys, so choosing an image never moves the start folder for
 * media.
 */
#include "filechoice.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

LMRFileChoice::LMRFileChoice(Kind kind, QSettings *settings) : m_kind(kind), m_settings(settings)
{
}

QStringList LMRFileChoice::extensions(Kind kind)
{
    // What the engine's media source (ffmpeg) and image source read in practice.
    if (kind == Image) {
        return {QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("bmp"),
                QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("tga")};
    }
    return {QStringLiteral("mp4"),  QStringLiteral("mov"),  QStringLiteral("mkv"), QStringLiteral("flv"),
            QStringLiteral("avi"),  QStringLiteral("webm"), QStringLiteral("ts"),  QStringLiteral("m4v"),
            QStringLiteral("mpg"),  QStringLiteral("mpeg"), QStringLiteral("wmv"), QStringLiteral("3gp"),
            QStringLiteral("mp3"),  QStringLiteral("aac"),  QStringLiteral("m4a"), QStringLiteral("wav"),
            QStringLiteral("flac"), QStringLiteral("ogg"),  QStringLiteral("opus")};
}

QStringList LMRFileChoice::nameFilters() const
{
    QStringList patterns;
    for (const QString &extension : extensions(m_kind))
        patterns << QStringLiteral("*.") + extension;
    // For Image this gives "*.png *.jpg *.jpeg *.bmp *.gif *.webp *.tga", which goes inside the
    // "Images (...)" filter.
    const QString known = patterns.join(QLatin1Char(' '));
    // The pattern filter comes first, so it is the one selected by default, and "All files" is
    // second.
    return {m_kind == Image ? tr("Images (%1)").arg(known) : tr("Media files (%1)").arg(known),
            tr("All files (*)")};
}

QString LMRFileChoice::startFolder() const
{
    if (m_settings) {
        const QString last = m_settings->value(settingsKey()).toString();
        // A stored folder that has since been deleted or renamed fails isDir and falls through to
        // the standard location.
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
    }
    const QString usual = QStandardPaths::writableLocation(m_kind == Image ? QStandardPaths::PicturesLocation
                                                                           : QStandardPaths::MoviesLocation);
    // Without a desktop's user folders the location is the home folder itself, or missing.
    if (!usual.isEmpty() && QFileInfo(usual).isDir())
        return usual;
    return QDir::homePath();
}

void LMRFileChoice::remember(const QString &chosenFile)
{
    // With no settings, or with an empty path from a cancelled choice, the stored folder stays as
    // it was.
    if (!m_settings || chosenFile.isEmpty())
        return;
    // Only the folder is kept: choosing "/videos/a.mp4" stores "/videos".
    m_settings->setValue(settingsKey(), QFileInfo(chosenFile).absolutePath());
}

QString LMRFileChoice::settingsKey() const
{
    return m_kind == Image ? QStringLiteral("LMRGeneral/LastImageFolder")
                           : QStringLiteral("LMRGeneral/LastMediaFolder");
}
