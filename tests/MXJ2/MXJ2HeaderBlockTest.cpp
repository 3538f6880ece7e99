// The layout-3 header section writer against a section built field by field
// (MXJ2HeaderBytes.h): what the reader takes from the built bytes, written
// again, gives the same bytes.
#include "QvLibC/MXJ2/QvMXJ2HeaderBlock.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"
#include "tests/MXJ2/MXJ2HeaderBytes.h"
#include "tests/support/ScopedLibrary.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

TEST(MXJ2HeaderBlock, Layout3SectionWriterGivesTheBuiltBytesBack)
{
    ScopedLibrary library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    MXJ2Layout3SectionBytes built;
    built.infoTexts = {"t10", "t11", "t6", "t5", "", "", "", "", ""};
    built.infoNumber = 0x42;                     // a stored 0x10042 would come back as 0x42
    built.pointCount = 3;
    built.linkCount = 2;
    const std::vector<uint8_t> section = built.Section();
    const std::vector<uint8_t> chart = Layout3Chart(section);
    CMemoryStream file;
    LoadStream(file, chart);
    CMXJ2ChartInfo info;
    uint32_t warnings = 0;
    int32_t error = -1;
    info.LoadFromMXJ2Stream(file, "t.mxj2", warnings, error);
    ASSERT_EQ(error, ErrNone);

    CMemoryStream written;
    WriteMXJ2Layout3Section(written, info.Header(), info.Border(), info.NameRecord(), error);
    ASSERT_EQ(error, ErrNone);
    // The chart ends with the scrambled section and its u16 key.
    const std::vector<uint8_t> expected(chart.end() - static_cast<ptrdiff_t>(section.size() + 2), chart.end());
    EXPECT_EQ(std::vector<uint8_t>(written.Memory(), written.Memory() + written.GetSize()), expected);
}
