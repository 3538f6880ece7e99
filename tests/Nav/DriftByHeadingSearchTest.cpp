// The drift search by heading (SolveDriftFromHeadingAndRun) held to the plain
// grid search it replaces: three passes of 91 candidates, every candidate
// evaluated from the high end down, a later one kept only when strictly
// better. The plain version below is written from the definition with the
// public triangle functions and CPolarVector sums; the fast search (bound,
// visiting order, first-pass table, memo) must give the same answer bit for
// bit, on a table of edge cases, on a random sweep, and along sequences in
// which arguments repeat while the caller's values change.
#include "QvLibC/Nav/QvNavDriftMemo.h"
#include "QvLibC/Nav/QvNavVectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- the plain search ----

constexpr float kPlainLargestFloat = 3.4028235e38f;
// Each half range after the first is one step of the pass before: pi / 90 = 0.0349, then 2 *
// 0.0349 / 90 = 0.000776. A pass thus searches the gaps on both sides of the last winner, and the
// final step is about 0.0000172 rad.
constexpr float kPlainHalfRanges[] = {1.5707964f, 0.034906585f, 0.00077570189f};

// The sine is taken in double and then rounded. The float overload may differ in the last bit,
// which the bitwise comparison would report.
float PlainSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

// Checks both forms of the vector, since one can overflow or turn NaN while the other still looks
// usable.
bool PlainFinite(const CPolarVector& v)
{
    return std::isfinite(v.Length()) && std::isfinite(v.Angle()) && std::isfinite(v.X()) && std::isfinite(v.Y());
}

// Also covers run and heading, which the search only passes through from the caller. A NaN there
// makes the whole answer unusable.
bool PlainFinite(const CLeewaySolution& s)
{
    return std::isfinite(s.driftAngle) && std::isfinite(s.driftSpeed) && std::isfinite(s.run) &&
           std::isfinite(s.heading) && PlainFinite(s.waterTrack);
}

// An unsolved answer is the caller's own values with solved cleared, so nothing from a
// half-finished search leaks out.
CLeewaySolution PlainUnsolved(const CLeewaySolution& current)
{
    CLeewaySolution result = current;
    result.solved = false;
    return result;
}

// Runs one pass and writes to result only when a candidate improves on the best so far. If none is
// acceptable, result keeps what it held, including the drift angle around which the next pass
// searches.
void PlainPass(CLeewaySolution& result, float heading, float run, float factor, const CPolarVector& ground,
               const CPolarVector& trueWind, float centre, float halfRange)
{
    const bool astern = run < 0.0f;
    float motion = heading;
    if (astern) {
        // Going astern, the ship moves opposite to its heading. Only the lower end needs wrapping
        // after the subtraction: -1 - 3.14 = -4.14 becomes 2.14.
        motion = heading - 3.1415927f;
        if (motion < -3.1415927f) motion += 6.2831855f;
    }
    const double limit = 1.5707964f;   // the float pi/2, widened
    // The range is cut off at a right angle on either side. With the centre at 1.5708 and a half
    // range of 0.0349, only 1.5359 to 1.5708 remains, and the 90 steps become half as wide.
    const double lo = std::max(-limit, static_cast<double>(centre) - halfRange);
    const double hi = std::min(limit, static_cast<double>(centre) + halfRange);
    const double step = (hi - lo) / 90;
    // Starts afresh in each pass, so the first acceptable candidate replaces the previous pass's
    // answer, even one that was a little closer.
    float best = kPlainLargestFloat;
    // Runs from high to low, and the strict comparison below keeps the first of equals. On a tie
    // the larger drift angle therefore wins, and a search in another order must respect that.
    for (int n = 90; n >= 0; --n) {
        // Each angle is computed from n in double and rounded once. Adding up steps would gather
        // rounding errors and give other bits.
        const auto d = static_cast<float>(lo + n * step);
        const CPolarVector track(WaterTrackFromRunAndDrift(run, d, heading));
        // Ground track minus water track is the movement of the water itself. Taking it from the
        // true wind gives the wind as felt over the water. The order of these operations affects
        // the last bits.
        const CPolarVector overWater = trueWind - (ground - track);
        if (!OnSameSide(overWater, track, motion)) continue;
        const float lateral = std::fabs(PlainSin(d) * track.Length());
        // The sideways speed that the wind would cause: its part across the heading times the
        // factor. The search wants this equal in size to the sideways speed of the candidate
        // track; the signs are dropped on both sides.
        const float cross = PlainSin(AngleFromWind(overWater, heading, astern)) * overWater.Length() * factor;
        const float difference = std::fabs(std::fabs(cross) - lateral);
        // A NaN or infinite difference fails this comparison, so such a candidate is passed over
        // without a separate check.
        if (difference < best) {
            best = difference;
            result.driftAngle = d;
            result.driftSpeed = lateral;
            result.waterTrack = track;
            result.solved = true;
        }
    }
}

CLeewaySolution PlainSolve(const CLeewaySolution& current, float heading, float run, float factor,
                           const CPolarVector& ground, const CPolarVector& trueWind)
{
    // Besides the arguments, only the caller's drift angle is checked here. Its other values are
    // judged at the end, together with the result.
    if (!std::isfinite(heading) || !std::isfinite(run) || !std::isfinite(factor) || !PlainFinite(ground) ||
        !PlainFinite(trueWind) || !std::isfinite(current.driftAngle))
        return PlainUnsolved(current);
    // Keeps the run away from zero but preserves its direction: -0.004 becomes -0.01 and stays
    // astern. Negative zero is not less than zero, so it becomes 0.01, ahead.
    if (std::fabs(run) < 0.01f) run = run < 0.0f ? -0.01f : 0.01f;
    CLeewaySolution result = current;
    result.solved = false;
    bool first = true;
    for (float halfRange : kPlainHalfRanges) {
        // The first pass is centred on 0, whatever angle the caller holds. That angle counts only
        // if the first pass finds nothing, because result.driftAngle then still holds it.
        PlainPass(result, heading, run, factor, ground, trueWind, first ? 0.0f : result.driftAngle, halfRange);
        first = false;
    }
    return PlainFinite(result) ? result : PlainUnsolved(current);
}

// ---- comparison ----

struct DriftArguments {
    std::string name;
    CLeewaySolution current;
    float heading;
    float run;
    float factor;
    CPolarVector ground;
    CPolarVector trueWind;
};

// Shows the bit pattern beside the value, as two floats one bit apart often print the same six
// decimals.
std::string Bits(float v) { return std::to_string(std::bit_cast<uint32_t>(v)) + " (" + std::to_string(v) + ")"; }

// Every field equal to the bit (a NaN equals the same NaN).
void ExpectSameSolution(const CLeewaySolution& fast, const CLeewaySolution& plain)
{
    // Comparing bits is stricter than comparing floats, since 0 and -0 differ, and it also lets
    // equal NaNs match, which == on floats would not.
    const struct {
        const char* field;
        float fast;
        float plain;
    } fields[] = {
        {"driftAngle", fast.driftAngle, plain.driftAngle},
        {"driftSpeed", fast.driftSpeed, plain.driftSpeed},
        {"run", fast.run, plain.run},
        {"heading", fast.heading, plain.heading},
        {"track.x", fast.waterTrack.X(), plain.waterTrack.X()},
        {"track.y", fast.waterTrack.Y(), plain.waterTrack.Y()},
        {"track.length", fast.waterTrack.Length(), plain.waterTrack.Length()},
        {"track.angle", fast.waterTrack.Angle(), plain.waterTrack.Angle()},
    };
    for (const auto& f : fields)
        EXPECT_EQ(std::bit_cast<uint32_t>(f.fast), std::bit_cast<uint32_t>(f.plain))
            << f.field << ": fast " << Bits(f.fast) << ", plain " << Bits(f.plain);
    EXPECT_EQ(fast.solved, plain.solved);
}

// Without a memo this tests the search itself. With one, the fast side may answer from the memo
// while the plain side is computed anew.
void ExpectAsPlain(const DriftArguments& a, CNavDriftMemo* memo = nullptr)
{
    SCOPED_TRACE(a.name + " heading " + Bits(a.heading) + " run " + Bits(a.run) + " factor " + Bits(a.factor) +
                 " drift " + Bits(a.current.driftAngle));
    ExpectSameSolution(SolveDriftFromHeadingAndRun(a.current, a.heading, a.run, a.factor, a.ground, a.trueWind, memo),
                       PlainSolve(a.current, a.heading, a.run, a.factor, a.ground, a.trueWind));
}

// The values are nonzero and unlike one another, so an unsolved answer that lost or mixed up the
// caller's fields is noticed.
CLeewaySolution Start(float driftAngle)
{
    CLeewaySolution start;
    start.driftAngle = driftAngle;
    start.driftSpeed = 0.25f;
    start.run = 4.0f;
    start.heading = 0.5f;
    start.waterTrack = CPolarVector(4.0f, 0.6f);
    return start;
}

TEST(DriftByHeadingSearch, EdgeCasesAsThePlainSearch)
{
    const float pi = 3.1415927f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CPolarVector ground(4.0f, 0.3f);
    const CPolarVector wind(8.0f, 2.0f);
    const CPolarVector calm;
    // All arguments of this case are finite; only the caller's heading is not. The search can run,
    // yet the result has to come back unsolved.
    CLeewaySolution nanHeading = Start(0.0f);
    nanHeading.heading = nan;
    const std::vector<DriftArguments> rows = {
        {"plain_reach", Start(0.0f), 0.2f, 4.0f, 0.1f, ground, wind},
        {"zero_run", Start(0.0f), 0.2f, 0.0f, 0.1f, ground, wind},
        {"negative_zero_run", Start(0.0f), 0.2f, -0.0f, 0.1f, ground, wind},
        {"run_below_minimum", Start(0.0f), 0.2f, 0.004f, 0.1f, ground, wind},
        {"astern_below_minimum", Start(0.0f), 0.2f, -0.004f, 0.1f, ground, wind},
        {"astern", Start(0.0f), 0.2f, -2.5f, 0.1f, CPolarVector(2.5f, 0.2f + pi), wind},
        {"calm", Start(0.0f), 0.2f, 4.0f, 0.1f, ground, calm},
        {"calm_and_still", Start(0.0f), 0.2f, 4.0f, 0.1f, calm, calm},
        {"wind_equals_ground", Start(0.0f), 0.2f, 4.0f, 0.1f, ground, ground},
        {"factor_zero", Start(0.0f), 0.2f, 4.0f, 0.0f, ground, wind},
        {"factor_one", Start(0.0f), 0.2f, 4.0f, 1.0f, ground, wind},
        {"factor_negative", Start(0.0f), 0.2f, 4.0f, -0.3f, ground, wind},
        {"factor_above_one", Start(0.0f), 0.2f, 4.0f, 2.5f, ground, wind},
        {"strong_cross_wind", Start(0.0f), 0.0f, 1.0f, 1.0f, CPolarVector(1.0f, 0.0f), CPolarVector(60.0f, 1.5707964f)},
        {"heading_pi", Start(0.0f), pi, 4.0f, 0.1f, CPolarVector(4.0f, pi), wind},
        {"heading_minus_pi", Start(0.0f), -pi, 4.0f, 0.1f, CPolarVector(4.0f, -pi), wind},
        {"heading_just_below_pi", Start(0.0f), 3.1415925f, 4.0f, 0.1f, CPolarVector(4.0f, -3.1415925f), wind},
        {"heading_zero_astern", Start(0.0f), 0.0f, -3.0f, 0.2f, CPolarVector(3.0f, pi), wind},
        {"heading_negative_zero", Start(0.0f), -0.0f, 3.0f, 0.2f, CPolarVector(3.0f, -0.01f), wind},
        {"heading_outside_range", Start(0.0f), 7.0f, 3.0f, 0.2f, ground, wind},
        {"hint_far_off", Start(1.5f), 0.2f, 4.0f, 0.1f, ground, wind},
        {"hint_outside_grid", Start(3.0f), 0.2f, 4.0f, 0.1f, ground, wind},
        {"hint_negative", Start(-1.2f), 0.2f, 4.0f, 0.3f, ground, wind},
        {"limits", Start(0.0f), 1.0f, 5000.0f, 1.0f, CPolarVector(5000.0f, -2.0f), CPolarVector(5000.0f, 2.5f)},
        {"run_overflows_track", Start(0.0f), 1.0f, 3e35f, 0.5f, ground, wind},
        {"tiny_vectors", Start(0.0f), 1.0f, 0.01f, 0.5f, CPolarVector(1e-7f, 0.4f), CPolarVector(2e-7f, -0.4f)},
        {"heading_nan", Start(0.0f), nan, 4.0f, 0.1f, ground, wind},
        {"run_nan", Start(0.0f), 0.2f, nan, 0.1f, ground, wind},
        {"factor_nan", Start(0.0f), 0.2f, 4.0f, nan, ground, wind},
        {"ground_nan", Start(0.0f), 0.2f, 4.0f, 0.1f, CPolarVector(nan, 0.1f), wind},
        {"wind_infinite", Start(0.0f), 0.2f, 4.0f, 0.1f, ground, CPolarVector(inf, 0.1f)},
        {"drift_angle_nan", Start(nan), 0.2f, 4.0f, 0.1f, ground, wind},
        {"caller_heading_nan", nanHeading, 0.2f, 4.0f, 0.1f, ground, wind},
    };
    for (const DriftArguments& row : rows) {
        ExpectAsPlain(row);
        // A new memo for each row, so the first call cannot be answered by an earlier row.
        CNavDriftMemo memo;
        ExpectAsPlain(row, &memo);   // solved, and kept when it may be
        ExpectAsPlain(row, &memo);   // and again from the memo
    }
}

// Random sailing situations: headings all round (and a little beyond),
// ahead and astern, runs down to the search's minimum, calm to gale, ground
// tracks in every direction, factors 0 to 1, any starting drift angle.
std::vector<DriftArguments> RandomDriftArguments(uint32_t seed, int count)
{
    // A fixed seed makes a failing row come back on the next run with the same library. The
    // engine's numbers are laid down by the standard, but those of the distributions are not.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> heading(-3.3f, 3.3f);
    std::uniform_real_distribution<float> angle(-3.1415927f, 3.1415927f);
    std::uniform_real_distribution<float> run(-6.0f, 12.0f);
    // Twice the minimum of 0.01 on either side, so that about half of these runs are raised to it.
    std::uniform_real_distribution<float> tinyRun(-0.02f, 0.02f);
    std::uniform_real_distribution<float> speed(0.0f, 15.0f);
    std::uniform_real_distribution<float> wind(0.0f, 30.0f);
    std::uniform_real_distribution<float> factor(0.0f, 1.0f);
    std::uniform_real_distribution<float> drift(-1.7f, 1.7f);
    std::vector<DriftArguments> rows;
    for (int i = 0; i < count; ++i) {
        DriftArguments a;
        a.name = "random " + std::to_string(i);
        a.current = Start(drift(random));
        a.heading = heading(random);
        // Every 10th run is tiny, every 7th factor zero and every 11th wind calm. The periods
        // share no divisor, so the special cases also meet in pairs, as tiny run and zero factor
        // at row 70, and all three at row 0 and row 770.
        a.run = i % 10 == 0 ? tinyRun(random) : run(random);
        a.factor = i % 7 == 0 ? 0.0f : factor(random);
        a.ground = CPolarVector(speed(random), angle(random));
        a.trueWind = i % 11 == 0 ? CPolarVector() : CPolarVector(wind(random), angle(random));
        rows.push_back(a);
    }
    return rows;
}

TEST(DriftByHeadingSearch, RandomSweepAsThePlainSearch)
{
    for (const DriftArguments& row : RandomDriftArguments(20261217u, 6000)) ExpectAsPlain(row);
}

// The own ship's pattern: the same arguments for several updates, the
// caller's values moving on (to the last answer, or elsewhere), then new
// arguments. Every answer through the memo is the plain search's.
TEST(DriftByHeadingSearch, MemoAnswersAsThePlainSearch)
{
    // One memo serves all 600 situations, so an entry left by the previous arguments must not
    // answer for the next.
    CNavDriftMemo memo;
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> drift(-1.7f, 1.7f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Taken by value, because the loop changes the caller's part of the row.
    for (DriftArguments row : RandomDriftArguments(42u, 600)) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            ExpectAsPlain(row, &memo);
            // Solved without the memo, so that the values carried into the next round do not
            // depend on it.
            const CLeewaySolution answer =
                SolveDriftFromHeadingAndRun(row.current, row.heading, row.run, row.factor, row.ground, row.trueWind);
            // The caller takes the answer, or something else moves its values.
            if (repeat == 0 && answer.solved) row.current = answer;
            else row.current.driftAngle = drift(random);
            // Changes only the run that is passed through, not the argument. A memo that returned
            // the whole stored solution would bring back the old sign.
            if (repeat == 1) row.current.run = -row.current.run;
        }
        // The arguments are still the ones just solved, so the memo may hold an answer, but this
        // NaN must still make the result unsolved.
        row.current.heading = nan;   // a caller value that makes the answer unusable
        ExpectAsPlain(row, &memo);
    }
}

} // namespace
