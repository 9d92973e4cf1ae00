#include "decoderfit.h"

#include <dlfcn.h>
#include <util/base.h>

namespace lmr {

int decoderCpuCount(int cores)
{
    return cores > 0 && cores <= static_cast<int>(kDecoderThreadCores) ? 1 : 0;
}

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
    const int count = decoderCpuCount(cores);
    if (count > 0 && count != cores) {
        forceCpuCount(count);
        blog(LOG_INFO, "decoders: one thread each on %d cores", cores);
    }
}

} // namespace lmr
