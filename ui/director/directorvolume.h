#pragma once

// Output and slot volumes run from 0 to 100; the plus and minus buttons move them by one.
namespace LMRDirectorVolume {

const int Minimum = 0;
const int Maximum = 100;

inline int clamp(int level)
{
    return level < Minimum ? Minimum : (level > Maximum ? Maximum : level);
}

inline int step(int level, int delta)
{
    return clamp(level + delta);
}

} // namespace LMRDirectorVolume
