// CEllipsoidTest.cpp: derived constants against the published values, and the
// latitude series against their closed forms (computed here independently:
// the conformal latitude from its exact formula, the meridian arc by
// numerical integration of the meridian radius of curvature).
#include "QvLibC/Geodesy/QvEllipsoid.h"
#include "tests/Geodesy/GeodesyTestSupport.h"
#include "QvLibC/Geodesy/QvEllipsoidSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

CEllipsoid MakeEllipsoid(double a, double inverseFlattening)
{
    CEllipsoid r;
    r.Set(EllipsoidKind::User, 0, "", "", "", 0, a, inverseFlattening);
    return r;
}


// chi = 2 atan(tan(pi/4 + phi/2) ((1 - e sin phi) / (1 + e sin phi))^(e/2)) - pi/2.
double ExactConformalLatitude(double phi, const CEllipsoid& r)
{
    const long double e = r.e;
    const long double s = std::sin(static_cast<long double>(phi));
    const long double factor = std::pow((1.0L - e * s) / (1.0L + e * s), e / 2.0L);
    return static_cast<double>(
        2.0L * std::atan(std::tan(std::numbers::pi_v<long double> / 4.0L + phi / 2.0L) * factor)
        - std::numbers::pi_v<long double> / 2.0L);
}

// M(phi) = integral from 0 to phi of a (1 - e^2) (1 - e^2 sin^2 t)^(-3/2) dt,
// composite Simpson rule in long double (error far below a micrometre).
double ExactMeridianArc(double phi, const CEllipsoid& r)
{
    constexpr int kIntervals = 4000;
    const long double e2 = r.e2;
    auto radius = [&](long double t) {
        const long double s = std::sin(t);
        return r.a * (1.0L - e2) / std::pow(1.0L - e2 * s * s, 1.5L);
    };
    const long double h = static_cast<long double>(phi) / kIntervals;
    long double sum = radius(0.0L) + radius(phi);
    for (int i = 1; i < kIntervals; ++i) sum += radius(i * h) * ((i % 2 != 0) ? 4.0L : 2.0L);
    return static_cast<double>(sum * h / 3.0L);
}

struct EllipsoidRow {
    const char* name;
    double a;
    double inverseFlattening;
};
// Earth ellipsoids from the flattest to the roundest the program carries.
constexpr EllipsoidRow kEllipsoids[] = {
    {"WGS 84", 6378137.0, 298.257223563},
    {"Clarke 1880", 6378249.145, 293.465},
    {"Everest 1830", 6377276.345, 300.8017},
    {"Delambre 1810", 6376428.0, 311.5},
};

constexpr double kLatitudesDeg[] = {-89.5, -60.0, -33.3, -1e-6, 0.0, 12.0, 45.0, 52.0, 78.9, 90.0};

} // namespace

TEST(CEllipsoid, Wgs84DerivedValuesMatchPublishedDefinition)
{
    // NIMA TR8350.2, 3rd edition, Tables 3.1 and 3.3.
    const CEllipsoid r = MakeEllipsoid(6378137.0, 298.257223563);
    EXPECT_NEAR(r.b, 6356752.3142, 0.00005);
    EXPECT_NEAR(r.e2, 6.69437999014e-3, 0.5e-14);
    EXPECT_NEAR(r.e, 8.1819190842622e-2, 1e-15);    // published rounded from ...6215
    EXPECT_NEAR(r.ep2, 6.73949674228e-3, 0.5e-14);
    EXPECT_NEAR(std::sqrt(r.ep2), 8.2094437949696e-2, 0.5e-15);
    EXPECT_DOUBLE_EQ(r.f, 1.0 / 298.257223563);
    EXPECT_DOUBLE_EQ(r.rectifyingFactor, 1.0 / (r.M0 * r.a));
}

TEST(CEllipsoid, Grs80DerivedValuesMatchPublishedDefinition)
{
    // Moritz, "Geodetic Reference System 1980", Bulletin Geodesique 54 (1980).
    const CEllipsoid r = MakeEllipsoid(6378137.0, 298.257222101);
    EXPECT_NEAR(r.b, 6356752.3141, 0.00005);
    EXPECT_NEAR(r.e2, 0.00669438002290, 0.5e-14);
    EXPECT_NEAR(r.ep2, 0.00673949677548, 0.5e-14);
}

TEST(CEllipsoid, SetStoresGivenFields)
{
    CEllipsoid r;
    r.Set(EllipsoidKind::BuiltIn, 0x57450000u, "WGS 1984", "World", "cited", 1, 6378137.0,
          298.257223563);
    EXPECT_EQ(r.kind, EllipsoidKind::BuiltIn);
    EXPECT_EQ(r.code, 0x57450000u);
    EXPECT_STREQ(r.name, "WGS 1984");
    EXPECT_STREQ(r.region, "World");
    EXPECT_STREQ(r.citation, "cited");
    EXPECT_EQ(r.classLevel, 1u);
    EXPECT_EQ(r.inverseFlattening, 298.257223563);
}

TEST(CEllipsoid, PackEllipsoidCode)
{
    struct Row { const char* name; const char* code; uint32_t packed; };
    constexpr Row kRows[] = {
        {"two_letters", "WE", 0x57450000u},
        {"one_letter", "W", 0x57000000u},
        {"three_letters", "WEX", 0x57455800u},
        {"four_letters", "ABCD", 0x41424344u},
        {"only_first_four_count", "ABCDE", 0x41424344u},
        {"empty", "", 0u},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PackEllipsoidCode(row.code), row.packed);
    }
}

TEST(CEllipsoidSeries, ConformalLatitudeMatchesClosedForm)
{
    for (const EllipsoidRow& e : kEllipsoids) {
        const CEllipsoid r = MakeEllipsoid(e.a, e.inverseFlattening);
        for (double deg : kLatitudesDeg) {
            SCOPED_TRACE(testing::Message() << e.name << " at " << deg << " deg");
            const double phi = Radians(deg);
            const double chi = ConformalLatitude(phi, r);
            EXPECT_NEAR(chi, ExactConformalLatitude(phi, r), 5e-12);    // 5e-12 rad ~ 0.03 mm
            EXPECT_NEAR(LatitudeFromConformal(chi, r), phi, 5e-12);
            EXPECT_NEAR(LatitudeFromConformal(ExactConformalLatitude(phi, r), r), phi, 5e-12);
        }
    }
}

TEST(CEllipsoidSeries, MeridianArcMatchesIntegral)
{
    for (const EllipsoidRow& e : kEllipsoids) {
        const CEllipsoid r = MakeEllipsoid(e.a, e.inverseFlattening);
        for (double deg : kLatitudesDeg) {
            SCOPED_TRACE(testing::Message() << e.name << " at " << deg << " deg");
            const double phi = Radians(deg);
            // The series stops at e^6: its truncation stays near 1 mm.
            EXPECT_NEAR(MeridianArc(phi, r), ExactMeridianArc(phi, r), 0.002);
            EXPECT_EQ(MeridianArc(-phi, r), -MeridianArc(phi, r));
        }
        EXPECT_EQ(MeridianArc(0.0, r), 0.0);
    }
}

TEST(CEllipsoidSeries, FootpointLatitudeInvertsRectifyingLatitude)
{
    for (const EllipsoidRow& e : kEllipsoids) {
        const CEllipsoid r = MakeEllipsoid(e.a, e.inverseFlattening);
        const double quadrant = ExactMeridianArc(std::numbers::pi / 2.0, r);
        for (double deg : kLatitudesDeg) {
            SCOPED_TRACE(testing::Message() << e.name << " at " << deg << " deg");
            const double phi = Radians(deg);
            const double exactMu = ExactMeridianArc(phi, r) / quadrant * (std::numbers::pi / 2.0);
            EXPECT_NEAR(FootpointLatitude(exactMu, r), phi, 5e-13);
            // Through the program's own meridian arc, whose ~1 mm truncation
            // dominates: 3e-10 rad ~ 2 mm.
            EXPECT_NEAR(FootpointLatitude(MeridianArc(phi, r) * r.rectifyingFactor, r), phi, 3e-10);
        }
    }
}
