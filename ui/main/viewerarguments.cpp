/*
 * Builds the viewer's command line, for example "--url", the address, "--mainrect",
 * "10,20,800,600", and then "--previewrect" when the preview's place is known.
 */
#include "viewerarguments.h"

QStringList LMRViewerArguments::build(const QString &pageOption, const QString &address,
                                      const LMRViewerPlace &place)
{
    QStringList arguments{pageOption, address};
    // Without the window's place the preview alone means nothing to the viewer.
    if (!place.mainWindow.isValid())
        return arguments;
    arguments << QStringLiteral("--mainrect") << formatRect(place.mainWindow);
    if (place.preview.isValid())
        arguments << QStringLiteral("--previewrect") << formatRect(place.preview);
    return arguments;
}

QString LMRViewerArguments::formatRect(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}
