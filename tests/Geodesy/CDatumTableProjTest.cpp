// CDatumTableProjTest.cpp: the built-in three-parameter datums against PROJ.
//
// PROJ is given the published translations and its own ellipsoid names, so
// both our table's numbers and our transformation are checked: the
// +towgs84 CRS route for latitude and longitude, and the same pipeline
// spelled out (cart, Helmert, inverse cart) for the height. Agreement to the
// millimetre: 1.5e-10 rad is about 1 mm on the earth's surface.
#include "QvLibC/Geodesy/QvDatumTable.h"
#include "tests/Geodesy/GeodesyTestSupport.h"

#include "tests/Geodesy/ProjOracle.h"

#include <gtest/gtest.h>

#include <proj.h>

#include <numbers>
#include <string>

namespace {

constexpr double kAngleTolerance = 1.5e-10;   // rad, ~1 mm
constexpr double kHeightTolerance = 0.001;    // m


struct DatumCase {
    const char* code;
    const char* projEllipsoid;    // PROJ's ellipsoid parameters
    double tX, tY, tZ;            // published translation, m
    double points[3][3];          // latitude, longitude (degrees), height (m) in the datum's area
};

const DatumCase kCases[] = {
    {"EUR-A", "+ellps=intl", -87, -96, -120, {{52.0, 5.0, 0.0}, {43.3, -1.5, 250.0}, {48.2, 16.4, 180.0}}},
    {"NAS-C", "+ellps=clrk66", -8, 160, 176, {{40.0, -100.0, 0.0}, {29.9, -90.1, -5.0}, {47.6, -122.3, 120.0}}},
    {"TOY-M", "+ellps=bessel", -148, 507, 685, {{35.68, 139.77, 40.0}, {26.2, 127.7, 0.0}, {37.57, 126.98, 38.0}}},
    {"OGB-M", "+ellps=airy", 375, -111, 431, {{51.5, -0.1, 10.0}, {57.1, -2.1, 60.0}, {60.2, -1.2, 0.0}}},
    // PROJ's clrk80 is a modified Clarke 1880; TR8350.2's (EPSG 7012, RGS) is this one.
    {"ARF-M", "+a=6378249.145 +rf=293.465", -143, -90, -294, {{-17.8, 31.0, 1500.0}, {-24.7, 25.9, 1000.0}, {-15.4, 28.3, 0.0}}},
};

std::string ProjCrs(const DatumCase& c)
{
    return "+proj=longlat " + std::string(c.projEllipsoid) + " +towgs84="
           + ProjOracle::Number(c.tX) + "," + ProjOracle::Number(c.tY) + "," + ProjOracle::Number(c.tZ)
           + " +no_defs +type=crs";
}

std::string ProjPipeline(const DatumCase& c)
{
    return "+proj=pipeline +step +proj=cart " + std::string(c.projEllipsoid)
           + " +step +proj=helmert +x=" + ProjOracle::Number(c.tX) + " +y=" + ProjOracle::Number(c.tY)
           + " +z=" + ProjOracle::Number(c.tZ) + " +step +inv +proj=cart +ellps=WGS84";
}

} // namespace

TEST(CDatumTableProj, ThreeParameterShiftsAgreeWithProjTowgs84)
{
    const CDatumTable table;
    PJ_CONTEXT* context = proj_context_create();
    for (const DatumCase& c : kCases) {
        SCOPED_TRACE(c.code);
        int32_t error = 0;
        const CDatum* datum = table.FindByCode(c.code, 1, error);
        ASSERT_NE(datum, nullptr);
        PJ* crsToCrs = proj_create_crs_to_crs(context, ProjCrs(c).c_str(),
                                              "+proj=longlat +datum=WGS84 +no_defs +type=crs", nullptr);
        ASSERT_NE(crsToCrs, nullptr);
        const ProjOracle pipeline(ProjPipeline(c));
        for (const auto& point : c.points) {
            SCOPED_TRACE(testing::Message() << point[0] << " " << point[1] << " " << point[2]);
            const CGeoPos3 in{Radians(point[0]), Radians(point[1]), point[2]};

            CGeoPos3 ours;
            DatumTransform3D(ours, *WGS84Datum, in, *datum);
            const auto expected = pipeline.Forward(in.longitude, in.latitude, in.height);
            EXPECT_NEAR(ours.longitude, expected[0], kAngleTolerance);
            EXPECT_NEAR(ours.latitude, expected[1], kAngleTolerance);
            EXPECT_NEAR(ours.height, expected[2], kHeightTolerance);

            // The +towgs84 CRS route works in degrees, longitude first, 2D.
            if (point[2] == 0.0) {
                CGeoPos3 ours2D;
                DatumTransform(ours2D, *WGS84Datum, CGeoPos{in.latitude, in.longitude}, *datum);
                const PJ_COORD viaCrs = proj_trans(crsToCrs, PJ_FWD, proj_coord(point[1], point[0], 0.0, 0.0));
                EXPECT_NEAR(ours2D.longitude, Radians(viaCrs.lp.lam), kAngleTolerance);
                EXPECT_NEAR(ours2D.latitude, Radians(viaCrs.lp.phi), kAngleTolerance);
            }

            // And from WGS 84 into the datum.
            CGeoPos3 back;
            DatumTransform3D(back, *datum, ours, *WGS84Datum);
            const auto expectedBack = pipeline.Inverse(ours.longitude, ours.latitude, ours.height);
            EXPECT_NEAR(back.longitude, expectedBack[0], kAngleTolerance);
            EXPECT_NEAR(back.latitude, expectedBack[1], kAngleTolerance);
            EXPECT_NEAR(back.height, expectedBack[2], kHeightTolerance);
        }
        proj_destroy(crsToCrs);
    }
    proj_context_destroy(context);
}
