// Director mode: a preview scene the user edits and a program scene that goes out, both laid out
// by templates whose cells show the five slots' videos (or their placeholder pictures).
#include "directorplaceholder.h"
#include "display.h"
#include "engine.h"
#include "enginecalls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <util/platform.h>

namespace lmr {
namespace {

const char *const kVideoPrefix = "LMR_PROGRAM_VIDEO_";
const char *const kPlaceholderPrefix = "default_image_X";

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

bool parseSlot(const std::string &name, const char *prefix, int *slot)
{
    size_t n = std::strlen(prefix);
    if (name.compare(0, n, prefix) != 0 || name.size() != n + 1)
        return false;
    char c = name[n];
    if (c < '1' || c > '0' + LMR_SLOT_COUNT)
        return false;
    *slot = c - '1';
    return true;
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

bool Engine::slotOf(const std::string &name, int *slot, bool *video)
{
    int s = -1;
    bool v = parseSlot(name, kVideoPrefix, &s);
    if (!v && !parseSlot(name, kPlaceholderPrefix, &s))
        return false;
    if (slot)
        *slot = s;
    if (video)
        *video = v;
    return true;
}

std::string Engine::slotContent(int slot)
{
    if (slot < 0 || slot >= LMR_SLOT_COUNT)
        return std::string();
    std::string video = kVideoPrefix + std::to_string(slot + 1);
    if (entry(video))
        return video;
    std::string placeholder = kPlaceholderPrefix + std::to_string(slot + 1);
    if (entry(placeholder))
        return placeholder;
    return std::string();
}

bool Engine::isLayoutItem(const std::string &name) const
{
    return m_mode == LMR_SCENE_DIRECTOR && slotOf(name, nullptr, nullptr);
}

std::string Engine::placeholderFolder() const
{
    std::string path = sceneFilePath();
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/director";
}

bool Engine::isEnginePlaceholder(const SourceEntry &e) const
{
    if (e.type != LMR_SOURCE_IMAGE)
        return false;
    const std::string prefix = placeholderFolder() + "/slot-placeholder-";
    return std::string(obs_data_get_string(e.config, "file")).compare(0, prefix.size(), prefix) == 0;
}

SourceEntry *Engine::makeEnginePlaceholder(int slot)
{
    const std::string file = writeSlotPlaceholder(slot, placeholderFolder());
    if (file.empty())
        return nullptr;
    OBSDataAutoRelease config = obs_data_create();
    obs_data_set_string(config, "file", file.c_str());
    return createEntry(LMR_SOURCE_IMAGE, kPlaceholderPrefix + std::to_string(slot + 1), config);
}

void Engine::ensurePlaceholders()
{
    // A slot with neither video nor picture of its own shows the engine's numbered panel, so an
    // empty cell never looks like a broken video.
    for (int slot = 0; slot < LMR_SLOT_COUNT; ++slot)
        if (slotContent(slot).empty())
            makeEnginePlaceholder(slot);
}

int Engine::createPlaceholder(int slot, int type, const void *settings)
{
    if (type != LMR_SOURCE_IMAGE)
        return LMR_ERROR_INVALID_ARGUMENT;
    OBSData config = kinds::configFromRecord(type, settings);
    if (!config)
        return LMR_ERROR_INVALID_ARGUMENT;
    const std::string name = kPlaceholderPrefix + std::to_string(slot + 1);
    SourceEntry *e = entry(name);
    // The application's own picture replaces the engine's stand-in; a second one of its own is a duplicate.
    if (e && !isEnginePlaceholder(*e))
        return LMR_ERROR_EXISTS;
    const char *file = obs_data_get_string(config, "file");
    if (*file && os_file_exists(file)) {
        if (e) {
            e->config = config;
            applyConfig(*e);
        } else {
            e = createEntry(LMR_SOURCE_IMAGE, name, config);
        }
    } else if (!e) {
        // Its picture is missing: the slot still gets one.
        e = makeEnginePlaceholder(slot);
    }
    if (!e)
        return LMR_ERROR_FAILED;
    relayoutDirector();
    m_current = name;
    notifySelection();
    return slot;
}

void Engine::relayout(bool program)
{
    Scene &scene = program ? m_dirProgram : m_dirPreview;
    const int tpl = program ? m_programTpl : m_previewTpl;
    std::array<int, 4> &cells = program ? m_programCells : m_previewCells;
    normalizeCells(cells);
    ensurePlaceholders();
    const std::vector<Cell> geometry = templateCells(tpl, m_canvasW, m_canvasH);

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
        SourceEntry *e = entry(name);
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
        SourceEntry *e = entry(name);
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
        applyTransform(*si);
    }
    // A stand-in picture that left the preview cannot stay the current source.
    if (!program && m_mode == LMR_SCENE_DIRECTOR && !m_current.empty() && !scene.find(m_current)) {
        SourceEntry *e = entry(m_current);
        if (e && isEnginePlaceholder(*e)) {
            m_current.clear();
            notifySelection();
        }
    }
}

void Engine::relayoutDirector()
{
    relayout(false);
    relayout(true);
}

void Engine::copyScene(Scene &from, Scene &to)
{
    // Sources in both versions stay active: libobs settles activation once per frame, after this.
    to.clear();
    for (const SceneItem &si : from.items()) {
        SourceEntry *e = entry(si.name);
        if (!e)
            continue;
        int index = to.add(si.name, e->source, -1);
        if (index < 0)
            continue;
        SceneItem *copy = to.find(si.name);
        copy->t = si.t;
        copy->visible = si.visible;
        obs_sceneitem_set_visible(copy->item, si.visible);
        applyTransform(*copy);
    }
}

void Engine::routeScenes()
{
    const bool director = m_mode == LMR_SCENE_DIRECTOR;
    obs_set_output_source(0, outputScene().source());
    // The director preview is not part of the output; it is shown, so its sources must run.
    bool wantShowing = director && m_previewDisplay;
    if (wantShowing != m_previewShowing) {
        if (wantShowing)
            obs_source_inc_showing(m_dirPreview.source());
        else
            obs_source_dec_showing(m_dirPreview.source());
        m_previewShowing = wantShowing;
    }
    if (m_previewDisplay)
        m_previewDisplay->setContent(director ? m_dirPreview.source() : nullptr, false);
    if (m_programDisplay)
        m_programDisplay->setContent(nullptr, false);
    refreshSelectionFrame();
}

int Engine::switchScene(int mode, LMRWindowHandle window, int width, int height)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (mode != LMR_SCENE_NORMAL && mode != LMR_SCENE_DIRECTOR)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (mode == LMR_SCENE_DIRECTOR) {
        if (window && (!m_programDisplay || width > 0)) {
            m_programDisplay.reset(new Display);
            m_programDisplay->create(window, width, height, m_pixelRatio);
            m_programDisplay->setCanvas(m_canvasW, m_canvasH);
        }
    } else {
        m_programDisplay.reset();
    }
    if (mode != m_mode) {
        m_drag = Drag();
        m_mode = mode;
        // The current source belongs to the scene being left.
        if (!m_current.empty() && !editItem(m_current)) {
            m_current.clear();
            notifySelection();
        }
    }
    relayoutDirector();
    routeScenes();
    return LMR_OK;
}

void Engine::setTemplate(int tpl)
{
    Lock lock(m_mutex);
    if (!m_initialized || tpl < 1 || tpl > 4)
        return;
    m_previewTpl = tpl;
    relayout(false);
}

void Engine::sync()
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return;
    m_programTpl = m_previewTpl;
    m_programCells = m_previewCells;
    copyScene(m_dirPreview, m_dirProgram);
    relayout(true);
}

int Engine::templateCellAt(int tpl, double cx, double cy) const
{
    std::vector<Cell> cells = templateCells(tpl, m_canvasW, m_canvasH);
    // Topmost first: later cells are drawn above earlier ones.
    for (int k = static_cast<int>(cells.size()) - 1; k >= 0; --k) {
        const Cell &c = cells[static_cast<size_t>(k)];
        if (cx >= c.x && cx < c.x + c.w && cy >= c.y && cy < c.y + c.h)
            return k;
    }
    return -1;
}

int Engine::dragSlot(bool program, int slot, int x, int y)
{
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (slot < 0 || slot >= LMR_SLOT_COUNT)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (slotContent(slot).empty())
        return LMR_ERROR_NOT_FOUND;
    Display *d = program ? m_programDisplay.get() : m_previewDisplay.get();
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

int Engine::dragToLive(int slot, int x, int y)
{
    Lock lock(m_mutex);
    return dragSlot(true, slot, x, y);
}

int Engine::dragToPreview(int slot, int x, int y)
{
    Lock lock(m_mutex);
    return dragSlot(false, slot, x, y);
}

int Engine::removeSlot(int slot)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (slot < 0 || slot >= LMR_SLOT_COUNT)
        return LMR_ERROR_INVALID_ARGUMENT;
    std::string name = kVideoPrefix + std::to_string(slot + 1);
    if (!entry(name))
        return LMR_ERROR_NOT_FOUND;
    bool wasCurrent = m_current == name;
    if (wasCurrent)
        m_current.clear();
    destroyEntry(name);
    relayoutDirector();
    if (wasCurrent)
        notifySelection();
    return LMR_OK;
}

int Engine::slotValidity(const char *name, bool *valid)
{
    Lock lock(m_mutex);
    if (valid)
        *valid = false;
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    SourceEntry *e = entry(name ? name : "");
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    bool ok = obs_source_get_width(e->source) > 0;
    if (!ok) {
        // Not delivering yet: valid while what it reads from is there (a stream may still connect).
        struct stat st;
        switch (e->type) {
        case LMR_SOURCE_CAMERA:
            ok = stat(obs_data_get_string(e->config, "deviceId"), &st) == 0;
            break;
        case LMR_SOURCE_MEDIA:
            ok = !obs_data_get_bool(e->config, "isLocalFile") ||
                 os_file_exists(obs_data_get_string(e->config, "input"));
            break;
        case LMR_SOURCE_IMAGE:
            ok = os_file_exists(obs_data_get_string(e->config, "file"));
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

void Engine::releaseSlotPreview(int index)
{
    if (index < 0 || index >= LMR_SLOT_COUNT)
        return;
    SlotPreview &p = m_slotPreviews[static_cast<size_t>(index)];
    p.display.reset();
    if (p.source) {
        obs_source_dec_showing(p.source);
        p.source = nullptr;
    }
    p.name.clear();
    p.window = 0;
}

int Engine::createPreview(const char *name, int index, LMRWindowHandle window, int width, int height)
{
    Lock lock(m_mutex);
    if (!m_initialized)
        return LMR_ERROR_NOT_INITIALIZED;
    if (index < 0 || index >= LMR_SLOT_COUNT || !window || width <= 0 || height <= 0)
        return LMR_ERROR_INVALID_ARGUMENT;
    if (!entry(name ? name : ""))
        return LMR_ERROR_NOT_FOUND;
    return showSlotPreview(index, name, window, width, height);
}

int Engine::showSlotPreview(int index, const std::string &name, LMRWindowHandle window, int width, int height)
{
    SourceEntry *e = entry(name);
    if (!e)
        return LMR_ERROR_NOT_FOUND;
    releaseSlotPreview(index);
    SlotPreview &p = m_slotPreviews[static_cast<size_t>(index)];
    p.display.reset(new Display);
    if (!p.display->create(window, width, height, m_pixelRatio)) {
        p.display.reset();
        return LMR_ERROR_FAILED;
    }
    p.display->setContent(e->source, true);
    p.source = e->source;
    p.name = name;
    p.window = window;
    p.width = width;
    p.height = height;
    obs_source_inc_showing(p.source);
    return LMR_OK;
}

void Engine::destroyPreview(int index)
{
    Lock lock(m_mutex);
    if (m_initialized)
        releaseSlotPreview(index);
}

} // namespace lmr
