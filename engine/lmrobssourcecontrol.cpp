/*
 * Implements the source control by wrapping the engine's C calls: names go to the engine as UTF-8,
 * settings records fetched by name are deleted before returning, and texts the engine allocates
 * during enumeration are freed after copying. The current-source fields are written only by
 * setCurrentSource, so removeCurrentSource reads whatever the selection callback last reported.
 * Creation and removal are announced through the virtual sourceCreated and sourceDeleted hooks.
 * Rectangles move between theme, canvas and output sizes through scaleRect.
 */
#include "lmrobssourcecontrol.h"

#include "lmrsourcerecords.h"

#include <QCoreApplication>
#include <lmr/lmr.h>

void LMROBSSourceControl::setBoundType(int boundType)
{
    LMRSetBoundType(boundType);
    m_boundType = boundType;
}

int LMROBSSourceControl::createSource(int type, const QString &name, const void *record, int visible,
                                      int position)
{
    // A negative result means the engine refused, and then nothing is announced.
    int result = CreateSource(type, name.toUtf8().constData(), record, visible, position);
    if (result >= 0)
        sourceCreated(name);
    return result;
}

int LMROBSSourceControl::renameSource(const QString &name, const QString &newName)
{
    // The engine call takes the new name first and the old name second.
    return LMRRenameSource(newName.toUtf8().constData(), name.toUtf8().constData());
}

void LMROBSSourceControl::removeAllSources()
{
    // Names are collected before anything is removed, so the loop does not depend on the scene
    // changing under it.
    QStringList names;
    enumSources(names);
    for (const QString &name : qAsConst(names)) {
        // removeCurrentSource acts on the engine's selection, so each source is selected first.
        selectSource(name);
        removeCurrentSource();
    }
}

void LMROBSSourceControl::enumSources(QStringList &list)
{
    char *names[LMR_MAX_LIST_ITEMS] = {};
    int count = 0;
    // A failed enumeration is treated as an empty scene.
    if (LMREnumSource(names, &count) < 0)
        count = 0;
    // The clamp keeps the loop inside the array even if the engine reports a negative count or
    // more than LMR_MAX_LIST_ITEMS.
    count = qBound(0, count, LMR_MAX_LIST_ITEMS);
    // Walks the engine's list backwards, reversing its order.
    for (int i = count - 1; i >= 0; --i) {
        if (names[i])
            list.append(QString::fromUtf8(names[i]));
        // Every slot is freed after copying, including null ones.
        free(names[i]);
    }
}

bool LMROBSSourceControl::sourceVisible(const QString &name, int *type)
{
    int sourceType = -1;
    void *record = nullptr;
    bool visible = false;
    // The record belongs to the engine, so it is deleted as soon as the visible flag has been
    // read.
    if (LMRGetSourceSettingByName(name.toUtf8().constData(), &sourceType, &record)) {
        visible = LMRSourceRecords::visible(sourceType, record);
        LMRDeleteSourceSetting(sourceType, record);
    } else {
        sourceType = -1;
    }
    if (type)
        *type = sourceType;
    return visible;
}

int LMROBSSourceControl::setSourceVisible(const QString &name, bool visible)
{
    return LMRSourcesVisible(name.toUtf8().constData(), visible);
}

void LMROBSSourceControl::selectSource(const QString &name)
{
    // Only a null QString clears the selection; an empty non-null string is passed to the engine
    // as "".
    if (name.isNull()) {
        LMRSourcesItemSelectionChanged(nullptr);
        return;
    }
    LMRSourcesItemSelectionChanged(name.toUtf8().constData());
}

void LMROBSSourceControl::removeCurrentSource()
{
    // The name is copied before the engine call, so the announcement names the source that was
    // current when removal was requested.
    const QString name = m_currentName;
    LMRCurrentSourceRemove();
    // An empty name means nothing was current.
    if (!name.isEmpty() && !isSelectorPreviewName(name))
        sourceDeleted(name);
}

QRect LMROBSSourceControl::sourceRect(const QString &name)
{
    int x = 0, y = 0, w = 0, h = 0;
    // On failure the result is the empty rectangle at 0,0.
    if (!LMRGetSourceTransformInfo(name.toUtf8().constData(), &x, &y, &w, &h))
        x = y = w = h = 0;
    return QRect(x, y, w, h);
}

bool LMROBSSourceControl::setSourceRect(const QString &name, const QRect &rect)
{
    // Inclusive edges become a width: QRect(10, 20, 100, 50) has right 109, so 109 - 10 + 1 = 100.
    return LMRSetSourceTransformInfo(name.toUtf8().constData(), rect.left(), rect.top(),
                                     rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
}

void LMROBSSourceControl::displayVideoInfo(int *canvasWidth, int *canvasHeight, int *outputWidth,
                                           int *outputHeight)
{
    LMRDisplayVideoInfo(canvasWidth, canvasHeight, outputWidth, outputHeight);
}

bool LMROBSSourceControl::sourceExists(const QString &name)
{
    if (name.isEmpty())
        return false;
    int type = -1;
    void *record = nullptr;
    // The lookup is used only as an existence test; the record is released immediately.
    if (!LMRGetSourceSettingByName(name.toUtf8().constData(), &type, &record))
        return false;
    LMRDeleteSourceSetting(type, record);
    return true;
}

QRect LMROBSSourceControl::canvasToOutput(const QRect &rect)
{
    int cw = 0, ch = 0, ow = 0, oh = 0;
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    return scaleRect(rect, cw, ch, ow, oh);
}

QRect LMROBSSourceControl::themeToCanvas(const QRect &rect, const QString &resolution)
{
    int tw = 0, th = 0;
    // "1920*1080" gives 1920 and 1080. Any other shape leaves 0, and scaleRect then returns rect
    // unchanged.
    const QStringList parts = resolution.split('*');
    if (parts.size() == 2) {
        tw = parts[0].trimmed().toInt();
        th = parts[1].trimmed().toInt();
    }
    int cw = 0, ch = 0, ow = 0, oh = 0;
    LMRDisplayVideoInfo(&cw, &ch, &ow, &oh);
    return scaleRect(rect, tw, th, cw, ch);
}

QRect LMROBSSourceControl::scaleRect(const QRect &rect, int fromW, int fromH, int toW, int toH)
{
    // The guard also keeps the divisions below from dividing by zero.
    if (fromW <= 0 || fromH <= 0 || toW <= 0 || toH <= 0)
        return rect;
    // The products are computed in 64 bits so that large coordinates times sizes cannot overflow
    // int.
    const qint64 left = qint64(rect.left()) * toW / fromW;
    const qint64 top = qint64(rect.top()) * toH / fromH;
    // The size is scaled separately from the corner. Example: from 1920x1080 to 1280x720, left 100
    // becomes 66, and width 200 becomes 133, so right = 66 - 1 + 133 = 198. Top 50 becomes 33, and
    // height 100 becomes 66, so bottom = 98.
    const qint64 right = left - 1 + (qint64(rect.right()) - rect.left() + 1) * toW / fromW;
    const qint64 bottom = top - 1 + (qint64(rect.bottom()) - rect.top() + 1) * toH / fromH;
    return QRect(QPoint(int(left), int(top)), QPoint(int(right), int(bottom)));
}

void LMROBSSourceControl::freeSourceList(int kind, void *list)
{
    LMRFreeSourceList(kind, list);
}

QString LMROBSSourceControl::kindWord(int type, const void *record)
{
    switch (type) {
    case LMR_SOURCE_MEDIA:
        // Media sources are labelled by the record's local-file flag; a null record counts as
        // network.
        return LMRSourceRecords::localFile(type, record)
                   ? QCoreApplication::translate("LMROBSService", "Local")
                   : QCoreApplication::translate("LMROBSService", "Network");
    case LMR_SOURCE_CAMERA:
        return QCoreApplication::translate("LMROBSService", "Camera");
    case LMR_SOURCE_TEXT:
        return QCoreApplication::translate("LMROBSService", "Text");
    case LMR_SOURCE_IMAGE:
        return QCoreApplication::translate("LMROBSService", "Image");
    case LMR_SOURCE_MONITOR:
        // A monitor record with the crop flag set is labelled as a screen crop.
        return LMRSourceRecords::screenCrop(type, record)
                   ? QCoreApplication::translate("LMROBSService", "Screen Crop")
                   : QCoreApplication::translate("LMROBSService", "Screen");
    case LMR_SOURCE_WINDOW:
        return QCoreApplication::translate("LMROBSService", "Window");
    case LMR_SOURCE_GAME:
        return QCoreApplication::translate("LMROBSService", "Game");
    default:
        return QString();
    }
}

QString LMROBSSourceControl::makeSourceName(int type, const void *record, const QString &itemName,
                                            const QDateTime &when)
{
    // The kind word goes in brackets, the timestamp to the second in parentheses, and the item
    // name last.
    return QStringLiteral("[%1](%2)-%3")
        .arg(kindWord(type, record), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), itemName);
}

bool LMROBSSourceControl::isSelectorPreviewName(const QString &name)
{
    // These are the fixed names of the selectors' preview sources.
    return name == QLatin1String("MonitorSelector") || name == QLatin1String("WinCapSelector") ||
           name == QLatin1String("GameCapSelector");
}

QString LMROBSSourceControl::setCurrentSource(const QString &name, int type, int boundType, bool localFile)
{
    // The previous name is returned so that the caller can report both the old and the new
    // selection.
    const QString previous = m_currentName;
    m_currentType = type;
    m_localFile = localFile;
    m_boundType = boundType;
    m_currentName = name;
    return previous;
}
