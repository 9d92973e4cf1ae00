#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Every target: one input, any bytes. Built with libFuzzer by scripts/fuzz.sh, and as a replay of the
// kept corpus in the normal test run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(qMin<size_t>(size, 1 << 20)));
}
