#pragma once

// The video encoder that carries LMRHandleSEI data: "lmr_x264_sei" runs libobs' x264 encoder and adds
// our SEI NAL unit to the packets it returns, so every output sharing the encoder gets it.

namespace lmr {

// Registers "lmr_x264_sei" with the running libobs (once per libobs start-up; later calls only
// answer). Call after the obs-x264 module is initialised. Returns the id to create the video encoder
// with: "lmr_x264_sei", or "obs_x264" when x264 could not be wrapped.
const char *registerSeiEncoder();
bool seiEncoderAvailable();

// LMRHandleSEI without the streaming check: LMR_OK, LMR_ERROR_INVALID_ARGUMENT (NULL data, length
// outside 1..16384), LMR_ERROR_UNSUPPORTED (no wrapped encoder), LMR_ERROR_FAILED (too many messages
// active at once).
int submitSei(const char *data, int length, int expirySeconds);

// Forgets every waiting message (the stream stopped: nothing may leak into the next one).
void clearSei();

} // namespace lmr
