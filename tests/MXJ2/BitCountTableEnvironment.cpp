// The decoder's bit-count table, built once for the whole suite as library
// start-up would build it.
#include "QvLibC/MXJ2/QvMXJ2TileDecoder.h"

#include <gtest/gtest.h>

namespace {

class BitCountTableEnvironment : public testing::Environment {
public:
    void SetUp() override { InitBitCountTable(); }
};

[[maybe_unused]] testing::Environment* const g_bitCountTable =
    testing::AddGlobalTestEnvironment(new BitCountTableEnvironment);

} // namespace
