#pragma once

#include "transform.h"

#include <obs.hpp>
#include <string>
#include <vector>

namespace lmr {

struct SceneItem
{
    std::string name;
    obs_sceneitem_t *item = nullptr; // owned by the scene
    Transform t;
    bool visible = true;
};

// One libobs scene and the engine's view of its items, bottom to top.
class Scene
{
public:
    bool create(const char *name);
    void destroy();
    bool valid() const { return m_scene != nullptr; }
    obs_scene_t *scene() const { return m_scene; }
    obs_source_t *source() const { return m_scene ? obs_scene_get_source(m_scene) : nullptr; }

    SceneItem *find(const std::string &name);
    int indexOf(const std::string &name) const;
    // Adds the source at index (clamped; negative = top). Returns the index or -1.
    int add(const std::string &name, obs_source_t *source, int index);
    void remove(const std::string &name);
    void clear();
    // Moves the item to index (clamped).
    void move(const std::string &name, int index);
    void rename(const std::string &from, const std::string &to);

    std::vector<SceneItem> &items() { return m_items; }
    const std::vector<SceneItem> &items() const { return m_items; }

private:
    void syncOrder();

    obs_scene_t *m_scene = nullptr;
    std::vector<SceneItem> m_items;
};

} // namespace lmr
