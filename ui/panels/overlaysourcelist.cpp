#include "overlaysourcelist.h"

#include "lmrobsservice.h"

namespace {

// The director's program slots and its empty-slot pictures are the director's own; the assets
// dialog it opens does not offer them.
bool isDirectorSlot(const QString &name)
{
    return name.startsWith(QLatin1String("default_image_X")) ||
           name.startsWith(QLatin1String("LMR_PROGRAM_VIDEO_"));
}

} // namespace

OverlaySourceList::OverlaySourceList(OverlayListKind kind, LMROBSService *service)
    : m_kind(kind), m_service(service)
{
}

bool OverlaySourceList::isListed(OverlayListKind kind, const QString &name, int type)
{
    switch (kind) {
    case OverlayListKind::Images:
        return type == LMR_SOURCE_IMAGE;
    case OverlayListKind::Texts:
        return type == LMR_SOURCE_TEXT;
    case OverlayListKind::Assets:
        return true;
    case OverlayListKind::AssetsDialog:
        return !isDirectorSlot(name);
    }
    return false;
}

QStringList OverlaySourceList::sceneNames() const
{
    QStringList names;
    m_service->enumSources(names);
    return names;
}

void OverlaySourceList::reload()
{
    m_names.clear();
    m_visible.clear();
    const QStringList scene = sceneNames();
    for (const QString &name : scene) {
        int type = -1;
        const bool visible = m_service->sourceVisible(name, &type);
        if (isListed(m_kind, name, type)) {
            m_names.append(name);
            m_visible.append(visible);
        }
    }
}

int OverlaySourceList::rowOf(const QString &name) const
{
    if (name.isEmpty()) {
        return -1;
    }
    const int index = m_names.indexOf(name);
    return index < 0 ? -1 : index + rowOffset();
}

QString OverlaySourceList::nameAt(int row) const
{
    return m_names.value(row - rowOffset());
}

bool OverlaySourceList::isVisible(int row) const
{
    return m_visible.value(row - rowOffset(), false);
}

void OverlaySourceList::selectRow(int row)
{
    // An empty (not null) name: the engine selects nothing.
    const QString name = nameAt(row);
    m_service->selectSource(name.isEmpty() ? QStringLiteral("") : name);
}

bool OverlaySourceList::toggleVisible(int row)
{
    const int index = row - rowOffset();
    if (index < 0 || index >= m_names.size()) {
        return false;
    }
    const bool wanted = !m_visible[index];
    if (m_service->setSourceVisible(m_names[index], wanted) >= 0) {
        m_visible[index] = wanted;
    }
    return m_visible[index];
}

bool OverlaySourceList::moveUp(int row)
{
    return move(row, LMR_MOVE_UP);
}

bool OverlaySourceList::moveDown(int row)
{
    if (isLastRow(row)) {
        return false;
    }
    return move(row, LMR_MOVE_DOWN);
}

bool OverlaySourceList::move(int row, int direction)
{
    const QString name = nameAt(row);
    if (name.isEmpty()) {
        return false;
    }
    m_service->selectSource(name);
    m_service->moveCurrentSource(direction);
    // The engine moves past every source of the scene, listed or not. When the list leaves some
    // out (the dialog hides the director's slots), one step may only pass an unlisted one: keep
    // going until the source has passed its listed neighbour or cannot move further.
    const QString neighbour = direction == LMR_MOVE_UP ? nameAt(row - 1) : nameAt(row + 1);
    if (neighbour.isEmpty()) {
        return true;
    }
    QStringList scene = sceneNames();
    for (int step = 0; step < scene.size(); ++step) {
        const int at = scene.indexOf(name);
        const int other = scene.indexOf(neighbour);
        const bool passed = direction == LMR_MOVE_UP ? at < other : at > other;
        if (at < 0 || other < 0 || passed) {
            break;
        }
        m_service->moveCurrentSource(direction);
        const QStringList after = sceneNames();
        if (after == scene) {
            break; // at the end of the scene
        }
        scene = after;
    }
    return true;
}

bool OverlaySourceList::remove(int row)
{
    const int index = row - rowOffset();
    if (index < 0 || index >= m_names.size()) {
        return false;
    }
    const QString name = m_names.takeAt(index);
    m_visible.remove(index);
    m_service->selectSource(name);
    m_service->removeCurrentSource();
    return true;
}

QString overlayImageFile(LMROBSService *service, const QString &sourceName)
{
    int type = -1;
    void *record = nullptr;
    if (sourceName.isEmpty() || !service->getSourceSettingByName(sourceName, &type, &record)) {
        return QString();
    }
    QString file;
    if (type == LMR_SOURCE_IMAGE && record) {
        file = QString::fromUtf8(static_cast<const LMRImageSettings *>(record)->file);
    }
    service->deleteSourceSetting(type, record);
    return file;
}
