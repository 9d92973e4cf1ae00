#pragma once

#include <obs.hpp>
#include <string>

namespace lmr {
namespace filters {

bool isKnownKind(int kind);

// The caller's filter record, field by field (kept for reading back and saving).
// nullptr when a value is out of range (see bounds.h).
OBSData recordToData(int kind, const void *record);
void dataToRecord(int kind, obs_data_t *data, void *record);

// The libobs filter that implements a named filter of a kind.
struct Mapping
{
    const char *id;
    OBSData settings;
};
Mapping mapping(const std::string &name, int kind, obs_data_t *record);

} // namespace filters
} // namespace lmr
