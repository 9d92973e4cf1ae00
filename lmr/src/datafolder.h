#pragma once

#include <string>

namespace lmr {

// Where the engine keeps its files: the scene file, the director's slot pictures and libobs'
// module configuration.
class DataFolder
{
public:
    // Only while the engine is stopped.
    int set(const char *folder);
    std::string path() const;
    std::string sceneFilePath() const;
    // The application's data folder when the caller names none.
    static std::string defaultPath();

private:
    std::string m_dir; // empty: defaultPath()
};

} // namespace lmr
