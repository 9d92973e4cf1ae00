#pragma once

#include "enginestate.h"

#include <lmr/lmr.h>
#include <obs.hpp>
#include <string>

namespace lmr {

class AudioMixer;
class SceneEditor;

// The engine's sources: making them (from records, for the selectors' lists, from the scene file),
// their configuration, names and filters. Called with the engine's lock held while it runs.
class SourceLibrary
{
public:
    SourceLibrary(EngineState &state, AudioMixer &mixer, SceneEditor &editor)
        : m_s(state), m_mixer(mixer), m_editor(editor)
    {
    }

    // What every creation needs: a usable name, a known type and a record.
    static bool validRequest(int type, const std::string &name, const void *settings);
    // Not for a slot's picture (the director makes those).

    int createSource(int type, const std::string &name, const void *settings, int visible, int position);
    // The lists come in cleared.
    int createCameraList(const std::string &name, LMRCameraList *list, int visible, int position);
    int createMonitorList(const std::string &name, LMRMonitorList *list, int visible, int position);
    int createWindowList(int type, const std::string &name, LMRWindowList *list, int visible, int position);
    int updateSourceSetting(int type, const void *settings);
    void sourceSetting(const SourceEntry &e, int *type, void **settings);
    int renameSource(const char *newName, const char *name);

    int updateFilter(int kind, const void *record, const std::string &filterName, SourceEntry &e);
    bool getFilter(const std::string &filterName, int kind, void *record, SourceEntry &e);

    // A source entry with its libobs source (no scene item); nullptr when libobs refuses it.
    SourceEntry *createEntry(int type, const std::string &name, obs_data_t *config);
    // A new entry placed in the scene (the edited one when none is named). A director slot's
    // source is left to the templates: its slot number is returned, nothing placed or selected.
    // Otherwise returns its index or an error.
    int addSource(int type, const std::string &name, obs_data_t *config, bool visible, int position,
                  int boundType, bool select, Scene *scene = nullptr);
    // The entry leaves every scene and the engine (whoever shows or drags it is told first).
    void destroyEntry(const std::string &name);
    void applyConfig(SourceEntry &e);
    // A filter as saved or as the caller gave it; false when libobs made nothing of it.
    bool addRestoredFilter(SourceEntry &e, const FilterState &f);
    static FilterState *findFilter(SourceEntry &e, const std::string &name);

private:
    OBSSource makeObsSource(int type, const std::string &name, obs_data_t *config);
    int ensureListSource(int type, const std::string &name, int visible, int position, SourceEntry **out);
    void applyFilter(SourceEntry &e, FilterState &f);

    EngineState &m_s;
    AudioMixer &m_mixer;
    SceneEditor &m_editor;
};

} // namespace lmr
