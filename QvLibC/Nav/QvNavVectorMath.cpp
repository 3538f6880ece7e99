// QvNavVectorMath.cpp: the triangle functions, then the three leeway solvers
// with their grid searches.
//
// Glossary: Lt/At water track length/angle, Lw/Aw wind length/angle, Hm the
// direction of motion through the water (heading, or heading - pi astern),
// J or D a candidate drift angle, K a candidate heading.
#include "QvLibC/Nav/QvNavVectorMath.h"

#include "QvLibC/Geometry/QvAngles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kLargestFloat = 3.4028235e38f;      // starting best difference of a search
constexpr float kLargestLeewayFactor = 1e10f;
constexpr float kShortestWaterTrack = 0.001f;       // m/s; below it no drift can be told
constexpr float kSmallestRun = 0.01f;               // m/s the heading solver needs to find a track
constexpr double kWindAsternLimit = 3.1241393;      // pi less one degree
constexpr double kBalanceLimit = 0.1;               // |f Lw - Lt| below it: wind from astern is a special case
constexpr float kNearlyAbeam = 1.5533431f;          // 89 degrees

// Centre and half-range (radians) of the three refinement passes.
struct Pass {
    bool fromResult;   // centre on the result so far, else on 0
    float halfRange;
};
constexpr Pass kDriftPasses[] = {
    {false, kNavHalfPi},
    {true, 0.034906585f},      // 2 degrees
    {true, 0.00077570189f},    // 2/45 degree
};
constexpr Pass kHeadingPasses[] = {
    {false, kNavPi},
    {true, 0.034906585f},      // 2 degrees
    {true, 0.00038785095f},    // 1/45 degree
};
constexpr int kDriftGridSteps = 90;
constexpr int kHeadingGridSteps = 180;

float SinF(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float CosF(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// H - pi, wrapped back once when below -pi.
float Reciprocal(float heading)
{
    float r = heading - kNavPi;
    if (r < -kNavPi) r += kNavTwoPi;
    return r;
}

float MotionDirection(float heading, bool astern)
{
    return astern ? Reciprocal(heading) : heading;
}

bool Finite(float value)
{
    return std::isfinite(value);
}

bool Finite(const CPolarVector& v)
{
    return Finite(v.Length()) && Finite(v.Angle()) && Finite(v.X()) && Finite(v.Y());
}

bool Finite(const CPolarPair& p)
{
    return Finite(p.length) && Finite(p.angle);
}

bool Finite(const CLeewaySolution& s)
{
    return Finite(s.driftAngle) && Finite(s.driftSpeed) && Finite(s.run) && Finite(s.heading) &&
           Finite(s.waterTrack);
}

// The grid of one pass: `steps` + 1 candidates from hi down to lo. Step and
// candidate are formed in double and rounded to float.
struct Grid {
    double lo;
    double step;
    float At(int n) const { return static_cast<float>(lo + n * step); }
};

Grid MakeGrid(float centre, float halfRange, float limit, int steps)
{
    const double lo = std::max(static_cast<double>(-limit), static_cast<double>(centre) - halfRange);
    const double hi = std::min(static_cast<double>(limit), static_cast<double>(centre) + halfRange);
    return Grid{lo, (hi - lo) / steps};
}

// One pass of the drift search of SolveDriftFromWindOverWater.
float SearchDriftAgainstWind(const CPolarVector& wind, const CPolarVector& track, float factor, float centre,
                             float halfRange)
{
    const float u = NormalizeAngleF(track.Angle() - (wind.Angle() + kNavPi));
    const double balance = static_cast<double>(factor) * wind.Length() - track.Length();
    if (std::fabs(balance) < kBalanceLimit) {
        // Wind from astern of the track with lateral balance: no lateral
        // force decides the side, so the drift is a full quarter either way.
        if (u < -kWindAsternLimit) return -kNavHalfPi;
        if (u > kWindAsternLimit) return kNavHalfPi;
    }
    const Grid grid = MakeGrid(centre, halfRange, kNavHalfPi, kDriftGridSteps);
    float result = centre;
    float best = kLargestFloat;
    for (int n = kDriftGridSteps; n >= 0; --n) {
        const float j = grid.At(n);
        if (!OnSameSide(wind, track, track.Angle() - j)) continue;
        const float lateral = std::fabs(track.Length() * SinF(j));
        const float cross = std::fabs(wind.Length() * SinF(u - j) * factor);
        const float difference = std::fabs(lateral - cross);
        if (difference < best) {
            best = difference;
            result = j;
        }
    }
    return result;
}

// One pass of the heading search of SolveHeadingFromRelativeWind.
void SearchHeadingForWind(CLeewaySolution& result, bool astern, const CPolarPair& bowWind,
                          const CPolarVector& track, const CPolarVector& current, const CPolarVector& ground,
                          float factor, float centre, float halfRange)
{
    const Grid grid = MakeGrid(centre, halfRange, kNavPi, kHeadingGridSteps);
    float best = kLargestFloat;
    for (int n = kHeadingGridSteps; n >= 0; --n) {
        const float k = grid.At(n);
        const CHeadingSplit split = SplitAlongHeading(track, k);
        if (astern ? split.along >= 0.0f : split.along < 0.0f) continue;
        const CPolarVector apparent(bowWind.length, NormalizeAngleF(k + bowWind.angle));
        const CPolarVector overWater = apparent + ground - current;
        if (!OnSameSide(overWater, track, track.Angle() - split.folded)) continue;
        const float cross = SinF(AngleFromWind(overWater, k, split.along < 0.0f)) * overWater.Length() * factor;
        const float difference = std::fabs(std::fabs(split.lateral) - std::fabs(cross));
        if (difference < best) {
            best = difference;
            result.driftAngle = split.folded;
            result.driftSpeed = std::fabs(split.lateral);
            result.run = split.along;
            result.heading = k;
            result.solved = true;
        }
    }
}

// ---- the drift search by heading (SolveDriftFromHeadingAndRun) ----
//
// Per candidate drift angle D: water track T = WaterTrackFromRunAndDrift,
// wind over water Ww = Wg - (G - T), eligible when Ww and T lie on the same
// side of the direction of motion, difference = ||cross| - lateral| with
// lateral = |sin D Lt| and cross = sin(AngleFromWind(Ww)) Lww f. The values
// are formed exactly as the plain search forms them (the same float and
// double steps in the same order), so the answers are equal to the bit; the
// savings are in what is not computed:
// - The intermediate current G - T is used for its x and y only (no length,
//   no atan2).
// - A lower bound on the difference is known before the candidate's sin and
//   cos of the track direction, atan2 and sin: |cross| <= Lww |f|, and by the
//   triangle inequality Lww <= |Wg - G| + Lt up to float rounding, so the
//   difference is at least lateral - (|Wg - G| + Lt) |f|. The bound carries a
//   relative slack of 1e-5 (the rounding of the float chain stays below
//   1e-6) and an absolute one of 1e-20 (underflow), so a candidate it skips
//   is one the plain search would not have taken.
// - The candidate nearest a hint (the caller's drift angle in the first
//   pass, the centre in the later ones) is taken first, so that the best is
//   small early and the bound skips most others. The plain search goes from
//   the high end down and keeps a later candidate only when strictly better;
//   here a candidate visited out of that order wins a tie exactly when it
//   comes earlier in the plain order (higher n), so the choice is the same.
// - The first pass always has the same grid; its sines and cosines are
//   computed once. In the later, narrow passes each candidate's sine and
//   cosine are first estimated from those of the first candidate visited
//   (within 1e-6); the bound taken with the estimates widened by that margin
//   rules most candidates out before their exact values are computed.

constexpr double kDriftBoundRelativeSlack = 1e-5;
constexpr double kDriftBoundAbsoluteSlack = 1e-20;   // m/s
constexpr float kSmallestDriftCosine = 0.0001f;      // WaterTrackFromRunAndDrift's floor

// Sine and cosine of one grid's candidates, rounded to float as SinF and
// CosF round them.
struct DriftGridTrig {
    Grid grid{0.0, 0.0};
    float sines[kDriftGridSteps + 1] = {};
    float cosines[kDriftGridSteps + 1] = {};
};

// The first pass's grid (centre 0, half-range pi/2) and its sines and cosines.
const DriftGridTrig& FirstDriftPassTrig()
{
    static const DriftGridTrig trig = [] {
        DriftGridTrig t;
        t.grid = MakeGrid(0.0f, kDriftPasses[0].halfRange, kNavHalfPi, kDriftGridSteps);
        for (int n = 0; n <= kDriftGridSteps; ++n) {
            t.sines[n] = SinF(t.grid.At(n));
            t.cosines[n] = CosF(t.grid.At(n));
        }
        return t;
    }();
    return trig;
}

// Sine and cosine near a reference angle r, for the narrow grids of the
// later passes: sin(r + e) and cos(r + e) from sin r and cos r and the
// series of sin e and cos e to the fifth and fourth power. For |e| <= 0.1
// the series errs by less than 1e-9; with the rounding to float of the exact
// values the estimates lie within 1e-6 of SinF and CosF.
struct DriftTrigEstimate {
    static constexpr double kWidestOffset = 0.1;   // rad
    static constexpr double kMargin = 1e-6;

    double reference = 0.0;
    double sine = 0.0;
    double cosine = 0.0;

    void Estimate(float angle, double& sineOut, double& cosineOut) const
    {
        const double e = static_cast<double>(angle) - reference;
        const double e2 = e * e;
        const double sinE = e * (1.0 - e2 / 6.0 * (1.0 - e2 / 20.0));
        const double cosE = 1.0 - e2 / 2.0 * (1.0 - e2 / 12.0);
        sineOut = sine * cosE + cosine * sinE;
        cosineOut = cosine * cosE - sine * sinE;
    }
};

// What stays the same over all candidates of a solve.
struct DriftByHeadingSetup {
    float heading;
    float run;        // after the search's minimum of 0.01 m/s
    float factor;
    bool astern;
    float motion;     // direction of motion through the water (rad)
    float groundX, groundY;
    float windX, windY, windAngle;
    // The lower bound on a candidate's difference is lateral - (fixed +
    // perLength * Lt): |cross| <= Lww |f| and Lww <= |Wg - G| + Lt, each
    // widened by the slack.
    double boundFixed;       // m/s
    double boundPerLength;
};

DriftByHeadingSetup MakeDriftByHeadingSetup(float heading, float run, float factor, const CPolarVector& ground,
                                            const CPolarVector& trueWind)
{
    DriftByHeadingSetup setup{};
    setup.heading = heading;
    setup.run = run;
    setup.factor = factor;
    setup.astern = run < 0.0f;
    setup.motion = MotionDirection(heading, setup.astern);
    setup.groundX = ground.X();
    setup.groundY = ground.Y();
    setup.windX = trueWind.X();
    setup.windY = trueWind.Y();
    setup.windAngle = trueWind.Angle();
    const double windLessGround = std::hypot(static_cast<double>(setup.windX) - setup.groundX,
                                             static_cast<double>(setup.windY) - setup.groundY);
    const double groundSize = std::fabs(static_cast<double>(setup.groundX)) + std::fabs(static_cast<double>(setup.groundY));
    const double factorBound = std::fabs(static_cast<double>(factor)) * (1.0 + kDriftBoundRelativeSlack);
    setup.boundFixed = (windLessGround * (1.0 + kDriftBoundRelativeSlack) + kDriftBoundRelativeSlack * groundSize +
                        kDriftBoundAbsoluteSlack) *
                       factorBound;
    setup.boundPerLength = (1.0 + 2.0 * kDriftBoundRelativeSlack) * factorBound;
    return setup;
}

// A lower bound (m/s) on a candidate's difference from its lateral speed (or
// a lower bound on it) and its track length (or an upper bound on it).
double DriftDifferenceLowerBound(const DriftByHeadingSetup& s, double lateral, double trackLength)
{
    return lateral - (s.boundFixed + s.boundPerLength * trackLength);
}

// The best candidate of one pass so far.
struct DriftByHeadingBest {
    float difference = kLargestFloat;
    int n = std::numeric_limits<int>::max();   // its place in the plain order (high n first)
    float driftAngle = 0.0f;
    float driftSpeed = 0.0f;
    float trackLength = 0.0f;
    float trackAngle = 0.0f;
    bool found = false;
    double thresholdAbove = std::numeric_limits<float>::infinity();   // next float above the difference

    // Would a candidate at place n with this difference be the plain
    // search's choice over the best so far?
    bool IsBeatenBy(float candidate, int place) const
    {
        return candidate < difference || (candidate == difference && place > n);
    }
    // The smallest difference (as a double) with which place n could still win.
    double Threshold(int place) const
    {
        return place < n ? difference : thresholdAbove;
    }
    void Take(float candidate, int place)
    {
        difference = candidate;
        n = place;
        thresholdAbove = std::nextafter(candidate, std::numeric_limits<float>::infinity());
        found = true;
    }
};

// True when the estimated sine and cosine already show that the candidate
// cannot win: its lateral speed is at least the bound's from the smallest
// sine and the shortest track, its wind over water at most the bound's from
// the longest track.
bool DriftCandidateCannotWin(const DriftByHeadingSetup& s, double sine, double cosine, int n,
                             const DriftByHeadingBest& best)
{
    const double floor = kSmallestDriftCosine;
    const double run = std::fabs(static_cast<double>(s.run));
    const double shortest = run / std::max(floor, cosine + DriftTrigEstimate::kMargin) * (1.0 - 1e-6);
    const double longest = run / std::max(floor, cosine - DriftTrigEstimate::kMargin) * (1.0 + 1e-6);
    const double smallestSine = std::max(0.0, std::fabs(sine) - DriftTrigEstimate::kMargin);
    return DriftDifferenceLowerBound(s, smallestSine * shortest * (1.0 - 1e-6), longest) >= best.Threshold(n);
}

// One candidate: skipped when its bound shows it cannot win, else evaluated
// and kept when it wins.
void TryDriftCandidate(const DriftByHeadingSetup& s, float d, float sine, float cosine, int n,
                       DriftByHeadingBest& best)
{
    const float trackLength = std::fabs(s.run / std::max(kSmallestDriftCosine, cosine));
    const float lateral = std::fabs(sine * trackLength);
    if (DriftDifferenceLowerBound(s, lateral, trackLength) >= best.Threshold(n)) return;

    const float trackAngle = NormalizeAngleF(s.motion + d);
    const float trackSine = SinF(trackAngle);     // as CPolarVector forms x and y
    const float trackCosine = CosF(trackAngle);
    const float trackX = trackCosine * trackLength;
    const float trackY = trackSine * trackLength;
    const float currentX = s.groundX + -trackX;
    const float currentY = s.groundY + -trackY;
    const float overWaterX = s.windX + -currentX;
    const float overWaterY = s.windY + -currentY;
    const float overWaterLength = std::sqrt(overWaterX * overWaterX + overWaterY * overWaterY);
    // A wind over water of 1e-6 or less keeps the true wind's direction, as
    // the vector difference does.
    const float overWaterAngle = static_cast<double>(overWaterLength) > 1e-6
                                     ? static_cast<float>(std::atan2(static_cast<double>(overWaterY),
                                                                     static_cast<double>(overWaterX)))
                                     : s.windAngle;
    const bool windNegative = NormalizeAngleF(overWaterAngle - s.motion) < 0.0f;
    const bool trackNegative = NormalizeAngleF(trackAngle - s.motion) < 0.0f;
    if (windNegative != trackNegative) return;
    const float fromWind = NormalizeAngleF(s.motion - (overWaterAngle + kNavPi));
    const float cross = SinF(fromWind) * overWaterLength * s.factor;
    const float difference = std::fabs(std::fabs(cross) - lateral);
    if (!best.IsBeatenBy(difference, n)) return;
    best.Take(difference, n);
    best.driftAngle = d;
    best.driftSpeed = lateral;
    best.trackLength = trackLength;
    best.trackAngle = trackAngle;
}

// The grid place nearest `hint`, within 0..kDriftGridSteps.
int NearestDriftPlace(const Grid& grid, float hint)
{
    if (!(grid.step > 0.0)) return kDriftGridSteps;
    const double place = std::round((static_cast<double>(hint) - grid.lo) / grid.step);
    return static_cast<int>(std::clamp(place, 0.0, static_cast<double>(kDriftGridSteps)));
}

// The places of one pass in visiting order: `start`, then the others from
// the high end down.
template <typename Visit>
void VisitDriftPlaces(int start, Visit visit)
{
    visit(start);
    for (int n = kDriftGridSteps; n >= 0; --n)
        if (n != start) visit(n);
}

// One pass of the drift search by heading; returns whether a candidate was
// eligible (and then overwrites the result's drift angle, drift speed and
// water track).
bool SearchDriftForHeading(CLeewaySolution& result, const DriftByHeadingSetup& setup, float centre,
                           float halfRange, float hint)
{
    const Grid grid = MakeGrid(centre, halfRange, kNavHalfPi, kDriftGridSteps);
    const int start = NearestDriftPlace(grid, hint);
    DriftByHeadingBest best;
    const DriftGridTrig& first = FirstDriftPassTrig();
    if (grid.lo == first.grid.lo && grid.step == first.grid.step) {
        VisitDriftPlaces(start, [&](int n) {
            TryDriftCandidate(setup, grid.At(n), first.sines[n], first.cosines[n], n, best);
        });
    } else {
        // A narrow grid: the estimated sine and cosine rule most candidates
        // out before their exact values are computed.
        DriftTrigEstimate estimate;
        estimate.reference = grid.At(start);
        estimate.sine = std::sin(estimate.reference);
        estimate.cosine = std::cos(estimate.reference);
        const bool narrow = grid.step * kDriftGridSteps <= DriftTrigEstimate::kWidestOffset;
        VisitDriftPlaces(start, [&](int n) {
            const float d = grid.At(n);
            if (narrow) {
                double sine = 0.0;
                double cosine = 0.0;
                estimate.Estimate(d, sine, cosine);
                if (DriftCandidateCannotWin(setup, sine, cosine, n, best)) return;
            }
            TryDriftCandidate(setup, d, SinF(d), CosF(d), n, best);
        });
    }
    if (!best.found) return false;
    result.driftAngle = best.driftAngle;
    result.driftSpeed = best.driftSpeed;
    result.waterTrack = CPolarVector(best.trackLength, best.trackAngle);
    result.solved = true;
    return true;
}

// The caller's values, marked unsolved: what a solver gives for input it
// cannot use, so that nothing not finite reaches the vectors.
CLeewaySolution Unsolved(const CLeewaySolution& current)
{
    CLeewaySolution result = current;
    result.solved = false;
    return result;
}

CLeewaySolution Checked(const CLeewaySolution& result, const CLeewaySolution& current)
{
    return Finite(result) ? result : Unsolved(current);
}

} // namespace

CPolarPair PolarPairFromNorthEast(float north, float east)
{
    const CPolarVector vector(CPoint2F{north, east});
    return PairOf(vector);
}

CPolarPair PairOf(const CPolarVector& vector)
{
    return CPolarPair{vector.Length(), vector.Angle()};
}

CHeadingAndSpeed HeadingFromWaterTrack(const CPolarVector& waterTrack, bool reverse)
{
    if (reverse) return {waterTrack.Angle() + kNavPi, -waterTrack.Length()};
    return {waterTrack.Angle(), waterTrack.Length()};
}

CPolarPair WaterTrackFromRun(float run, float heading)
{
    return {std::fabs(run), MotionDirection(heading, run < 0.0f)};
}

CPolarPair WaterTrackFromRunAndDrift(float run, float driftAngle, float heading)
{
    const float cosine = std::max(0.0001f, CosF(driftAngle));
    return {std::fabs(run / cosine), NormalizeAngleF(MotionDirection(heading, run < 0.0f) + driftAngle)};
}

CPolarPair FromBowRelative(const CPolarPair& relative, float heading)
{
    return {relative.length, NormalizeAngleF(relative.angle + heading)};
}

CPolarPair ToBowRelative(const CPolarPair& absolute, float heading)
{
    return {absolute.length, NormalizeAngleF(absolute.angle - heading)};
}

CHeadingSplit SplitAlongHeading(const CPolarVector& waterTrack, float heading)
{
    float r = NormalizeAngleF(waterTrack.Angle() - heading);
    float sign = 1.0f;
    if (r < -kNavHalfPi) {
        r += kNavPi;
        sign = -1.0f;
    } else if (r > kNavHalfPi) {
        r -= kNavPi;
        sign = -1.0f;
    }
    const float length = waterTrack.Length();
    return {r, sign * length * SinF(r), sign * length * std::fabs(CosF(r))};
}

CDriftSplit SplitByDriftAngle(const CPolarVector& waterTrack, float driftAngle, bool astern)
{
    const float sign = astern ? -1.0f : 1.0f;
    const float length = waterTrack.Length();
    return {sign * length * SinF(driftAngle), sign * length * std::fabs(CosF(driftAngle))};
}

float LateralSpeed(const CPolarVector& waterTrack, float driftAngle, bool astern)
{
    const float lateral = waterTrack.Length() * SinF(driftAngle);
    return astern ? -lateral : lateral;
}

float AngleFromWind(const CPolarVector& windOverWater, float heading, bool astern)
{
    return NormalizeAngleF(MotionDirection(heading, astern) - (windOverWater.Angle() + kNavPi));
}

bool OnSameSide(const CPolarVector& a, const CPolarVector& b, float reference)
{
    const bool aNegative = NormalizeAngleF(a.Angle() - reference) < 0.0f;
    const bool bNegative = NormalizeAngleF(b.Angle() - reference) < 0.0f;
    return aNegative == bNegative;
}

float LeewayFactorFromLateralSpeed(float driftSpeed, const CPolarVector& windOverWater, float angleFromWind)
{
    const float k = std::fabs(driftSpeed / (windOverWater.Length() * SinF(angleFromWind)));
    return (std::isfinite(k) && k < kLargestLeewayFactor) ? k : kLargestLeewayFactor;
}

void LimitDriftToLeeward(float& driftAngle, const CPolarVector& windOverWater, float heading, float run)
{
    const float limit = static_cast<float>(std::atan2(100.0, std::fabs(static_cast<double>(run))));
    const float side = AngleFromWind(windOverWater, heading, run < 0.0f);
    if (side < 0.0f) {
        if (driftAngle > 0.0f) driftAngle = 0.0f;
        else if (driftAngle < -limit) driftAngle = -limit;
    } else {
        if (driftAngle < 0.0f) driftAngle = 0.0f;
        else if (driftAngle > limit) driftAngle = limit;
    }
}

void LimitHeadingToDriftSectors(float& heading, const CPolarPair& groundTrack, const CPolarPair& apparentWind)
{
    heading = NormalizeAngleF(heading);
    const float course = groundTrack.angle;
    const float windTo = apparentWind.angle;
    const struct {
        float bound1;
        float bound2;
    } kSectors[] = {{course, windTo + kNavPi}, {course + kNavPi, windTo}};
    for (const auto& sector : kSectors) {
        float clamped = heading;
        ClampAngleToSector(clamped, sector.bound1, sector.bound2);
        if (clamped == heading) return;
    }
    // Outside both: the nearest limit. Between the course and its reciprocal
    // the reciprocal wins a tie; the wind's limits replace the choice only
    // when strictly nearer.
    const auto distanceTo = [heading](float limit) { return std::fabs(NormalizeAngleF(limit - heading)); };
    float choice = distanceTo(course) < distanceTo(course + kNavPi) ? course : course + kNavPi;
    for (float limit : {windTo, windTo + kNavPi})
        if (distanceTo(limit) < distanceTo(choice)) choice = limit;
    heading = NormalizeAngleF(choice);
}

CLeewaySolution SolveDriftFromWindOverWater(const CLeewaySolution& current, bool astern,
                                            const CPolarVector& windOverWater,
                                            const CPolarVector& waterTrack, float leewayFactor)
{
    if (!Finite(windOverWater) || !Finite(waterTrack) || !Finite(leewayFactor) ||
        !Finite(current.driftAngle) || !Finite(current.heading))
        return Unsolved(current);
    float drift = current.driftAngle;
    if (waterTrack.Length() > kShortestWaterTrack) {
        drift = 0.0f;
        for (const Pass& pass : kDriftPasses)
            drift = SearchDriftAgainstWind(windOverWater, waterTrack, leewayFactor,
                                           pass.fromResult ? drift : 0.0f, pass.halfRange);
    }
    const auto headingFor = [&](float d) { return MotionDirection(waterTrack.Angle() - d, astern); };
    float heading = headingFor(drift);
    // A drift near 90 degrees can be reached from either side; keep the
    // heading on the side of the one the boat had.
    if (std::fabs(drift) > kNearlyAbeam && std::fabs(NormalizeAngleF(current.heading - heading)) > kNavHalfPi) {
        drift = -drift;
        heading = headingFor(drift);
    }
    const CDriftSplit split = SplitByDriftAngle(waterTrack, drift, astern);
    CLeewaySolution result = current;
    result.driftAngle = drift;
    result.driftSpeed = split.driftSpeed;
    result.run = split.run;
    result.heading = heading;
    result.solved = true;
    return Checked(result, current);
}

CLeewaySolution SolveHeadingFromRelativeWind(const CLeewaySolution& current, bool astern,
                                             const CPolarPair& apparentWindToBow,
                                             const CPolarVector& waterTrack, const CPolarVector& currentVector,
                                             const CPolarVector& groundTrack, float leewayFactor)
{
    if (!Finite(apparentWindToBow) || !Finite(waterTrack) || !Finite(currentVector) || !Finite(groundTrack) ||
        !Finite(leewayFactor) || !Finite(current.driftAngle) || !Finite(current.heading))
        return Unsolved(current);
    CLeewaySolution result = current;
    result.solved = false;
    if (waterTrack.Length() <= kShortestWaterTrack) {
        const CDriftSplit split = SplitByDriftAngle(waterTrack, current.driftAngle, astern);
        result.driftSpeed = split.driftSpeed;
        result.run = split.run;
        result.solved = true;
        return Checked(result, current);
    }
    for (const Pass& pass : kHeadingPasses)
        SearchHeadingForWind(result, astern, apparentWindToBow, waterTrack, currentVector, groundTrack, leewayFactor,
                             pass.fromResult ? result.heading : 0.0f, pass.halfRange);
    return Checked(result, current);
}

CLeewaySolution SolveDriftFromHeadingAndRun(const CLeewaySolution& current, float heading, float run,
                                            float leewayFactor, const CPolarVector& groundTrack,
                                            const CPolarVector& trueWind, CNavDriftMemo* memo)
{
    if (!Finite(heading) || !Finite(run) || !Finite(leewayFactor) || !Finite(groundTrack) || !Finite(trueWind) ||
        !Finite(current.driftAngle))
        return Unsolved(current);
    const CNavDriftMemo::Arguments arguments =
        CNavDriftMemo::ArgumentsOf(heading, run, leewayFactor, groundTrack, trueWind);
    CLeewaySolution result = current;
    if (const CNavDriftMemo::Answer* answer = memo != nullptr ? memo->Find(arguments) : nullptr) {
        result.driftAngle = answer->driftAngle;
        result.driftSpeed = answer->driftSpeed;
        result.waterTrack = answer->waterTrack;
        result.solved = true;
        return Checked(result, current);
    }
    if (std::fabs(run) < kSmallestRun) run = run < 0.0f ? -kSmallestRun : kSmallestRun;
    const DriftByHeadingSetup setup = MakeDriftByHeadingSetup(heading, run, leewayFactor, groundTrack, trueWind);
    result.solved = false;
    // With no eligible candidate in the first pass the later passes centre
    // on the caller's drift angle: only an answer found in the first pass
    // follows from the arguments alone.
    bool fromArgumentsAlone = false;
    for (const Pass& pass : kDriftPasses) {
        const float centre = pass.fromResult ? result.driftAngle : 0.0f;
        const bool found =
            SearchDriftForHeading(result, setup, centre, pass.halfRange, pass.fromResult ? centre : current.driftAngle);
        if (!pass.fromResult) fromArgumentsAlone = found;
    }
    if (memo != nullptr) {
        if (fromArgumentsAlone && Finite(result.driftAngle) && Finite(result.driftSpeed) && Finite(result.waterTrack))
            memo->Keep(arguments, CNavDriftMemo::Answer{result.driftAngle, result.driftSpeed, result.waterTrack});
        else
            memo->Forget();
    }
    return Checked(result, current);
}
