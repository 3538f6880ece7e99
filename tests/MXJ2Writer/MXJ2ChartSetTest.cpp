// The georeference of a framed image: which frames the chart tools accept,
// and that a frame the wrong way round or reaching a pole would have given a
// chart the program refuses or cannot calibrate.
#include "tools/mxj2writer/QvMXJ2ChartSet.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Base/QvMemoryStream.h"
#include "QvLibC/Geodesy/QvGeodeticCalibration.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "QvLibC/MXJ2/QvMXJ2ChartInfo.h"
#include "tests/support/ScopedLibrary.h"
#include "tools/mxj2writer/QvMXJ2ChartWriter.h"

#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Chart { Usable, Unusable, NamesNoPlace };

struct FrameRow {
    const char* name;
    MXJ2GeographicFrame frame;      // west, east, south, north (degrees)
    bool usable;
    Chart chart;                    // what writing the frame anyway would give
};

constexpr FrameRow kFrames[] = {
    {"wadden", {4.55, 5.55, 52.85, 53.30}, true, Chart::Usable},
    {"whole_longitude_range", {-180.0, 180.0, -10.0, 10.0}, true, Chart::Usable},
    {"just_short_of_the_poles", {0.0, 1.0, -89.9, 89.9}, true, Chart::Usable},
    {"west_equals_east", {5.0, 5.0, 52.0, 53.0}, false, Chart::Unusable},
    {"west_above_east", {5.55, 4.55, 52.85, 53.30}, false, Chart::Unusable},
    {"south_equals_north", {4.0, 5.0, 53.0, 53.0}, false, Chart::Unusable},
    {"south_above_north", {4.55, 5.55, 53.30, 52.85}, false, Chart::Unusable},
    {"north_pole", {0.0, 1.0, 80.0, 90.0}, false, Chart::Unusable},
    {"south_pole", {0.0, 1.0, -90.0, -80.0}, false, Chart::Unusable},
    {"west_below_minus_180", {-180.5, 0.0, 0.0, 1.0}, false, Chart::NamesNoPlace},
    {"east_above_180", {170.0, 180.5, 0.0, 1.0}, false, Chart::NamesNoPlace},
    {"nan_west", {kNaN, 1.0, 0.0, 1.0}, false, Chart::Unusable},
    {"nan_north", {0.0, 1.0, 0.0, kNaN}, false, Chart::Unusable},
};

} // namespace

TEST(MXJ2ChartSet, UsableFrames)
{
    for (const FrameRow& row : kFrames) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsUsableMXJ2Frame(row.frame), row.usable);
    }
}

// Why the tools check the frame: written anyway, such a frame gives a chart
// that does not load (a mirrored or upside-down calibration, NaN grid
// points) or whose calibration fails (a pole has no Mercator northing).
TEST(MXJ2ChartSet, UnusableFramesWouldGiveChartsTheProgramCannotUse)
{
    ScopedLibrary library{{{StartupSlot::CreateGeodeticDatabase, {&CreateGeodeticDatabase}}}};
    const CMXJ2SourceImage image{64, 48, std::vector<uint32_t>(64 * 48, 0xFF336699u)};
    for (const FrameRow& row : kFrames) {
        if (row.chart != Chart::Unusable) continue;
        SCOPED_TRACE(row.name);
        CMXJ2ChartHeader header;
        header.Title = "t";
        SetMXJ2MercatorFrame(header, row.frame, image.width, image.height);
        CChartBorder border;
        CMXJ2NameRecord name;
        CMemoryStream file;
        int32_t error = -1;
        WriteMXJ2Layout4(file, image, {header, border, name}, {}, error);
        ASSERT_EQ(error, ErrNone);
        CMXJ2ChartInfo info;
        uint32_t warnings = 0;
        info.LoadFromMXJ2Stream(file, "t.mxj2", warnings, error);
        if (error != ErrNone) continue;
        const CMXJ2ChartHeader& h = info.Header();
        CGeodeticCalibration calibration;
        calibration.SetCalibration2(h.PixelPoints[0], h.PixelPoints[1], h.GridPoints[0], h.GridPoints[1],
                                    info.Width(), info.Height(), h.CoordinateSystem, error);
        EXPECT_NE(error, ErrNone) << "the chart loads and calibrates";
    }
}
