#pragma once

#include "enginestate.h"

#include <array>
#include <memory>
#include <string>

namespace lmr {

class DataFolder;
class Display;
class Displays;
class SceneEditor;
class SourceLibrary;

// Director mode: a preview scene the user edits and a program scene that goes out, both laid out
// by templates whose cells show the five slots' videos (or their placeholder pictures), and the
// slots' own preview displays. Called with the engine's lock held while it runs.
class Director
{
public:
    Director(EngineState &state, SourceLibrary &library, SceneEditor &editor, Displays &displays,
             const DataFolder &folder);
    ~Director();

    void startSession(int previewTemplate, int programTemplate);
    void endSession();
    // The director preview scene stops counting as shown (its display goes).
    void stopShowingPreview();

    int switchScene(int mode, LMRWindowHandle window, int width, int height);
    void setTemplate(int tpl);
    void sync();
    int dragSlot(bool program, int slot, int x, int y);
    // The slot's video leaves the engine.
    int removeSlot(int slot);
    int slotValidity(const SourceEntry &e, bool *valid);
    int createPreview(const std::string &name, int index, LMRWindowHandle window, int width, int height);
    void destroyPreview(int index);

    // A picture of the application's own for an image slot.
    int createPlaceholder(int slot, int type, const void *settings);
    bool isEnginePlaceholder(const SourceEntry &e) const;
    bool isLayoutItem(const std::string &name) const;
    void relayoutAll();
    // Which scene goes out and what the displays show.
    void routeScenes();

    int templateOf(bool program) const { return program ? m_programTpl : m_previewTpl; }
    const std::array<int, 4> &cells(bool program) const { return program ? m_programCells : m_previewCells; }
    void setCells(bool program, const std::array<int, 4> &cells);

    // The slot previews while the audio format is reset: closed, then shown again as they were.
    struct PreviewPlace
    {
        std::string name;
        LMRWindowHandle window = 0;
        int width = 0, height = 0;
    };
    std::array<PreviewPlace, LMR_SLOT_COUNT> closeSlotPreviews();
    void reopenSlotPreviews(const std::array<PreviewPlace, LMR_SLOT_COUNT> &places);

    void sourceRenamed(const std::string &from, const std::string &to);
    void sourceRemoved(const std::string &name);

private:
    struct SlotPreview
    {
        std::unique_ptr<Display> display;
        OBSSource source; // kept showing while previewed
        PreviewPlace place;
    };

    std::string slotContent(int slot);
    std::string placeholderFolder() const;
    SourceEntry *makeEnginePlaceholder(int slot);
    void ensurePlaceholders();
    // Leaving director mode: the engine's numbered panels go (the application's own pictures stay).
    void dropEnginePlaceholders();
    void relayout(bool program);
    void copyScene(Scene &from, Scene &to);
    int templateCellAt(int tpl, double cx, double cy) const;
    void releaseSlotPreview(int index);
    int showSlotPreview(int index, const std::string &name, LMRWindowHandle window, int width, int height);

    EngineState &m_s;
    SourceLibrary &m_library;
    SceneEditor &m_editor;
    Displays &m_displays;
    const DataFolder &m_folder;
    int m_previewTpl = 1, m_programTpl = 1;
    std::array<int, 4> m_previewCells{{0, 1, 2, 3}}, m_programCells{{0, 1, 2, 3}};
    bool m_previewShowing = false; // the director preview scene counts as shown while displayed
    std::array<SlotPreview, LMR_SLOT_COUNT> m_slotPreviews;
};

} // namespace lmr
