// GeodesyTestSupport.h: small fixtures of the projection and calibration
// tests: an ellipsoid and datum record built in the test from published
// defining values, the geodetic database brought up for one test, and
// degree conversions.
#pragma once

#include "QvLibC/Geodesy/QvCoordinateSystem.h"
#include "QvLibC/Geodesy/QvDatum.h"
#include "QvLibC/Geodesy/QvEllipsoid.h"
#include "QvLibC/Geodesy/QvGeodeticDatabase.h"
#include "tests/support/ScopedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <numbers>

inline constexpr double kTestPi = std::numbers::pi;

inline constexpr double kMillimetre = 0.001;   // metres

inline double Radians(double degrees) { return degrees * kTestPi / 180.0; }
inline double Degrees(double radians) { return radians * 180.0 / kTestPi; }
// Degrees, minutes and seconds, all of one sign.
inline double Dms(double degrees, double minutes, double seconds)
{
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

// A datum on an ellipsoid of its own, for projection formulas only (the
// datum table does not know it). Not copyable: the datum points at the
// ellipsoid member.
class CTestDatum {
public:
    CTestDatum(double a, double inverseFlattening)
    {
        m_ellipsoid.Set(EllipsoidKind::User, 0, "", "", "", 0, a, inverseFlattening);
        m_datum.ellipsoid = &m_ellipsoid;
    }
    // Snyder's examples give e^2 rather than the flattening.
    static double InverseFlatteningFromE2(double e2) { return 1.0 / (1.0 - std::sqrt(1.0 - e2)); }
    CTestDatum(const CTestDatum&) = delete;
    CTestDatum& operator=(const CTestDatum&) = delete;

    const CDatum* Datum() const { return &m_datum; }
    const CEllipsoid& Ellipsoid() const { return m_ellipsoid; }

private:
    CEllipsoid m_ellipsoid;
    CDatum m_datum;
};

// The runtime with the geodetic database, for one test.
class GeodesyLibraryTest : public testing::Test {
protected:
    ScopedLibrary m_library{{{StartupSlot::CreateGeodeticDatabase, StartupEntry{&CreateGeodeticDatabase}}}};
};

// Every field of two coordinate system records equal (field by field: the
// record has padding, which memcmp would read).
inline void ExpectSameRecord(const CCoordinateSystem& actual, const CCoordinateSystem& expected)
{
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.datum, expected.datum);
    const double CCoordinateSystem::*const doubles[] = {
        &CCoordinateSystem::k0,   &CCoordinateSystem::lat0,    &CCoordinateSystem::long0,
        &CCoordinateSystem::lat1, &CCoordinateSystem::lat2,    &CCoordinateSystem::height,
        &CCoordinateSystem::m0,   &CCoordinateSystem::parallelScale, &CCoordinateSystem::n,
        &CCoordinateSystem::f,    &CCoordinateSystem::rho0,    &CCoordinateSystem::chi1,
        &CCoordinateSystem::sinChi1, &CCoordinateSystem::cosChi1, &CCoordinateSystem::m1,
        &CCoordinateSystem::p,
    };
    for (std::size_t i = 0; i < std::size(doubles); ++i)
        EXPECT_EQ(actual.*doubles[i], expected.*doubles[i]) << "double field " << i;
    EXPECT_EQ(actual.poleSign, expected.poleSign);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(actual.fromLocal.m[row][column], expected.fromLocal.m[row][column]);
            EXPECT_EQ(actual.toLocal.m[row][column], expected.toLocal.m[row][column]);
        }
    }
}
