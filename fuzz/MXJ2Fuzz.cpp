// The libFuzzer entry of the chart reader's fuzz target (clang builds with
// -DQV_BUILD_FUZZERS=ON; clang 16 or later, see docs/MXJ2.md):
// mxj2_fuzzer CORPUS_DIR. Seed it with charts from tools/mxj2writer/mxj2write.
#include "fuzz/MXJ2FuzzTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpMXJ2FuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzMXJ2Input(data, size);
}
