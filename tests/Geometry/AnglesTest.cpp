// Angle wrapping, sector clamping and vector angles. Expected values come
// from Python's float arithmetic (single precision emulated by rounding every
// step through struct 'f'), not from this code.
#include "QvLibC/Geometry/QvAngles.h"
#include "tests/Geometry/NonFiniteValues.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {


// Exact equality is intended: every wrapping result below depends on the last bit of these
// constants, so one that is a single unit off would shift the expected values too.
TEST(Angles, ConstantsAreTheNearestValues)
{
    EXPECT_EQ(kPiF, static_cast<float>(M_PI));
    EXPECT_EQ(kTwoPiF, static_cast<float>(2.0 * M_PI));
    EXPECT_EQ(kInvTwoPiF, 0.15915493667125702f);
    EXPECT_EQ(kPi, M_PI);
    EXPECT_EQ(kTwoPi, 2.0 * M_PI);
    EXPECT_EQ(kInvTwoPi, 1.0 / (2.0 * M_PI));
}

TEST(Angles, NormalizeAngleMatchesTheWholeTurnsFormula)
{
    // Both ends of the range are legal results: pi and -pi come back as given, while 3 pi lands on
    // -pi. For 100, the nearest whole count is 16 turns, or 100.531, which leaves -0.531.
    struct Row { const char* name; double angle; double expected; };
    const Row rows[] = {
        {"pi_unchanged", kPi, kPi},
        {"minus_pi_unchanged", -kPi, -kPi},
        {"zero", 0.0, 0.0},
        {"inside", 1.0, 1.0},
        {"three_halves_pi", 3.0 * kPi / 2.0, -1.5707963267948966},
        {"minus_three_halves_pi", -3.0 * kPi / 2.0, 1.5707963267948966},
        {"seven", 7.0, 7.0 - 2.0 * M_PI},
        {"hundred", 100.0, -0.5309649148733797},
        {"minus_hundred", -100.0, 0.5309649148733797},
        {"million", 1e6, -0.3575641670031473},
        {"two_pi", 2.0 * M_PI, 0.0},
        {"three_pi_lands_on_minus_pi", 3.0 * M_PI, -M_PI},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compared bit for bit, so a change in the order of the arithmetic can fail here even if
        // the angle is still right to many digits.
        EXPECT_EQ(NormalizeAngle(row.angle), row.expected);
    }
}

TEST(Angles, NormalizeAngleFMatchesTheWholeTurnsFormulaInFloat)
{
    struct Row { const char* name; float angle; float expected; };
    // The expected values include single precision rounding. For 1000.5, 159 turns round to
    // 999.0264892578125 and leave 1.4735107421875. 3.0f * kPiF rounds to just under one and a half
    // turns, so one turn comes off and the result stays positive, unlike 3 pi in double.
    const Row rows[] = {
        {"pi_unchanged", kPiF, kPiF},
        {"minus_pi_unchanged", -kPiF, -kPiF},
        {"inside", -2.5f, -2.5f},
        {"four", 4.0f, -2.2831854820251465f},
        {"minus_four", -4.0f, 2.2831854820251465f},
        {"seven", 7.0f, 0.7168145179748535f},
        {"hundred", 100.0f, -0.5309677124023438f},
        {"thousand_and_a_half", 1000.5f, 1.4735107421875f},
        {"three_pi", 3.0f * kPiF, 3.141592502593994f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NormalizeAngleF(row.angle), row.expected);
    }
}

TEST(Angles, NaNPassesThroughAndInfinityGivesNaN)
{
    // NaN never compares equal, even to itself, so these results need isnan instead of EXPECT_EQ.
    // An infinite angle has no position within a turn, hence NaN and not some arbitrary angle in
    // range.
    EXPECT_TRUE(std::isnan(NormalizeAngle(kNaN)));
    EXPECT_TRUE(std::isnan(NormalizeAngle(kInf)));
    EXPECT_TRUE(std::isnan(NormalizeAngle(-kInf)));
    EXPECT_TRUE(std::isnan(NormalizeAngle2Pi(kNaN)));
    EXPECT_TRUE(std::isnan(NormalizeAngleF(kNaNF)));
    EXPECT_TRUE(std::isnan(NormalizeAngleF(kInfF)));
    EXPECT_TRUE(std::isnan(NormalizeAngleF(-kInfF)));
}

// Beyond 2^63 turns (double) or 2^31 turns (float) the count of turns has no
// integer; a sentence field like "1e300" must still give an angle.
TEST(Angles, HugeAnglesWrapIntoRange)
{
    struct Row { const char* name; double angle; double expected; };
    const Row byRemainder[] = {
        {"1e300", 1e300, -0.7234267005270212},
        {"minus_1e300", -1e300, 0.7234267005270212},
        {"1e20", 1e20, 1.8955899103166374},
        // The count of turns fits, but subtracting whole turns leaves about
        // 4090 (a unit in the last place of the angle is 4096): remainder.
        {"turns_fit_but_fraction_lost", 3.185104437739205e19, -2.0571125503751517},
        {"turns_fit_but_fraction_lost_2", 3.2336725294101107e19, 2.2273030061879524},
    };
    for (const Row& row : byRemainder) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NormalizeAngle(row.angle), row.expected);
    }
    struct RowF { const char* name; float angle; float expected; };
    // 938686464 is about 1.49e8 turns, which fits in 31 bits, but neighbouring floats are 64 apart
    // there, so subtracting rounded turns cannot recover the angle. The largest float exceeds the
    // integer count as well.
    const RowF byRemainderF[] = {
        {"turns_fit_but_fraction_lost", 938686464.0f, -2.502506732940674f},
        {"turns_fit_but_fraction_lost_2", 6515964416.0f, -0.2588191032409668f},
        {"float_max", std::numeric_limits<float>::max(), 1.7319631576538086f},
    };
    for (const RowF& row : byRemainderF) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NormalizeAngleF(row.angle), row.expected);
    }
    // The sweep has no expected values and checks only the range, from angles where subtracting
    // turns works up to those that need the remainder. The loop ends when a passes the limit or
    // overflows to infinity.
    for (double a = 1e6; a < 1.7e308; a *= 3.7) {
        SCOPED_TRACE(a);
        for (const double angle : {a, -a}) {
            const double r = NormalizeAngle(angle);
            // Written as two comparisons that must both hold, so a NaN result fails as well.
            EXPECT_TRUE(r >= -kPi && r <= kPi) << r;
        }
    }
    for (float a = 1e3f; a < 3e38f; a *= 2.9f) {
        SCOPED_TRACE(a);
        for (const float angle : {a, -a}) {
            const float r = NormalizeAngleF(angle);
            EXPECT_TRUE(r >= -kPiF && r <= kPiF) << r;
        }
    }
}

TEST(Angles, NormalizeAngle2PiGivesZeroToTwoPi)
{
    struct Row { const char* name; double angle; double expected; };
    // Results below zero appear one turn higher: -pi / 2 becomes 3 pi / 2 and -pi becomes pi,
    // while zero stays zero.
    const Row rows[] = {
        {"minus_half_pi", -kPi / 2.0, 3.0 * kPi / 2.0},
        {"pi", kPi, kPi},
        {"minus_pi", -kPi, kPi},
        {"zero", 0.0, 0.0},
        {"seven", 7.0, 7.0 - 2.0 * M_PI},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(NormalizeAngle2Pi(row.angle), row.expected);
    }
}

TEST(Angles, ClampAngleToSector)
{
    // The bounds may come in either order and may be whole turns off; the sector is the one
    // spanning less than pi between the wrapped bounds. When they are pi or more apart, it is the
    // part running through +-pi instead.
    struct Row { const char* name; float bound1; float bound2; float angle; float expected; };
    // A narrow sector clamps by plain comparison, not by distance round the circle: -3 goes to 0,
    // although 1 is nearer the other way round (2.28 against 3). A sector through pi picks the
    // nearer bound: 0.5 is 2.5 from 3 and 3.5 from -3, so it becomes 3. With bounds 0 and pi, -1
    // is already inside and stays.
    const Row rows[] = {
        {"narrow_below", 0.0f, 1.0f, -0.5f, 0.0f},
        {"narrow_above", 0.0f, 1.0f, 1.5f, 1.0f},
        {"narrow_inside", 0.0f, 1.0f, 0.5f, 0.5f},
        {"narrow_far_below_takes_lower_bound", 0.0f, 1.0f, -3.0f, 0.0f},
        {"narrow_bounds_swapped", 1.0f, 0.0f, 1.5f, 1.0f},
        {"narrow_wraps_angle_first", 0.0f, 1.0f, 0.5f + kTwoPiF, NormalizeAngleF(0.5f + kTwoPiF)},
        {"narrow_wraps_bounds", 0.0f + kTwoPiF, 1.0f + kTwoPiF, 1.5f,
         NormalizeAngleF(1.0f + kTwoPiF)},
        {"through_pi_stays_positive", 3.0f, -3.0f, 3.1f, 3.1f},
        {"through_pi_stays_negative", 3.0f, -3.0f, -3.1f, -3.1f},
        {"through_pi_on_bound", 3.0f, -3.0f, -3.0f, -3.0f},
        {"through_pi_nearer_hi", 3.0f, -3.0f, 0.5f, 3.0f},
        {"through_pi_nearer_lo", 3.0f, -3.0f, -0.5f, -3.0f},
        {"through_pi_tie_goes_to_hi", 3.0f, -3.0f, 0.0f, 3.0f},
        {"equal_bounds", 0.7f, 0.7f, -2.0f, 0.7f},
        {"equal_bounds_above", 0.7f, 0.7f, 2.0f, 0.7f},
        {"pi_apart_is_through_pi", 0.0f, kPiF, 1.0f, 0.0f},
        {"pi_apart_is_through_pi_hi", 0.0f, kPiF, 2.0f, kPiF},
        {"pi_apart_keeps_outside", 0.0f, kPiF, -1.0f, -1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The clamp writes its result into its first argument, so it works on a copy of the row's
        // angle.
        float angle = row.angle;
        ClampAngleToSector(angle, row.bound1, row.bound2);
        EXPECT_EQ(angle, row.expected);
    }
}

TEST(Angles, ClampAngleToSectorKeepsNaN)
{
    // With 3 as the other bound, 1 gives a narrow sector (2 apart) and -3 one through pi (6
    // apart), so NaN is tried on both kinds. Despite its name, hi is the lower bound in both
    // cases.
    for (const float hi : {1.0f, -3.0f}) {
        SCOPED_TRACE(hi);
        float angle = kNaNF;
        ClampAngleToSector(angle, 3.0f, hi);
        EXPECT_TRUE(std::isnan(angle));
    }
}

TEST(Angles, AngleBetweenVectorsF)
{
    // The result is the signed turn from u to v, positive from x towards y, so swapping the
    // vectors flips the sign. Lengths do not matter: (3, 4) and (6, 8) give zero.
    struct Row { const char* name; CPoint2F u; CPoint2F v; float expected; };
    const Row rows[] = {
        {"x_to_y", {1.0f, 0.0f}, {0.0f, 1.0f}, static_cast<float>(M_PI / 2.0)},
        {"y_to_x", {0.0f, 1.0f}, {1.0f, 0.0f}, static_cast<float>(-M_PI / 2.0)},
        // The raw difference, about -6.084, wraps across +-pi.
        {"across_pi", {-1.0f, 0.1f}, {-1.0f, -0.1f}, 0.19933748245239258f},
        {"same", {3.0f, 4.0f}, {6.0f, 8.0f}, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AngleBetweenVectorsF(row.u, row.v), row.expected);
    }
}

TEST(Angles, VectorAnglesUseAtan2)
{
    EXPECT_EQ(VectorAngle(CPoint2D{1.0, 1.0}), M_PI / 4.0);
    // A positive zero y puts the negative x axis at +pi; atan2 would give -pi for a negative zero.
    EXPECT_EQ(VectorAngle(CPoint2D{-1.0, 0.0}), M_PI);
    EXPECT_EQ(VectorAngle(CPoint2D{0.0, -2.0}), -M_PI / 2.0);
    // Evaluated in double, then rounded: atan2(0.1f, 1) in double differs
    // from atan2f in the last place for some inputs; this one is exact.
    EXPECT_EQ(VectorAngleF(CPoint2F{0.1f, 1.0f}),
              static_cast<float>(std::atan2(1.0, static_cast<double>(0.1f))));
    EXPECT_EQ(VectorAngleF(CPoint2F{-1.0f, 0.0f}), kPiF);
}

TEST(Angles, ArcCosF)
{
    struct Row { const char* name; float c; float expected; };
    const Row rows[] = {
        {"one", 1.0f, 0.0f},
        {"minus_one", -1.0f, kPiF},
        {"zero", 0.0f, 1.5707963705062866f},
        {"half", 0.5f, 1.0471975803375244f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ArcCosF(row.c), row.expected);
    }
    // Input outside [-1, 1] is not clamped, so a caller whose cosine may overshoot through
    // rounding must limit it first or handle NaN.
    EXPECT_TRUE(std::isnan(ArcCosF(1.5f)));
    EXPECT_TRUE(std::isnan(ArcCosF(-1.01f)));
}

TEST(Angles, SinCosFRoundsDoubleResults)
{
    // kPiF is slightly larger than pi, so its sine is a tiny negative number, not zero; 100 checks
    // an angle that has not been wrapped beforehand.
    for (const float angle : {0.0f, 0.5f, -2.0f, kPiF, 100.0f}) {
        SCOPED_TRACE(angle);
        // No sine or cosine can be 2, so an output left unwritten fails the comparison.
        float s = 2.0f;
        float c = 2.0f;
        SinCosF(angle, s, c);
        EXPECT_EQ(s, static_cast<float>(std::sin(static_cast<double>(angle))));
        EXPECT_EQ(c, static_cast<float>(std::cos(static_cast<double>(angle))));
    }
}

} // namespace
