// MXJ2FuzzTarget.h: the chart reader's fuzz target: any bytes, read as a
// chart file and as a stored tile, must give error codes, never a crash, a
// hang, a read outside the data or a huge allocation.
//
// Driven by the deterministic mutation loop of tests/MXJ2Fuzz under ctest,
// and by libFuzzer (MXJ2LibFuzzer.cpp) in a clang build with
// -DQV_BUILD_FUZZERS=ON. Needs the geodetic database and the bit-count
// table: the libFuzzer program brings the library up with
// BringUpMXJ2FuzzTarget, the tests with their own scoped library.
#pragma once

#include <cstddef>
#include <cstdint>

// Registers the geodesy and chart engine start-up slots and runs
// LibraryInitialize for the rest of the process.
void BringUpMXJ2FuzzTarget();

// One input: the file start and the tables, decoding every tile they locate
// inside the data (at most kMaxFuzzTiles), the whole chart information, and
// the bytes as one stored tile (full and edge size). Returns 0.
int FuzzMXJ2Input(const uint8_t* data, size_t size);
