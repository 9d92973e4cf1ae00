/*
 * Works out the engine's data folder: the folder the caller set, trimmed of trailing slashes, or
 * else a default under the XDG data directory, the home directory or the working directory, in
 * that order. The scene file sits in whichever of these applies.
 */
#include "datafolder.h"

#include "bounds.h"

#include <cstdlib>
#include <cstring>
#include <lmr/lmr.h>

namespace lmr {

std::string DataFolder::defaultPath()
{
    // $XDG_DATA_HOME/LMRToolApp, or ~/.local/share/LMRToolApp.
    const char *xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // An empty XDG_DATA_HOME counts as unset.
    if (xdg && *xdg)
        base = xdg;
    else if (const char *home = std::getenv("HOME"))
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/LMRToolApp";
}

std::string DataFolder::path() const
{
    return m_dir.empty() ? defaultPath() : m_dir;
}

std::string DataFolder::sceneFilePath() const
{
    return path() + "/lmr-scene.json";
}

int DataFolder::set(const char *folder)
{
    if (!folder || !*folder || std::strlen(folder) > bounds::kMaxPathBytes || !bounds::validUtf8(folder))
        return LMR_ERROR_INVALID_ARGUMENT;
    std::string f = folder;
    // A lone "/" is kept, so "/data//" becomes "/data" and "/" stays "/".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    m_dir = f;
    return LMR_OK;
}

} // namespace lmr
