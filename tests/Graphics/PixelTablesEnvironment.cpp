// PixelTablesEnvironment.cpp: fills the pixel tables once before any test of
// this suite runs, as the library start-up does before any window exists.
#include "QvLibC/Graphics/QvRowFunctions.h"

#include <gtest/gtest.h>

namespace {

class PixelTablesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitPixelTables(); }
};

[[maybe_unused]] ::testing::Environment* const g_pixelTables =
    ::testing::AddGlobalTestEnvironment(new PixelTablesEnvironment);

} // namespace
