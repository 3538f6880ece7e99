// Interpolated curves: straight lines, blended parabolas and cubics, the
// lazy recomputation window, angle mode and the empty curve.
#include "QvLibC/Geodesy/QvInterpolatedCurve.h"

#include "QvLibC/Base/QvErrors.h"
#include "QvLibC/Geometry/QvAngles.h"

#include <cmath>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Mode = CInterpolatedCurve::Mode;

void AddKeys(CInterpolatedCurve& curve, std::initializer_list<std::pair<double, double>> keys)
{
    for (const auto& [x, y] : keys) {
        int32_t error = -1;
        curve.AddKey(x, y, error);
        ASSERT_EQ(error, ErrNone) << x;
    }
}

// Evaluates once inside every interval, so that no key stays dirty.
void EvaluateEveryInterval(CInterpolatedCurve& curve)
{
    const CCurveKeyList& keys = curve.Keys();
    for (int32_t i = 0; i + 1 < keys.Count(); ++i)
        curve.Evaluate(0.5 * (keys[i]->x + keys[i + 1]->x));
}

std::vector<bool> DirtyFlags(const CInterpolatedCurve& curve)
{
    std::vector<bool> flags;
    for (const CCurveKey* key : curve.Keys()) flags.push_back(key->dirty);
    return flags;
}

TEST(CInterpolatedCurve, StartsEmptyInBlendMode)
{
    CInterpolatedCurve curve;
    EXPECT_EQ(curve.GetMode(), Mode::BlendedParabolas);
    EXPECT_FALSE(curve.IsAngleMode());
    EXPECT_EQ(curve.Keys().Count(), 0);
    int32_t index = -1;
    EXPECT_FALSE(curve.FindKey(3.0, index));
    EXPECT_EQ(index, 0);
}

TEST(CInterpolatedCurve, EmptyCurveEvaluatesToNaN)
{
    CInterpolatedCurve curve;
    EXPECT_TRUE(std::isnan(curve.Evaluate(1.0)));
}

TEST(CInterpolatedCurve, KeysStayInOrderAndDuplicatesAreRefused)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{10, 1}, {0, 2}, {20, 3}, {5, 4}});
    std::vector<double> xs;
    for (const CCurveKey* key : curve.Keys()) xs.push_back(key->x);
    EXPECT_EQ(xs, (std::vector<double>{0, 5, 10, 20}));

    int32_t error = -1;
    curve.AddKey(10, 99, error);
    EXPECT_EQ(error, ErrDuplicate);
    EXPECT_EQ(curve.Keys().Count(), 4);
    EXPECT_EQ(curve.Evaluate(10), 1.0);

    curve.AddKey(std::nan(""), 1, error);
    EXPECT_EQ(error, ErrConversion);
    EXPECT_EQ(curve.Keys().Count(), 4);

    int32_t index = -1;
    EXPECT_TRUE(curve.FindKey(5, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(curve.FindKey(7, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(curve.FindKey(25, index));
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(curve.FindKey(-1, index));
    EXPECT_EQ(index, 0);
}

TEST(CInterpolatedCurve, SingleKeyIsConstant)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{3, 7}});
    for (const double x : {-100.0, 3.0, 3.5, 1e9}) EXPECT_EQ(curve.Evaluate(x), 7.0) << x;
}

TEST(CInterpolatedCurve, StraightLines)
{
    CInterpolatedCurve curve;
    curve.SetMode(Mode::Lines);
    AddKeys(curve, {{0, 0}, {10, 10}, {20, 0}});
    struct Row { const char* name; double x; double y; };
    const Row rows[] = {
        {"first_interval", 5, 5},
        {"second_interval", 15, 5},
        {"before_first_key_extends_first_interval", -10, -10},
        {"after_last_key_extends_last_interval", 30, -10},
        {"exact_key", 10, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(curve.Evaluate(row.x), row.y);
    }
}

TEST(CInterpolatedCurve, ThreeKeysInBlendModeFollowOneParabola)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{0, 0}, {10, 10}, {20, 0}});
    // y = -0.1 x^2 + 2 x
    EXPECT_DOUBLE_EQ(curve.Evaluate(5), 7.5);
    EXPECT_DOUBLE_EQ(curve.Evaluate(15), 7.5);
    EXPECT_DOUBLE_EQ(curve.Evaluate(30), -30.0);
}

TEST(CInterpolatedCurve, TwoKeysInBlendModeAreALine)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{1, 3}, {3, 7}});
    EXPECT_EQ(curve.Evaluate(2), 5.0);
    EXPECT_EQ(curve.Evaluate(-1), -1.0);
}

// Keys on y = x^3. Inside, interval i blends the parabola through keys
// i - 1, i, i + 1 into the one through i, i + 1, i + 2; the first interval
// uses the parabola through keys 0, 1, 2 alone, the last the one through the
// last three keys. The parabolas, worked out by hand:
//   keys 0..2: 3x^2 - 2x;  keys 1..3: 6x^2 - 11x + 6;  keys 2..4: 9x^2 - 26x + 24.
TEST(CInterpolatedCurve, BlendedParabolas)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{0, 0}, {1, 1}, {2, 8}, {3, 27}, {4, 64}});
    struct Row { const char* name; double x; double y; };
    const Row rows[] = {
        {"first_interval", 0.5, 3 * 0.25 - 2 * 0.5},
        {"before_first_key", -1, 5},
        {"inner_interval_halfway", 1.5, 0.5 * (3 * 2.25 - 3) + 0.5 * (6 * 2.25 - 16.5 + 6)},
        {"inner_interval_quarter", 1.25,
         0.75 * (3 * 1.5625 - 2.5) + 0.25 * (6 * 1.5625 - 11 * 1.25 + 6)},
        {"last_interval", 3.5, 9 * 12.25 - 26 * 3.5 + 24},
        {"after_last_key", 5, 9 * 25 - 26 * 5 + 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(curve.Evaluate(row.x), row.y, 1e-12);
    }
}

TEST(CInterpolatedCurve, Cubics)
{
    struct Row { const char* name; std::vector<std::pair<double, double>> keys; double x; double y; };
    const Row rows[] = {
        {"two_keys_line", {{0, 1}, {2, 5}}, 1, 3},
        {"three_keys_parabola", {{0, 1}, {1, 0}, {2, 1}}, 3, 4},
        {"cube_inner", {{0, 0}, {1, 1}, {2, 8}, {3, 27}, {4, 64}}, 2.5, 15.625},
        {"cube_first", {{0, 0}, {1, 1}, {2, 8}, {3, 27}, {4, 64}}, 0.5, 0.125},
        {"cube_last", {{0, 0}, {1, 1}, {2, 8}, {3, 27}, {4, 64}}, 3.5, 42.875},
        {"cube_before", {{0, 0}, {1, 1}, {2, 8}, {3, 27}, {4, 64}}, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInterpolatedCurve curve;
        curve.SetMode(Mode::Cubic);
        for (const auto& [x, y] : row.keys) {
            int32_t error = -1;
            curve.AddKey(x, y, error);
        }
        EXPECT_NEAR(curve.Evaluate(row.x), row.y, 1e-9);
    }
}

TEST(CInterpolatedCurve, SwitchingModeMarksEveryKeyAndRecomputes)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{0, 0}, {10, 10}, {20, 0}});
    EXPECT_DOUBLE_EQ(curve.Evaluate(5), 7.5);
    EvaluateEveryInterval(curve);
    curve.SetMode(Mode::BlendedParabolas);      // same mode: nothing changes
    EXPECT_EQ(DirtyFlags(curve), (std::vector<bool>{false, false, true}));
    curve.SetMode(Mode::Lines);
    EXPECT_EQ(DirtyFlags(curve), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(curve.Evaluate(5), 5.0);
}

// A new key marks the keys whose interval formula uses it: lines one key
// before; parabolas two before and one after; cubics three before and two
// after (the first key's cubic uses keys 0..3, the second-to-last key's the
// last four keys). The last key starts no interval: it is never evaluated
// and stays marked from when it was added.
TEST(CInterpolatedCurve, AddingAKeyMarksItsWindow)
{
    struct Row { const char* name; Mode mode; double newX; std::vector<bool> dirty; };
    const Row rows[] = {
        {"lines_middle", Mode::Lines, 4.5, {false, false, false, false, true, true, false, false, true}},
        {"lines_first", Mode::Lines, -1, {true, false, false, false, false, false, false, false, true}},
        {"parabolas_middle", Mode::BlendedParabolas, 4.5,
         {false, false, false, true, true, true, true, false, true}},
        {"parabolas_last", Mode::BlendedParabolas, 9,
         {false, false, false, false, false, false, true, true, true}},
        {"cubics_middle", Mode::Cubic, 4.5, {false, false, true, true, true, true, true, true, true}},
        {"cubics_first", Mode::Cubic, -1, {true, true, true, false, false, false, false, false, true}},
        {"cubics_third", Mode::Cubic, 2.5, {true, true, true, true, true, true, false, false, true}},
        {"cubics_last", Mode::Cubic, 9, {false, false, false, false, false, true, true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInterpolatedCurve curve;
        curve.SetMode(row.mode);
        AddKeys(curve, {{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 25}, {6, 36}, {7, 49}});
        EvaluateEveryInterval(curve);
        int32_t error = -1;
        curve.AddKey(row.newX, 0, error);
        EXPECT_EQ(DirtyFlags(curve), row.dirty);
    }
}

// After every added key, a curve that recomputes lazily must give exactly
// what a curve built from scratch with the same keys gives: a window too
// narrow (say, the parabolas' window for cubics) leaves an interval stale.
TEST(CInterpolatedCurve, LazyResultsEqualFreshOnes)
{
    const std::pair<double, double> keys[] = {{0, 0}, {1, 3}, {2, 1}, {4, 7}, {6, 2},
                                              {7, 5}, {3, -2}, {-1, 4}, {8, 0}, {5, 9},
                                              {2.5, 1}, {-2, 3}};
    for (const Mode mode : {Mode::Lines, Mode::BlendedParabolas, Mode::Cubic}) {
        SCOPED_TRACE(static_cast<int>(mode));
        CInterpolatedCurve lazy;
        lazy.SetMode(mode);
        for (size_t added = 0; added < std::size(keys); ++added) {
            SCOPED_TRACE(added);
            int32_t error = -1;
            lazy.AddKey(keys[added].first, keys[added].second, error);
            CInterpolatedCurve fresh;
            fresh.SetMode(mode);
            for (size_t k = 0; k <= added; ++k) fresh.AddKey(keys[k].first, keys[k].second, error);
            for (double x = -3.0; x <= 9.0; x += 0.25)
                ASSERT_EQ(lazy.Evaluate(x), fresh.Evaluate(x)) << x;
        }
    }
}

TEST(CInterpolatedCurve, AngleModeInterpolatesTheShortWayRound)
{
    CInterpolatedCurve curve;
    curve.SetAngleMode(CInterpolatedCurve::AngleMode::On);
    curve.SetMode(Mode::Lines);
    AddKeys(curve, {{0, 3.0}, {1, -3.0}});
    const double halfway = curve.Evaluate(0.5);
    EXPECT_NEAR(std::fabs(halfway), kPi, 1e-12);
    EXPECT_TRUE(halfway >= -kPi && halfway <= kPi);
    EXPECT_NEAR(curve.Keys()[1]->unwrappedY, 3.0 + (2.0 * kPi - 6.0), 1e-15);
    // Beyond the second key the line keeps turning and is wrapped again.
    EXPECT_NEAR(curve.Evaluate(2.0), NormalizeAngle(3.0 + 2.0 * (2.0 * kPi - 6.0)), 1e-12);

    int32_t error = -1;
    curve.AddKey(5, 7.0, error);
    EXPECT_EQ(curve.Keys()[2]->y, 7.0 - kTwoPi);
    EXPECT_EQ(curve.Evaluate(5), 7.0 - kTwoPi);
}

TEST(CInterpolatedCurve, KeyListFreeAndCapacity)
{
    CInterpolatedCurve curve;
    AddKeys(curve, {{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}});
    EXPECT_EQ(curve.Keys().Capacity(), 8);
    curve.Keys().SetCapacity(2);
    EXPECT_EQ(curve.Keys().Count(), 2);
    curve.Keys().Free();
    EXPECT_EQ(curve.Keys().Count(), 0);
    EXPECT_EQ(curve.Keys().Capacity(), 0);
    EXPECT_TRUE(std::isnan(curve.Evaluate(0)));
}

} // namespace
