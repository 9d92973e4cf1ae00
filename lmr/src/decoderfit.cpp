#include "decoderfit.h"

#include <dlfcn.h>
#include <util/base.h>

namespace lmr {

void fitDecoders()
{
    // libobs links FFmpeg; the engine is not built against FFmpeg's headers, so the two calls are
    // looked up in the process, with the count FFmpeg itself sees (the CPUs the process may use).
    using CpuCount = int (*)();
    using ForceCpuCount = void (*)(int);
    const auto cpuCount = reinterpret_cast<CpuCount>(dlsym(RTLD_DEFAULT, "av_cpu_count"));
    const auto forceCpuCount = reinterpret_cast<ForceCpuCount>(dlsym(RTLD_DEFAULT, "av_cpu_force_count"));
    if (!cpuCount || !forceCpuCount)
        return;
    const int cores = cpuCount();
    if (cores <= 1 || cores > kDecoderThreadCores)
        return;
    forceCpuCount(1);
    blog(LOG_INFO, "decoders: one thread each on %d cores", cores);
}

} // namespace lmr
