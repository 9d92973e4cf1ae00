#pragma once

#include <QString>

class LMROBSService;
class LMRThemeDocument;

// Writes the engine's scene as a theme and recreates a scene from a theme description, through the
// engine service's ordinary records and operations.
class LMROBSThemeControl
{
public:
    // The scroll filter of text sources; the text selector uses the same name.
    static QString scrollFilterName();
    // The opacity filter of image sources (the service's setOpacity name).
    static QString opacityFilterName();

    explicit LMROBSThemeControl(LMROBSService *service);

    // Recreates the sources of the description file at path. False (error set to a translated
    // reason) when the file is missing, unreadable or malformed; then nothing is created.
    bool importTheme(const QString &path, QString *error = nullptr);
    // Creates the sources of an already read description; baseDirectory holds its images.
    void importDocument(const LMRThemeDocument &document, const QString &baseDirectory);
    // The picture `file` of a theme in `themeFolder`, as a path inside that folder; empty when it
    // lies outside (parent steps, links out).
    static QString themeImagePath(const QString &themeFolder, const QString &file);
    // Writes the scene as "theme.lthm" plus its images into directory (the documents folder when
    // empty) and packs the folder into "<folder>/<folder name>.zip".
    bool exportTheme(const QString &directory);

    // How long media and camera creation wait for the device or file to open (ms).
    void setCreationWaits(int mediaMs, int cameraMs);

private:
    void createCamera(const QString &name);
    void waitMs(int ms);

    LMROBSService *m_service;
    int m_mediaWaitMs = 1600;
    int m_cameraWaitMs = 2600;
};
