// Director mode: a preview scene the user edits and a program scene that goes out, both laid out
// by templates whose cells show the five slots' videos (or their placeholder pictures).
#include "director.h"

#include "datafolder.h"
#include "directorplaceholder.h"
#include "display.h"
#include "displays.h"
#include "enginecalls.h"
#include "sceneeditor.h"
#include "slotnames.h"
#include "sourcekinds.h"
#include "sourcelibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <util/platform.h>

namespace lmr {
namespace {

struct Cell
{
    double x, y, w, h;
};

// Cells of a template on a canvas, bottom to top: 1 full frame, 2 side by side, 3 picture in
// picture (small picture bottom right), 4 two by two grid.
std::vector<Cell> templateCells(int tpl, double cw, double ch)
{
    switch (tpl) {
    case 2:
        return {{0, 0, cw / 2, ch}, {cw / 2, 0, cw / 2, ch}};
    case 3: {
        double m = ch / 30, w = cw / 4, h = ch / 4;
        return {{0, 0, cw, ch}, {cw - w - m, ch - h - m, w, h}};
    }
    case 4:
        return {{0, 0, cw / 2, ch / 2},
                {cw / 2, 0, cw / 2, ch / 2},
                {0, ch / 2, cw / 2, ch / 2},
                {cw / 2, ch / 2, cw / 2, ch / 2}};
    default:
        return {{0, 0, cw, ch}};
    }
}

// Every cell names a different slot (a slot shows at most once per scene); repeated or unknown
// entries, e.g. from an edited scene file, take the first slots not used yet.
void normalizeCells(std::array<int, 4> &cells)
{
    bool used[LMR_SLOT_COUNT] = {};
    for (int &c : cells) {
        if (c >= 0 && c < LMR_SLOT_COUNT && !used[c])
            used[c] = true;
        else
            c = -1;
    }
    for (int &c : cells) {
        if (c >= 0)
            continue;
        for (int s = 0; s < LMR_SLOT_COUNT; ++s)
            if (!used[s]) {
                c = s;
                used[s] = true;
                break;
            }
    }
}

} // namespace

Director::Director(EngineState &state, SourceLibrary &library, SceneEditor &editor, Displays &displays,
                   const DataFolder &folder)
    : m_s(state), m_library(library), m_editor(editor), m_displays(displays), m_folder(folder)
{
}

Director::~Director() = default;

std::string Director::slotContent(int slot)
{
    if (slot < 0 || slot >= LMR_SLOT_COUNT)
        return std::string();
    std::string video = slotVideoName(slot);
    if (m_s.entry(video))
        return video;
    std::string placeholder = slotPictureName(slot);
    if (m_s.entry(placeholder))
        return placeholder;
    return std::string();
}

bool Director::isLayoutItem(const std::string &name) const
{
    return m_s.mode == LMR_SCENE_DIRECTOR && slotOf(name, nullptr, nullptr);
}

std::string Director::placeholderFolder() const
{
    return m_folder.path() + "/director";
}

bool Director::isEnginePlaceholder(const SourceEntry &e) const
{
    if (e.type != LMR_SOURCE_IMAGE)
        return false;
    const std::string prefix = placeholderFolder() + "/slot-placeholder-";
    return std::string(obs_data_get_string(e.config, "file")).compare(0, prefix.size(), prefix) == 0;
}

SourceEntry *Director::makeEnginePlaceholder(int slot)
{
    const std::string file = writeSlotPlaceholder(slot, placeholderFolder());
    if (file.empty())
        return nullptr;
    OBSDataAutoRelease config = obs_data_create();
    obs_data_set_string(config, "file", file.c_str());
    return m_library.createEntry(LMR_SOURCE_IMAGE, slotPictureName(slot), config);
}

void Director::ensurePlaceholders()
{
    // A slot with neither video nor picture of its own shows the engine's numbered panel, so an
    // empty cell never looks like a broken video. Only director mode shows the cells: the normal
    // scene does without the panels (an image texture of about 1 MB each).
    if (m_s.mode != LMR_SCENE_DIRECTOR)
        return;
    for (int slot = 0; slot < LMR_SLOT_COUNT; ++slot)
        if (slotContent(slot).empty())
            makeEnginePlaceholder(slot);
}

void Director::dropEnginePlaceholders()
{
    for (int slot = 0; slot < LMR_SLOT_COUNT; ++slot) {
        const std::string name = slotPictureName(slot);
        const SourceEntry *e = m_s.entry(name);
        if (e && isEnginePlaceholder(*e))
            m_library.destroyEntry(name);
    }
}

int Director::createPlaceholder(int slot, int type, const void *settings)
{
    if (type != LMR_SOURCE_IMAGE)
        return LMR_ERROR_INVALID_ARGUMENT;
    OBSData config = kinds::configFromRecord(type, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    const std::string name = slotPictureName(slot);
    SourceEntry *e = m_s.entry(name);
    // The application's own picture replaces the engine's stand-in; a second one of its own is a duplicate.
    if (e && !isEnginePlaceholder(*e))
        return LMR_ERROR_EXISTS;
    const char *file = obs_data_get_string(config, "file");
    if (*file && os_file_exists(file)) {
        if (e) {
            e->config = config;
            m_library.applyConfig(*e);
        } else {
            e = m_library.createEntry(LMR_SOURCE_IMAGE, name, config);
        }
    } else if (!e) {
        // Its picture is missing: the slot still gets one.
        e = makeEnginePlaceholder(slot);
    }
    if (!e)
        return LMR_ERROR_FAILED;
    relayoutAll();
    m_s.current = name;
    m_editor.notifySelection();
    return slot;
}

void Director::relayout(bool program)
{
    Scene &scene = program ? m_s.dirProgram : m_s.dirPreview;
    const int tpl = program ? m_programTpl : m_previewTpl;
    std::array<int, 4> &cells = program ? m_programCells : m_previewCells;
    normalizeCells(cells);
    ensurePlaceholders();
    const std::vector<Cell> geometry = templateCells(tpl, m_s.canvasW, m_s.canvasH);

    std::array<std::string, LMR_SLOT_COUNT> content;
    std::array<int, LMR_SLOT_COUNT> cellOf;
    for (int s = 0; s < LMR_SLOT_COUNT; ++s) {
        content[static_cast<size_t>(s)] = slotContent(s);
        cellOf[static_cast<size_t>(s)] = -1;
    }
    for (size_t k = 0; k < geometry.size(); ++k)
        cellOf[static_cast<size_t>(cells[k])] = static_cast<int>(k);

    // Every slot keeps an item, hidden while no cell shows it, so that it can be selected and edited
    // (a selector edits its slot before it is dropped anywhere). The engine's own stand-in pictures
    // are only there while a cell shows them.
    auto wanted = [&](int s) {
        const std::string &name = content[static_cast<size_t>(s)];
        if (name.empty())
            return false;
        if (cellOf[static_cast<size_t>(s)] >= 0)
            return true;
        SourceEntry *e = m_s.entry(name);
        return e && !isEnginePlaceholder(*e);
    };
    std::vector<std::string> drop;
    for (const SceneItem &si : scene.items()) {
        int s = -1;
        if (slotOf(si.name, &s, nullptr) && (si.name != content[static_cast<size_t>(s)] || !wanted(s)))
            drop.push_back(si.name);
    }
    for (const std::string &n : drop)
        scene.remove(n);

    // Bottom to top: hidden slots, then the cells in cell order (a picture-in-picture cell above the
    // full one); everything else stays above them.
    std::vector<int> order;
    for (int s = 0; s < LMR_SLOT_COUNT; ++s)
        if (wanted(s) && cellOf[static_cast<size_t>(s)] < 0)
            order.push_back(s);
    for (size_t k = 0; k < geometry.size(); ++k)
        if (wanted(cells[k]))
            order.push_back(cells[k]);

    int index = 0;
    for (int s : order) {
        const std::string &name = content[static_cast<size_t>(s)];
        SourceEntry *e = m_s.entry(name);
        const int k = cellOf[static_cast<size_t>(s)];
        bool added = false;
        if (!scene.find(name)) {
            if (scene.add(name, e->source, 0) < 0)
                continue;
            added = true;
        }
        scene.move(name, index++);
        SceneItem *si = scene.find(name);
        if (k >= 0 || added) {
            const Cell &c = geometry[static_cast<size_t>(k >= 0 ? k : 0)];
            Transform t;
            t.x = c.x;
            t.y = c.y;
            t.w = c.w;
            t.h = c.h;
            t.boundType = LMR_BOUND_KEEP_ASPECT;
            t.sized = true;
            t.userSet = true;
            t.natW = obs_source_get_width(e->source);
            t.natH = obs_source_get_height(e->source);
            si->t = t;
        }
        si->visible = k >= 0;
        obs_sceneitem_set_visible(si->item, si->visible);
        m_editor.applyTransform(*si);
    }
    // A stand-in picture that left the preview cannot stay the current source.
    if (!program && m_s.mode == LMR_SCENE_DIRECTOR && !m_s.current.empty() && !scene.find(m_s.current)) {
        SourceEntry *e = m_s.entry(m_s.current);
        if (e && isEnginePlaceholder(*e)) {
            m_s.current.clear();
            m_editor.notifySelection();
        }
    }
}

void Director::relayoutAll()
{
    relayout(false);
    relayout(true);
}

void Director::copyScene(Scene &from, Scene &to)
{
    // Sources in both versions stay active: libobs settles activation once per frame, after this.
    to.clear();
    for (const SceneItem &si : from.items()) {
        SourceEntry *e = m_s.entry(si.name);
        if (!e)
            continue;
        int index = to.add(si.name, e->source, -1);
        if (index < 0)
            continue;
        SceneItem *copy = to.find(si.name);
        copy->t = si.t;
        copy->visible = si.visible;
        obs_sceneitem_set_visible(copy->item, si.visible);
        m_editor.applyTransform(*copy);
    }
}

void Director::routeScenes()
{
    const bool director = m_s.mode == LMR_SCENE_DIRECTOR;
    Display *preview = m_displays.preview();
    obs_set_output_source(0, m_s.outputScene().source());
    // The director preview is not part of the output; it is shown, so its sources must run.
    bool wantShowing = director && preview;
    if (wantShowing != m_previewShowing) {
        if (wantShowing)
            obs_source_inc_showing(m_s.dirPreview.source());
        else
            obs_source_dec_showing(m_s.dirPreview.source());
        m_previewShowing = wantShowing;
    }
    if (preview)
        preview->setContent(director ? m_s.dirPreview.source() : nullptr, false);
    if (Display *program = m_displays.program())
        program->setContent(nullptr, false);
    m_displays.refreshSelectionFrame();
}

int Director::switchScene(int mode, LMRWindowHandle window, int width, int height)
{
    if (mode != LMR_SCENE_NORMAL && mode != LMR_SCENE_DIRECTOR)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (mode == LMR_SCENE_DIRECTOR) {
        if (window && (!m_displays.program() || width > 0))
            m_displays.createProgram(window, width, height);
    } else {
        m_displays.resetProgram();
    }
    if (mode != m_s.mode) {
        m_s.mode = mode;
        // The current source belongs to the scene being left.
        if (!m_s.current.empty() && !m_s.editItem(m_s.current)) {
            m_s.current.clear();
            m_editor.notifySelection();
        }
        if (mode == LMR_SCENE_NORMAL)
            dropEnginePlaceholders();
    }
    relayoutAll();
    routeScenes();
    return LMR_OK;
}

void Director::setTemplate(int tpl)
{
    if (tpl < 1 || tpl > 4)
        return;
    m_previewTpl = tpl;
    relayout(false);
}

void Director::sync()
{
    m_programTpl = m_previewTpl;
    m_programCells = m_previewCells;
    copyScene(m_s.dirPreview, m_s.dirProgram);
    relayout(true);
}

void Director::setCells(bool program, const std::array<int, 4> &cells)
{
    (program ? m_programCells : m_previewCells) = cells;
}

int Director::templateCellAt(int tpl, double cx, double cy) const
{
    std::vector<Cell> cells = templateCells(tpl, m_s.canvasW, m_s.canvasH);
    // Topmost first: later cells are drawn above earlier ones.
    for (int k = static_cast<int>(cells.size()) - 1; k >= 0; --k) {
        const Cell &c = cells[static_cast<size_t>(k)];
        if (cx >= c.x && cx < c.x + c.w && cy >= c.y && cy < c.y + c.h)
            return k;
    }
    return -1;
}

int Director::dragSlot(bool program, int slot, int x, int y)
{
    if (slot < 0 || slot >= LMR_SLOT_COUNT)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (slotContent(slot).empty())
        return LMR_ERROR_NOT_FOUND;
    Display *d = program ? m_displays.program() : m_displays.preview();
    double cx = x, cy = y;
    if (d)
        d->widgetToCanvas(x, y, &cx, &cy);
    int cell = templateCellAt(program ? m_programTpl : m_previewTpl, cx, cy);
    if (cell < 0)
        return LMR_ERROR_INVALID_ARGUMENT;
    std::array<int, 4> &cells = program ? m_programCells : m_previewCells;
    // The slot moves here; whatever was here takes the slot's old cell.
    for (int &c : cells)
        if (c == slot)
            c = cells[static_cast<size_t>(cell)];
    cells[static_cast<size_t>(cell)] = slot;
    relayout(program);
    return LMR_OK;
}

int Director::removeSlot(int slot)
{
    if (slot < 0 || slot >= LMR_SLOT_COUNT)
        return LMR_ERROR_INVALID_ARGUMENT;
    std::string name = slotVideoName(slot);
    if (!m_s.entry(name))
        return LMR_ERROR_NOT_FOUND;
    bool wasCurrent = m_s.current == name;
    if (wasCurrent)
        m_s.current.clear();
    sourceRemoved(name);
    m_library.destroyEntry(name);
    relayoutAll();
    if (wasCurrent)
        m_editor.notifySelection();
    return LMR_OK;
}

int Director::slotValidity(const SourceEntry &e, bool *valid)
{
    bool ok = obs_source_get_width(e.source) > 0;
    if (!ok) {
        // Not delivering yet: valid while what it reads from is there (a stream may still connect).
        struct stat st;
        switch (e.type) {
        case LMR_SOURCE_CAMERA:
            ok = stat(obs_data_get_string(e.config, "deviceId"), &st) == 0;
            break;
        case LMR_SOURCE_MEDIA:
            ok = !obs_data_get_bool(e.config, "isLocalFile") ||
                 os_file_exists(obs_data_get_string(e.config, "input"));
            break;
        case LMR_SOURCE_IMAGE:
            ok = os_file_exists(obs_data_get_string(e.config, "file"));
            break;
        default:
            ok = true;
            break;
        }
    }
    if (valid)
        *valid = ok;
    return LMR_OK;
}

void Director::releaseSlotPreview(int index)
{
    if (index < 0 || index >= LMR_SLOT_COUNT)
        return;
    SlotPreview &p = m_slotPreviews[static_cast<size_t>(index)];
    p.display.reset();
    if (p.source) {
        obs_source_dec_showing(p.source);
        p.source = nullptr;
    }
    p.place = PreviewPlace();
}

int Director::createPreview(const std::string &name, int index, LMRWindowHandle window, int width, int height)
{
    if (index < 0 || index >= LMR_SLOT_COUNT || !window || width <= 0 || height <= 0)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (!m_s.entry(name))
        return LMR_ERROR_NOT_FOUND;
    return showSlotPreview(index, name, window, width, height);
}

int Director::showSlotPreview(int index, const std::string &name, LMRWindowHandle window, int width,
                              int height)
{
    SourceEntry *e = m_s.entry(name);
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    releaseSlotPreview(index);
    SlotPreview &p = m_slotPreviews[static_cast<size_t>(index)];
    p.display.reset(new Display);
    if (!p.display->create(window, width, height, m_s.pixelRatio)) {
        p.display.reset();
        return LMR_ERROR_FAILED;
    }
    p.display->setContent(e->source, true);
    p.source = e->source;
    p.place = PreviewPlace{name, window, width, height};
    obs_source_inc_showing(p.source);
    return LMR_OK;
}

void Director::destroyPreview(int index)
{
    releaseSlotPreview(index);
}

std::array<Director::PreviewPlace, LMR_SLOT_COUNT> Director::closeSlotPreviews()
{
    std::array<PreviewPlace, LMR_SLOT_COUNT> places;
    for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
        SlotPreview &p = m_slotPreviews[static_cast<size_t>(i)];
        if (p.display)
            places[static_cast<size_t>(i)] = p.place;
        releaseSlotPreview(i);
    }
    return places;
}

void Director::reopenSlotPreviews(const std::array<PreviewPlace, LMR_SLOT_COUNT> &places)
{
    for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
        const PreviewPlace &p = places[static_cast<size_t>(i)];
        if (p.window)
            showSlotPreview(i, p.name, p.window, p.width, p.height);
    }
}

void Director::sourceRenamed(const std::string &from, const std::string &to)
{
    for (SlotPreview &p : m_slotPreviews)
        if (p.place.name == from)
            p.place.name = to;
}

void Director::sourceRemoved(const std::string &name)
{
    for (int i = 0; i < LMR_SLOT_COUNT; ++i) {
        const SlotPreview &p = m_slotPreviews[static_cast<size_t>(i)];
        if (p.source && obs_source_get_name(p.source) == name)
            releaseSlotPreview(i);
    }
}

void Director::startSession(int previewTemplate, int programTemplate)
{
    m_previewTpl = (previewTemplate >= 1 && previewTemplate <= 4) ? previewTemplate : 1;
    m_programTpl = (programTemplate >= 1 && programTemplate <= 4) ? programTemplate : m_previewTpl;
    m_previewCells = {{0, 1, 2, 3}};
    m_programCells = {{0, 1, 2, 3}};
}

void Director::endSession()
{
    for (int i = 0; i < LMR_SLOT_COUNT; ++i)
        releaseSlotPreview(i);
}

void Director::stopShowingPreview()
{
    if (m_previewShowing) {
        obs_source_dec_showing(m_s.dirPreview.source());
        m_previewShowing = false;
    }
}

} // namespace lmr
