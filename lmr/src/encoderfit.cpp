#include "encoderfit.h"

#include <lmr/lmr.h>

namespace lmr {

EncoderFit fitEncoder(unsigned cores, uint64_t renderNs, uint64_t frameNs)
{
    EncoderFit fit;
    if (cores >= kPlentyOfCores)
        return fit;
    // x264 starts one and a half frame threads per core plus a look-ahead thread; on a few cores
    // they only take turns with the GL threads that compose the frame, and each holds frames.
    fit.threads = static_cast<int>(cores);
    if (frameNs > 0 && static_cast<double>(renderNs) >= kTightRenderShare * static_cast<double>(frameNs))
        fit.preset = LMR_ENCODER_PRESET_SUPERFAST;
    else
        fit.preset = LMR_ENCODER_PRESET_VERYFAST;
    return fit;
}

std::string x264Options(const EncoderFit &fit)
{
    if (fit.threads <= 0)
        return std::string();
    return "threads=" + std::to_string(fit.threads) + " sync-lookahead=0";
}

const char *presetName(int preset)
{
    return preset == LMR_ENCODER_PRESET_SUPERFAST ? "superfast" : "veryfast";
}

} // namespace lmr
