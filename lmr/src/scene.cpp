/*
 * Wraps one private libobs scene and keeps a vector of named items in the same bottom-to-top order
 * as libobs. Items are looked up by name with a linear scan. add and move edit the vector first,
 * then syncOrder gives each item its vector index as its libobs order position, so index 0 is
 * always the bottom. destroy removes every item before it releases the scene.
 */
#include "scene.h"

#include <algorithm>

namespace lmr {

bool Scene::create(const char *name)
{
    // Dropping any earlier scene first means a second create call does not leak the first scene.
    destroy();
    m_scene = obs_scene_create_private(name);
    return m_scene != nullptr;
}

void Scene::destroy()
{
    clear();
    if (m_scene) {
        obs_scene_release(m_scene);
        m_scene = nullptr;
    }
}

SceneItem *Scene::find(const std::string &name)
{
    for (auto &i : m_items)
        if (i.name == name)
            return &i;
    return nullptr;
}

int Scene::indexOf(const std::string &name) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int Scene::add(const std::string &name, obs_source_t *source, int index)
{
    if (!m_scene || !source)
        return -1;
    obs_sceneitem_t *item = obs_scene_add(m_scene, source);
    if (!item)
        return -1;
    int count = static_cast<int>(m_items.size());
    // With 3 items, an index of -1 or 7 becomes 3, which is the top.
    if (index < 0 || index > count)
        index = count;
    SceneItem si;
    si.name = name;
    si.item = item;
    m_items.insert(m_items.begin() + index, si);
    // libobs puts the new item on top, and syncOrder then moves it to its vector position.
    syncOrder();
    return index;
}

void Scene::remove(const std::string &name)
{
    int i = indexOf(name);
    if (i < 0)
        return;
    obs_sceneitem_remove(m_items[static_cast<size_t>(i)].item);
    // The other items keep their relative order, so no resync is needed after removing one.
    m_items.erase(m_items.begin() + i);
}

void Scene::clear()
{
    for (auto &i : m_items)
        obs_sceneitem_remove(i.item);
    m_items.clear();
}

void Scene::move(const std::string &name, int index)
{
    int from = indexOf(name);
    if (from < 0)
        return;
    int last = static_cast<int>(m_items.size()) - 1;
    // With 4 items, an index of 9 becomes 3 and an index of -2 becomes 0.
    index = std::max(0, std::min(index, last));
    if (index == from)
        return;
    // The item is copied because erasing it would invalidate a reference into the vector.
    SceneItem si = m_items[static_cast<size_t>(from)];
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, si);
    syncOrder();
}

void Scene::rename(const std::string &from, const std::string &to)
{
    // Only the engine's name changes. If two items share the old name, only the first one is
    // renamed.
    if (SceneItem *si = find(from))
        si->name = to;
}

void Scene::syncOrder()
{
    for (size_t i = 0; i < m_items.size(); ++i)
        obs_sceneitem_set_order_position(m_items[i].item, static_cast<int>(i));
}

} // namespace lmr
