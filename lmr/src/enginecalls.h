#pragma once

// Small helpers shared by the engine's entry points.
#include <algorithm>
#include <mutex>
#include <string>

namespace lmr {

// Every entry point holds the engine's one lock.
using Lock = std::lock_guard<std::recursive_mutex>;

// C texts from the interface: NULL is an empty text.
inline std::string str(const char *s)
{
    return s ? std::string(s) : std::string();
}

inline int clampLevel(int level)
{
    return std::max(0, std::min(100, level));
}

} // namespace lmr
